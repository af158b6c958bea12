// The whole game by keys, through the real scenes: the menu's play button by Tab and Enter, blocks by
// digits, arrows and Enter, and the back key that puts a held block back instead of pausing.

#include "WholeGameTestSupport.h"

#include "engine/events/Event.h"
#include "engine/widgets/FocusNavigator.h"
#include "gameplay/KeyboardPlayCom.h"
#include "popups/PopupCrossPromote.h"
#include "popups/PopupPause.h"

#include <gtest/gtest.h>

namespace
{

using engine::KeyCode;
using wholegame::WholeGameTest;

class KeyboardGameTest : public WholeGameTest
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
    static engine::Node* focused()
    {
        return engine::FocusNavigator::getInstance().getFocused();
    }
};

TEST_F(KeyboardGameTest, FromTheMenuToADropWithTheKeysAlone)
{
    startApp();
    key(KeyCode::TAB);
    ASSERT_EQ(focused(), menu()->getLayerMainMenu()->getPlayButton());
    key(KeyCode::ENTER);
    seconds(wholegame::PLAY_SECONDS);
    ASSERT_NE(game(), nullptr) << "Enter played, as a tap on play does";

    // The first tray block over the middle of the board, which is empty in a new game: it fits there.
    key(KeyCode::digit(1));
    ASSERT_TRUE(keys()->isHolding());
    seconds(TableCom::LIFT_SECONDS + 0.02f);
    key(KeyCode::DOWN_ARROW);
    key(KeyCode::LEFT_ARROW);
    const engine::Vec2 at = keys()->getTargetOffset();
    key(KeyCode::ENTER);
    EXPECT_TRUE(block(0)->getIsReadyToRelease());
    const std::vector<wholegame::TraceRecord> drops = recordsOf("drop");
    ASSERT_EQ(drops.size(), 1u);
    EXPECT_EQ(drops[0].field("rowOffset").asInt(), static_cast<int>(at.y));
    EXPECT_EQ(drops[0].field("columnOffset").asInt(), static_cast<int>(at.x));
    EXPECT_TRUE(drops[0].field("fits").asBool());
    ASSERT_EQ(recordsOf("score").size(), 1u);
    EXPECT_GT(recordsOf("score")[0].field("points").asInt(), 0);
}

TEST_F(KeyboardGameTest, EscWithABlockInHandPutsItBackAndDoesNotPause)
{
    startApp();
    ASSERT_NE(playFromMenu(), nullptr);
    PopupPause* pause = game()->getPopupPause();
    key(KeyCode::digit(2));
    seconds(TableCom::LIFT_SECONDS + 0.02f);
    ASSERT_TRUE(keys()->isHolding());
    EXPECT_EQ(soundsStartedBy([] { key(KeyCode::BACK); }), 1u) << "the block's return, not the click";
    seconds(1.0f);
    EXPECT_FALSE(pause->isVisible());
    EXPECT_FALSE(keys()->isHolding());
    EXPECT_EQ(table()->getDraggingBlockNode(), nullptr);

    // Without a block in hand Esc pauses; under the popup the digits pick nothing up, and Tab and Enter
    // reach the popup's buttons: the fourth in reading order is resume.
    key(KeyCode::BACK);
    seconds(1.0f);
    ASSERT_TRUE(pause->isVisible());
    key(KeyCode::digit(1));
    EXPECT_FALSE(keys()->isHolding());
    for (int i = 0; i < 4; ++i)
        key(KeyCode::TAB);
    ASSERT_EQ(focused(), pause->getResumeButton());
    key(KeyCode::ENTER);
    seconds(1.0f);
    EXPECT_FALSE(pause->isVisible());
    // A pause the back key opened is followed by the promotion, which holds the keys in turn.
    ASSERT_TRUE(game()->getPopupCrossPromote()->isVisible());
    key(KeyCode::digit(1));
    EXPECT_FALSE(keys()->isHolding());
    key(KeyCode::BACK);
    seconds(1.0f);
    EXPECT_FALSE(game()->getPopupCrossPromote()->isVisible());
    key(KeyCode::digit(1));
    EXPECT_TRUE(keys()->isHolding()) << "the play is the keys' again";
}

TEST_F(KeyboardGameTest, PausingWithTheButtonPutsAHeldBlockBack)
{
    startApp();
    ASSERT_NE(playFromMenu(), nullptr);
    key(KeyCode::digit(1));
    seconds(TableCom::LIFT_SECONDS + 0.02f);
    tapNode(ui()->getPauseButton());
    seconds(1.0f);
    ASSERT_TRUE(game()->getPopupPause()->isVisible());
    EXPECT_FALSE(keys()->isHolding());
    EXPECT_EQ(table()->getDraggingBlockNode(), nullptr);
    EXPECT_FALSE(block(0)->getIsReadyToRelease());
}

} // namespace
