/*
 * Runs two popup kinds, one that zooms and one that slides up from the bottom, through opening,
 * rest and closing, one simulated frame at a time. Each test starts with place(), which puts a
 * popup holding a button into the scene above a full-screen node that counts touches. Taps are
 * then sent in, and the counters for the button, the backdrop and the node below tell who received
 * them. A listener writes down the Shown and Hidden reports, so their number and order can be
 * compared as a plain list. Most timing rests on 60 frames a second: 12 frames make 0.2 s.
 */
#include "popups/BasePopup.h"

#include "PopupTestSupport.h"

#include "engine/base/Trace.h"
#include "engine/events/EventDispatcher.h"
#include "engine/events/EventListenerTouchOneByOne.h"
#include "engine/scene/LayerColor.h"
#include "engine/widgets/Button.h"
#include "popups/BasePopupShowFomBtm.h"

#include <string>
#include <vector>

using engine::Vec2;

namespace
{

// Counts the backdrop taps it is told of.
template <class Base> class CountingPopup : public Base
{
  public:
    static CountingPopup* create()
    {
        auto* popup = new CountingPopup();
        return engine::autoreleaseIfInit(popup, popup->init());
    }
    // The base handler is not called from here, so a backdrop tap does nothing but count, and one
    // opening can take several taps in a row.
    void callback4Click2DarkLayer() override
    {
        ++backdropTaps;
    }
    int backdropTaps = 0;
};
using ZoomPopup = CountingPopup<BasePopup>;
using SlidePopup = CountingPopup<BasePopupShowFomBtm>;

class BasePopupTest : public popuptest::PopupTest
{
  protected:
    void SetUp() override
    {
        PopupTest::SetUp();
        // What lies below the popup: a full-screen target that counts every touch it gets.
        below = engine::Node::create();
        below->setContentSize(director()->getVisibleSize());
        scene->addChild(below);
        auto* listener = engine::EventListenerTouchOneByOne::create();
        listener->onTouchBegan = [this](engine::Touch*, engine::Event*) {
            // Counted when the touch begins, so one tap adds one, however the touch ends.
            ++touchesBelow;
            return true;
        };
        // Ties the listener to the place of this node in the scene. The popup is added above it at
        // z 3, so a touch gets here only when nothing in the popup takes it.
        director()->getEventDispatcher()->addEventListenerWithSceneGraphPriority(listener, below);
    }
    // A popup in the scene, with a 100 x 100 button at (200, 600) that counts its clicks.
    template <class Popup> Popup* place()
    {
        Popup* popup = Popup::create();
        EXPECT_NE(popup, nullptr);
        button = engine::ui::Button::create(TILVANE_RESOURCE_DIR "/full-ads2.png");
        // Dividing by the picture's own size gives a 100 x 100 target whatever the picture
        // measures: one of 400 x 200 would be scaled by 0.25 and 0.5.
        button->setScale(100.0f / button->getContentSize().width, 100.0f / button->getContentSize().height);
        button->setPosition(Vec2(200.0f, 600.0f));
        button->addClickEventListener([this](engine::Ref*) { ++clicks; });
        // As a child of the popup the button moves and scales with it, so its centre on screen
        // changes during an animation.
        popup->addChild(button);
        // The popup is compared with `placed` when the report arrives, not when the listener is
        // added, so it is enough that `placed` is set further down. A report from any other popup
        // gets a suffix that makes the list comparisons fail.
        popup->addPopupEventListener([this](BasePopup* from, PopupStateType state) {
            heard.push_back(std::string(state == PopupStateType::Shown ? "Shown" : "Hidden") +
                            (from == placed ? "" : " from another popup"));
        });
        scene->addChild(popup, 3);
        placed = popup;
        return popup;
    }

    engine::Node* below = nullptr;
    int touchesBelow = 0;
    engine::ui::Button* button = nullptr;
    int clicks = 0;
    BasePopup* placed = nullptr;
    std::vector<std::string> heard;
};

TEST_F(BasePopupTest, ZoomOpensFromItsMinimumAndReportsShownWhenTheLongestActionEnds)
{
    ZoomPopup* popup = place<ZoomPopup>();
    EXPECT_FALSE(popup->isVisible()) << "a popup is closed after init";
    EXPECT_EQ(popup->getDarkLayer(), nullptr);
    popup->show();
    EXPECT_TRUE(popup->isVisible());
    EXPECT_TRUE(popup->getIsAnimating());
    // No frame has run since show(), so these are the starting values that show() itself sets.
    EXPECT_EQ(popup->getOpacity(), 0);
    EXPECT_FLOAT_EQ(popup->getScale(), 0.6f);
    ASSERT_NE(popup->getDarkLayer(), nullptr);
    EXPECT_EQ(popup->getDarkLayer()->getOpacity(), 150);
    EXPECT_EQ(popup->getDarkLayer()->getColor(), engine::Color3B(0, 0, 0));
    EXPECT_EQ(popup->getDarkLayer()->getLocalZOrder(), BasePopup::DARK_LAYER_Z);

    wait(0.2f);
    EXPECT_EQ(popup->getOpacity(), 255) << "the fade takes 0.2 s";
    frames(11); // 0.3833 s: the 0.4 s scale has not ended
    EXPECT_TRUE(heard.empty());
    EXPECT_TRUE(popup->getIsAnimating());
    // The 24th frame since show(): 24 / 60 = 0.4 s, the end of the scale. Shown must come in this
    // very frame, not with the end of the shorter fade.
    frames(1);
    EXPECT_EQ(heard, std::vector<std::string>{"Shown"});
    EXPECT_FALSE(popup->getIsAnimating());
    EXPECT_FLOAT_EQ(popup->getScale(), 1.0f);

    popup->hide();
    wait(0.4f);
    EXPECT_EQ(heard, (std::vector<std::string>{"Shown", "Hidden"}));
    EXPECT_FALSE(popup->isVisible());
    EXPECT_EQ(popup->getOpacity(), 0);
    EXPECT_FLOAT_EQ(popup->getScale(), 0.4f) << "the next opening starts where the closing left it";
}

TEST_F(BasePopupTest, TheBackdropTakesEveryTapThatTheContentDoesNot)
{
    SlidePopup* popup = place<SlidePopup>();
    // Sets the count below to 1. It has to stay there for the rest of the test, since the open
    // popup must let nothing through.
    tap(emptySpot());
    EXPECT_EQ(touchesBelow, 1) << "a closed popup takes nothing";
    popup->show();
    wait(0.2f);
    tap(emptySpot());
    tap(Vec2(600.0f, 1100.0f));
    EXPECT_EQ(touchesBelow, 1);
    EXPECT_EQ(popup->backdropTaps, 2);
    tap(button);
    EXPECT_EQ(clicks, 1) << "the content is above the backdrop";
    EXPECT_EQ(popup->backdropTaps, 2);
    EXPECT_EQ(touchesBelow, 1);
}

// A tap aimed at where a button will come to rest must not press whatever passes under the finger
// while the popup opens: the content takes touches only once the popup is at rest.
TEST_F(BasePopupTest, NothingIsReachedWhileThePopupOpens)
{
    for (const bool zoom : {true, false})
    {
        SCOPED_TRACE(zoom ? "zoom" : "slide");
        // The two popup types are not related to each other, so one branch is cast to the common
        // base to give the conditional expression a single type.
        BasePopup* popup = zoom ? static_cast<BasePopup*>(place<ZoomPopup>()) : place<SlidePopup>();
        // Read before show(), while the new popup still stands where it will come to rest. A popup
        // that has been closed once is left away from there, so each round places a new one.
        const Vec2 rest = centreOf(button);
        // The first round ends with one click. The count of touches below needs no reset, as it
        // must stay 0 through both rounds.
        clicks = 0;
        popup->show();
        int tapped = 0;
        while (popup->getIsAnimating())
        {
            // Tapping comes before the frame is advanced, so the starting state of the animation
            // is tried as well.
            tap(rest);
            tap(emptySpot());
            ++tapped;
            frames(1);
        }
        // Guards against a loop that ended at once and proved nothing. The 0.2 s slide gives about
        // 12 rounds and the 0.4 s zoom about 24.
        EXPECT_GT(tapped, 10);
        EXPECT_EQ(clicks, 0) << "a button of an opening popup fired";
        EXPECT_EQ(touchesBelow, 0);
        tap(rest);
        EXPECT_EQ(clicks, 1) << "the popup at rest takes taps";
        popup->hide();
        wait(0.4f);
        // Takes the closed popup and its button out of the scene before the next round places its
        // own. Both pointers are set anew by place().
        popup->removeFromParent();
    }
}

TEST_F(BasePopupTest, NothingIsReachedWhileThePopupCloses)
{
    SlidePopup* popup = place<SlidePopup>();
    popup->show();
    wait(0.2f);
    popup->hide();
    // The blocker must exist as soon as hide() returns, before any frame, or a tap could slip in
    // at the start of the closing.
    ASSERT_NE(popup->getHideBlocker(), nullptr);
    EXPECT_TRUE(popup->getHideBlocker()->isVisible());
    frames(1);
    // The centre is read again here because the popup has begun to move: the tap has to hit the
    // button where it is now.
    tap(centreOf(button));
    tap(emptySpot());
    EXPECT_EQ(clicks, 0) << "a button of a closing popup fired";
    EXPECT_EQ(popup->backdropTaps, 0);
    EXPECT_EQ(touchesBelow, 0);
    wait(0.2f);
    EXPECT_FALSE(popup->isVisible());
    EXPECT_FALSE(popup->getHideBlocker()->isVisible());
    tap(emptySpot());
    EXPECT_EQ(touchesBelow, 1) << "the blocker stays up after the closing";
}

TEST_F(BasePopupTest, HideTwiceClosesOnceAndListenersAreGoneAfterwards)
{
    SlidePopup* popup = place<SlidePopup>();
    popup->hide(); // closed: nothing
    EXPECT_EQ(popup->getHideBlocker(), nullptr);
    popup->show();
    popup->show(); // opening: nothing
    wait(0.2f);
    popup->hide();
    // 3 frames are 0.05 s, so the second hide() arrives in the middle of the 0.2 s closing.
    frames(3);
    popup->hide();
    // Much longer than the closing needs, so that a second Hidden report would have time to show
    // up.
    wait(0.5f);
    EXPECT_EQ(heard, (std::vector<std::string>{"Shown", "Hidden"}));

    // place() added its listener once, before the first cycle. This cycle adds none, so the list
    // must not grow.
    popup->show();
    wait(0.2f);
    popup->hide();
    wait(0.2f);
    EXPECT_EQ(heard.size(), 2u) << "a listener outlived its cycle";
    EXPECT_FALSE(popup->isVisible());
}

TEST_F(BasePopupTest, HideDuringTheOpeningStillReportsShownThenHidden)
{
    ZoomPopup* popup = place<ZoomPopup>();
    popup->show();
    // 6 frames are 0.1 s, a quarter of the way through the 0.4 s scale.
    frames(6);
    popup->hide();
    EXPECT_TRUE(popup->getIsHiding());
    // Long enough for both reports. Listeners still get them as a pair in the usual order, even
    // though the closing was asked for before the opening had ended.
    wait(0.5f);
    EXPECT_EQ(heard, (std::vector<std::string>{"Shown", "Hidden"}));
    EXPECT_FALSE(popup->isVisible());
    EXPECT_FALSE(popup->getIsAnimating());
}

TEST_F(BasePopupTest, ASlidingPopupOpensFromBelowAtFullOpacityEveryTime)
{
    SlidePopup* popup = place<SlidePopup>();
    const float height = director()->getVisibleSize().height;
    // Two openings, because a closing leaves the popup at opacity 0 and one screen height down.
    // The second show() has to put the opacity back to 255 by itself.
    for (int opening = 0; opening < 2; ++opening)
    {
        popup->show();
        EXPECT_EQ(popup->getOpacity(), 255);
        EXPECT_FLOAT_EQ(popup->getScale(), 1.0f);
        EXPECT_EQ(popup->getPosition(), Vec2(0.0f, -height));
        // Half of the 12 frames of the slide, so the popup is half a screen below its place; the
        // check allows one unit of rounding.
        frames(6);
        EXPECT_NEAR(popup->getPositionY(), -height / 2.0f, 1.0f);
        frames(6);
        EXPECT_EQ(popup->getPosition(), Vec2(0.0f, 0.0f));
        EXPECT_FALSE(popup->getIsAnimating());
        popup->hide();
        wait(0.2f);
        EXPECT_EQ(popup->getPosition(), Vec2(0.0f, -height));
        EXPECT_EQ(popup->getOpacity(), 0);
    }
}

TEST_F(BasePopupTest, TheCloseButtonOfABackgroundSitsInItsCornerAndCloses)
{
    SlidePopup* popup = place<SlidePopup>();
    EXPECT_EQ(popup->createBgPopup(nullptr, "btn_NO.png", ""), nullptr);
    engine::Sprite* box = engine::Sprite::createWithSpriteFrameName("box_quit.png");
    EXPECT_EQ(popup->createBgPopup(box, "", ""), box);
    EXPECT_EQ(box->getChildByTag(BasePopup::CLOSE_BUTTON_TAG), nullptr) << "no picture, no button";
    EXPECT_EQ(popup->createBgPopup(box, "btn_NO.png", ""), box);
    engine::Node* close = box->getChildByTag(BasePopup::CLOSE_BUTTON_TAG);
    ASSERT_NE(close, nullptr);
    // The centre lies half the button's size in from the top right corner: (570 - 90, 350 - 40) =
    // (480, 310). The button's edges then meet those of the box.
    EXPECT_EQ(close->getPosition(), Vec2(570.0f - 90.0f, 350.0f - 40.0f)); // box 570 x 350, button 180 x 80
    box->setPosition(Vec2(320.0f, 568.0f));
    popup->addChild(box);
    popup->show();
    wait(0.2f);
    // No click listener is added to this button in the test, so the closing has to come from what
    // createBgPopup() set up.
    tap(close);
    wait(0.2f);
    EXPECT_EQ(heard, (std::vector<std::string>{"Shown", "Hidden"}));
}

TEST_F(BasePopupTest, TheTraceNamesThePopupThatOpenedAndClosed)
{
    std::vector<std::string> records;
    // The sink is shared by the whole process and holds a reference to the local `records`, so it
    // must be taken out before this test returns.
    engine::Trace::setSink([&records](const std::string& kind, const engine::TraceFields& fields) {
        std::string line = kind;
        for (const auto& [name, value] : fields)
            line += " " + name + "=" + value.asString();
        records.push_back(line);
    });
    SlidePopup* popup = place<SlidePopup>();
    popup->show();
    wait(0.2f);
    popup->hide();
    wait(0.2f);
    engine::Trace::setSink(nullptr);
    // The name is the full C++ type, template argument included. The whole list is compared, so a
    // record of any other kind sent meanwhile would fail the test too.
    EXPECT_EQ(records, (std::vector<std::string>{"popup name=(anonymous namespace)::CountingPopup<BasePopupShowFomBtm> "
                                                 "state=shown",
                                                 "popup name=(anonymous namespace)::CountingPopup<BasePopupShowFomBtm> "
                                                 "state=hidden"}));
}

} // namespace
