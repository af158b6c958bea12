// One headless frame at 405 × 720 output pixels: 200 textured 56 × 56 sprites from one sheet, 100
// of them animating (scale or fade) and the other 100 carrying an idle component each, like the
// board's cells; timers that fire every frame and every quarter second, and a score label that
// does not change. Drawn through the scene graph (director frame: actions, scheduler, visit,
// draw) and by a plain SDL loop over the same textures and rectangles. The scene graph's steady
// frame must allocate nothing (allocs_per_frame).

#include "bench/AllocationCounter.h"

#include "engine/actions/ActionInterval.h"
#include "engine/base/Log.h"
#include "engine/render/Renderer.h"
#include "engine/render/SpriteFrameCache.h"
#include "engine/render/Texture.h"
#include "engine/render/TextureCache.h"
#include "engine/runtime/Director.h"
#include "engine/scene/Component.h"
#include "engine/scene/Scene.h"
#include "engine/scene/Sprite.h"
#include "engine/text/Label.h"

#include <SDL.h>
#include <SDL_ttf.h>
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
const char* const LABEL_FONT = TILVANE_RESOURCE_DIR "/fonts/arial.ttf";
const char* const LABEL_TEXT = "SCORE 123456";
constexpr float LABEL_SIZE = 48.0f;
const engine::Vec2 LABEL_CENTRE(320.0f, 1100.0f);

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

// A component that only keeps state, as most of the game's do (a cell, a block).
engine::Component* idleComponent()
{
    engine::Component* component = engine::Component::create();
    component->setName("BenchIdle");
    return component;
}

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
        else
        {
            sprite->addComponent(idleComponent());
        }
    }
    // Timers with captures too big for a std::function's inline buffer, so that copying one would
    // allocate: one every frame, one every quarter second.
    uint64_t fired = 0;
    const uint64_t pad[2] = {1, 2};
    scene->schedule([&fired, pad, scene](float) { fired += pad[0] + (scene != nullptr ? 1 : 0); }, 0.0f,
                    "bench.everyFrame");
    scene->schedule([&fired, pad, scene](float) { fired += pad[1] + (scene != nullptr ? 1 : 0); }, 0.25f,
                    "bench.quarter");
    engine::Label* label = engine::Label::createWithTTF(LABEL_TEXT, LABEL_FONT, LABEL_SIZE);
    if (label == nullptr)
    {
        state.SkipWithError("the label's font is missing");
        director->reset();
        director->setFrameDrawer(nullptr);
        return;
    }
    label->setAnchorPoint(engine::Vec2(0.5f, 0.5f));
    label->setPosition(LABEL_CENTRE);
    scene->addChild(label);
    director->runWithScene(scene);
    // Two frames to settle: the scene enters, the label rasterises, every vector reaches its size.
    director->mainLoop(director->getAnimationInterval());
    director->mainLoop(director->getAnimationInterval());
    const uint64_t framesBefore = fixture.renderer->getFrameCount();
    const benchalloc::FrameAllocations allocations;
    for (auto _ : state)
        director->mainLoop(director->getAnimationInterval());
    allocations.report(state);
    benchmark::DoNotOptimize(fired);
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
    // The label's picture, rasterised once at the output's pixel size as the engine's label is.
    if (!TTF_WasInit())
        TTF_Init();
    TTF_Font* font = TTF_OpenFont(LABEL_FONT, static_cast<int>(std::lround(LABEL_SIZE * scale)));
    SDL_Surface* textSurface = font ? TTF_RenderUTF8_Blended(font, LABEL_TEXT, SDL_Color{255, 255, 255, 255}) : nullptr;
    SDL_Texture* text = textSurface ? SDL_CreateTextureFromSurface(sdl, textSurface) : nullptr;
    if (text == nullptr)
    {
        state.SkipWithError("the label's font is missing");
        return;
    }
    SDL_SetTextureBlendMode(text, SDL_BLENDMODE_BLEND);
    const SDL_FRect textDst{LABEL_CENTRE.x * scale - static_cast<float>(textSurface->w) * 0.5f,
                            OUTPUT_H - LABEL_CENTRE.y * scale - static_cast<float>(textSurface->h) * 0.5f,
                            static_cast<float>(textSurface->w), static_cast<float>(textSurface->h)};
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
        SDL_RenderCopyF(sdl, text, nullptr, &textDst);
        SDL_RenderPresent(sdl);
        ++frame;
    }
    SDL_DestroyTexture(text);
    SDL_FreeSurface(textSurface);
    TTF_CloseFont(font);
}

} // namespace

BENCHMARK(BM_Frame_SceneGraph)->Unit(benchmark::kMicrosecond)->Repetitions(5)->ReportAggregatesOnly(true);
BENCHMARK(BM_Frame_RawSdl)->Unit(benchmark::kMicrosecond)->Repetitions(5)->ReportAggregatesOnly(true);
