// What becomes of the play when something else takes the screen: a popup opened during a drag, the
// scene left during one, the fade into the game, and a replay over popups of the game that ended.

#include "WholeGameTestSupport.h"

#include "engine/events/Event.h"
#include "engine/widgets/FocusNavigator.h"
#include "gameplay/KeyboardPlayCom.h"
#include "popups/PopupCrossPromote.h"
#include "popups/PopupOutOfMove.h"
#include "popups/PopupPause.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

using engine::KeyCode;
using engine::Vec2;
using wholegame::WholeGameTest;

namespace
{

class PlayInterruptedTest : public WholeGameTest
{
  protected:
    void TearDown() override
    {
        engine::FocusNavigator::getInstance().uninstall();
        WholeGameTest::TearDown();
    }
    static void key(int code)
    {
        director()->injectKeyPressed(code);
        director()->injectKeyReleased(code);
        frames(1);
    }
    static KeyboardPlayCom* keys()
    {
        return game()->getLayerGameplay()->getKeyboardPlay();
    }
    // A finger grabs slot 0 and, once the lift has landed, holds it over the board where it fits.
    static Vec2 dragOverTheBoard()
    {
        const Vec2 over = fingerFor(0, 5, 0);
        director()->injectTouchBegan(slotCentre(0));
        frames(1);
        seconds(TableCom::LIFT_SECONDS + 0.02f);
        director()->injectTouchMoved(over);
        frames(1);
        EXPECT_NE(table()->getDraggingBlockNode(), nullptr);
        return over;
    }
    // Tabs until the focus rests on `button`; false when it never does.
    static bool focusOn(const engine::Node* button)
    {
        for (int i = 0; i < 12 && engine::FocusNavigator::getInstance().getFocused() != button; ++i)
            key(KeyCode::TAB);
        return engine::FocusNavigator::getInstance().getFocused() == button;
    }
};

TEST_F(PlayInterruptedTest, OpeningThePauseDuringADragEndsItAsACancel)
{
    struct Case
    {
        const char* name;
        void (*openPause)();
    } cases[] = {
        {"back key", [] { backKey(); }},
        {"pause button through the focus ring",
         [] {
             ASSERT_TRUE(focusOn(ui()->getPauseButton()));
             key(KeyCode::ENTER);
         }},
    };
    startApp();
    ASSERT_NE(playFromMenu(), nullptr);
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        const Vec2 over = dragOverTheBoard();
        c.openPause();
        EXPECT_TRUE(game()->getPopupPause()->isVisible());
        EXPECT_EQ(table()->getDraggingBlockNode(), nullptr);
        EXPECT_EQ(block(0)->getRenderer()->getScale(), TableCom::TRAY_SCALE) << "back in the tray";
        // The finger lets go over the board behind the popup: nothing is placed or scored.
        director()->injectTouchEnded(over);
        frames(1);
        EXPECT_FALSE(block(0)->getIsReadyToRelease());
        EXPECT_EQ(ui()->getCurrentScore(), 0);
        EXPECT_TRUE(recordsOf("drop").empty());

        game()->getPopupPause()->hide();
        seconds(1.0f);
        if (game()->getPopupCrossPromote()->isVisible())
            game()->getPopupCrossPromote()->hide();
        seconds(1.0f);
    }
}

TEST_F(PlayInterruptedTest, LeavingDuringADragPlaysNoReturnSound)
{
    struct Case
    {
        const char* name;
        bool byKeys;
    } cases[] = {{"finger", false}, {"keys", true}};
    startApp();
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        ASSERT_NE(playFromMenu(), nullptr);
        if (c.byKeys)
        {
            key(KeyCode::digit(1));
            ASSERT_TRUE(keys()->isHolding());
        }
        else
        {
            dragOverTheBoard();
        }
        const engine::Node* back = ui()->getBackButton();
        const Vec2 centre =
            back->convertToWorldSpace(Vec2(back->getContentSize().width * 0.5f, back->getContentSize().height * 0.5f));
        // A second finger taps the back button; the fade into the menu follows.
        const size_t before = recordsOf("sound").size();
        director()->injectTouchBegan(centre, 1);
        frames(1);
        director()->injectTouchEnded(centre, 1);
        seconds(0.5f);
        ASSERT_NE(menu(), nullptr);
        std::vector<std::string> started;
        for (size_t i = before; i < recordsOf("sound").size(); ++i)
            started.push_back(recordsOf("sound")[i].field("file").asString());
        EXPECT_EQ(started, std::vector<std::string>{"sounds/buttonclick.mp3"}) << "the click only";
        director()->injectTouchCancelled(0);
        frames(1);
    }
}

TEST_F(PlayInterruptedTest, KeysDoNotPlayDuringTheFadeIntoTheGame)
{
    // Saved: a single that completes nothing wherever it goes on the empty board.
    saveGame(boardText({}), {blockText({{0, 0}}), blockText({{0, 0}}), blockText({{0, 0}})}, 0);
    startApp();
    tapNode(menu()->getLayerMainMenu()->getPlayButton());
    frames(2);
    ASSERT_NE(game(), nullptr);
    ASSERT_TRUE(director()->isInTransition());
    key(KeyCode::digit(1));
    EXPECT_FALSE(keys()->isHolding());
    key(KeyCode::ENTER);
    backKey();
    ASSERT_TRUE(director()->isInTransition()) << "all of it during the fade";
    seconds(wholegame::PLAY_SECONDS);
    EXPECT_TRUE(recordsOf("drop").empty());
    EXPECT_FALSE(block(0)->getIsReadyToRelease());
    EXPECT_FALSE(game()->getPopupPause()->isVisible()) << "the back key waits for the game too";

    // Once the fade is over the keys play.
    key(KeyCode::digit(1));
    EXPECT_TRUE(keys()->isHolding());
}

struct ReplayCase
{
    const char* name;
    int backKeysDuringTheBanner; // 1: the pause popup is open; 2: it closed and the promotion followed
};

void PrintTo(const ReplayCase& c, std::ostream* os)
{
    *os << c.name;
}

class ReplayOverPopupsTest : public PlayInterruptedTest, public ::testing::WithParamInterface<ReplayCase>
{
};

TEST_P(ReplayOverPopupsTest, ReplayLeavesNoPopupOfTheGameThatEnded)
{
    const ReplayCase& c = GetParam();
    // The single fills the lower-left hole block; neither 3 x 3 block fits anywhere after it.
    saveGame(fullBoardTextBut({{5, 0}, {5, 1}, {6, 0}, {6, 1}}), {blockText({{0, 0}}), square3Text(), square3Text()},
             10);
    startApp();
    ASSERT_NE(playFromMenu(), nullptr);
    SceneGameplay* scene = game();
    dropSlotAt(0, 5, 0);
    ASSERT_EQ(gameOverTimes.size(), 1u);
    for (int i = 0; i < c.backKeysDuringTheBanner; ++i)
    {
        backKey();
        seconds(0.3f);
    }
    seconds(2.0f);
    ASSERT_TRUE(scene->getPopupOutOfMove()->isVisible());

    tapNode(scene->getPopupOutOfMove()->getReplayButton());
    seconds(1.5f);
    EXPECT_EQ(ui()->getCurrentScore(), 0);
    EXPECT_FALSE(scene->getPopupOutOfMove()->isVisible());
    EXPECT_FALSE(scene->getPopupPause()->isVisible());
    EXPECT_FALSE(scene->getPopupCrossPromote()->isVisible());
    EXPECT_FALSE(engine::FocusNavigator::isBehindModal(scene->getLayerGameplay())) << "the new game is playable";
}

INSTANTIATE_TEST_SUITE_P(Popups, ReplayOverPopupsTest,
                         ::testing::Values(ReplayCase{"pause_open", 1}, ReplayCase{"promotion_open", 2}),
                         [](const ::testing::TestParamInfo<ReplayCase>& param) { return param.param.name; });

} // namespace
