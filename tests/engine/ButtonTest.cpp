/*
 * Injects touches through the director into buttons of a running scene and checks which listeners,
 * hooks and pictures respond. ButtonTest writes solid pictures and starts the scene; place() adds
 * a button whose clicks and touch phases are logged as words in events. RecordingButton adds the
 * order of press-state changes and the touch phases passed up from child buttons. A tap is a began
 * and an ended at the same point and is expected to log began, ended and then click, so listener
 * order is part of what is checked.
 */
#include "engine/widgets/Button.h"

#include "RenderTestSupport.h"

#include "engine/runtime/Director.h"
#include "engine/scene/Scene.h"
#include "engine/scene/Sprite.h"

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

using namespace engine;
using namespace engine::ui;
using namespace rendertest;

namespace
{

// Records the press-state hooks as they run.
class RecordingButton : public Button
{
  public:
    // The button goes to the autorelease pool, so a caller has to add it to a parent or hold a
    // reference if it is to last.
    static RecordingButton* create(const std::string& normal, const std::string& pressed, const std::string& disabled,
                                   TextureResType type = TextureResType::LOCAL)
    {
        auto* button = new RecordingButton();
        return autoreleaseIfInit(button, button->init(normal, pressed, disabled, type));
    }
    void interceptTouchEvent(TouchEventType type, Button* sender, Touch* touch) override
    {
        // Stored as the enum's number, where 0 is began, 1 moved, 2 ended and 3 canceled. The base
        // version runs afterwards, so recording does not change how the touch is handled.
        intercepted.push_back(static_cast<int>(type));
        Button::interceptTouchEvent(type, sender, touch);
    }
    std::vector<std::string> hooks;
    std::vector<int> intercepted;

  protected:
    void onPressStateChangedToNormal() override
    {
        // The base applies the look first, and the entry is added once it has returned. The other
        // two hooks keep the same order.
        Button::onPressStateChangedToNormal();
        hooks.push_back("normal");
    }
    void onPressStateChangedToPressed() override
    {
        Button::onPressStateChangedToPressed();
        hooks.push_back("pressed");
    }
    void onPressStateChangedToDisabled() override
    {
        Button::onPressStateChangedToDisabled();
        hooks.push_back("disabled");
    }
};

class ButtonTest : public HeadlessRender
{
  protected:
    void SetUp() override
    {
        // The base must run first, as the pictures are written into its directory.
        HeadlessRender::SetUp();
        // The 40 × 20 size fixes the hit boxes used throughout, so changing it moves the touch
        // points of most tests.
        writeSolid(dir.file("up.png"), 40, 20, RED);
        writeSolid(dir.file("down.png"), 40, 20, BLUE);
        writeSolid(dir.file("icon.png"), 8, 8, WHITE);
        scene = Scene::create();
        // Injected touches go to the running scene, so buttons have to be added under this one to
        // be found.
        director->runWithScene(scene);
    }
    void TearDown() override
    {
        // Lets go of the scene and its buttons before the base takes down what they were drawn
        // with.
        director->reset();
        HeadlessRender::TearDown();
    }
    // A button centred at (100, 100): its box is x 80..120, y 90..110.
    RecordingButton* place(const std::string& pressed)
    {
        RecordingButton* button = RecordingButton::create(dir.file("up.png"), pressed, "");
        // EXPECT is used because ASSERT returns without a value, which a function returning a
        // pointer does not allow.
        EXPECT_NE(button, nullptr);
        button->setPosition(Vec2(100, 100));
        button->addClickEventListener([this](Ref*) { events.push_back("click"); });
        button->addTouchEventListener([this](Ref*, TouchEventType type) {
            // Indexed by the enum's value, so the words must stay in the order of TouchEventType.
            static const char* NAMES[] = {"began", "moved", "ended", "canceled"};
            events.push_back(NAMES[static_cast<int>(type)]);
        });
        scene->addChild(button);
        // Drops entries recorded while the button was set up, so the tests see only the changes
        // they cause.
        button->hooks.clear();
        return button;
    }
    Director* director = Director::getInstance();
    Scene* scene = nullptr;
    std::vector<std::string> events;
};

TEST_F(ButtonTest, WithoutPressedPictureATapReachesThePressHookAndClicks)
{
    RecordingButton* button = place("");
    ASSERT_FALSE(button->hasPressedTexture());
    director->injectTouchBegan(Vec2(100, 100));
    EXPECT_EQ(button->hooks, (std::vector<std::string>{"pressed"}));
    EXPECT_TRUE(button->isHighlighted());
    // Without a pressed picture, the normal one grows by the zoom scale to show the press, and it
    // returns to 1 on release.
    EXPECT_FLOAT_EQ(button->getRendererNormal()->getScale(), 1.0f + Button::DEFAULT_ZOOM_SCALE);
    director->injectTouchEnded(Vec2(100, 100));
    EXPECT_EQ(button->hooks, (std::vector<std::string>{"pressed", "normal"}));
    EXPECT_EQ(events, (std::vector<std::string>{"began", "ended", "click"}));
    EXPECT_FLOAT_EQ(button->getRendererNormal()->getScale(), 1.0f);
}

TEST_F(ButtonTest, ZoomScaleZeroKeepsTheSizeAndPressedPictureShows)
{
    RecordingButton* button = place(dir.file("down.png"));
    button->setZoomScale(0.0f);
    // One unit inside the lower left corner of the box, which starts at (80, 90), so this also
    // checks the edge of the hit area.
    director->injectTouchBegan(Vec2(81, 91));
    EXPECT_TRUE(button->getRendererClicked()->isVisible());
    EXPECT_FALSE(button->getRendererNormal()->isVisible());
    // With a zoom scale of 0 the pressed picture replaces the normal one at the same size.
    EXPECT_FLOAT_EQ(button->getRendererClicked()->getScale(), 1.0f);
    director->injectTouchEnded(Vec2(81, 91));
    EXPECT_TRUE(button->getRendererNormal()->isVisible());
}

TEST_F(ButtonTest, SlidingOffCancelsWithoutClick)
{
    RecordingButton* button = place("");
    director->injectTouchBegan(Vec2(100, 100));
    // x = 200 is well outside the box, which ends at 120. The button keeps following the touch and
    // only loses its highlight.
    director->injectTouchMoved(Vec2(200, 100));
    EXPECT_FALSE(button->isHighlighted());
    director->injectTouchMoved(Vec2(110, 100));
    EXPECT_TRUE(button->isHighlighted()) << "back on the button";
    // Where the touch ends decides the result: outside, it gives canceled and no click, although
    // it had come back in between. The three moves are still reported.
    director->injectTouchMoved(Vec2(200, 100));
    director->injectTouchEnded(Vec2(200, 100));
    EXPECT_EQ(events, (std::vector<std::string>{"began", "moved", "moved", "moved", "canceled"}));
    EXPECT_EQ(button->hooks, (std::vector<std::string>{"pressed", "normal", "pressed", "normal"}));

    events.clear();
    director->injectTouchBegan(Vec2(100, 100));
    // A cancelled touch ends the same way, even though it never left the button.
    director->injectTouchCancelled();
    EXPECT_EQ(events, (std::vector<std::string>{"began", "canceled"}));
}

TEST_F(ButtonTest, TouchesItMustNotTake)
{
    struct Case
    {
        const char* what;
        // Applied after the button is in the scene and before the touch, so one tap sequence
        // serves all the cases.
        std::function<void(RecordingButton*, Node* parent)> arrange;
        Vec2 at;
    };
    // The first point is 1.5 past the right edge at 120; the others hit the box and must fail for
    // the named reason alone.
    const std::vector<Case> cases = {
        {"outside the box", [](RecordingButton*, Node*) {}, Vec2(121.5f, 100)},
        {"disabled", [](RecordingButton* b, Node*) { b->setEnabled(false); }, Vec2(100, 100)},
        {"invisible", [](RecordingButton* b, Node*) { b->setVisible(false); }, Vec2(100, 100)},
        {"invisible ancestor", [](RecordingButton*, Node* parent) { parent->setVisible(false); }, Vec2(100, 100)},
        {"touch disabled", [](RecordingButton* b, Node*) { b->setTouchEnabled(false); }, Vec2(100, 100)},
    };
    for (const Case& c : cases)
    {
        events.clear();
        RefPtr<Node> parent = Node::create();
        scene->addChild(parent.get());
        RecordingButton* button = RecordingButton::create(dir.file("up.png"), "", "");
        ASSERT_NE(button, nullptr);
        button->setPosition(Vec2(100, 100));
        button->addTouchEventListener([this](Ref*, TouchEventType) { events.push_back("any"); });
        // The parent stays at the origin, so the button's position is also its place in the scene.
        parent->addChild(button);
        c.arrange(button, parent.get());
        director->injectTouchBegan(c.at);
        director->injectTouchEnded(c.at);
        EXPECT_TRUE(events.empty()) << c.what;
        EXPECT_FALSE(button->isHighlighted()) << c.what;
        // Takes the button out before the next case puts another at the same place.
        parent->removeFromParent();
    }
}

TEST_F(ButtonTest, ClippingParentLimitsWhereChildrenCanBeTouched)
{
    RefPtr<Button> clip = Button::create(dir.file("up.png"));
    ASSERT_TRUE(clip);
    clip->setClippingEnabled(true);
    // The clipping button must not take touches itself, or it could answer in place of its child.
    // It still limits the area.
    clip->setTouchEnabled(false);
    clip->setPosition(Vec2(300, 300)); // box 280..320 × 290..310
    scene->addChild(clip.get());
    RefPtr<Button> inner = Button::create(dir.file("up.png"));
    // Three times 40 × 20, centred at (300, 300), spans 240..360 × 270..330, so (330, 300) is on
    // the child but outside the clip's right edge at 320.
    inner->setScale(3.0f); // 120 × 60 around the clip's centre
    inner->setPosition(Vec2(20, 10));
    clip->addChild(inner.get());
    EXPECT_TRUE(inner->hitTest(Vec2(330, 300)));
    EXPECT_FALSE(inner->isClippingParentContainsPoint(Vec2(330, 300)));
    EXPECT_TRUE(inner->isClippingParentContainsPoint(Vec2(310, 300)));
    int clicks = 0;
    inner->addClickEventListener([&](Ref*) { ++clicks; });
    director->injectTouchBegan(Vec2(330, 300));
    director->injectTouchEnded(Vec2(330, 300));
    EXPECT_EQ(clicks, 0);
    director->injectTouchBegan(Vec2(310, 300));
    director->injectTouchEnded(Vec2(310, 300));
    EXPECT_EQ(clicks, 1);
}

TEST_F(ButtonTest, TouchPhasesPropagateToTheParentButtonUnlessTurnedOff)
{
    RecordingButton* outer = place("");
    // The outer button takes no touches of its own, so what it records can only come from the
    // inner one.
    outer->setTouchEnabled(false);
    RefPtr<Button> inner = Button::create(dir.file("icon.png"));
    ASSERT_TRUE(inner);
    inner->setPosition(Vec2(20, 10)); // the outer button's centre
    outer->addChild(inner.get());
    director->injectTouchBegan(Vec2(100, 100));
    director->injectTouchMoved(Vec2(101, 100));
    director->injectTouchEnded(Vec2(101, 100));
    // One entry per phase: began, moved, ended. The second tap runs with propagation off, so the
    // count stays at 3.
    EXPECT_EQ(outer->intercepted, (std::vector<int>{0, 1, 2}));
    inner->setPropagateTouchEvents(false);
    director->injectTouchBegan(Vec2(100, 100));
    director->injectTouchEnded(Vec2(100, 100));
    EXPECT_EQ(outer->intercepted.size(), 3u);
}

TEST_F(ButtonTest, TurnedOffDuringATouchNeitherClicksNorStaysHighlighted)
{
    // Holds a way to switch the button off and back on, and the hook that must come last: a
    // disabled button shows its disabled look, while one that only stops taking touches returns to
    // normal.
    struct Case
    {
        const char* what;
        void (*turnOff)(Button*);
        void (*turnOn)(Button*);
        const char* lastHook;
    };
    const Case cases[] = {
        {"disabled", [](Button* b) { b->setEnabled(false); }, [](Button* b) { b->setEnabled(true); }, "disabled"},
        {"touch disabled", [](Button* b) { b->setTouchEnabled(false); }, [](Button* b) { b->setTouchEnabled(true); },
         "normal"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        events.clear();
        RecordingButton* button = place("");
        director->injectTouchBegan(Vec2(100, 100));
        ASSERT_TRUE(button->isHighlighted());
        // Happens between began and ended, so the button has to drop its press without waiting for
        // the touch to end.
        c.turnOff(button);
        EXPECT_FALSE(button->isHighlighted());
        EXPECT_EQ(button->hooks.back(), c.lastHook);
        EXPECT_EQ(button->getRendererNormal()->getScale(), 1.0f) << "no zoom left from the press";
        director->injectTouchMoved(Vec2(101, 100));
        director->injectTouchEnded(Vec2(101, 100));
        // The move is not reported, and the end arrives as canceled, so a listener that saw began
        // still gets a closing phase.
        EXPECT_EQ(events, (std::vector<std::string>{"began", "canceled"}));

        c.turnOn(button);
        events.clear();
        director->injectTouchBegan(Vec2(100, 100));
        director->injectTouchEnded(Vec2(100, 100));
        EXPECT_EQ(events, (std::vector<std::string>{"began", "ended", "click"})) << "taps work again";
        // The next round places another button at the same point, which must be the only one
        // there.
        button->removeFromParent();
    }
}

TEST_F(ButtonTest, DisabledLookAndRecovery)
{
    RecordingButton* button = place("");
    button->setEnabled(false);
    EXPECT_EQ(button->hooks, (std::vector<std::string>{"disabled"}));
    // The grey program stands in for the missing disabled picture and must be taken off again when
    // the button is enabled.
    EXPECT_EQ(button->getRendererNormal()->getProgram(), Program::Grey) << "no disabled picture: grey normal";
    button->setEnabled(true);
    EXPECT_EQ(button->hooks, (std::vector<std::string>{"disabled", "normal"}));
    EXPECT_EQ(button->getRendererNormal()->getProgram(), Program::Standard);

    button->setBright(true);
    button->setBrightStyle(BrightStyle::HIGHLIGHT);
    // Setting the current style again must not run the hook twice, hence exactly one "pressed"
    // entry.
    button->setBrightStyle(BrightStyle::HIGHLIGHT);
    EXPECT_EQ(button->hooks.back(), "pressed");
    EXPECT_EQ(std::count(button->hooks.begin(), button->hooks.end(), "pressed"), 1) << "same style: nothing";
}

TEST_F(ButtonTest, OpacityAndColourReachIconsAndPictures)
{
    RecordingButton* button = place("");
    RefPtr<Sprite> icon = Sprite::create(dir.file("icon.png"));
    ASSERT_TRUE(icon);
    // The icon is added before the colour and opacity are set, so the values have to travel down
    // to an existing child.
    button->addChild(icon.get());
    button->setOpacity(128);
    button->setColor(Color3B{0, 255, 0});
    EXPECT_EQ(icon->getDisplayedOpacity(), 128);
    EXPECT_EQ(icon->getDisplayedColor(), (Color3B{0, 255, 0}));
    EXPECT_EQ(button->getRendererNormal()->getDisplayedOpacity(), 128);
    // The user's icon is the only direct child that is a sprite.
    int sprites = 0;
    // The button's own picture is a Sprite too, but it must not appear among the children, where
    // code that walks them would take it for an icon.
    for (Node* child : button->getChildren())
        sprites += dynamic_cast<Sprite*>(child) != nullptr;
    EXPECT_EQ(sprites, 1);
}

TEST_F(ButtonTest, PicturesFromSheetFramesAndMissingOnes)
{
    // Registers a 20 × 10 part of the 40 × 20 picture under a name. The button must take its size
    // from the frame and not from the whole picture.
    SpriteFrameCache::getInstance().addSpriteFrame(
        SpriteFrame::createWithTexture(TextureCache::getInstance().addImage(dir.file("down.png")), Rect(0, 0, 20, 10)),
        "btn_small.png");
    RefPtr<Button> fromSheet = Button::create("btn_small.png", "", "", TextureResType::PLIST);
    ASSERT_TRUE(fromSheet);
    EXPECT_EQ(fromSheet->getContentSize(), Size(20, 10));

    for (TextureResType type : {TextureResType::LOCAL, TextureResType::PLIST})
    {
        const unsigned before = getLoggedProblemCount();
        // A missing normal picture means no button at all, from a file or from a sheet, with one
        // log line.
        EXPECT_EQ(Button::create(dir.file("absent.png"), "", "", type), nullptr);
        EXPECT_EQ(getLoggedProblemCount() - before, 1u);
    }
    const unsigned before = getLoggedProblemCount();
    // A missing pressed picture only makes the load return false. The button stays and goes on
    // without one.
    EXPECT_FALSE(fromSheet->loadTexturePressed("absent_frame.png", TextureResType::PLIST));
    EXPECT_FALSE(fromSheet->hasPressedTexture());
    EXPECT_EQ(getLoggedProblemCount() - before, 1u);
}

} // namespace

// A click handler that installs the next handler (a button that changes its action) used to destroy
// the running callable and everything it captured; ASan saw the freed captures.
TEST_F(ButtonTest, ClickHandlerThatReplacesItselfKeepsRunningOnItsOwnCaptures)
{
    RecordingButton* button = place("");
    // Held by a shared pointer so that the string's lifetime depends on the handler's capture.
    auto label = std::make_shared<std::string>("first");
    button->addClickEventListener([this, button, label](Ref*) {
        button->addClickEventListener([this](Ref*) { events.push_back("second"); });
        events.push_back(*label); // reads a capture after its own handler was replaced
    });
    // Leaves the capture as the string's owner. If replacing the handler destroyed the running
    // one, the string would be gone before it is read.
    label.reset();
    // The first tap runs the original handler, which installs the second; the second tap runs that
    // one. Hence "first" and then "second" in the log.
    for (int i = 0; i < 2; ++i)
    {
        director->injectTouchBegan(Vec2(100, 100));
        director->injectTouchEnded(Vec2(100, 100));
    }
    EXPECT_EQ(events, (std::vector<std::string>{"began", "ended", "first", "began", "ended", "second"}));
}
