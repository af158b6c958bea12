// The whole game through its real scenes: the menu's play button, the gameplay scene, its popups,
// the back key and the end of a game, driven by injected touches and keys on the virtual clock.

#include "WholeGameTestSupport.h"

#include "engine/scene/DrawNode.h"
#include "engine/scene/LayerColor.h"
#include "engine/text/Label.h"
#include "popups/PopupCrossPromote.h"
#include "popups/PopupOutOfMove.h"
#include "popups/PopupPause.h"

#include <gtest/gtest.h>

#include <cmath>
#include <ostream>
#include <string>
#include <vector>

using engine::Vec2;
using wholegame::WholeGameTest;

namespace
{

// A popup that has finished opening.
bool isOpen(const BasePopup* popup)
{
    return popup != nullptr && popup->isVisible() && !popup->getIsAnimating() && !popup->getIsHiding();
}

bool near(const Vec2& a, const Vec2& b)
{
    return std::abs(a.x - b.x) < 0.5f && std::abs(a.y - b.y) < 0.5f;
}

class SceneGameplayTest : public WholeGameTest
{
  protected:
    // A saved game where the single block of slot 0 fits only in the lower-left hole block and,
    // once placed there (offset 5, 0), no line is full and neither 3 x 3 block fits anywhere.
    static void saveLastMove(long scoreBefore)
    {
        saveGame(fullBoardTextBut({{5, 0}, {5, 1}, {6, 0}, {6, 1}}),
                 {blockText({{0, 0}}), square3Text(), square3Text()}, scoreBefore);
    }
    // Plays the saved last move; returns the game time of "EventGameOver".
    double playLastMove()
    {
        dropSlotAt(0, 5, 0);
        EXPECT_EQ(gameOverTimes.size(), 1u);
        return gameOverTimes.empty() ? 0.0 : gameOverTimes.back();
    }
    static void runUntil(double gameTime)
    {
        while (director()->getGameTime() < gameTime - 1e-6)
            frames(1);
    }
    static engine::Node* banner()
    {
        return game()->getChildByName(SceneGameplay::BANNER_NAME);
    }
};

TEST_F(SceneGameplayTest, PlayFromTheMenuResumesTheSavedGameAndScoresALineClear)
{
    // Row 5 holds seven cells: the bar of three in slot 0 completes it.
    std::vector<std::pair<int, int>> row5;
    for (int c = 0; c < 7; ++c)
        row5.push_back({5, c});
    saveGame(boardText(row5), {blockText({{0, 0}, {0, 1}, {0, 2}}), blockText({{0, 0}}), blockText({{0, 0}, {0, 1}})},
             40);
    UserDefaultEnc::getInstance()->setStringForKey("hs", "500");
    startApp();
    SceneGameplay* scene = playFromMenu();
    ASSERT_NE(scene, nullptr);
    EXPECT_EQ(ui()->getCurrentScoreLabel()->getString(), "40");
    EXPECT_EQ(ui()->getHighestScoreLabel()->getString(), "500");
    ASSERT_EQ(recordsOf("game").size(), 1u);
    EXPECT_TRUE(recordsOf("game")[0].field("resumed").asBool());
    EXPECT_EQ(recordsOf("game")[0].field("score").asDouble(), 40.0);

    dropSlotAt(0, 5, 7);
    EXPECT_EQ(ui()->getCurrentScore(), 40 + 3 + 10);
    EXPECT_EQ(cached("key_current_score"), "53");
    for (int c = 0; c < 10; ++c)
        EXPECT_FALSE(table()->getBoardCom()->existCellAt(5, c)) << "column " << c;
    EXPECT_TRUE(block(0)->getIsReadyToRelease());
}

TEST_F(SceneGameplayTest, ANewGameStartsAtZeroAndStoresEveryIncrease)
{
    UserDefaultEnc::getInstance()->setStringForKey("key_current_score", "77"); // of a finished game
    UserDefaultEnc::getInstance()->setBoolForKey(LayerGameplay::KEY_FINISH_CLASSIC_GAME, true);
    startApp();
    ASSERT_NE(playFromMenu(), nullptr);
    EXPECT_EQ(ui()->getCurrentScoreLabel()->getString(), "0");
    ASSERT_EQ(recordsOf("game").size(), 1u);
    EXPECT_FALSE(recordsOf("game")[0].field("resumed").asBool());
    EXPECT_EQ(recordsOf("game")[0].field("score").asDouble(), 0.0);

    // Any dealt block fits in the lower-left corner of the empty board.
    int cells = 0;
    for (const auto& row : block(0)->getMatrix()->grid)
        for (int16_t v : row)
            cells += v != 0 ? 1 : 0;
    dropSlotAt(0, 5, 0);
    EXPECT_EQ(ui()->getCurrentScore(), cells);
    EXPECT_EQ(cached("key_current_score"), std::to_string(cells));
}

TEST_F(SceneGameplayTest, ADamagedSavedBoardStartsANewGameAndTheTraceSaysSo)
{
    saveGame("this is no board", {blockText({{0, 0}}), "", ""}, 40);
    startApp();
    ASSERT_NE(playFromMenu(), nullptr);
    EXPECT_TRUE(table()->getBoardCom()->isVoidBoard());
    EXPECT_EQ(ui()->getCurrentScoreLabel()->getString(), "0");
    ASSERT_EQ(recordsOf("game").size(), 1u);
    EXPECT_FALSE(recordsOf("game")[0].field("resumed").asBool());
    EXPECT_EQ(recordsOf("game")[0].field("score").asDouble(), 0.0);
}

TEST_F(SceneGameplayTest, PausePopupResumesAndItsThemeButtonRecoloursBackgroundAndBoard)
{
    startApp();
    ASSERT_NE(playFromMenu(), nullptr);
    SceneGameplay* scene = game();
    const engine::Color4B light = ThemeManager::getColorForTheme(ThemeType::Light);
    EXPECT_EQ(scene->getBackground()->getColor(), (engine::Color3B{light.r, light.g, light.b}));

    tapNode(ui()->getPauseButton());
    seconds(1.0f);
    ASSERT_TRUE(isOpen(scene->getPopupPause()));
    tapNode(scene->getPopupPause()->getThemeButton());
    frames(1);
    EXPECT_EQ(ThemeManager::getInstance()->getCurrentTheme(), ThemeType::Dark);
    EXPECT_EQ(scene->getBackground()->getColor(), (engine::Color3B{35, 35, 35}));
    engine::DrawNode* tiles = table()->getBoardCom()->getSolidNode();
    ASSERT_FALSE(tiles->getChildren().empty());
    for (engine::Node* tile : tiles->getChildren())
        ASSERT_EQ(tile->getOpacity(), BoardCom::DARK_TILE_OPACITY);

    tapNode(scene->getPopupPause()->getResumeButton());
    seconds(1.0f);
    EXPECT_FALSE(scene->getPopupPause()->isVisible());
    // Opened by the pause button, not the back key: no promotion follows.
    EXPECT_FALSE(scene->getPopupCrossPromote()->isVisible());
    EXPECT_TRUE(ui()->getPauseButton()->isTouchEnabled());

    // The theme holds in the next scene too.
    leaveToMenu();
    ASSERT_NE(playFromMenu(), nullptr);
    EXPECT_EQ(game()->getBackground()->getColor(), (engine::Color3B{35, 35, 35}));
    EXPECT_EQ(table()->getBoardCom()->getSolidNode()->getChildren().front()->getOpacity(), BoardCom::DARK_TILE_OPACITY);
}

TEST_F(SceneGameplayTest, LeavingAndComingBackResumesTheSameBoardTrayAndScore)
{
    startApp();
    ASSERT_NE(playFromMenu(), nullptr);
    dropSlotAt(1, 5, 0);
    const std::string before = gameShown();
    ASSERT_NE(ui()->getCurrentScoreLabel()->getString(), "0");

    leaveToMenu();
    ASSERT_FALSE(callsOf("showInterstitialAd").empty());
    ASSERT_NE(playFromMenu(), nullptr);
    EXPECT_EQ(gameShown(), before);
    ASSERT_EQ(recordsOf("game").size(), 2u);
    EXPECT_TRUE(recordsOf("game")[1].field("resumed").asBool());

    // And after the process has ended and started again.
    restartApp();
    ASSERT_NE(playFromMenu(), nullptr);
    EXPECT_EQ(gameShown(), before);
}

TEST_F(SceneGameplayTest, BackKeyOpensPauseThenThePromotionClosesEachAndIgnoresOtherKeys)
{
    startApp();
    ASSERT_NE(playFromMenu(), nullptr);
    SceneGameplay* scene = game();
    PopupPause* pause = scene->getPopupPause();
    PopupCrossPromote* promote = scene->getPopupCrossPromote();

    EXPECT_EQ(soundsStartedBy([] {
                  director()->injectKeyPressed(engine::KeyCode::BACK + 1);
                  frames(1);
              }),
              0u);
    EXPECT_FALSE(pause->isVisible());

    // No popup: the pause popup opens, with the click.
    EXPECT_EQ(soundsStartedBy([] { backKey(); }), 1u);
    seconds(1.0f);
    ASSERT_TRUE(isOpen(pause));
    // Pause open: the key closes it, and the promotion follows once it has closed.
    backKey();
    seconds(1.0f);
    EXPECT_FALSE(pause->isVisible());
    ASSERT_TRUE(isOpen(promote));
    // The promotion open: the key closes it (the pause popup does not open beneath it).
    backKey();
    seconds(1.0f);
    EXPECT_FALSE(promote->isVisible());
    EXPECT_FALSE(pause->isVisible());

    // Pause from its button, closed by the key: no promotion after it.
    tapNode(ui()->getPauseButton());
    seconds(1.0f);
    ASSERT_TRUE(isOpen(pause));
    backKey();
    seconds(1.0f);
    EXPECT_FALSE(pause->isVisible());
    EXPECT_FALSE(promote->isVisible());
}

TEST_F(SceneGameplayTest, BackKeyDuringTheBannerPausesAndTheGameOverPopupStillComesOnTime)
{
    UserDefaultEnc::getInstance()->setStringForKey("hs", "100");
    saveLastMove(50);
    startApp();
    ASSERT_NE(playFromMenu(), nullptr);
    SceneGameplay* scene = game();
    const double event = playLastMove();
    ASSERT_NE(banner(), nullptr);

    backKey();
    seconds(0.5f);
    EXPECT_TRUE(isOpen(scene->getPopupPause()));
    ASSERT_NE(banner(), nullptr);
    runUntil(event + 2.3 + 1.0 / 60.0);
    EXPECT_TRUE(scene->getPopupOutOfMove()->isVisible());
    EXPECT_EQ(banner(), nullptr);

    // Both open: the key closes the pause popup only.
    backKey();
    seconds(1.0f);
    EXPECT_FALSE(scene->getPopupPause()->isVisible());
    ASSERT_TRUE(isOpen(scene->getPopupOutOfMove()));
    scene->getPopupCrossPromote()->hide(); // it followed the pause popup opened by the key
    seconds(1.0f);

    // Only the game-over popup: a click and nothing else.
    EXPECT_EQ(soundsStartedBy([] { backKey(); }), 1u);
    seconds(1.0f);
    EXPECT_TRUE(isOpen(scene->getPopupOutOfMove()));
    EXPECT_FALSE(scene->getPopupPause()->isVisible());
}

struct GameOverCase
{
    const char* name;
    const char* storedBest; // nullptr: none (the first game ever)
    long finalScore;
    const char* bestAfter; // the text under "hs" after the game
    long bestShown;        // the best score the popup is opened with
};

void PrintTo(const GameOverCase& c, std::ostream* os)
{
    *os << c.name;
}

class GameOverTest : public SceneGameplayTest, public ::testing::WithParamInterface<GameOverCase>
{
};

TEST_P(GameOverTest, BestScoreIsRaisedOnlyWhenBeatenAndThePopupOpens2_3SecondsAfterTheEvent)
{
    const GameOverCase& c = GetParam();
    if (c.storedBest != nullptr)
        UserDefaultEnc::getInstance()->setStringForKey("hs", c.storedBest);
    saveLastMove(c.finalScore - 1);
    startApp();
    ASSERT_NE(playFromMenu(), nullptr);
    SceneGameplay* scene = game();
    nativeCalls.clear();

    const double event = playLastMove();
    EXPECT_EQ(ui()->getCurrentScore(), c.finalScore);
    EXPECT_EQ(cached("hs"), c.bestAfter);
    ASSERT_EQ(recordsOf("gameover").size(), 1u);
    EXPECT_EQ(recordsOf("gameover")[0].field("score").asDouble(), static_cast<double>(c.finalScore));
    EXPECT_EQ(recordsOf("gameover")[0].field("best").asDouble(), static_cast<double>(c.bestShown));
    EXPECT_FALSE(ui()->getPauseButton()->isTouchEnabled());
    // Not signed in: asked, and nothing is submitted.
    EXPECT_FALSE(callsOf("signedIn").empty());
    EXPECT_TRUE(callsOf("submit").empty());

    // The banner crosses from the right, rests in the middle, leaves to the left.
    const float w = director()->getVisibleSize().width;
    const float h = director()->getVisibleSize().height;
    runUntil(event + 1.0);
    ASSERT_NE(banner(), nullptr);
    EXPECT_EQ(banner()->getLocalZOrder(), SceneGameplay::BANNER_Z_ORDER);
    EXPECT_TRUE(near(banner()->getPosition(), Vec2(0.5f * w, 0.5f * h + 50.0f)));
    EXPECT_EQ(static_cast<engine::Label*>(banner())->getString(), "NO SPACE LEFT");

    runUntil(event + 2.3 - 2.0 / 60.0);
    EXPECT_FALSE(scene->getPopupOutOfMove()->isVisible());
    EXPECT_TRUE(callsOf("showInterstitialAd").empty());
    runUntil(event + 2.3 + 1.0 / 60.0);
    EXPECT_TRUE(scene->getPopupOutOfMove()->isVisible());
    EXPECT_EQ(callsOf("showInterstitialAd").size(), 1u);
    EXPECT_EQ(scene->getPopupOutOfMove()->getScore(), c.finalScore);
    EXPECT_EQ(scene->getPopupOutOfMove()->getScoreLabel()->getString(), std::to_string(c.finalScore));
    EXPECT_EQ(std::atol(cached("hs").c_str()), c.bestShown);
    EXPECT_EQ(banner(), nullptr);
    EXPECT_EQ(recordsOf("gameover").size(), 1u);
}

INSTANTIATE_TEST_SUITE_P(Scores, GameOverTest,
                         ::testing::Values(GameOverCase{"above", "100", 120, "120", 120},
                                           GameOverCase{"below", "100", 80, "100", 100},
                                           // Equal: not rewritten (the stored text keeps its zero).
                                           GameOverCase{"equal", "0100", 100, "0100", 100},
                                           GameOverCase{"first_game", nullptr, 5, "5", 5}),
                         [](const ::testing::TestParamInfo<GameOverCase>& param) { return param.param.name; });

// Every board row and column holds two holes, none of them next to another: only a single fits.
std::vector<std::pair<int, int>> isolatedHoles()
{
    std::vector<std::pair<int, int>> holes;
    for (int r = 0; r < 10; ++r)
        for (int c : {(2 * r) % 10, (2 * r + 5) % 10})
            holes.push_back({BOARD_FIRST_ROW + r, c});
    return holes;
}

struct LeftEarlyCase
{
    const char* name;
    bool greyOut; // "is_show_new_eff": the board greys before the end is announced
};

void PrintTo(const LeftEarlyCase& c, std::ostream* os)
{
    *os << c.name;
}

class GameLeftBeforeItsEndIsShownTest : public SceneGameplayTest, public ::testing::WithParamInterface<LeftEarlyCase>
{
};

TEST_P(GameLeftBeforeItsEndIsShownTest, BestScoreIsBookedWhenTheEndIsDecided)
{
    // Best 100, score 150. The deal path: the last tray block, a single, fills a hole and the new deal
    // fits nowhere (it announces the end after its 1 s slide). The grey-out path: the single leaves two
    // 3 x 3 blocks that fit nowhere, and the board greys for 1.5 s first. The player leaves 0.5 s after
    // the drop, before either announcement.
    const LeftEarlyCase& c = GetParam();
    UserDefaultEnc::getInstance()->setStringForKey("hs", "100");
    UserDefaultEnc::getInstance()->setBoolForKey(LayerGameplay::KEY_IS_SHOW_NEW_EFF, c.greyOut);
    if (c.greyOut)
        saveLastMove(150);
    else
        saveGame(fullBoardTextBut(isolatedHoles()), {blockText({{0, 0}}), "", ""}, 150);
    startApp();
    ASSERT_NE(playFromMenu(), nullptr);
    // A deal without a single (this seed's), so that nothing fits after the drop.
    engine::random::setSeed(4);

    const Vec2 to = fingerFor(0, 5, 0);
    director()->injectTouchBegan(slotCentre(0));
    frames(1);
    seconds(TableCom::LIFT_SECONDS + 0.02f);
    director()->injectTouchMoved(to);
    frames(1);
    director()->injectTouchEnded(to);
    frames(1);
    ASSERT_EQ(ui()->getCurrentScore(), 151);
    ASSERT_TRUE(UserDefaultEnc::getInstance()->getBoolForKey(LayerGameplay::KEY_FINISH_CLASSIC_GAME, false))
        << "the game is over";
    seconds(0.5f);
    ASSERT_TRUE(gameOverTimes.empty()) << "not announced yet";
    tapNode(ui()->getBackButton());
    seconds(0.4f);
    ASSERT_NE(menu(), nullptr);

    EXPECT_EQ(cached("hs"), "151");
    // What a kill in the background would leave: the write-outs made so far.
    engine::KeyValueStore::getInstance().waitForBackgroundWrites();
    EXPECT_EQ(onDisk("hs"), "151");
    EXPECT_EQ(menu()->getLayerMainMenu()->getHighestScoreLabel()->getString(), "151");
}

INSTANTIATE_TEST_SUITE_P(Paths, GameLeftBeforeItsEndIsShownTest,
                         ::testing::Values(LeftEarlyCase{"deal_fits_nowhere", false}, LeftEarlyCase{"grey_out", true}),
                         [](const ::testing::TestParamInfo<LeftEarlyCase>& param) { return param.param.name; });

TEST_F(SceneGameplayTest, ReplayStartsAtZeroAndTheReplayedGameCanBeLeftAndResumed)
{
    saveLastMove(30);
    startApp();
    ASSERT_NE(playFromMenu(), nullptr);
    SceneGameplay* scene = game();
    const double event = playLastMove();
    runUntil(event + 3.0);
    ASSERT_TRUE(isOpen(scene->getPopupOutOfMove()));

    tapNode(scene->getPopupOutOfMove()->getReplayButton());
    seconds(wholegame::PLAY_SECONDS);
    EXPECT_EQ(ui()->getCurrentScoreLabel()->getString(), "0");
    EXPECT_TRUE(ui()->getPauseButton()->isTouchEnabled());
    EXPECT_TRUE(table()->getBoardCom()->isVoidBoard());
    EXPECT_EQ(cached("key_current_score"), "0");
    ASSERT_EQ(recordsOf("game").size(), 2u);
    EXPECT_FALSE(recordsOf("game")[1].field("resumed").asBool());

    dropSlotAt(0, 5, 0);
    const std::string replayed = gameShown();
    leaveToMenu();
    ASSERT_NE(playFromMenu(), nullptr);
    EXPECT_EQ(gameShown(), replayed);
}

TEST_F(SceneGameplayTest, AStillGameChangesNothingOnScreenOnceItsPopupsHaveClosed)
{
    // A window redraws only frames that changed: whatever runs on a hidden popup costs a redraw
    // of the whole screen at every frame.
    const auto stillFor = [](float s) {
        const uint64_t before = engine::Node::getChangeCount();
        seconds(s);
        return engine::Node::getChangeCount() == before;
    };
    saveLastMove(30);
    startApp();
    ASSERT_NE(playFromMenu(), nullptr);
    EXPECT_TRUE(stillFor(1.0f)) << "a fresh game";
    SceneGameplay* scene = game();

    backKey();
    seconds(1.0f);
    backKey(); // the pause closes, the promotion opens
    seconds(1.0f);
    backKey();
    seconds(1.0f);
    EXPECT_TRUE(stillFor(1.0f)) << "after the pause and promotion popups";

    const double event = playLastMove();
    runUntil(event + 3.0);
    ASSERT_TRUE(isOpen(scene->getPopupOutOfMove()));
    tapNode(scene->getPopupOutOfMove()->getReplayButton());
    seconds(wholegame::PLAY_SECONDS);
    EXPECT_TRUE(stillFor(1.0f)) << "after a replay from the game-over popup";
}

TEST_F(SceneGameplayTest, NewHighScoreEffectRisesTintsAndGoesOnlyWhenAPositiveBestIsPassed)
{
    const float w = 639.0f;
    const float h = 1136.0f;
    for (const char* best : {static_cast<const char*>("10"), static_cast<const char*>(nullptr)})
    {
        SCOPED_TRACE(best != nullptr ? best : "(first game)");
        if (best != nullptr)
            UserDefaultEnc::getInstance()->setStringForKey("hs", best);
        saveGame(boardText({}), {blockText({{0, 0}, {0, 1}}), blockText({{0, 0}}), blockText({{0, 0}})}, 9);
        if (app)
            restartApp();
        else
            startApp();
        ASSERT_NE(playFromMenu(), nullptr);

        director()->injectTouchBegan(slotCentre(0));
        frames(1);
        seconds(0.1f);
        director()->injectTouchMoved(fingerFor(0, 5, 0));
        frames(1);
        director()->injectTouchEnded(fingerFor(0, 5, 0));
        frames(1);
        engine::Node* effect = game()->getChildByName(SceneGameplay::HIGH_SCORE_NAME);
        EXPECT_EQ(ui()->getCurrentScore(), 11);
        if (best == nullptr)
        {
            EXPECT_EQ(effect, nullptr);
            continue;
        }
        ASSERT_NE(effect, nullptr);
        EXPECT_EQ(effect->getLocalZOrder(), SceneGameplay::HIGH_SCORE_Z_ORDER);
        EXPECT_EQ(static_cast<engine::Label*>(effect)->getString(), "NEW HIGH SCORE!");
        EXPECT_LT(effect->getPosition().y, h - 490.0f);
        seconds(1.0f);
        EXPECT_TRUE(near(effect->getPosition(), Vec2(0.5f * w, h - 400.0f)));
        seconds(3.0f);
        EXPECT_EQ(game()->getChildByName(SceneGameplay::HIGH_SCORE_NAME), nullptr);
        UserDefaultEnc::getInstance()->setStringForKey("hs", "");
    }
}

TEST_F(SceneGameplayTest, EveryTenthGameStartedFromTheMenuIsReported)
{
    startApp();
    for (int started = 1; started <= 11; ++started)
    {
        ASSERT_NE(playFromMenu(), nullptr) << started;
        EXPECT_EQ(engine::KeyValueStore::getInstance().getIntegerForKey("played_times"), started);
        leaveToMenu();
    }
    std::vector<std::string> reported;
    for (const std::string& e : events())
        if (e.rfind("Played_Times/", 0) == 0)
            reported.push_back(e);
    EXPECT_EQ(reported, std::vector<std::string>{"Played_Times//10"});
}

} // namespace
