// One headless frame at 405 × 720 output pixels: 200 textured 56 × 56 sprites from one sheet, 100
// of them animating (scale or fade), drawn through the scene graph (director frame: actions,
// visit, draw) and by a plain SDL loop over the same textures and rectangles.

#include "engine/actions/ActionInterval.h"
#include "engine/runtime/Director.h"
#include "engine/base/Log.h"
#include "engine/render/Renderer.h"
#include "engine/scene/Scene.h"
#include "engine/scene/Sprite.h"
#include "engine/render/SpriteFrameCache.h"
#include "engine/render/Texture.h"
#include "engine/render/TextureCache.h"

#include <SDL.h>
#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

namespace
{

constexpr int OUTPUT_W = 405;
constexpr int OUTPUT_H = 720;
constexpr int TILE = 56;
constexpr int COLUMNS = 10;
constexpr int ROWS = 20;
constexpr int TILE_KINDS = 10;

// A 560 × 56 sheet of ten 56 × 56 tiles with soft, half-transparent corners like real tiles.
SDL_Surface* makeSheetSurface()
{
    SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, TILE * TILE_KINDS, TILE, 32, SDL_PIXELFORMAT_ARGB8888);
    for (int kind = 0; kind < TILE_KINDS; ++kind)
        for (int y = 0; y < TILE; ++y)
            for (int x = 0; x < TILE; ++x)
            {
                const int edge = std::min(std::min(x, TILE - 1 - x), std::min(y, TILE - 1 - y));
                const uint32_t a = edge < 3 ? 96u : 255u;
                const uint32_t r = static_cast<uint32_t>(25 * kind);
                const uint32_t g = static_cast<uint32_t>(255 - 20 * kind);
                const uint32_t b = static_cast<uint32_t>((x * 4 + y * 2) & 0xff);
                static_cast<uint32_t*>(s->pixels)[y * (s->pitch / 4) + kind * TILE + x] =
                    (a << 24) | (r << 16) | (g << 8) | b;
            }
    return s;
}

struct Fixture
{
    std::unique_ptr<engine::Renderer> renderer;
    engine::Texture* sheet = nullptr;

    Fixture()
    {
        engine::setLogLevel(engine::LogLevel::Error);
        renderer = engine::Renderer::createHeadless(OUTPUT_W, OUTPUT_H);
        auto* texture = new engine::Texture();
        texture->initWithSurface(makeSheetSurface());
        // Hand it to the cache (which keeps the creation reference).
        sheet = texture;
        engine::SpriteFrameCache& frames = engine::SpriteFrameCache::getInstance();
        for (int kind = 0; kind < TILE_KINDS; ++kind)
            frames.addSpriteFrame(engine::SpriteFrame::createWithTexture(
                                      sheet, engine::Rect(static_cast<float>(kind * TILE), 0, TILE, TILE)),
                                  "bench_tile_" + std::to_string(kind) + ".png");
        engine::AutoreleasePool::getInstance().clear();
    }
    ~Fixture()
    {
        engine::SpriteFrameCache::getInstance().removeSpriteFrames();
        sheet->release();
        renderer.reset();
    }
    // Centre of grid cell (column, row) in design units.
    static engine::Vec2 cellCentre(int column, int row)
    {
        return engine::Vec2(40.0f + TILE * column + TILE * 0.5f, 8.0f + TILE * row + TILE * 0.5f);
    }
};

void BM_Frame_SceneGraph(benchmark::State& state)
{
    Fixture fixture;
    engine::Director* director = engine::Director::getInstance();
    director->reset();
    director->setHeadless(true);
    director->setFrameSize(OUTPUT_W, OUTPUT_H);
    fixture.renderer->setDesignHeight(director->getDesignResolutionSize().height);
    director->setFrameDrawer(fixture.renderer.get());
    engine::Scene* scene = engine::Scene::create();
    for (int i = 0; i < COLUMNS * ROWS; ++i)
    {
        engine::Sprite* sprite =
            engine::Sprite::createWithSpriteFrameName("bench_tile_" + std::to_string(i % TILE_KINDS) + ".png");
        sprite->setPosition(Fixture::cellCentre(i % COLUMNS, i / COLUMNS));
        scene->addChild(sprite);
        if (i % 2 == 0)
        {
            engine::ActionInterval* pulse =
                (i % 4 == 0) ? static_cast<engine::ActionInterval*>(engine::Sequence::create(
                                   engine::ScaleTo::create(0.5f, 0.7f), engine::ScaleTo::create(0.5f, 1.0f)))
                             : static_cast<engine::ActionInterval*>(engine::Sequence::create(
                                   engine::FadeTo::create(0.5f, 60), engine::FadeTo::create(0.5f, 255)));
            sprite->runAction(engine::RepeatForever::create(pulse));
        }
    }
    director->runWithScene(scene);
    director->mainLoop(director->getAnimationInterval());
    const uint64_t framesBefore = fixture.renderer->getFrameCount();
    for (auto _ : state)
        director->mainLoop(director->getAnimationInterval());
    if (fixture.renderer->getFrameCount() - framesBefore != static_cast<uint64_t>(state.iterations()))
        state.SkipWithError("the director did not draw every frame");
    director->reset();
    director->setFrameDrawer(nullptr);
}

void BM_Frame_RawSdl(benchmark::State& state)
{
    Fixture fixture;
    SDL_Renderer* sdl = fixture.renderer->getSdlRenderer();
    SDL_Texture* texture = fixture.sheet->getSdlTexture(*fixture.renderer, false);
    const float scale = static_cast<float>(OUTPUT_H) / 1136.0f;
    int frame = 0;
    for (auto _ : state)
    {
        // The same animation as the scene graph's: a 1 s period, even sprites animate.
        const float phase = static_cast<float>(frame % 60) / 60.0f;
        const float wave = phase < 0.5f ? phase * 2.0f : 2.0f - phase * 2.0f;
        const float pulseScale = 1.0f - 0.3f * wave;
        const auto pulseAlpha = static_cast<uint8_t>(255.0f - 195.0f * wave);
        SDL_SetRenderDrawColor(sdl, 0, 0, 0, 255);
        SDL_RenderClear(sdl);
        for (int i = 0; i < COLUMNS * ROWS; ++i)
        {
            const engine::Vec2 c = Fixture::cellCentre(i % COLUMNS, i / COLUMNS);
            float size = TILE;
            uint8_t alpha = 255;
            if (i % 4 == 0)
                size *= pulseScale;
            else if (i % 2 == 0)
                alpha = pulseAlpha;
            const SDL_Rect src{(i % TILE_KINDS) * TILE, 0, TILE, TILE};
            const SDL_FRect dst{(c.x - size * 0.5f) * scale, OUTPUT_H - (c.y + size * 0.5f) * scale, size * scale,
                                size * scale};
            SDL_SetTextureColorMod(texture, 255, 255, 255);
            SDL_SetTextureAlphaMod(texture, alpha);
            SDL_RenderCopyF(sdl, texture, &src, &dst);
        }
        SDL_RenderPresent(sdl);
        ++frame;
    }
}

} // namespace

BENCHMARK(BM_Frame_SceneGraph)->Unit(benchmark::kMicrosecond)->Repetitions(5)->ReportAggregatesOnly(true);
BENCHMARK(BM_Frame_RawSdl)->Unit(benchmark::kMicrosecond)->Repetitions(5)->ReportAggregatesOnly(true);
