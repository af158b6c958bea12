#pragma once
// Fixture for tests of the whole game: the application object started as the desktop starts it
// (headless, 405 x 720 output pixels: 639 x 1136 design units, scale ratio 1, 56-unit cells) over
// the screens fixture (resources, a fresh data folder, silent audio, a refusing promotion
// service, native calls recorded). Play goes through the real menu, the real gameplay scene and
// injected touches and keys; the trace records are collected.

#include "../app/ScreenTestSupport.h"

#include "app/AppDelegate.h"
#include "app/LayerMainMenu.h"
#include "app/SceneMainMenu.h"
#include "core/BlockCom.h"
#include "core/rules/TableMatrix.h"
#include "engine/base/Random.h"
#include "engine/base/Trace.h"
#include "engine/events/EventDispatcher.h"
#include "engine/events/EventListenerCustom.h"
#include "engine/text/Label.h"
#include "gameplay/BoardCom.h"
#include "gameplay/LayerGameplay.h"
#include "gameplay/LayerGameplayUI.h"
#include "gameplay/SceneGameplay.h"
#include "gameplay/TableCom.h"
#include "ui/ButtonOpacity.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <initializer_list>
#include <memory>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace wholegame
{

constexpr float CELL = 56.0f;
constexpr uint32_t SEED = 7331u;
// After tapping play: the 0.3 s fade, then the tray's 1 s slide-in.
constexpr float PLAY_SECONDS = 0.3f + 1.05f;

struct TraceRecord
{
    std::string kind;
    engine::TraceFields fields;

    const engine::Value& field(const std::string& name) const
    {
        static const engine::Value none;
        for (const auto& [key, value] : fields)
            if (key == name)
                return value;
        return none;
    }
};

class WholeGameTest : public screentest::ScreenTest
{
  protected:
    void SetUp() override
    {
        ScreenTest::SetUp();
        director()->setFrameSize(405.0f, 720.0f);
        engine::random::setSeed(SEED);
        engine::Trace::setSink([this](const std::string& kind, const engine::TraceFields& fields) {
            traces.push_back({kind, fields});
        });
        gameOverListener = director()->getEventDispatcher()->addCustomEventListener(
            "EventGameOver", [this](engine::EventCustom*) { gameOverTimes.push_back(director()->getGameTime()); });
    }
    void TearDown() override
    {
        if (gameOverListener)
            director()->getEventDispatcher()->removeEventListener(gameOverListener.get());
        gameOverListener = nullptr;
        app.reset();
        engine::Trace::setSink({});
        LayerMainMenu::setGameplaySceneFactory({});
        ScreenTest::TearDown();
    }

    // The application object and its start hook: the main menu runs.
    void startApp()
    {
        app = std::make_unique<AppDelegate>();
        ASSERT_TRUE(app->start());
        frames(1);
        ASSERT_NE(menu(), nullptr);
    }
    // The process ends (destroy hook) and a new one starts on what the data folder holds.
    void restartApp()
    {
        app.reset();
        if (gameOverListener)
            director()->getEventDispatcher()->removeEventListener(gameOverListener.get());
        gameOverListener = nullptr;
        director()->reset();
        director()->setHeadless(true);
        director()->setFrameSize(405.0f, 720.0f);
        restartSettings();
        gameOverListener = director()->getEventDispatcher()->addCustomEventListener(
            "EventGameOver", [this](engine::EventCustom*) { gameOverTimes.push_back(director()->getGameTime()); });
        startApp();
    }

    static SceneMainMenu* menu()
    {
        return dynamic_cast<SceneMainMenu*>(director()->getRunningScene());
    }
    static SceneGameplay* game()
    {
        return dynamic_cast<SceneGameplay*>(director()->getRunningScene());
    }
    // Taps the menu's play button and waits until the tray has slid in.
    static SceneGameplay* playFromMenu()
    {
        SceneMainMenu* shown = menu();
        EXPECT_NE(shown, nullptr);
        if (shown == nullptr)
            return nullptr;
        tapNode(shown->getLayerMainMenu()->getPlayButton());
        seconds(PLAY_SECONDS);
        EXPECT_NE(game(), nullptr);
        return game();
    }
    // The score display's back button, then the fade into the menu.
    static void leaveToMenu()
    {
        tapNode(game()->getLayerGameplayUI()->getBackButton());
        seconds(0.4f);
        EXPECT_NE(menu(), nullptr);
    }

    static LayerGameplayUI* ui()
    {
        return game()->getLayerGameplayUI();
    }
    static TableCom* table()
    {
        return game()->getLayerGameplay()->getTable();
    }
    static BlockCom* block(int slot)
    {
        return table()->getBlocks()[static_cast<size_t>(slot)].get();
    }
    // Slot i's grab point (the block's centre in the tray), in world units.
    static engine::Vec2 slotCentre(int slot)
    {
        return game()->getLayerGameplay()->convertToWorldSpace(block(slot)->getStartPosOwner() +
                                                               block(slot)->getRenderer()->getPosition());
    }
    // The finger position that, after the lift, puts slot i's block at the board offset given.
    static engine::Vec2 fingerFor(int slot, int rowOffset, int columnOffset)
    {
        const engine::Vec2 renderer = block(slot)->getRenderer()->getPosition();
        return game()->getLayerGameplay()->convertToWorldSpace(
            engine::Vec2(static_cast<float>(columnOffset) * CELL, static_cast<float>(rowOffset) * CELL) + renderer -
            engine::Vec2(0.0f, TableCom::LIFT_CELLS * CELL));
    }
    // A finger drags slot i onto the board offset and lets go; the placement's animations end.
    static void dropSlotAt(int slot, int rowOffset, int columnOffset)
    {
        const engine::Vec2 to = fingerFor(slot, rowOffset, columnOffset);
        director()->injectTouchBegan(slotCentre(slot));
        frames(1);
        seconds(TableCom::LIFT_SECONDS + 0.02f);
        director()->injectTouchMoved(to);
        frames(1);
        director()->injectTouchEnded(to);
        frames(1);
        seconds(1.0f);
    }

    // --- matrices (text form) ---
    static std::string text(const TableMatrix* m)
    {
        return m != nullptr ? TableMatrix::convertMatrixToString(m->grid) : std::string("null");
    }
    // A block frame with `colour` at each (row, column).
    static std::string blockText(std::initializer_list<std::pair<int, int>> cells, int colour = 3)
    {
        std::unique_ptr<TableMatrix> m(TableMatrix::createDefaultTableMatrix(FRAME_ROWS, FRAME_COLUMNS));
        for (auto [r, c] : cells)
            m->grid[static_cast<size_t>(r)][static_cast<size_t>(c)] = static_cast<int16_t>(colour);
        return text(m.get());
    }
    static std::string square3Text()
    {
        return blockText({{0, 0}, {0, 1}, {0, 2}, {1, 0}, {1, 1}, {1, 2}, {2, 0}, {2, 1}, {2, 2}}, 7);
    }
    // The empty board with the given cells taken (board rows are 5..14 of the frame).
    static std::string boardText(const std::vector<std::pair<int, int>>& taken)
    {
        std::unique_ptr<TableMatrix> m(BoardCom::createBoardMatrixForDefaultBoard());
        for (auto [r, c] : taken)
            m->grid[static_cast<size_t>(r)][static_cast<size_t>(c)] = 6;
        return text(m.get());
    }
    // Every board cell taken except the holes.
    static std::string fullBoardTextBut(const std::vector<std::pair<int, int>>& holes)
    {
        std::vector<std::pair<int, int>> taken;
        for (int r = BOARD_FIRST_ROW; r < BOARD_FIRST_ROW + 10; ++r)
            for (int c = 0; c < FRAME_COLUMNS; ++c)
            {
                bool hole = false;
                for (auto h : holes)
                    hole = hole || (h.first == r && h.second == c);
                if (!hole)
                    taken.push_back({r, c});
            }
        return boardText(taken);
    }
    // Stores a classic game in progress as the gameplay layer stores it ("" for a used slot).
    static void saveGame(const std::string& board, const std::vector<std::string>& tray, long score)
    {
        UserDefaultEnc* store = UserDefaultEnc::getInstance();
        store->setStringForKey(LayerGameplay::KEY_BOARD_GAME, board);
        for (size_t i = 0; i < tray.size(); ++i)
        {
            char key[32];
            std::snprintf(key, sizeof key, LayerGameplay::KEY_BOARD_BLOCK_FORMAT, static_cast<int>(i));
            store->setStringForKey(key, tray[i]);
        }
        store->setBoolForKey(LayerGameplay::KEY_FINISH_CLASSIC_GAME, false);
        store->setStringForKey(LayerGameplay::KEY_CURRENT_SCORE, std::to_string(score));
    }
    // What the player sees of the game: the board, each tray slot ("used" once placed), the score.
    static std::string gameShown()
    {
        std::string shown = text(table()->getBoardCom()->getMatrix());
        for (int slot = 0; slot < 3; ++slot)
        {
            shown.append("|");
            shown.append(block(slot)->getIsReadyToRelease() ? std::string("used") : text(block(slot)->getMatrix()));
        }
        shown.append("|");
        shown.append(ui()->getCurrentScoreLabel()->getString());
        return shown;
    }

    static std::string cached(const std::string& key)
    {
        return UserDefaultEnc::getInstance()->getStringForKey(key, "");
    }
    // What the engine's store holds under `key`, decoded (what survives a kill).
    static std::string onDisk(const std::string& key)
    {
        return UserDefaultEnc::base64_decode(engine::KeyValueStore::getInstance().getStringForKey(key));
    }

    // Sounds started while `action` runs (ids new in the playing set).
    template <class Action> static size_t soundsStartedBy(Action action)
    {
        const std::set<int> before = SoundManager::getInstance()->getPlayingSoundEffects();
        action();
        size_t started = 0;
        for (int id : SoundManager::getInstance()->getPlayingSoundEffects())
            started += before.count(id) == 0 ? 1 : 0;
        return started;
    }

    std::vector<TraceRecord> recordsOf(const std::string& kind) const
    {
        std::vector<TraceRecord> found;
        for (const TraceRecord& r : traces)
            if (r.kind == kind)
                found.push_back(r);
        return found;
    }

    std::unique_ptr<AppDelegate> app;
    std::vector<TraceRecord> traces;
    std::vector<double> gameOverTimes;
    engine::RefPtr<engine::EventListenerCustom> gameOverListener;
};

} // namespace wholegame
