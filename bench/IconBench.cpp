// A downloaded icon as the promotion button meets it: the frame that handles the download's reply
// (decoding, the texture, the draw into the render target that re-draws it) and the next frame
// (the icon file written), for an ordinary 80 × 80 icon and for a 4096 × 4096 PNG of about 80 KB
// that a careless service might send. Peak memory of whole runs: tools/bench-icon.sh.

#include "HeadlessGameSetup.h"

#include "engine/base/Log.h"
#include "engine/base/Ref.h"
#include "engine/network/HttpClient.h"
#include "engine/network/HttpRequest.h"
#include "engine/network/HttpResponse.h"
#include "engine/render/TextureCache.h"
#include "promotion/CrossPromotionData.h"
#include "promotion/DownloadImageManager.h"

#include <SDL.h>
#include <SDL_image.h>
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <vector>

namespace
{

// The bytes of a side × side PNG: one colour with a darker square in its middle, so that it
// compresses as a real flat icon does.
std::vector<char> iconPng(int side)
{
    SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormat(0, side, side, 32, SDL_PIXELFORMAT_ARGB8888);
    SDL_FillRect(surface, nullptr, 0xff3080c0u);
    SDL_Rect middle{side / 4, side / 4, side / 2, side / 2};
    SDL_FillRect(surface, &middle, 0xff103050u);
    const std::string path = std::filesystem::temp_directory_path() / "tilvane-bench-icon.png";
    IMG_SavePNG(surface, path.c_str());
    SDL_FreeSurface(surface);
    std::vector<char> bytes(std::filesystem::file_size(path));
    FILE* file = std::fopen(path.c_str(), "rb");
    if (file != nullptr)
    {
        bytes.resize(std::fread(bytes.data(), 1, bytes.size(), file));
        std::fclose(file);
    }
    std::filesystem::remove(path);
    return bytes;
}

double millisecondsSince(std::chrono::steady_clock::time_point start)
{
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
}

void BM_IconArrives(benchmark::State& state)
{
    engine::setLogLevel(engine::LogLevel::Error);
    const int side = static_cast<int>(state.range(0));
    const std::filesystem::path data = std::filesystem::temp_directory_path() / "tilvane-bench-icon-data";
    std::filesystem::create_directories(data);
    engine::FileUtils::getInstance().setWritablePath(data.string() + "/");
    std::unique_ptr<engine::Renderer> renderer = benchsetup::startHeadlessGame(405, 720);
    engine::Director* director = engine::Director::getInstance();
    const std::vector<char> body = iconPng(side);
    // Nothing listens there: the request only puts the URL at the front of the download queue.
    const std::string url = "http://127.0.0.1:9/icon.png";
    SDKOrv::GameInfo game;
    game.id = 7;
    game.iconFilePath = url;
    double replyMs = 0.0;
    double writeMs = 0.0;
    for (auto _ : state)
    {
        state.PauseTiming();
        engine::TextureCache::getInstance().removeTextureForKey(url);
        std::filesystem::remove(data / "ic_7.png");
        SDKOrv::DownloadImageManager::resetForTests();
        game.timestampOfLastModified += 1;
        bool served = false;
        SDKOrv::DownloadImageManager::getInstance()->loadGameIcon(game, [&](engine::Texture* t) { served = t; });
        engine::HttpClient::getInstance()->cancelAll();
        engine::RefPtr<engine::HttpRequest> request(engine::HttpRequest::create());
        request->setUrl(url);
        engine::RefPtr<engine::HttpResponse> response(engine::HttpResponse::create(request.get()));
        response->setSucceed(true);
        response->setResponseCode(200);
        response->setResponseData(body);
        state.ResumeTiming();

        auto start = std::chrono::steady_clock::now();
        SDKOrv::DownloadImageManager::getInstance()->onHttpRequestLoadImageCompleted(nullptr, response.get());
        director->mainLoop(engine::Director::DEFAULT_ANIMATION_INTERVAL);
        replyMs += millisecondsSince(start);
        start = std::chrono::steady_clock::now();
        director->mainLoop(engine::Director::DEFAULT_ANIMATION_INTERVAL);
        writeMs += millisecondsSince(start);
        if (!served || !std::filesystem::exists(data / "ic_7.png"))
        {
            state.SkipWithError("the icon was not served or not written");
            break;
        }
    }
    const auto runs = static_cast<double>(state.iterations());
    state.counters["reply_frame_ms"] = replyMs / runs;
    state.counters["write_frame_ms"] = writeMs / runs;
    state.counters["png_kb"] = static_cast<double>(body.size()) / 1024.0;
    engine::TextureCache::getInstance().removeTextureForKey(url);
    SDKOrv::DownloadImageManager::resetForTests();
    SDKOrv::CrossPromotionData::resetForTests();
    director->reset();
    renderer.reset();
    std::filesystem::remove_all(data);
}
BENCHMARK(BM_IconArrives)->Arg(80)->Arg(4096)->Unit(benchmark::kMillisecond)->Iterations(5);

} // namespace
