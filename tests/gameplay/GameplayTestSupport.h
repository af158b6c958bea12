#pragma once
// Fixture for the gameplay tests: a headless director at 405 x 720 output pixels (639 x 1136 design units,
// scale ratio 1, 56-unit cells), the game's real sprite sheets and sounds (silent, on the virtual clock), a
// fresh settings store in a temporary data folder, a seeded shared generator, and a running scene holding a
// LayerGameplay. Touches go through the director's inject* functions, as a player's do.

#include "app/SoundManager.h"
#include "app/ThemeManager.h"
#include "core/BlockCom.h"
#include "core/CellCom.h"
#include "core/ResolutionManager.h"
#include "engine/audio/AudioEngine.h"
#include "engine/base/Log.h"
#include "engine/base/Random.h"
#include "engine/base/Ref.h"
#include "engine/events/EventDispatcher.h"
#include "engine/events/EventListenerCustom.h"
#include "engine/io/FileUtils.h"
#include "engine/io/KeyValueStore.h"
#include "engine/render/SpriteFrameCache.h"
#include "engine/render/TextureCache.h"
#include "engine/runtime/Director.h"
#include "engine/scene/Node.h"
#include "engine/scene/Scene.h"
#include "gameplay/BoardCom.h"
#include "gameplay/DraggableCom.h"
#include "gameplay/LayerGameplay.h"
#include "gameplay/TableCom.h"
#include "storage/UserDefaultEnc.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <initializer_list>
#include <set>
#include <string>
#include <unistd.h>
#include <utility>
#include <vector>

namespace gameplaytest
{

constexpr float CELL = 56.0f;
constexpr uint32_t SEED = 20240611u;

constexpr double LIFT = static_cast<double>(TableCom::LIFT_SECONDS) + 0.02;

class GameplayTest : public ::testing::Test
{
  protected:
    void SetUp() override
    {
        engine::setLogLevel(engine::LogLevel::Silent);
        char pattern[] = "/tmp/tilvane-gameplay-XXXXXX";
        ASSERT_NE(::mkdtemp(pattern), nullptr);
        dir = pattern;
        engine::FileUtils& files = engine::FileUtils::getInstance();
        files.setWritablePath(dir.string());
        files.setResourceRoot(TILVANE_RESOURCE_DIR);
        files.setSearchPaths({"iphone"});
        director()->reset();
        director()->setHeadless(true);
        director()->setFrameSize(405.0f, 720.0f);
        engine::AudioEngine::end();
        engine::KeyValueStore::getInstance().close();
        UserDefaultEnc::resetForTests();
        SoundManager::resetForTests();
        ThemeManager::resetForTests();
        ResolutionManager::getInstance()->setStandarResolution(engine::Size(640.0f, 1137.7778f));
        engine::SpriteFrameCache::getInstance().addSpriteFramesWithFile("1000_0.plist");
        engine::SpriteFrameCache::getInstance().addSpriteFramesWithFile("1000_1.plist");
        engine::random::setSeed(SEED);
        scene = engine::Scene::create();
        director()->runWithScene(scene);
        gameOverListener = director()->getEventDispatcher()->addCustomEventListener(
            "EventGameOver", [this](engine::EventCustom*) { gameOverTimes.push_back(director()->getGameTime()); });
    }
    void TearDown() override
    {
        if (gameOverListener)
            director()->getEventDispatcher()->removeEventListener(gameOverListener.get());
        gameOverListener = nullptr;
        layer = nullptr;
        director()->reset();
        engine::AudioEngine::end();
        engine::KeyValueStore::getInstance().close();
        UserDefaultEnc::resetForTests();
        engine::AutoreleasePool::getInstance().clear();
        engine::SpriteFrameCache::getInstance().removeSpriteFrames();
        engine::TextureCache::getInstance().removeAllTextures();
        engine::FileUtils::getInstance().setSearchPaths({});
        std::error_code ignored;
        std::filesystem::remove_all(dir, ignored);
        engine::setLogLevel(engine::LogLevel::Info);
    }

    static engine::Director* director()
    {
        return engine::Director::getInstance();
    }
    static void frames(int n)
    {
        for (int i = 0; i < n; ++i)
            director()->mainLoop(engine::Director::DEFAULT_ANIMATION_INTERVAL);
    }
    // Runs frames until `s` seconds of game time have passed (rounded up to whole frames).
    static void seconds(double s)
    {
        const double end = director()->getGameTime() + s - 1e-6;
        while (director()->getGameTime() < end)
            frames(1);
    }

    // A layer in the scene (its callbacks installed on entry).
    LayerGameplay* makeLayer()
    {
        layer = LayerGameplay::create();
        scene->addChild(layer.get(), 2);
        return layer.get();
    }
    TableCom* table() const
    {
        return layer->getTable();
    }
    BoardCom* board() const
    {
        return table()->getBoardCom();
    }
    BlockCom* block(int slot) const
    {
        return table()->getBlocks()[static_cast<size_t>(slot)].get();
    }
    engine::Node* node(int slot) const
    {
        return block(slot)->getOwner();
    }

    // --- matrices ---
    // A 19 x 10 block frame with `colour` at each (row, column).
    static TableMatrix* blockOf(std::initializer_list<std::pair<int, int>> cells, int colour = 3)
    {
        TableMatrix* m = TableMatrix::createDefaultTableMatrix(FRAME_ROWS, FRAME_COLUMNS);
        for (auto [r, c] : cells)
            m->grid[static_cast<size_t>(r)][static_cast<size_t>(c)] = static_cast<int16_t>(colour);
        return m;
    }
    static TableMatrix* bar(int length, int colour = 3)
    {
        TableMatrix* m = TableMatrix::createDefaultTableMatrix(FRAME_ROWS, FRAME_COLUMNS);
        for (int c = 0; c < length; ++c)
            m->grid[0][static_cast<size_t>(c)] = static_cast<int16_t>(colour);
        return m;
    }
    // The empty board with `colour` + 1 at each (row, column).
    static TableMatrix* boardWith(const std::vector<std::pair<int, int>>& cells, int colour = 5)
    {
        TableMatrix* m = BoardCom::createBoardMatrixForDefaultBoard();
        for (auto [r, c] : cells)
            m->grid[static_cast<size_t>(r)][static_cast<size_t>(c)] = static_cast<int16_t>(colour + 1);
        return m;
    }
    // Cells (row, first..last) of one row.
    static std::vector<std::pair<int, int>> row(int r, int first, int last)
    {
        std::vector<std::pair<int, int>> cells;
        for (int c = first; c <= last; ++c)
            cells.push_back({r, c});
        return cells;
    }
    // A board where every cell is taken except the given holes.
    static TableMatrix* fullBoardBut(const std::vector<std::pair<int, int>>& holes)
    {
        TableMatrix* m = BoardCom::createBoardMatrixForDefaultBoard();
        for (int r = BOARD_FIRST_ROW; r <= BOARD_LAST_ROW; ++r)
            for (int c = 0; c < FRAME_COLUMNS; ++c)
                m->grid[static_cast<size_t>(r)][static_cast<size_t>(c)] = static_cast<int16_t>(2 + (r + c) % 10);
        for (auto [r, c] : holes)
            m->grid[static_cast<size_t>(r)][static_cast<size_t>(c)] = 1;
        return m;
    }
    static std::string text(const TableMatrix* m)
    {
        return m != nullptr ? TableMatrix::convertMatrixToString(m->grid) : std::string("null");
    }
    // The text of a matrix made for the comparison, which is then deleted.
    static std::string textOf(TableMatrix* made)
    {
        const std::string t = text(made);
        delete made;
        return t;
    }

    // --- the game on the board ---
    // A layer showing `boardMatrix` with the tray [a, b, c] dealt and slid in (1 s).
    void startWith(TableMatrix* boardMatrix, std::vector<TableMatrix*> tray)
    {
        if (!layer)
            makeLayer();
        table()->addBoard(boardMatrix);
        layer->push3BlockToTable(std::move(tray));
        seconds(static_cast<double>(LayerGameplay::SLIDE_IN_SECONDS) + 0.05);
    }
    // The slot point (the renderer's centre) of slot i, in the layer's space.
    engine::Vec2 slotCentre(int slot) const
    {
        return block(slot)->getStartPosOwner() + block(slot)->getRenderer()->getPosition();
    }
    // The finger position that, after the lift, puts slot i's node at offset (rowOffset, columnOffset) plus
    // `nudge` design units.
    engine::Vec2 fingerFor(int slot, int rowOffset, int columnOffset, engine::Vec2 nudge = {}) const
    {
        const engine::Vec2 renderer = block(slot)->getRenderer()->getPosition();
        return engine::Vec2(columnOffset * CELL, rowOffset * CELL) + renderer -
               engine::Vec2(0.0f, TableCom::LIFT_CELLS * CELL) + nudge;
    }
    static void press(engine::Vec2 p)
    {
        director()->injectTouchBegan(p);
        frames(1);
    }
    static void move(engine::Vec2 p)
    {
        director()->injectTouchMoved(p);
        frames(1);
    }
    static void release(engine::Vec2 p)
    {
        director()->injectTouchEnded(p);
        frames(1);
    }
    // Grabs slot i at its centre, waits for the lift, moves the finger to `to` and lets go there.
    void dragSlotTo(int slot, engine::Vec2 to)
    {
        press(slotCentre(slot));
        seconds(LIFT);
        move(to);
        release(to);
    }
    // Drops slot i at a board offset.
    void dropSlotAt(int slot, int rowOffset, int columnOffset)
    {
        dragSlotTo(slot, fingerFor(slot, rowOffset, columnOffset));
    }

    // --- sounds ---
    // The files of the effect sounds started since `before` (a snapshot of getPlayingSoundEffects), told
    // apart by their lengths.
    static std::vector<std::string> soundsSince(const std::set<int>& before)
    {
        static const char* const FILES[] = {"sounds/tile_place2.mp3", "sounds/tile_pop.mp3", "sounds/tile_wind.mp3"};
        std::vector<std::string> started;
        for (int id : SoundManager::getInstance()->getPlayingSoundEffects())
        {
            if (before.count(id) != 0)
                continue;
            std::string file = "?";
            for (const char* candidate : FILES)
                if (std::fabs(engine::AudioEngine::getDuration(id) - engine::AudioEngine::getDuration(candidate)) <
                    1e-4f)
                    file = candidate;
            started.push_back(file);
        }
        return started;
    }
    static std::set<int> soundsNow()
    {
        return SoundManager::getInstance()->getPlayingSoundEffects();
    }

    // --- the store ---
    // Writes the settings cache out and reads `key` back from settings.db, decoded.
    static std::string storedOnDisk(const std::string& key)
    {
        UserDefaultEnc::getInstance()->storingAllStringMap();
        engine::KeyValueStore::getInstance().close();
        return UserDefaultEnc::base64_decode(engine::KeyValueStore::getInstance().getStringForKey(key));
    }
    static std::string cached(const std::string& key)
    {
        return UserDefaultEnc::getInstance()->getStringForKey(key, "");
    }

    std::filesystem::path dir;
    engine::Scene* scene = nullptr;
    engine::RefPtr<LayerGameplay> layer;
    engine::RefPtr<engine::EventListenerCustom> gameOverListener;
    std::vector<double> gameOverTimes;
};

} // namespace gameplaytest
