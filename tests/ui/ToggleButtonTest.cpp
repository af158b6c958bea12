/*
 * Drives a ToggleButton with injected touches and checks when its state flips, which listeners
 * hear of it and which picture each renderer then shows. The fixture's place() puts a button in
 * the running scene with listeners that append to the shared events list, so a test can compare
 * the whole sequence of clicks and cancels. Pictures are identified by comparing the renderers'
 * texture pointers with those the texture cache returns for the same paths. The last test uses
 * sheet frames and compares sprite frames instead.
 */
#include "ui/ToggleButton.h"

#include "UiTestSupport.h"

#include "engine/render/Texture.h"
#include "engine/scene/Sprite.h"

#include <vector>

using engine::Vec2;
using engine::ui::TouchEventType;

namespace
{

class ToggleButtonTest : public uitest::UiTest
{
  protected:
    void SetUp() override
    {
        UiTest::SetUp();
        // Five separate files, so that each has its own cached texture and a pointer comparison
        // can tell which one is shown.
        on = picture("sound_on.png", 40, 20, 0xff00ff00u);
        off = picture("sound_off.png", 40, 20, 0xffff0000u);
        onDown = picture("sound_on_down.png", 40, 20, 0xff008000u);
        offDown = picture("sound_off_down.png", 40, 20, 0xff800000u);
        other = picture("other.png", 40, 20, 0xff0000ffu);
    }
    // At (100, 100): its box is x 80..120, y 90..110. The click listener records the state it sees.
    ToggleButton* place()
    {
        // The order is the two normal pictures, on then off, followed by the two pressed ones in
        // the same order.
        ToggleButton* button = ToggleButton::create(on, off, onDown, offDown);
        EXPECT_NE(button, nullptr);
        button->setPosition(Vec2(100.0f, 100.0f));
        button->addClickEventListener(
            [this, button](engine::Ref*) { events.push_back(button->isToggle() ? "click:true" : "click:false"); });
        // Began, moved and ended touches are left out, so the list holds only clicks and cancels
        // and can be compared as a whole.
        button->addTouchEventListener([this](engine::Ref*, TouchEventType type) {
            if (type == TouchEventType::CANCELED)
                events.push_back("canceled");
        });
        scene->addChild(button);
        return button;
    }
    // Relies on the cache handing back the same texture object for a path it has already loaded.
    static engine::Texture* texture(const std::string& path)
    {
        return engine::TextureCache::getInstance().addImage(path);
    }
    static engine::Texture* shownNormal(ToggleButton* button)
    {
        return button->getRendererNormal()->getTexture();
    }
    std::string on, off, onDown, offDown, other;
    std::vector<std::string> events;
};

TEST_F(ToggleButtonTest, TapFlipsBeforeTheClickListenerRuns)
{
    ToggleButton* button = place();
    EXPECT_TRUE(button->isToggle());
    EXPECT_EQ(shownNormal(button), texture(on));
    director()->injectTouchBegan(Vec2(100.0f, 100.0f));
    EXPECT_TRUE(button->isHighlighted());
    director()->injectTouchEnded(Vec2(100.0f, 100.0f));
    EXPECT_FALSE(button->isToggle());
    // The listener reads the state while it runs, so "click:false" shows that the flip came first.
    // The comparison also rules out a second click or a cancel.
    EXPECT_EQ(events, std::vector<std::string>{"click:false"});
    EXPECT_EQ(shownNormal(button), texture(off));
    // A flip replaces the pressed picture along with the normal one, ready for the next touch.
    EXPECT_EQ(button->getRendererClicked()->getTexture(), texture(offDown));
    EXPECT_FALSE(button->isHighlighted());
    EXPECT_TRUE(button->getRendererNormal()->isVisible()) << "left in the pressed look";

    director()->injectTouchBegan(Vec2(100.0f, 100.0f));
    director()->injectTouchEnded(Vec2(100.0f, 100.0f));
    EXPECT_TRUE(button->isToggle());
    EXPECT_EQ(shownNormal(button), texture(on));
}

TEST_F(ToggleButtonTest, SlidingOffBeforeLiftingChangesNothing)
{
    ToggleButton* button = place();
    director()->injectTouchBegan(Vec2(100.0f, 100.0f));
    // (300, 300) is far outside the box. Leaving it ends the highlight at once, but the cancel is
    // expected only after the finger lifts.
    director()->injectTouchMoved(Vec2(300.0f, 300.0f));
    EXPECT_FALSE(button->isHighlighted());
    director()->injectTouchEnded(Vec2(300.0f, 300.0f));
    EXPECT_TRUE(button->isToggle());
    EXPECT_EQ(events, std::vector<std::string>{"canceled"});
    EXPECT_EQ(shownNormal(button), texture(on));
}

// Every way the system ends a touch on the toggle: it reports CANCELED, but only a completed tap
// may change the state (a sound switch must not flip because the app went to the background).
TEST_F(ToggleButtonTest, SystemCancelKeepsTheState)
{
    struct Case
    {
        const char* name;
        // director() is static, so the lambdas need no capture and convert to plain function
        // pointers.
        void (*cancel)(ToggleButton*);
    };
    const Case cases[] = {
        {"cancel of the touch", [](ToggleButton*) { director()->injectTouchCancelled(); }},
        {"app paused", [](ToggleButton*) { director()->pause(); }},
        {"button taken off the scene", [](ToggleButton* button) { button->removeFromParentAndCleanup(false); }},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // The list is shared by all the cases; an entry left from the case before would spoil the
        // comparison below.
        events.clear();
        ToggleButton* button = place();
        director()->injectTouchBegan(Vec2(100.0f, 100.0f));
        c.cancel(button);
        EXPECT_TRUE(button->isToggle());
        EXPECT_EQ(events, std::vector<std::string>{"canceled"});
        EXPECT_EQ(shownNormal(button), texture(on));
        EXPECT_FALSE(button->isHighlighted());
        // Undoes the "app paused" case, so that the touch end below and the next case meet a
        // running director.
        director()->resume();
        // The finger still lifts after the system has cancelled the touch; this late end must not
        // count as a tap.
        director()->injectTouchEnded(Vec2(100.0f, 100.0f));
        EXPECT_TRUE(button->isToggle()) << "the end of a cancelled touch";
        // Clears the spot for the next case, whose button goes to the same position and must get
        // the touch itself. In the last case the button has already been detached.
        button->removeFromParent();
    }
}

TEST_F(ToggleButtonTest, SetToggleWithTheCurrentStateLoadsNothing)
{
    ToggleButton* button = place();
    // A changed name only shows at the next state change: the same state must not reload.
    button->setNormalImageDisabled(other);
    // The setter above replaces the pressed picture of the true state, the third argument of
    // create(). The button is already true, so this call must leave the old picture, onDown, in
    // the renderer.
    button->setToggle(true);
    EXPECT_EQ(button->getRendererClicked()->getTexture(), texture(onDown));
    // Going to false and back is what makes the button load the pictures of the true state again.
    button->setToggle(false);
    EXPECT_EQ(shownNormal(button), texture(off));
    EXPECT_TRUE(button->revertToggle()); // back to true, now with the new name
    EXPECT_EQ(button->getRendererClicked()->getTexture(), texture(other));
}

TEST_F(ToggleButtonTest, DisablingShowsTheOtherStatesDisabledPicture)
{
    ToggleButton* button = place();
    button->setEnabled(false);
    EXPECT_FALSE(button->isEnabled());
    // The toggle is on, yet its disabled look is offDown, the pressed picture of the off state.
    EXPECT_EQ(button->getRendererDisabled()->getTexture(), texture(offDown));
    director()->injectTouchBegan(Vec2(100.0f, 100.0f));
    director()->injectTouchEnded(Vec2(100.0f, 100.0f));
    EXPECT_TRUE(button->isToggle()) << "a disabled toggle took a tap";
    button->setEnabled(true);
    EXPECT_TRUE(button->isEnabled());
}

TEST_F(ToggleButtonTest, SheetFramesAsPictures)
{
    addFrame(on, "btn_sound_on.png", 40.0f, 20.0f);
    addFrame(off, "btn_sound_off.png", 40.0f, 20.0f);
    // Only the two normal pictures are given. The names are frame names rather than paths, so they
    // resolve through the sprite frame cache filled above.
    ToggleButton* button = ToggleButton::create("btn_sound_on.png", "btn_sound_off.png");
    ASSERT_NE(button, nullptr);
    EXPECT_EQ(button->getContentSize().width, 40.0f);
    button->revertToggle();
    EXPECT_EQ(button->getRendererNormal()->getSpriteFrame(),
              engine::SpriteFrameCache::getInstance().getSpriteFrameByName("btn_sound_off.png"));
    // A missing first picture makes create() return null, even though the second one exists.
    EXPECT_EQ(ToggleButton::create(file("none.png"), off), nullptr);
}

} // namespace
