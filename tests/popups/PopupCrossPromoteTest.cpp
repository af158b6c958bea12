/*
 * Follows the cross-promotion popup as it slides across the screen, opens the advertised game from
 * its picture and closes from its X. The fixture adds the popup without opening it, because one
 * test reads the starting position before a frame has run. Tapping the picture stores a flag that
 * makes later calls to prepareAndShow() leave the popup hidden, even after restart(); closing with
 * the X does not.
 */
#include "popups/PopupCrossPromote.h"

#include "PopupTestSupport.h"

#include "engine/widgets/Button.h"
#include "engine/widgets/MenuItemLabel.h"

#include <string>
#include <vector>

using engine::Vec2;

namespace
{

class PopupCrossPromoteTest : public popuptest::PopupTest
{
  protected:
    PopupCrossPromote* place()
    {
        PopupCrossPromote* popup = PopupCrossPromote::create();
        EXPECT_NE(popup, nullptr);
        scene->addChild(popup, 3);
        return popup;
    }
};

TEST_F(PopupCrossPromoteTest, SlidesInFromTheLeftAndOutToTheRight)
{
    PopupCrossPromote* popup = place();
    const float width = director()->getVisibleSize().width;
    popup->prepareAndShow();
    // Read before any frame runs: with a visible width of 640 the popup starts at x = -640, rests
    // at 0 and leaves towards 640.
    EXPECT_EQ(popup->getPosition(), Vec2(-width, 0.0f));
    EXPECT_EQ(popup->getOpacity(), 255);
    wait(0.2f);
    EXPECT_EQ(popup->getPosition(), Vec2(0.0f, 0.0f));
    popup->hide();
    wait(0.2f);
    EXPECT_EQ(popup->getPosition(), Vec2(width, 0.0f));
    EXPECT_FALSE(popup->isVisible());
}

TEST_F(PopupCrossPromoteTest, ThePictureOpensTheGameAndTheXCloses)
{
    PopupCrossPromote* popup = place();
    popup->prepareAndShow();
    wait(0.2f);
    log.clear();
    soundsStartedSinceLastProbe();
    tap(popup->getAdButton());
    EXPECT_EQ(log, (std::vector<std::string>{"googleTracking|UX|CrossProPopup_Btn_Banner|1", "openURL"}));
    EXPECT_EQ(soundsStartedSinceLastProbe(), 1);
    EXPECT_EQ(
        UserDefaultEnc::getInstance()->getStringForKey(PopupCrossPromote::STORING_KEY_IS_CLICKED_CROSS_BANNER, ""),
        "1");
    // Longer than the 0.2 s slide, so a popup that had begun to close would be hidden by now.
    wait(0.3f);
    EXPECT_TRUE(popup->isVisible()) << "the picture closed the popup";

    // The X lies near the picture's top-right corner, inside the screen.
    const Vec2 x = centreOf(popup->getCloseItem());
    const engine::Size visible = director()->getVisibleSize();
    EXPECT_GT(x.x, visible.width * 0.75f);
    EXPECT_LT(x.x, visible.width);
    EXPECT_GT(x.y, visible.height * 0.85f);
    log.clear();
    tap(x);
    EXPECT_EQ(log, std::vector<std::string>{"googleTracking|UX|CrossProPopup_Btn_Cancel|1"});
    wait(0.2f);
    EXPECT_FALSE(popup->isVisible());

    popup->prepareAndShow();
    EXPECT_FALSE(popup->isVisible()) << "opened again after its picture was tapped";
    restart();
    // A new object knows nothing of the earlier tap, so what keeps it closed has to come from
    // storage.
    PopupCrossPromote* afterRestart = place();
    afterRestart->prepareAndShow();
    EXPECT_FALSE(afterRestart->isVisible());
}

TEST_F(PopupCrossPromoteTest, ClosedWithoutATapItOpensNextTime)
{
    PopupCrossPromote* popup = place();
    popup->prepareAndShow();
    wait(0.2f);
    tap(popup->getCloseItem());
    wait(0.2f);
    EXPECT_FALSE(popup->isVisible());
    popup->prepareAndShow();
    EXPECT_TRUE(popup->isVisible());
}

} // namespace
