// The first grey draw of the game's large sheet (1024 × 1040), whose CPU copy is freed once it is
// uploaded: the grey variant from the colour upload read back (the usual case), from the file read
// again (a renderer without the colour upload), and, for comparison, from a CPU copy kept in
// memory. What freeing the copies (about 9 MB for the three large pictures) costs at that draw.

#include "engine/base/Log.h"
#include "engine/render/Renderer.h"
#include "engine/render/Texture.h"
#include "engine/render/TextureCache.h"

#include <SDL.h>
#include <benchmark/benchmark.h>

#include <memory>
#include <string>

namespace
{

const std::string SHEET = TILVANE_RESOURCE_DIR "/iphone/1000_0.png";

enum Source
{
    READ_BACK = 0,
    FILE_AGAIN = 1,
    COPY_KEPT = 2,
};

void BM_FirstGreyDrawOfTheLargeSheet(benchmark::State& state)
{
    engine::setLogLevel(engine::LogLevel::Error);
    const auto source = static_cast<Source>(state.range(0));
    std::unique_ptr<engine::Renderer> renderer = engine::Renderer::createHeadless(405, 720);
    engine::TextureCache& cache = engine::TextureCache::getInstance();
    engine::Texture* texture = cache.addImage(SHEET);
    if (renderer == nullptr || texture == nullptr)
    {
        state.SkipWithError("no renderer or no sheet");
        return;
    }
    SDL_Surface* pixels = source == COPY_KEPT ? SDL_DuplicateSurface(texture->getSurface()) : nullptr;
    for (auto _ : state)
    {
        state.PauseTiming();
        switch (source)
        {
        case READ_BACK:
            cache.removeTextureForKey(SHEET);
            texture = cache.addImage(SHEET); // uploaded in colour, copy freed
            break;
        case FILE_AGAIN:
            renderer.reset(); // the uploads go with the renderer
            renderer = engine::Renderer::createHeadless(405, 720);
            break;
        case COPY_KEPT:
            texture->replaceWithSurface(SDL_DuplicateSurface(pixels)); // stale uploads, pixels in memory
            break;
        }
        state.ResumeTiming();
        benchmark::DoNotOptimize(texture->getSdlTexture(*renderer, true));
    }
    state.SetLabel(source == READ_BACK    ? "copy freed, upload read back"
                   : source == FILE_AGAIN ? "copy freed, file read again"
                                          : "copy kept");
    if (pixels != nullptr)
        SDL_FreeSurface(pixels);
    cache.removeTextureForKey(SHEET);
    renderer.reset();
}
BENCHMARK(BM_FirstGreyDrawOfTheLargeSheet)->DenseRange(READ_BACK, COPY_KEPT)->Unit(benchmark::kMillisecond);

} // namespace
