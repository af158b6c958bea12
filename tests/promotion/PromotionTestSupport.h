/*
 * Process-wide singletons are put into a known state before a test and put back after it, because
 * the next test in the same process meets the same objects. A test writes a catalogue and icons
 * under dir/service, calls useService to start the server and point the client at it, and then
 * drives the client by running director frames while real time passes. What happened is read
 * afterwards from the request log, from nativeCalls and from the files under dir/data. SetUp and
 * TearDown depend on their order: the renderer must outlive the director's use of it, and the
 * service must stop before its folder goes.
 */
#pragma once
// Fixture for the cross-promotion tests: a quiet log, a headless director drawing into a headless
// renderer (so render targets save), a temporary writable directory, the game's resources, fresh
// client singletons, short HTTP time-outs, a headless application that records opened links, and
// helpers to write catalogues and icons for the reference service and to read its request log.

#include "tests/support/PromoService.h"

#include "engine/base/Log.h"
#include "engine/base/Ref.h"
#include "engine/io/FileUtils.h"
#include "engine/network/HttpClient.h"
#include "engine/render/Renderer.h"
#include "engine/render/SpriteFrameCache.h"
#include "engine/render/TextureCache.h"
#include "engine/runtime/Application.h"
#include "engine/runtime/Director.h"
#include "engine/scene/Scene.h"
#include "platform/NativeUtils.h"
#include "promotion/CrossPromotion.h"
#include "promotion/CrossPromotionData.h"
#include "promotion/DownloadImageManager.h"
#include "promotion/LocalConfigManager.h"
#include "promotion/NetworkManager.h"
#include "promotion/PromoteManager.h"

#include <SDL.h>
#include <SDL_image.h>
#include <gtest/gtest.h>
#include <rapidjson/document.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace promotiontest
{

// SetUp gives this token to the client and TearDown replaces it with an empty one.
inline constexpr const char* TOKEN = "abcdefghijklmnopqrstuvwxyz";

// Launching does nothing but report success, because SetUp builds the director and renderer
// itself. The fixture holds one as a member, so it exists before SetUp runs and lasts until after
// TearDown.
class HeadlessApp : public engine::Application
{
  public:
    bool applicationDidFinishLaunching() override
    {
        return true;
    }
};

// One decoded line of the service's log, filled in by requests().
struct LoggedRequest
{
    std::string method;
    std::string path;
    std::vector<std::string> cookies;
    std::string body;
};

// One call reported by the NativeUtils observer. The strings are copies, so a test can read them
// long after the call has returned.
struct NativeCall
{
    std::string method;
    std::vector<std::string> args;
};

class PromotionTest : public ::testing::Test
{
  protected:
    void SetUp() override
    {
        engine::setLogLevel(engine::LogLevel::Silent);
        // A writable array, not a pointer to a literal: mkdtemp replaces the six X characters in
        // place.
        char pattern[] = "/tmp/tilvane-promo-XXXXXX";
        ASSERT_NE(::mkdtemp(pattern), nullptr);
        dir = pattern;
        // Two separate folders: the client writes into data, while service holds the catalogue,
        // the icons and the request log.
        std::filesystem::create_directories(dir / "data");
        std::filesystem::create_directories(dir / "service");
        engine::FileUtils& files = engine::FileUtils::getInstance();
        files.setWritablePath((dir / "data").string());
        files.setResourceRoot(TILVANE_RESOURCE_DIR);
        files.setSearchPaths({"iphone"});

        director()->reset();
        director()->setHeadless(true);
        // The director is given the same 360 by 640 frame size below; keep the two equal.
        renderer = engine::Renderer::createHeadless(360, 640);
        ASSERT_NE(renderer, nullptr);
        renderer->setDesignHeight(engine::Director::DEFAULT_DESIGN_HEIGHT);
        director()->setFrameSize(360.0f, 640.0f);
        // The director gets a plain pointer and the fixture keeps ownership, so TearDown resets
        // the director before it destroys the renderer.
        director()->setFrameDrawer(renderer.get());
        scene = engine::Scene::create();
        director()->runWithScene(scene);

        // Comes before the client is configured. resetClient has no call for LocalConfigManager,
        // so its token and debug flag are set by hand here.
        resetClient();
        SDKOrv::LocalConfigManager::getInstance()->setGameToken(TOKEN);
        SDKOrv::LocalConfigManager::getInstance()->setIsDebug(false);
        // One second to connect and 1.5 seconds in total, well under the ten seconds of pumpUntil,
        // so a request that hangs ends by its own time-out before a waiting test gives up.
        engine::HttpClient::getInstance()->setTimeouts(1000, 1500);
        // The observer captures this fixture, so it must be removed before the fixture is
        // destroyed; TearDown does that first.
        NativeUtils::setCallObserver([this](const char* method, const std::vector<std::string>& args) {
            nativeCalls.push_back({method, args});
        });
    }

    void TearDown() override
    {
        NativeUtils::setCallObserver(nullptr);
        // Requests are cancelled before the singletons and the service they work with are taken
        // down.
        engine::HttpClient::getInstance()->cancelAll();
        engine::HttpClient::getInstance()->setFinishedObserver(nullptr);
        engine::HttpClient::getInstance()->setTimeouts(engine::HttpClient::DEFAULT_CONNECT_TIMEOUT_MS,
                                                       engine::HttpClient::DEFAULT_TOTAL_TIMEOUT_MS);
        resetClient();
        SDKOrv::LocalConfigManager::getInstance()->setGameToken("");
        // The scene, the pooled objects and the cached frames and textures are let go while the
        // renderer still exists.
        director()->reset();
        engine::AutoreleasePool::getInstance().clear();
        engine::SpriteFrameCache::getInstance().removeSpriteFrames();
        engine::TextureCache::getInstance().removeAllTextures();
        renderer.reset();
        // Stopped before its folder is deleted below, as it keeps its log there.
        service.reset();
        engine::FileUtils::getInstance().setWritablePath("");
        engine::FileUtils::getInstance().setSearchPaths({});
        engine::FileUtils::getInstance().setResourceRoot("");
        // With an error code, a failed deletion is ignored instead of being thrown out of
        // TearDown.
        std::error_code ignored;
        std::filesystem::remove_all(dir, ignored);
        engine::setLogLevel(engine::LogLevel::Warning);
    }

    // Every client singleton back to a new process's state; the files stay (a restart).
    static void resetClient()
    {
        SDKOrv::CrossPromotion::resetForTests();
        SDKOrv::NetworkManager::resetForTests();
        SDKOrv::CrossPromotionData::resetForTests();
        // Takes away a clock that a test may have installed.
        SDKOrv::CrossPromotionData::setClockForTests(nullptr);
        SDKOrv::DownloadImageManager::resetForTests();
        SDKOrv::PromoteManager::resetForTests();
    }
    // What a new run would start from: fresh singletons, no textures or frames in memory.
    void restart()
    {
        // Cancelled first, so that a reply to the old run cannot reach the new singletons.
        engine::HttpClient::getInstance()->cancelAll();
        resetClient();
        engine::SpriteFrameCache::getInstance().removeSpriteFrames();
        engine::TextureCache::getInstance().removeAllTextures();
        // The fresh NetworkManager needs the service's address again. The call names no fault, so
        // one chosen earlier in the test does not carry over, and a service that is already
        // running is kept.
        useService();
    }

    static engine::Director* director()
    {
        return engine::Director::getInstance();
    }
    // Each frame advances the director by the same fixed interval however much real time has
    // passed, so animation time depends on the count alone.
    static void frames(int count)
    {
        for (int i = 0; i < count; ++i)
            director()->mainLoop(engine::Director::DEFAULT_ANIMATION_INTERVAL);
    }
    // Runs frames, with real time passing, until `done` holds or 10 s have gone by.
    static bool pumpUntil(const std::function<bool()>& done)
    {
        // The condition is tested before the deadline: if it already holds, no frame runs and the
        // result is true. The steady clock is not moved by changes to the system time.
        const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (!done())
        {
            if (std::chrono::steady_clock::now() > until)
                return false;
            frames(1);
            // Gives other threads and the service time to work. At 2 ms or more a round, ten
            // seconds allow at most about 5000 frames.
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        return true;
    }
    // Until nothing is in flight, then a few more frames (files are written after a frame).
    static bool settle()
    {
        const bool idle = pumpUntil([] { return engine::HttpClient::getInstance()->getInFlightCount() == 0; });
        // These frames run even when the wait timed out; the result tells the two apart. A request
        // started during them is not waited for.
        frames(3);
        return idle;
    }

    std::string servicePath(const std::string& name) const
    {
        return (dir / "service" / name).string();
    }
    std::string dataPath(const std::string& name) const
    {
        return (dir / "data" / name).string();
    }

    // A width × height picture (PNG, or JPEG when the name ends in .jpg) for the service's icon
    // folder: opaque `argb` with a transparent left column (PNG only).
    void writeIcon(const std::string& name, int width, int height, uint32_t argb)
    {
        // The surface has the same layout as the argb argument, so the number is stored unchanged:
        // 0xFFFF0000 is opaque red, and an alpha byte below FF would not be opaque.
        SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormat(0, width, height, 32, SDL_PIXELFORMAT_ARGB8888);
        ASSERT_NE(surface, nullptr);
        SDL_FillRect(surface, nullptr, argb);
        SDL_Rect column{0, 0, 1, height};
        // Filling overwrites pixels without blending, so the alpha of zero really is stored.
        SDL_FillRect(surface, &column, 0x00000000u);
        const std::string path = servicePath(name);
        // The match is case-sensitive: "a.JPG" or "a.jpeg" would be written as a PNG.
        if (name.ends_with(".jpg"))
            ASSERT_EQ(IMG_SaveJPG(surface, path.c_str(), 95), 0) << IMG_GetError();
        else
            ASSERT_EQ(IMG_SavePNG(surface, path.c_str()), 0) << IMG_GetError();
        SDL_FreeSurface(surface);
    }

    struct Game
    {
        int id;
        long long lastModified;
        std::string icon; // a file of the service's folder, "" for none, or a whole URL
    };
    // Writes the service's catalogue. Links are "https://example.org/game/<id>".
    void writeCatalogue(const std::vector<Game>& games, int campaignId = 42)
    {
        std::ostringstream out;
        out << "{\"campaign_id\":" << campaignId << ",\"games\":[";
        for (size_t i = 0; i < games.size(); ++i)
        {
            const Game& g = games[i];
            // An empty icon stays empty and a name containing "://" is used as it stands.
            // Otherwise "a.png" becomes "{base}/icons/a.png", with {base} written literally, not
            // replaced here.
            const std::string icon =
                g.icon.empty() ? "" : (g.icon.find("://") != std::string::npos ? g.icon : "{base}/icons/" + g.icon);
            // The addition binds tighter than the stream operator, so id 7 gives the iOS id "907".
            out << (i ? "," : "") << "{\"id\":" << g.id
                << ",\"ts_created\":1000,\"ts_last_modified\":" << g.lastModified << ",\"game_name\":\"Game " << g.id
                << "\",\"package_id\":\"org.example.g" << g.id << "\",\"package_ios_id\":\"" << 900 + g.id
                << "\",\"default_link_share\":\"https://example.org/game/" << g.id << "\",\"icon_file_path\":\"" << icon
                << "\",\"token\":\"t" << g.id << "\",\"campaign_id\":" << campaignId << "}";
        }
        out << "]}";
        // The temporary stream closes at the end of this statement, so the file is complete on
        // return. An earlier catalogue is replaced.
        std::ofstream(servicePath("catalogue.json")) << out.str();
    }

    // Starts the reference service (once per test) and points the client at it.
    void useService(const std::string& fault = "")
    {
        if (!service)
        {
            // A catalogue the test wrote beforehand is kept; otherwise an empty one is supplied.
            if (!std::filesystem::exists(servicePath("catalogue.json")))
                writeCatalogue({});
            service =
                std::make_unique<testsupport::PromoService>(servicePath("catalogue.json"), servicePath("requests.log"));
            ASSERT_TRUE(service->running());
        }
        // Runs on each call, so a test can switch to another fault, or back to none, without
        // restarting the service.
        SDKOrv::NetworkManager::getInstance()->setServiceBaseUrl(service->serviceUrl(fault));
    }

    // The service's request log, oldest first.
    std::vector<LoggedRequest> requests() const
    {
        std::vector<LoggedRequest> all;
        // The log is read afresh on each call. If there is no file yet, the loop does not run and
        // the list is empty.
        std::ifstream in(servicePath("requests.log"));
        std::string line;
        while (std::getline(in, line))
        {
            rapidjson::Document d;
            d.Parse(line.c_str());
            // A line that is not a complete JSON object is skipped. Those that pass must have all
            // four members with the expected types.
            if (d.HasParseError() || !d.IsObject())
                continue;
            // The body is built with its length, so a zero byte inside it does not cut it short.
            LoggedRequest r{d["method"].GetString(),
                            d["path"].GetString(),
                            {},
                            std::string(d["body"].GetString(), d["body"].GetStringLength())};
            for (const auto& c : d["cookies"].GetArray())
                r.cookies.emplace_back(c.GetString());
            all.push_back(std::move(r));
        }
        return all;
    }
    // Compares the end of the path only, so "a.png" also counts a request for "/icons/ba.png";
    // include the slash to be exact.
    size_t countRequests(const std::string& pathEnd) const
    {
        size_t n = 0;
        for (const LoggedRequest& r : requests())
            n += r.path.ends_with(pathEnd) ? 1 : 0;
        return n;
    }

    std::filesystem::path dir;
    std::unique_ptr<engine::Renderer> renderer;
    engine::Scene* scene = nullptr;
    // Null until the first call of useService.
    std::unique_ptr<testsupport::PromoService> service;
    HeadlessApp app;
    // Starts empty in each test, because GoogleTest builds a new fixture object for each one;
    // restart() does not clear it.
    std::vector<NativeCall> nativeCalls;
};

} // namespace promotiontest
