/*
 * Plays touches into a headless director and checks how a menu with one label item reacts: what
 * fires the callback, what only selects, and what is ignored. The fixture builds the scene; the
 * tests inject touches at world positions, run frames so that zooms can finish, then read the tap
 * counter and the item's state. The director is a singleton, so it is reset before and after each
 * test. The fixture's pointers own nothing: once a frame has drained the autorelease pool, only
 * the scene tree keeps the menu and item alive.
 */
#include "engine/widgets/Menu.h"

#include "engine/base/Log.h"
#include "engine/runtime/Director.h"
#include "engine/scene/Scene.h"
#include "engine/text/Label.h"
#include "engine/widgets/MenuItemLabel.h"

#include <gtest/gtest.h>

#include <string>

using engine::Director;
using engine::Vec2;

namespace
{

const std::string SANS = "/usr/share/fonts/truetype/liberation2/LiberationSans-Regular.ttf";

// A running scene with a menu at (100, 200) holding one label item at (50, 0) in the menu: the
// item's centre is at world (150, 200).
class MenuTest : public ::testing::Test
{
  protected:
    void SetUp() override
    {
        engine::setLogLevel(engine::LogLevel::Silent);
        Director* director = Director::getInstance();
        director->reset();
        director->setHeadless(true);
        engine::Label* label = engine::Label::createWithTTF("X", SANS, 50.0f);
        ASSERT_NE(label, nullptr);
        // The lambda captures the fixture, not the item, so `item` is read when a tap fires; by
        // then the assignment has happened.
        item = engine::MenuItemLabel::create(label, [this](engine::Ref* sender) {
            ++taps;
            EXPECT_EQ(sender, item);
        });
        ASSERT_NE(item, nullptr);
        item->setPosition(50.0f, 0.0f);
        menu = engine::Menu::create(item);
        menu->setPosition(100.0f, 200.0f);
        engine::Scene* scene = engine::Scene::create();
        scene->addChild(menu);
        director->runWithScene(scene);
        frame();
    }
    void TearDown() override
    {
        Director::getInstance()->reset();
    }
    static void frame(int count = 1)
    {
        for (int i = 0; i < count; ++i)
            Director::getInstance()->mainLoop(Director::DEFAULT_ANIMATION_INTERVAL);
    }
    // Press and release fall in different frames, so a live item spends a frame selected before
    // its callback can fire.
    static void tap(const Vec2& at)
    {
        Director::getInstance()->injectTouchBegan(at);
        frame();
        Director::getInstance()->injectTouchEnded(at);
        frame();
    }

    engine::MenuItemLabel* item = nullptr;
    engine::Menu* menu = nullptr;
    int taps = 0;
};

TEST_F(MenuTest, TapOnTheItemFiresItsCallbackOnce)
{
    EXPECT_GT(item->getContentSize().width, 10.0f) << "the item takes its label's size";
    tap(Vec2(150.0f, 200.0f));
    EXPECT_EQ(taps, 1);
    EXPECT_FALSE(item->isSelected());
    frame(10);
    EXPECT_FLOAT_EQ(item->getScale(), 1.0f);
    tap(Vec2(150.0f, 200.0f));
    EXPECT_EQ(taps, 2);
}

TEST_F(MenuTest, HeldItemZoomsAndReleasingElsewhereFiresNothing)
{
    Director::getInstance()->injectTouchBegan(Vec2(150.0f, 200.0f));
    // Selection shows at once, with no frame run since the touch; only the zoom needs frames.
    EXPECT_TRUE(item->isSelected());
    frame(12); // past the 0.1 s zoom
    EXPECT_NEAR(item->getScale(), engine::MenuItemLabel::SELECTED_ZOOM, 1e-4f);
    Director::getInstance()->injectTouchMoved(Vec2(400.0f, 600.0f));
    EXPECT_FALSE(item->isSelected());
    Director::getInstance()->injectTouchEnded(Vec2(400.0f, 600.0f));
    frame(12);
    EXPECT_EQ(taps, 0);
    EXPECT_NEAR(item->getScale(), 1.0f, 1e-4f);

    // A touch that ends outside without a move in between does not fire either, nor a cancel.
    Director::getInstance()->injectTouchBegan(Vec2(150.0f, 200.0f));
    // No move precedes this end, so the position of the end itself has to decide that the finger
    // is off the item.
    Director::getInstance()->injectTouchEnded(Vec2(10.0f, 10.0f));
    Director::getInstance()->injectTouchBegan(Vec2(150.0f, 200.0f));
    Director::getInstance()->injectTouchCancelled();
    frame();
    EXPECT_EQ(taps, 0);
}

TEST_F(MenuTest, DisabledItemsAndMenusAndTapsBesideIgnoreTouches)
{
    tap(Vec2(20.0f, 20.0f));
    EXPECT_EQ(taps, 0);

    item->setEnabled(false);
    EXPECT_EQ(item->getColor(), item->getDisabledColor());
    tap(Vec2(150.0f, 200.0f));
    EXPECT_EQ(taps, 0);
    item->setEnabled(true);
    EXPECT_EQ(item->getColor(), engine::Color3B::white());

    menu->setEnabled(false);
    tap(Vec2(150.0f, 200.0f));
    EXPECT_EQ(taps, 0);
    menu->setEnabled(true);
    // The menu is enabled again first, so that being hidden is the only thing that can stop this
    // tap.
    menu->setVisible(false);
    tap(Vec2(150.0f, 200.0f));
    EXPECT_EQ(taps, 0);
    menu->setVisible(true);
    // With the switches back on the same tap counts, which shows that the zeros above came from
    // the switches.
    tap(Vec2(150.0f, 200.0f));
    EXPECT_EQ(taps, 1);
}

TEST_F(MenuTest, CallbackMayRemoveTheMenu)
{
    item->setCallback([this](engine::Ref*) {
        ++taps;
        // The removal runs while the touch end is still being handled. Nothing else holds the
        // menu, so `menu` and `item` must not be used after the tap; the second tap only checks
        // that their old place no longer reacts.
        menu->removeFromParent();
    });
    tap(Vec2(150.0f, 200.0f));
    EXPECT_EQ(taps, 1);
    tap(Vec2(150.0f, 200.0f));
    EXPECT_EQ(taps, 1);
}

TEST_F(MenuTest, SelectedItemIsForgottenHoweverItLeavesTheMenu)
{
    // The item held by the finger is freed by the removal (the menu held the only reference): the
    // end of the touch must not reach it.
    struct Case
    {
        const char* path;
        void (*remove)(engine::Menu*, engine::MenuItem*);
    };
    const Case cases[] = {
        {"removeAllChildren", [](engine::Menu* m, engine::MenuItem*) { m->removeAllChildren(); }},
        {"removeAllChildrenWithCleanup(false)",
         [](engine::Menu* m, engine::MenuItem*) { m->removeAllChildrenWithCleanup(false); }},
        {"removeChild", [](engine::Menu* m, engine::MenuItem* i) { m->removeChild(i); }},
        {"removeFromParent", [](engine::Menu*, engine::MenuItem* i) { i->removeFromParent(); }},
        {"removeFromParentAndCleanup(false)",
         [](engine::Menu*, engine::MenuItem* i) { i->removeFromParentAndCleanup(false); }},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.path);
        Director::getInstance()->injectTouchBegan(Vec2(150.0f, 200.0f));
        ASSERT_EQ(menu->getSelectedItem(), item);
        // From here until it is assigned again, `item` must not be dereferenced; the checks go
        // through the menu, which stays in the scene for all the cases.
        c.remove(menu, item);
        EXPECT_EQ(menu->getSelectedItem(), nullptr);
        frame(); // drains the pool: nothing but the menu ever held the item
        Director::getInstance()->injectTouchMoved(Vec2(151.0f, 200.0f));
        Director::getInstance()->injectTouchEnded(Vec2(150.0f, 200.0f));
        EXPECT_EQ(taps, 0);

        // A new item in the same place works as before.
        engine::Label* label = engine::Label::createWithTTF("Y", SANS, 50.0f);
        item = engine::MenuItemLabel::create(label, [this](engine::Ref*) { ++taps; });
        item->setPosition(50.0f, 0.0f);
        menu->addChild(item);
        tap(Vec2(150.0f, 200.0f));
        EXPECT_EQ(taps, 1);
        // The next round expects 0 after its own removal, so this round's tap must not carry over.
        taps = 0;
    }
}

TEST_F(MenuTest, ItemTakenOutWhileHeldAndPutBackIsNotStuckSelected)
{
    // The removal drops the menu's reference, so this one keeps the item alive to be put back.
    engine::RefPtr<engine::MenuItemLabel> kept(item);
    Director::getInstance()->injectTouchBegan(Vec2(150.0f, 200.0f));
    frame(12); // zoomed
    menu->removeAllChildrenWithCleanup(false);
    EXPECT_FALSE(kept->isSelected());
    menu->addChild(kept.get());
    // The end lands on an item that is in the menu again, so its position alone would make it a
    // tap.
    Director::getInstance()->injectTouchEnded(Vec2(150.0f, 200.0f));
    EXPECT_EQ(taps, 0) << "the touch that held it before it left does not tap it";
    frame(12);
    EXPECT_NEAR(kept->getScale(), 1.0f, 1e-4f);
    tap(Vec2(150.0f, 200.0f));
    EXPECT_EQ(taps, 1);
}

} // namespace
