// One gameplay frame as a player sees it mid-game, at 405 x 720 on the software renderer: about 60
// placed cells over the 100 background tiles, three tray blocks (one dimmed), a block being dragged by a
// finger that keeps moving within one cell, its shadow and the highlight of the row it would complete.
// BM_Frame_Gameplay runs the whole director frame (input, actions, components, visit, draw);
// BM_Frame_GameplayRawSdl replays the same frame's sprites, recorded once from the scene, with plain SDL
// calls. The game's real sprite sheets are used.

#include "bench/AllocationCounter.h"
#include "bench/HeadlessGameSetup.h"
#include "app/ThemeManager.h"
#include "core/BlockCom.h"
#include "core/ResolutionManager.h"
#include "engine/audio/AudioEngine.h"
#include "engine/base/Log.h"
#include "engine/io/FileUtils.h"
#include "engine/io/KeyValueStore.h"
#include "engine/render/Renderer.h"
#include "engine/render/SpriteFrameCache.h"
#include "engine/render/Texture.h"
#include "engine/render/TextureCache.h"
#include "engine/runtime/Director.h"
#include "engine/scene/LayerColor.h"
#include "engine/scene/Scene.h"
#include "engine/scene/Sprite.h"
#include "gameplay/BoardCom.h"
#include "gameplay/LayerGameplay.h"
#include "gameplay/TableCom.h"
#include "storage/UserDefaultEnc.h"

#include <SDL.h>
#include <benchmark/benchmark.h>

#include <cmath>
#include <filesystem>
#include <memory>
#include <string>
#include <unistd.h>
#include <vector>

namespace
{

constexpr int OUTPUT_W = 405;
constexpr int OUTPUT_H = 720;
constexpr float CELL = 56.0f;

// About 60 placed cells with no 3 x 3 hole; row 9 lacks only columns 4..6, which the dragged bar fills.
TableMatrix* midGameBoard()
{
    TableMatrix* m = BoardCom::createBoardMatrixForDefaultBoard();
    for (int r = BOARD_FIRST_ROW; r <= 13; ++r)
        for (int c = 0; c < FRAME_COLUMNS; ++c)
            if (r == 9 ? (c < 4 || c > 6) : (r + c) % 3 != 0)
                m->grid[static_cast<size_t>(r)][static_cast<size_t>(c)] = static_cast<int16_t>(2 + (r * 3 + c) % 10);
    return m;
}

TableMatrix* blockOf(std::initializer_list<std::pair<int, int>> cells, int colour)
{
    TableMatrix* m = TableMatrix::createDefaultTableMatrix(FRAME_ROWS, FRAME_COLUMNS);
    for (auto [r, c] : cells)
        m->grid[static_cast<size_t>(r)][static_cast<size_t>(c)] = static_cast<int16_t>(colour);
    return m;
}

// The mid-game screen with the drag in progress, drawn by a headless renderer.
struct GameplayFrame
{
    std::unique_ptr<engine::Renderer> renderer;
    std::filesystem::path dataDir;
    engine::Vec2 finger;

    GameplayFrame()
    {
        engine::setLogLevel(engine::LogLevel::Error);
        char pattern[] = "/tmp/tilvane-bench-XXXXXX";
        dataDir = ::mkdtemp(pattern) != nullptr ? pattern : "/tmp";
        engine::FileUtils::getInstance().setWritablePath(dataDir.string());
        renderer = benchsetup::startHeadlessGame(OUTPUT_W, OUTPUT_H);
        engine::Director* director = engine::Director::getInstance();

        engine::Scene* scene = engine::Scene::create();
        scene->addChild(engine::LayerColor::create(ThemeManager::getColorForTheme(ThemeType::Light)), 0);
        LayerGameplay* layer = LayerGameplay::create();
        scene->addChild(layer, 2);
        director->runWithScene(scene);
        TableCom* table = layer->getTable();
        table->addBoard(midGameBoard());
        layer->push3BlockToTable({blockOf({{0, 0}, {0, 1}, {0, 2}, {1, 0}, {1, 1}, {1, 2}, {2, 0}, {2, 1}, {2, 2}}, 9),
                                  blockOf({{0, 0}, {0, 1}, {0, 2}}, 4), blockOf({{0, 0}, {0, 1}, {1, 0}}, 7)});
        layer->onChangeTheme(ThemeType::Light);
        table->setIsShowNewEffect(true);
        frames(70); // the slide-in

        BlockCom* bar = table->getBlocks()[1].get();
        const engine::Vec2 renderer0 = bar->getRenderer()->getPosition();
        director->injectTouchBegan(bar->getStartPosOwner() + renderer0);
        frames(6); // the lift
        // Between cells, 0.4 cells right of and 0.3 above the place where the bar completes row 9.
        finger = engine::Vec2(4.4f * CELL, 9.3f * CELL) + renderer0 - engine::Vec2(0.0f, TableCom::LIFT_CELLS * CELL);
        director->injectTouchMoved(finger);
        frames(30); // the cells' scale-in and every first-frame upload
    }
    ~GameplayFrame()
    {
        engine::Director* director = engine::Director::getInstance();
        director->injectTouchCancelled();
        director->reset();
        director->setFrameDrawer(nullptr);
        engine::AudioEngine::end();
        engine::KeyValueStore::getInstance().close();
        UserDefaultEnc::resetForTests();
        engine::SpriteFrameCache::getInstance().removeSpriteFrames();
        engine::TextureCache::getInstance().removeAllTextures();
        renderer.reset();
        std::error_code ignored;
        std::filesystem::remove_all(dataDir, ignored);
    }
    static void frames(int n)
    {
        for (int i = 0; i < n; ++i)
            engine::Director::getInstance()->mainLoop(engine::Director::DEFAULT_ANIMATION_INTERVAL);
    }
};

void BM_Frame_Gameplay(benchmark::State& state)
{
    GameplayFrame frame;
    engine::Director* director = engine::Director::getInstance();
    const uint64_t framesBefore = frame.renderer->getFrameCount();
    int step = 0;
    const benchalloc::FrameAllocations allocations;
    for (auto _ : state)
    {
        // The finger trembles within one cell: the block follows, the preview stays as it is.
        director->injectTouchMoved(frame.finger + engine::Vec2((step++ & 1) != 0 ? 1.0f : 0.0f, 0.0f));
        director->mainLoop(director->getAnimationInterval());
    }
    allocations.report(state);
    if (frame.renderer->getFrameCount() - framesBefore != static_cast<uint64_t>(state.iterations()))
        state.SkipWithError("the director did not draw every frame");
}

// One recorded draw: a texture part copied to a rectangle of the output, or a filled rectangle.
struct DrawCall
{
    SDL_Texture* texture = nullptr; // null: fill
    SDL_Rect source{};
    SDL_FRect target{};
    engine::Color4B colour;
};

// Walks the scene as Node::visit does and records what each sprite and colour layer would draw.
void record(engine::Node* node, engine::Renderer& renderer, std::vector<DrawCall>& calls, bool& unsupported)
{
    if (!node->isVisible())
        return;
    const auto& children = node->getChildren();
    size_t i = 0;
    for (; i < children.size() && children[i]->getLocalZOrder() < 0; ++i)
        record(children[i], renderer, calls, unsupported);
    const float scale = renderer.getDesignScale();
    const engine::AffineTransform view{scale, 0.0f, 0.0f, -scale, 0.0f, static_cast<float>(renderer.getOutputHeight())};
    const engine::AffineTransform m = view.concat(node->getNodeToWorldTransform());
    const auto rectOf = [&m](const engine::Rect& local) {
        const engine::Vec2 p0 = m.apply(local.origin);
        const engine::Vec2 p1 = m.apply(engine::Vec2(local.getMaxX(), local.getMaxY()));
        return SDL_FRect{std::fmin(p0.x, p1.x), std::fmin(p0.y, p1.y), std::fabs(p1.x - p0.x), std::fabs(p1.y - p0.y)};
    };
    if (std::fabs(m.b) > 1e-4f || std::fabs(m.c) > 1e-4f)
        unsupported = true; // the steady frame has no turned node
    if (auto* layer = dynamic_cast<engine::LayerColor*>(node))
    {
        DrawCall call;
        call.target = rectOf(engine::Rect(engine::Vec2(), layer->getContentSize()));
        call.colour = layer->getFillColor();
        calls.push_back(call);
    }
    else if (auto* sprite = dynamic_cast<engine::Sprite*>(node);
             sprite != nullptr && sprite->getSpriteFrame() != nullptr)
    {
        const uint8_t opacity = sprite->getDisplayedOpacity();
        engine::SpriteFrame* frame = sprite->getSpriteFrame();
        if (frame->isRotated() || sprite->isFlippedX() || sprite->isFlippedY())
            unsupported = true;
        if (opacity > 0)
        {
            engine::Rect local = frame->getTrimmedRectInOriginal();
            const engine::Size& size = sprite->getContentSize();
            const engine::Size& original = frame->getOriginalSize();
            if (original.width > 0.0f && (size.width != original.width || size.height != original.height))
            {
                const float sx = size.width / original.width;
                const float sy = size.height / original.height;
                local = engine::Rect(local.origin.x * sx, local.origin.y * sy, local.size.width * sx,
                                     local.size.height * sy);
            }
            const engine::Rect& part = frame->getRect();
            DrawCall call;
            call.texture = frame->getTexture()->getSdlTexture(renderer, sprite->getProgram() == engine::Program::Grey);
            call.source = SDL_Rect{
                static_cast<int>(std::lround(part.origin.x)), static_cast<int>(std::lround(part.origin.y)),
                static_cast<int>(std::lround(part.size.width)), static_cast<int>(std::lround(part.size.height))};
            call.target = rectOf(local);
            call.colour = engine::Color4B(sprite->getDisplayedColor(), opacity);
            calls.push_back(call);
        }
    }
    for (; i < children.size(); ++i)
        record(children[i], renderer, calls, unsupported);
}

void BM_Frame_GameplayRawSdl(benchmark::State& state)
{
    GameplayFrame frame;
    std::vector<DrawCall> calls;
    bool unsupported = false;
    record(engine::Director::getInstance()->getRunningScene(), *frame.renderer, calls, unsupported);
    if (unsupported)
    {
        state.SkipWithError("the frame holds a turned or mirrored sprite; the replay copies only plain ones");
        return;
    }
    SDL_Renderer* sdl = frame.renderer->getSdlRenderer();
    const auto replay = [&calls, sdl] {
        SDL_SetRenderDrawColor(sdl, 0, 0, 0, 255);
        SDL_RenderClear(sdl);
        for (const DrawCall& call : calls)
        {
            if (call.texture == nullptr)
            {
                SDL_SetRenderDrawBlendMode(sdl, call.colour.a == 255 ? SDL_BLENDMODE_NONE : SDL_BLENDMODE_BLEND);
                SDL_SetRenderDrawColor(sdl, call.colour.r, call.colour.g, call.colour.b, call.colour.a);
                SDL_RenderFillRectF(sdl, &call.target);
                continue;
            }
            SDL_SetTextureColorMod(call.texture, call.colour.r, call.colour.g, call.colour.b);
            SDL_SetTextureAlphaMod(call.texture, call.colour.a);
            SDL_RenderCopyF(sdl, call.texture, &call.source, &call.target);
        }
        SDL_RenderPresent(sdl);
    };
    // The replay must draw the frame the director drew, or the comparison means nothing.
    const std::vector<uint32_t> drawn = frame.renderer->readPixels();
    replay();
    const std::vector<uint32_t> replayed = frame.renderer->readPixels();
    size_t differing = drawn.size() != replayed.size() ? drawn.size() : 0;
    for (size_t i = 0; drawn.size() == replayed.size() && i < drawn.size(); ++i)
        differing += drawn[i] != replayed[i] ? 1 : 0;
    state.counters["pixels_differing"] = static_cast<double>(differing);
    if (drawn.empty() || differing * 1000 > drawn.size())
    {
        state.SkipWithError("the replay does not draw the director's frame");
        return;
    }
    for (auto _ : state)
        replay();
    state.counters["sprites"] = static_cast<double>(calls.size());
}

} // namespace

BENCHMARK(BM_Frame_Gameplay)->Unit(benchmark::kMicrosecond)->Repetitions(5)->ReportAggregatesOnly(true);
BENCHMARK(BM_Frame_GameplayRawSdl)->Unit(benchmark::kMicrosecond)->Repetitions(5)->ReportAggregatesOnly(true);
