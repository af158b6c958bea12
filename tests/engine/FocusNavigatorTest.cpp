// Keyboard focus: Tab / Shift+Tab over the buttons of the top modal node or the scene, Enter taps the
// focused one, and the ring around it.

#include "engine/widgets/FocusNavigator.h"

#include "EngineTestSupport.h"
#include "RenderTestSupport.h"

#include "engine/events/Event.h"
#include "engine/events/EventDispatcher.h"
#include "engine/events/EventListenerKeyboard.h"
#include "engine/events/EventListenerTouchOneByOne.h"
#include "engine/scene/LayerColor.h"
#include "engine/widgets/Button.h"
#include "engine/widgets/FocusRing.h"
#include "engine/widgets/Menu.h"
#include "engine/widgets/MenuItem.h"

#include <string>
#include <vector>

using namespace engine;

namespace
{

// Runs each test with the navigator installed on the fixture's director. Tests place named
// buttons, send keys through the director and read back the focused name and the clicks. Keys act
// at once, while changes to the buttons or to a modal node reach the focus and the ring with the
// next frame.
class FocusNavigatorTest : public enginetest::EngineTest
{
  protected:
    void SetUp() override
    {
        // The base resets the director, and a reset uninstalls the navigator, so install has to
        // come after it.
        EngineTest::SetUp();
        navigator().install();
    }
    void TearDown() override
    {
        navigator().uninstall();
        EngineTest::TearDown();
    }
    static FocusNavigator& navigator()
    {
        return FocusNavigator::getInstance();
    }
    // A 60 x 40 button centred at `at` under `parent` that logs its clicks by name.
    ui::Button* button(Node* parent, const std::string& name, Vec2 at)
    {
        ui::Button* b = ui::Button::create();
        b->setContentSize(Size(60.0f, 40.0f));
        b->setPosition(at);
        b->setName(name);
        // Captures the fixture, which outlives the buttons since TearDown resets the director
        // first. The name is copied because the click comes long after this call.
        b->addClickEventListener([this, name](Ref*) { clicks.push_back(name); });
        parent->addChild(b);
        return b;
    }
    static void key(int code)
    {
        // Sends press and release as one stroke, so no key is left down between the steps of a
        // test.
        director()->injectKeyPressed(code);
        director()->injectKeyReleased(code);
    }
    static std::string focusedName()
    {
        Node* focused = navigator().getFocused();
        return focused != nullptr ? focused->getName() : "none";
    }
    // The names the focus visits on `count` presses of `code`.
    static std::vector<std::string> visits(int code, int count)
    {
        std::vector<std::string> names;
        for (int i = 0; i < count; ++i)
        {
            key(code);
            names.push_back(focusedName());
        }
        return names;
    }

    std::vector<std::string> clicks;
};

TEST_F(FocusNavigatorTest, TabVisitsTheButtonsInReadingOrderAndShiftTabGoesBack)
{
    // Added in an order unlike the expected one, so that only the positions can explain the
    // result. Lines go from top to bottom, and from left to right within a line: a and b at about
    // y 500, then d and c at y 300.
    button(scene, "c", Vec2(300.0f, 300.0f));
    button(scene, "b", Vec2(300.0f, 505.0f)); // on a's line: its centre is within half a height
    button(scene, "a", Vec2(100.0f, 500.0f));
    button(scene, "d", Vec2(100.0f, 300.0f));
    // These lie between the two lines of buttons, so one that was wrongly accepted would turn up
    // between b and d.
    button(scene, "hidden", Vec2(200.0f, 400.0f))->setVisible(false);
    button(scene, "disabled", Vec2(200.0f, 410.0f))->setEnabled(false);
    button(scene, "untouchable", Vec2(200.0f, 420.0f))->setTouchEnabled(false);
    Node* hiddenParent = Node::create();
    hiddenParent->setVisible(false);
    scene->addChild(hiddenParent);
    button(hiddenParent, "under a hidden parent", Vec2(200.0f, 430.0f));
    // Never given a size, and left out of the round as well.
    ui::Button* empty = ui::Button::create();
    scene->addChild(empty);

    EXPECT_EQ(navigator().getRing(), nullptr) << "no ring before the first Tab";
    // The fifth press wraps from the last button to the first. Going back from there wraps the
    // other way, to c and then d.
    EXPECT_EQ(visits(KeyCode::TAB, 5), (std::vector<std::string>{"a", "b", "d", "c", "a"}));
    EXPECT_EQ(visits(KeyCode::BACK_TAB, 2), (std::vector<std::string>{"c", "d"}));
    ASSERT_NE(navigator().getRing(), nullptr);
    EXPECT_TRUE(navigator().getRing()->isVisible());
}

TEST_F(FocusNavigatorTest, ShiftTabFirstFocusesTheLastButton)
{
    button(scene, "top", Vec2(100.0f, 500.0f));
    button(scene, "bottom", Vec2(100.0f, 100.0f));
    // With no focus yet, going backwards starts from the end of the order, just as Tab starts from
    // its beginning.
    EXPECT_EQ(visits(KeyCode::BACK_TAB, 1), std::vector<std::string>{"bottom"});
}

TEST_F(FocusNavigatorTest, EnterTapsTheFocusedButtonThroughItsOwnListeners)
{
    ui::Button* b = button(scene, "ok", Vec2(200.0f, 200.0f));
    std::vector<int> phases;
    b->addTouchEventListener([&phases](Ref*, ui::TouchEventType type) { phases.push_back(static_cast<int>(type)); });
    // What comes after the navigator hears Enter only when there was nothing to press.
    int enterAfter = 0;
    auto* later = EventListenerKeyboard::create();
    later->onKeyPressed = [&enterAfter](int code, Event*) { enterAfter += code == KeyCode::ENTER ? 1 : 0; };
    // One step after the navigator's own priority, so this listener hears a key only if the
    // navigator has let it pass.
    director()->getEventDispatcher()->addEventListenerWithFixedPriority(later, FocusNavigator::LISTENER_PRIORITY + 1);

    key(KeyCode::ENTER);
    EXPECT_TRUE(clicks.empty()) << "no focus, nothing pressed";
    EXPECT_EQ(enterAfter, 1);

    key(KeyCode::TAB);
    key(KeyCode::ENTER);
    EXPECT_EQ(clicks, std::vector<std::string>{"ok"});
    // One whole tap: a begin and an end, with no move between them. The checks below make sure
    // that it leaves no touch open and no button highlighted.
    EXPECT_EQ(phases, (std::vector<int>{static_cast<int>(ui::TouchEventType::BEGAN),
                                        static_cast<int>(ui::TouchEventType::ENDED)}));
    // Still 1 from the first press: the navigator keeps an Enter that it has used to press a
    // button.
    EXPECT_EQ(enterAfter, 1);
    EXPECT_FALSE(director()->getEventDispatcher()->isTouchActive());
    EXPECT_FALSE(b->isHighlighted());
}

TEST_F(FocusNavigatorTest, AScreenListenerThatTakesEnterComesFirst)
{
    button(scene, "ok", Vec2(200.0f, 200.0f));
    // Bound to the scene, this listener is called before the navigator. It stops Enter alone, so
    // Tab still gets through to set the focus.
    auto* screen = EventListenerKeyboard::create();
    bool takeEnter = true;
    screen->onKeyPressed = [&takeEnter](int code, Event* event) {
        if (code == KeyCode::ENTER && takeEnter)
            event->stopPropagation();
    };
    director()->getEventDispatcher()->addEventListenerWithSceneGraphPriority(screen, scene);
    key(KeyCode::TAB);
    key(KeyCode::ENTER);
    EXPECT_TRUE(clicks.empty());
    takeEnter = false;
    // The focus has survived the Enter that was taken, so no new Tab is needed.
    key(KeyCode::ENTER);
    EXPECT_EQ(clicks, std::vector<std::string>{"ok"});
}

TEST_F(FocusNavigatorTest, EnterIsStoppedWhereAFingerWouldBe)
{
    button(scene, "ok", Vec2(200.0f, 200.0f));
    key(KeyCode::TAB);
    // A transparent layer over everything that swallows every touch (a closing popup's blocker).
    LayerColor* blocker = LayerColor::create(Color4B(0, 0, 0, 0));
    // Enter is played as a touch at the focused button, so whatever swallows a finger there
    // swallows it too. That the layer is invisible makes no difference, only that it lies above
    // the button.
    auto* swallow = EventListenerTouchOneByOne::create();
    swallow->setSwallowTouches(true);
    swallow->onTouchBegan = [](Touch*, Event*) { return true; };
    director()->getEventDispatcher()->addEventListenerWithSceneGraphPriority(swallow, blocker);
    scene->addChild(blocker, 5);
    key(KeyCode::ENTER);
    EXPECT_TRUE(clicks.empty());
    blocker->removeFromParent();
    // Works without another Tab: a blocked Enter does not drop the focus, and the listener went
    // away with its layer.
    key(KeyCode::ENTER);
    EXPECT_EQ(clicks, std::vector<std::string>{"ok"});
}

TEST_F(FocusNavigatorTest, AModalNodeKeepsTheFocusAndGivesItBackWhenItHides)
{
    button(scene, "menu 1", Vec2(100.0f, 600.0f));
    button(scene, "menu 2", Vec2(300.0f, 600.0f));
    Layer* popup = Layer::create();
    FocusNavigator::setModal(popup, true);
    button(popup, "yes", Vec2(300.0f, 300.0f));
    button(popup, "no", Vec2(100.0f, 300.0f));
    popup->setVisible(false);
    scene->addChild(popup, 10);

    // A modal node that is hidden holds nothing back, so the focus moves over the scene's buttons
    // as usual.
    EXPECT_EQ(visits(KeyCode::TAB, 2), (std::vector<std::string>{"menu 1", "menu 2"}));
    EXPECT_FALSE(FocusNavigator::isBehindModal(scene->getChildByName("menu 1")));

    // The popup opens: the focus moves into it on the next frame and stays there.
    popup->setVisible(true);
    // Answers from the current visibility at once, whereas the focus itself moves only when a
    // frame runs.
    EXPECT_TRUE(FocusNavigator::isBehindModal(scene->getChildByName("menu 1")));
    EXPECT_FALSE(FocusNavigator::isBehindModal(popup->getChildByName("yes")));
    frames(1);
    // Both popup buttons are on one line and "no" is further left, so it comes first although it
    // was added second.
    EXPECT_EQ(focusedName(), "no");
    EXPECT_EQ(visits(KeyCode::TAB, 2), (std::vector<std::string>{"yes", "no"}));
    key(KeyCode::ENTER);
    EXPECT_EQ(clicks, std::vector<std::string>{"no"});

    // It closes: the scene's first button.
    popup->setVisible(false);
    frames(1);
    // The focus was on "menu 2" before the popup opened; it returns to the first button of the
    // scene, not to the one it had left.
    EXPECT_EQ(focusedName(), "menu 1");
    FocusNavigator::setModal(popup, false);
    // Visible again but no longer marked, so it is an ordinary layer and blocks nothing.
    popup->setVisible(true);
    EXPECT_FALSE(FocusNavigator::isBehindModal(scene->getChildByName("menu 1")));
}

TEST_F(FocusNavigatorTest, TheRingFollowsTheButtonAndTheFocusMovesOnWhenItGoes)
{
    ui::Button* first = button(scene, "first", Vec2(100.0f, 600.0f));
    ui::Button* second = button(scene, "second", Vec2(100.0f, 300.0f));
    key(KeyCode::TAB);
    FocusRing* ring = navigator().getRing();
    ASSERT_NE(ring, nullptr);
    EXPECT_EQ(ring->getBox(), FocusNavigator::worldBoxOf(first));

    first->setPosition(Vec2(150.0f, 650.0f));
    first->setScale(1.5f);
    frames(1);
    EXPECT_EQ(ring->getBox(), FocusNavigator::worldBoxOf(first));
    // The box is the one on screen, scale included: 60 * 1.5 = 90.
    EXPECT_FLOAT_EQ(ring->getBox().size.width, 90.0f);

    first->setEnabled(false);
    frames(1);
    EXPECT_EQ(focusedName(), "second");
    EXPECT_EQ(ring->getBox(), FocusNavigator::worldBoxOf(second));

    // The first button is still disabled, so none is left to take the focus. The ring is hidden
    // rather than removed, which keeps the pointer taken above valid.
    second->removeFromParent();
    frames(1);
    EXPECT_EQ(navigator().getFocused(), nullptr);
    EXPECT_FALSE(ring->isVisible()) << "no button left to show it on";
    // The focus comes back without a key press: losing the last button does not end keyboard use,
    // as a touch does.
    first->setEnabled(true);
    frames(1);
    EXPECT_EQ(focusedName(), "first");
    EXPECT_TRUE(ring->isVisible());
}

TEST_F(FocusNavigatorTest, ANewSceneStartsWithoutFocus)
{
    button(scene, "old", Vec2(100.0f, 100.0f));
    key(KeyCode::TAB);
    ASSERT_NE(navigator().getRing(), nullptr);
    Scene* next = Scene::create();
    // At the same place as the old button, so a focus remembered by position would press it on
    // Enter.
    button(next, "new", Vec2(100.0f, 100.0f));
    director()->replaceScene(next);
    frames(1);
    EXPECT_EQ(navigator().getRing(), nullptr);
    EXPECT_EQ(navigator().getFocused(), nullptr);
    key(KeyCode::ENTER);
    EXPECT_TRUE(clicks.empty());
    key(KeyCode::TAB);
    EXPECT_EQ(focusedName(), "new");
    // The ring is a child of the scene it is shown in, so it goes with that scene and the next Tab
    // needs one in the new scene.
    EXPECT_EQ(navigator().getRing()->getParent(), next);
}

// The ring belongs to keyboard use: a touch or a click, wherever it lands, ends it (and the focus,
// so Enter then presses nothing unseen); the taps Enter makes do not.
TEST_F(FocusNavigatorTest, ATouchOrClickHidesTheRingAndDropsTheFocus)
{
    button(scene, "a", Vec2(100.0f, 300.0f));
    button(scene, "b", Vec2(300.0f, 300.0f));
    const struct
    {
        const char* name;
        Vec2 at;
        int finger;
    } touches[] = {
        {"a click on a button", Vec2(300.0f, 300.0f), 0},
        {"a click beside the buttons", Vec2(20.0f, 20.0f), 0},
        {"a second finger", Vec2(20.0f, 20.0f), 1},
    };
    for (const auto& touch : touches)
    {
        SCOPED_TRACE(touch.name);
        clicks.clear();
        key(KeyCode::TAB);
        key(KeyCode::ENTER);
        // Gives the navigator a frame in which it would drop the ring if it took its own tap for a
        // user's touch.
        frames(1);
        EXPECT_EQ(clicks, std::vector<std::string>{"a"});
        ASSERT_NE(navigator().getRing(), nullptr) << "Enter's own tap keeps the ring";
        director()->injectTouchBegan(touch.at, touch.finger);
        director()->injectTouchEnded(touch.at, touch.finger);
        frames(1);
        EXPECT_EQ(navigator().getRing(), nullptr);
        EXPECT_EQ(navigator().getFocused(), nullptr);
        // The first row clicks button b; that click is cleared so that the next check sees only
        // what Enter does.
        clicks.clear();
        key(KeyCode::ENTER);
        EXPECT_TRUE(clicks.empty()) << "Enter pressed a button with no ring on it";
    }
    key(KeyCode::TAB);
    EXPECT_EQ(focusedName(), "a") << "the next Tab starts again";
    ASSERT_NE(navigator().getRing(), nullptr);
    EXPECT_TRUE(navigator().getRing()->isVisible());
}

TEST_F(FocusNavigatorTest, MenuItemsTakeTheFocusToo)
{
    bool activated = false;
    MenuItem* item = MenuItem::create([&activated](Ref*) { activated = true; });
    item->setContentSize(Size(80.0f, 30.0f));
    // Centres the item on the menu's position, which puts its middle at (200, 200).
    item->setAnchorPoint(Vec2(0.5f, 0.5f));
    Menu* menu = Menu::create(item);
    menu->setPosition(Vec2(200.0f, 200.0f));
    scene->addChild(menu);
    key(KeyCode::TAB);
    EXPECT_EQ(navigator().getFocused(), item);
    key(KeyCode::ENTER);
    EXPECT_TRUE(activated);
    // Disables the menu and not the item: an item in a disabled menu cannot keep the focus.
    menu->setEnabled(false);
    frames(1);
    EXPECT_EQ(navigator().getFocused(), nullptr);
}

TEST_F(FocusNavigatorTest, InstallAgainAfterAResetDirector)
{
    EXPECT_TRUE(navigator().isInstalled());
    director()->reset();
    EXPECT_FALSE(navigator().isInstalled());
    navigator().install();
    // The reset released the fixture's scene, so the member has to point to a new one before
    // anything is added to it.
    scene = Scene::create();
    director()->runWithScene(scene);
    button(scene, "b", Vec2(100.0f, 100.0f));
    key(KeyCode::TAB);
    key(KeyCode::ENTER);
    EXPECT_EQ(clicks, std::vector<std::string>{"b"});
}

// The ring as drawn, on a light and on a dark background.
class FocusRingDrawTest : public ::testing::TestWithParam<Color4B>
{
};

TEST_P(FocusRingDrawTest, RoundedAndStandsOutOnTheBackground)
{
    setLogLevel(LogLevel::Silent);
    constexpr int SIZE = 120;
    std::unique_ptr<Renderer> renderer = Renderer::createHeadless(SIZE, SIZE);
    ASSERT_NE(renderer, nullptr);
    // Design height and pixel height are equal, so one design unit is one pixel and the checks can
    // use box coordinates directly.
    renderer->setDesignHeight(static_cast<float>(SIZE));
    const Color4B background = GetParam();
    Scene* scene = Scene::create();
    scene->addChild(LayerColor::create(background));
    FocusRing* ring = FocusRing::create();
    scene->addChild(ring);
    const Rect box(40.0f, 50.0f, 40.0f, 20.0f);
    ring->surround(box);
    renderer->drawFrame(scene);
    // Pixel (x, y) with y from the bottom, as design units.
    auto at = [&renderer](int x, int y) { return renderer->readPixel(x, SIZE - 1 - y); };
    auto luminance = [](Color4B c) { return (299 * c.r + 587 * c.g + 114 * c.b) / 1000; };

    // Across the left edge at mid-height: the dark band outside, the bright band inside it, then the
    // gap to the box.
    const float reach = FocusRing::GAP + 2.0f * FocusRing::BAND;
    // From the outside in come the dark band, the bright band and the gap, so the ring starts two
    // bands and one gap left of the box.
    const int outer = static_cast<int>(box.getMinX() - reach);
    const int midY = static_cast<int>(box.getMidY());
    EXPECT_TRUE(rendertest::near(at(outer - 1, midY), background));
    // Takes the best contrast over both bands, since one of them may vanish into the background.
    // On white the dark band gives about 255 - 20 = 235; on the grey of 35 it gives only about 15,
    // and the bright band has to reach the limit.
    int strongest = 0;
    for (int x = outer; x < outer + static_cast<int>(2.0f * FocusRing::BAND); ++x)
        strongest = std::max(strongest, std::abs(luminance(at(x, midY)) - luminance(background)));
    EXPECT_GT(strongest, 120) << "the ring stands out";
    EXPECT_TRUE(rendertest::near(at(outer + 1, midY), Color4B(20, 20, 20, 255), 30));
    EXPECT_TRUE(rendertest::near(at(outer + static_cast<int>(FocusRing::BAND) + 1, midY), FocusRing::INNER_COLOUR));
    EXPECT_TRUE(rendertest::near(at(static_cast<int>(box.getMinX()) - 2, midY), background));
    // The corner of its bounding box is left out: the corners are round.
    EXPECT_TRUE(rendertest::near(at(outer, static_cast<int>(box.getMaxY() + reach) - 1), background));

    // The same box again draws nothing new; another one moves it.
    const uint64_t before = Node::getChangeCount();
    // The count goes up when a node changes, so an equal value proves that this call touched
    // nothing. The navigator's ring follows its button, so repeats with the same box are normal.
    ring->surround(box);
    EXPECT_EQ(Node::getChangeCount(), before);
    ring->surround(Rect(10.0f, 10.0f, 20.0f, 20.0f));
    EXPECT_NE(Node::getChangeCount(), before);
    // No director runs frames in this test, so the pool is emptied here to let the autoreleased
    // nodes go.
    AutoreleasePool::getInstance().clear();
}

// One light and one dark background, so that each band in turn has to supply the contrast.
INSTANTIATE_TEST_SUITE_P(Themes, FocusRingDrawTest,
                         ::testing::Values(Color4B(255, 255, 255, 255), Color4B(35, 35, 35, 255)));

} // namespace
