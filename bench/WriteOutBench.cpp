// The write-out made after every completed move: the settings cache of a game in progress (every
// key the game keeps, a mid-game board and tray in their text form), in settings.db on the disk the
// game's data lives on (synchronous=FULL: the commit waits for the flush).
//   BM_WriteOut_Commit         the whole write-out as one commit (what the writer thread does, and
//                              what a write-out at quit or in the background costs the main thread)
//   BM_WriteOut_Handover       the main thread's part of a background write-out: snapshot, encoding
//                              and hand-over to the writer thread (the commit is waited for outside
//                              the timing)
//   BM_Frame_DropWithWriteOut  a whole headless frame in which a block is dropped: placement, score,
//                              the layer's saving steps, the background write-out (and, on every
//                              third drop, the deal and its write-out), actions and drawing at
//                              405 x 720; max_ms is the slowest such frame. Arg 1 adds the same
//                              write-out made on the main thread, for comparison.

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
#include "engine/render/TextureCache.h"
#include "engine/runtime/Director.h"
#include "engine/scene/LayerColor.h"
#include "engine/scene/Scene.h"
#include "gameplay/BoardAccess.h"
#include "gameplay/BoardCom.h"
#include "gameplay/LayerGameplay.h"
#include "gameplay/TableCom.h"
#include "storage/UserDefaultEnc.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <memory>
#include <string>
#include <unistd.h>

namespace
{

constexpr int OUTPUT_W = 405;
constexpr int OUTPUT_H = 720;
constexpr float CELL = 56.0f;

// A folder beside the build tree, on the disk the game's data would be on (not a RAM disk).
struct DataDir
{
    std::filesystem::path path;
    DataDir()
    {
        std::string pattern = (std::filesystem::current_path() / "tilvane-bench-writeout-XXXXXX").string();
        path = ::mkdtemp(pattern.data()) != nullptr ? pattern : "/tmp";
        engine::FileUtils::getInstance().setWritablePath(path.string());
        engine::KeyValueStore::getInstance().close();
        UserDefaultEnc::resetForTests();
    }
    ~DataDir()
    {
        engine::KeyValueStore::getInstance().close();
        UserDefaultEnc::resetForTests();
        engine::FileUtils::getInstance().setWritablePath("");
        std::error_code ignored;
        std::filesystem::remove_all(path, ignored);
    }
};

std::string matrixText(TableMatrix* made)
{
    const std::string text = TableMatrix::convertMatrixToString(made->grid);
    delete made;
    return text;
}

// Every key the game keeps, as a game in progress has them: about 60 cells on the board.
void fillRealisticCache(int round)
{
    TableMatrix* board = BoardCom::createBoardMatrixForDefaultBoard();
    for (int r = BOARD_FIRST_ROW; r <= BOARD_LAST_ROW; ++r)
        for (int c = 0; c < FRAME_COLUMNS; ++c)
            if ((r + c + round) % 5 != 0 && r < 13)
                board->grid[static_cast<size_t>(r)][static_cast<size_t>(c)] = static_cast<int16_t>(2 + (r + c) % 10);
    UserDefaultEnc* settings = UserDefaultEnc::getInstance();
    settings->setStringForKey(LayerGameplay::KEY_BOARD_GAME, matrixText(board));
    settings->setStringForKey("key_board_block_0",
                              matrixText(BlockCom::createTableMatrixForBlock(
                                  static_cast<BlockDefaulType>(BLOCK_TYPE_LAST), CELL_COLOR_1, 0, 0)));
    settings->setStringForKey("key_board_block_1", "");
    settings->setStringForKey("key_board_block_2",
                              matrixText(BlockCom::createTableMatrixForBlock(
                                  BLOCK_SINGLE, static_cast<CellColorType>(CELL_COLOR_LAST), 0, 0)));
    settings->setStringForKey(LayerGameplay::KEY_CURRENT_SCORE, std::to_string(1200 + round));
    settings->setStringForKey("hs", "48210");
    settings->setBoolForKey(LayerGameplay::KEY_FINISH_CLASSIC_GAME, false);
    settings->setBoolForKey(LayerGameplay::KEY_IS_SHOW_NEW_EFF, false);
    settings->setStringForKey("storing_key_current_theme", "2");
    settings->setBoolForKey("can_play_music", true);
    settings->setBoolForKey("can_play_sound_effect", true);
    settings->setBoolForKey("storing_key_is_clicked_cross_banner", false);
    settings->setBoolForKey("storing_key_is_clicked_banner_varnow_puzzle", false);
}

void BM_WriteOut_Commit(benchmark::State& state)
{
    DataDir dir;
    int round = 0;
    for (auto _ : state)
    {
        state.PauseTiming();
        fillRealisticCache(++round);
        state.ResumeTiming();
        UserDefaultEnc::getInstance()->storingAllStringMap();
    }
}
BENCHMARK(BM_WriteOut_Commit)->Unit(benchmark::kMicrosecond)->Repetitions(3)->ReportAggregatesOnly(true);

void BM_WriteOut_Handover(benchmark::State& state)
{
    DataDir dir;
    engine::KeyValueStore& store = engine::KeyValueStore::getInstance();
    int round = 0;
    for (auto _ : state)
    {
        fillRealisticCache(++round);
        const auto start = std::chrono::steady_clock::now();
        UserDefaultEnc::getInstance()->storingAllStringMapInBackground();
        const auto end = std::chrono::steady_clock::now();
        state.SetIterationTime(std::chrono::duration<double>(end - start).count());
        store.waitForBackgroundWrites(); // one commit per write-out, as between two moves
    }
}
BENCHMARK(BM_WriteOut_Handover)
    ->UseManualTime()
    ->Unit(benchmark::kMicrosecond)
    ->Repetitions(3)
    ->ReportAggregatesOnly(true);

// The gameplay layer on a headless renderer, with a tray of three single cells dealt on an empty board.
struct DropFrames
{
    DataDir dir;
    std::unique_ptr<engine::Renderer> renderer;
    engine::RefPtr<LayerGameplay> layer;
    int dropped = 0;

    DropFrames()
    {
        engine::setLogLevel(engine::LogLevel::Error);
        renderer = benchsetup::startHeadlessGame(OUTPUT_W, OUTPUT_H);
        engine::Director* director = engine::Director::getInstance();
        fillRealisticCache(0); // the rest of the game's keys, as the whole game has them
        engine::Scene* scene = engine::Scene::create();
        scene->addChild(engine::LayerColor::create(ThemeManager::getColorForTheme(ThemeType::Light)), 0);
        layer = LayerGameplay::create();
        scene->addChild(layer.get(), 2);
        director->runWithScene(scene);
        layer->onChangeTheme(ThemeType::Light);
        deal();
    }
    ~DropFrames()
    {
        engine::Director* director = engine::Director::getInstance();
        director->injectTouchCancelled();
        layer = nullptr;
        director->reset();
        director->setFrameDrawer(nullptr);
        engine::AudioEngine::end();
        engine::SpriteFrameCache::getInstance().removeSpriteFrames();
        engine::TextureCache::getInstance().removeAllTextures();
        renderer.reset();
    }
    static void frames(int n)
    {
        for (int i = 0; i < n; ++i)
            engine::Director::getInstance()->mainLoop(engine::Director::DEFAULT_ANIMATION_INTERVAL);
    }
    void deal()
    {
        TableCom* table = layer->getTable();
        table->addBoard(BoardCom::createBoardMatrixForDefaultBoard());
        layer->push3BlockToTable({BlockCom::createTableMatrixForBlock(BLOCK_SINGLE, CELL_COLOR_1, 0, 0),
                                  BlockCom::createTableMatrixForBlock(BLOCK_SINGLE, CELL_COLOR_1, 0, 0),
                                  BlockCom::createTableMatrixForBlock(BLOCK_SINGLE, CELL_COLOR_1, 0, 0)});
        frames(70); // the slide-in
        engine::KeyValueStore::getInstance().waitForBackgroundWrites();
    }
    // Lifts the next tray block and holds it over its own board cell; the drop is the next release.
    engine::Vec2 grabNext()
    {
        const int slot = dropped % 3;
        BlockCom* block = layer->getTable()->getBlocks()[static_cast<size_t>(slot)].get();
        const engine::Vec2 renderer0 = block->getRenderer()->getPosition();
        engine::Director::getInstance()->injectTouchBegan(block->getStartPosOwner() + renderer0);
        frames(8); // the lift
        const engine::Vec2 finger = engine::Vec2(static_cast<float>(slot) * 3.0f * CELL, 9.0f * CELL) + renderer0 -
                                    engine::Vec2(0.0f, TableCom::LIFT_CELLS * CELL);
        engine::Director::getInstance()->injectTouchMoved(finger);
        frames(2);
        return finger;
    }
};

void BM_Frame_DropWithWriteOut(benchmark::State& state)
{
    DropFrames game;
    engine::Director* director = engine::Director::getInstance();
    engine::KeyValueStore& store = engine::KeyValueStore::getInstance();
    const bool alsoOnMainThread = state.range(0) == 1;
    double slowest = 0.0;
    int missed = 0;
    for (auto _ : state)
    {
        const engine::Vec2 finger = game.grabNext();
        const size_t column = static_cast<size_t>(game.dropped % 3) * 3;
        const auto start = std::chrono::steady_clock::now();
        director->injectTouchEnded(finger);
        director->mainLoop(director->getAnimationInterval());
        if (alsoOnMainThread)
            UserDefaultEnc::getInstance()->storingAllStringMap();
        const auto end = std::chrono::steady_clock::now();
        const double seconds = std::chrono::duration<double>(end - start).count();
        state.SetIterationTime(seconds);
        slowest = std::max(slowest, seconds);
        const TableMatrix* board = game.layer->getTable()->getBoard()->getBoardGrid()->getMatrix();
        missed += board->grid[9][column] > 1 ? 0 : 1;
        // Outside the timing: let the cell settle and the writer finish, and start over after a deal.
        DropFrames::frames(20);
        store.waitForBackgroundWrites();
        if (++game.dropped % 3 == 0)
            game.deal();
    }
    state.counters["max_ms"] = slowest * 1000.0;
    if (missed > 0)
        state.SkipWithError("a block did not land on the board");
}
BENCHMARK(BM_Frame_DropWithWriteOut)->Arg(0)->Arg(1)->UseManualTime()->Unit(benchmark::kMicrosecond)->Iterations(300);

} // namespace
