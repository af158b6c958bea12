// Popups built where the game's pictures and fonts cannot be found: every element that cannot be
// loaded is left out, and each popup still opens, takes taps and closes (the cross-promotion popup,
// with nothing to show, stays closed).

#include "PopupTestSupport.h"

#include "popups/PopupConfirmQuit.h"
#include "popups/PopupCrossPromote.h"
#include "popups/PopupOutOfMove.h"
#include "popups/PopupPause.h"

#include <functional>
#include <string>

namespace
{

class MissingArtTest : public popuptest::PopupTest
{
  protected:
    void SetUp() override
    {
        PopupTest::SetUp();
        engine::SpriteFrameCache::getInstance().removeSpriteFrames();
        engine::FileUtils::getInstance().setResourceRoot(dir.string()); // holds no picture or font
    }
    // Opens `popup` with `open`, taps around, and expects it to close again.
    void cycle(BasePopup* popup, const std::function<void()>& open, const std::string& name)
    {
        ASSERT_NE(popup, nullptr) << name;
        scene->addChild(popup, 3);
        open();
        wait(0.2f);
        EXPECT_TRUE(popup->isVisible()) << name;
        tap(emptySpot());
        tap(centreOf(scene));
        popup->hide();
        wait(0.2f);
        EXPECT_FALSE(popup->isVisible()) << name;
    }
};

TEST_F(MissingArtTest, EveryPopupStillOpensAndCloses)
{
    PopupPause* pause = PopupPause::create();
    cycle(
        pause, [&] { pause->prepareAndShow(&host, 3); }, "pause");
    EXPECT_EQ(pause->getResumeButton(), nullptr);

    PopupOutOfMove* gameOver = PopupOutOfMove::create();
    cycle(
        gameOver, [&] { gameOver->prepareAndShow(&host, 12, 40); }, "game over");
    EXPECT_EQ(gameOver->getScoreLabel(), nullptr);

    PopupConfirmQuit* quit = PopupConfirmQuit::create();
    cycle(
        quit, [&] { quit->prepareAndShow(); }, "quit");

    PopupCrossPromote* promote = PopupCrossPromote::create();
    ASSERT_NE(promote, nullptr);
    scene->addChild(promote, 3);
    promote->prepareAndShow();
    EXPECT_FALSE(promote->isVisible()) << "a promotion without its picture opened";
}

} // namespace
