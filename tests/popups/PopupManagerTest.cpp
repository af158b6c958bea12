#include "popups/PopupManager.h"

#include "PopupTestSupport.h"

#include "engine/events/EventDispatcher.h"
#include "engine/events/EventListenerTouchOneByOne.h"
#include "engine/scene/TransitionFade.h"
#include "popups/BasePopupShowFomBtm.h"

#include <functional>
#include <string>
#include <vector>

using engine::Vec2;

namespace
{

class PopupManagerTest : public popuptest::PopupTest
{
  protected:
    // A bottom-sliding popup that logs "<name> Shown" / "<name> Hidden" whenever it finishes
    // opening or closing (re-armed at every opening, since closing drops the listeners).
    BasePopup* popupNamed(const std::string& name, engine::Node* parent)
    {
        BasePopup* popup = BasePopupShowFomBtm::create();
        popup->setName(name);
        parent->addChild(popup, 3);
        return popup;
    }
    void listen(BasePopup* popup)
    {
        popup->addPopupEventListener([this](BasePopup* from, PopupStateType state) {
            log.push_back(from->getName() + (state == PopupStateType::Shown ? " Shown" : " Hidden"));
        });
    }
    static PopupManager& queue()
    {
        return *PopupManager::getInstance();
    }
    // A scene replacing the running one at the next frame, without a transition.
    engine::Scene* switchScene()
    {
        engine::Scene* next = engine::Scene::create();
        director()->replaceScene(next);
        frames(1);
        EXPECT_EQ(director()->getRunningScene(), next);
        return next;
    }
};

TEST_F(PopupManagerTest, QueuedPopupsOpenOneAfterTheOther)
{
    BasePopup* first = popupNamed("first", scene);
    BasePopup* second = popupNamed("second", scene);
    listen(first);
    listen(second);
    first->showWithQueue(scene, false);
    second->showWithQueue(scene, false);
    EXPECT_TRUE(first->isVisible());
    EXPECT_FALSE(second->isVisible()) << "the second opened before its turn";
    EXPECT_EQ(queue().getQueueSize(), 2u);
    wait(0.2f);
    queue().checkAndShowPopupInQueue(); // the first is on screen: nothing changes
    EXPECT_FALSE(second->isVisible());
    queue().popFrontShowPopup(second, false); // not the front: nothing
    EXPECT_EQ(queue().getQueueSize(), 2u);

    first->hide();
    frames(6);
    EXPECT_FALSE(second->isVisible()) << "the second opened while the first was still closing";
    frames(6);
    EXPECT_FALSE(first->isVisible());
    EXPECT_TRUE(second->isVisible());
    EXPECT_FALSE(queue().isPopupInQueue(first));
    EXPECT_TRUE(queue().isPopupInQueue(second)) << "the request stays while its popup is on screen";
    wait(0.2f);
    second->hide();
    wait(0.2f);
    EXPECT_EQ(log, (std::vector<std::string>{"first Shown", "first Hidden", "second Shown", "second Hidden"}));
    EXPECT_EQ(queue().getQueueSize(), 0u);
}

TEST_F(PopupManagerTest, ARequestWithoutKeepIsDroppedOnceItsSceneIsGone)
{
    BasePopup* open = popupNamed("open", scene);
    const engine::RefPtr<BasePopup> waiting = popupNamed("waiting", scene); // outlives its scene here
    open->showWithQueue(scene, false);
    waiting->showWithQueue(scene, false);
    engine::Scene* next = switchScene();
    BasePopup* fresh = popupNamed("fresh", next);
    listen(fresh);
    // Both old requests are dropped, the one left open in the old scene included: it would never
    // finish closing there and would hold the queue for ever.
    fresh->showWithQueue(next, false);
    EXPECT_TRUE(fresh->isVisible());
    EXPECT_FALSE(queue().isPopupInQueue(open));
    EXPECT_FALSE(queue().isPopupInQueue(waiting.get()));
    EXPECT_FALSE(waiting->isVisible());
    EXPECT_EQ(waiting->getReferenceCount(), 1u) << "a dropped request still holds its popup";
    wait(0.2f);
    EXPECT_EQ(log, std::vector<std::string>{"fresh Shown"});
}

TEST_F(PopupManagerTest, ARequestWithKeepOpensInTheNewRunningScene)
{
    BasePopup* open = popupNamed("open", scene);
    BasePopup* kept = popupNamed("kept", scene);
    open->showWithQueue(scene, false);
    kept->showWithQueue(scene, true);
    wait(0.2f);
    engine::Scene* next = switchScene(); // the old scene, and the two popups, belong to no one else now

    // The new scene's own counter of touches, under everything.
    int touchesBelow = 0;
    auto* listener = engine::EventListenerTouchOneByOne::create();
    listener->onTouchBegan = [&touchesBelow](engine::Touch*, engine::Event*) {
        ++touchesBelow;
        return true;
    };
    engine::Node* below = engine::Node::create();
    below->setContentSize(director()->getVisibleSize());
    next->addChild(below, -10);
    director()->getEventDispatcher()->addEventListenerWithSceneGraphPriority(listener, below);

    queue().reset(); // drops the old scene's request without keep
    EXPECT_FALSE(queue().isPopupInQueue(open));
    ASSERT_TRUE(queue().isPopupInQueue(kept));
    EXPECT_EQ(kept->getParent(), next);
    EXPECT_TRUE(kept->isVisible());
    EXPECT_TRUE(kept->isRunning());
    listen(kept);
    wait(0.2f);
    EXPECT_EQ(log, std::vector<std::string>{"kept Shown"});
    tap(emptySpot());
    EXPECT_EQ(touchesBelow, 0) << "the moved popup's backdrop lost its listener in the old scene's clean-up";
    kept->hide();
    wait(0.2f);
    EXPECT_EQ(queue().getQueueSize(), 0u);
    tap(emptySpot());
    EXPECT_EQ(touchesBelow, 1);
}

TEST_F(PopupManagerTest, AKeptPopupLeftOpenInTheOldSceneOpensAgainInTheNewOne)
{
    BasePopup* kept = popupNamed("kept", scene);
    kept->showWithQueue(scene, true);
    frames(3); // still opening when the scene goes
    engine::Scene* next = switchScene();
    queue().checkAndShowPopupInQueue();
    EXPECT_EQ(kept->getParent(), next);
    EXPECT_TRUE(kept->isVisible());
    listen(kept);
    wait(0.2f);
    EXPECT_EQ(log, std::vector<std::string>{"kept Shown"});
    EXPECT_EQ(kept->getPosition(), Vec2(0.0f, 0.0f));
}

TEST_F(PopupManagerTest, ResetKeepsTheKeptRequestsInOrder)
{
    BasePopup* a = popupNamed("a", scene);
    BasePopup* b = popupNamed("b", scene);
    BasePopup* c = popupNamed("c", scene);
    a->showWithQueue(scene, false);
    b->showWithQueue(scene, true);
    c->showWithQueue(scene, true);
    wait(0.2f);
    queue().reset();
    // a was on screen: its request is gone, so the next kept one opens at once beside it.
    EXPECT_EQ(queue().getQueueSize(), 2u);
    EXPECT_TRUE(b->isVisible());
    EXPECT_FALSE(c->isVisible());
    queue().pushBackShowPopup(nullptr, scene, true);
    EXPECT_EQ(queue().getQueueSize(), 2u) << "a request without a popup was queued";
    wait(0.2f);
    b->hide();
    wait(0.2f);
    EXPECT_TRUE(c->isVisible());
}

// A scene that queues two popups while it enters, as a screen opened with a fade may.
class QueueingScene : public engine::Scene
{
  public:
    static QueueingScene* create(bool keep)
    {
        auto* scene = new QueueingScene();
        scene->keep = keep;
        return engine::autoreleaseIfInit(scene, scene->init());
    }
    bool init() override
    {
        if (!Scene::init())
            return false;
        for (BasePopup*& popup : popups)
        {
            popup = BasePopupShowFomBtm::create();
            addChild(popup, 3);
        }
        return true;
    }
    void onEnter() override
    {
        Scene::onEnter();
        for (BasePopup* popup : popups)
            popup->showWithQueue(this, keep);
    }
    BasePopup* popups[2] = {nullptr, nullptr};
    bool keep = false;
};

TEST_F(PopupManagerTest, PopupsQueuedWhileASceneFadesInBelongToThatScene)
{
    for (bool keep : {false, true})
    {
        QueueingScene* next = QueueingScene::create(keep);
        director()->replaceScene(engine::TransitionFade::create(0.3f, next));
        wait(0.5f);
        ASSERT_EQ(director()->getRunningScene(), next);
        EXPECT_TRUE(next->popups[0]->isVisible()) << "keep " << keep;
        next->popups[0]->hide();
        wait(0.2f);
        // Queued for the scene that was entering, the second request is that scene's, not the
        // fade's: it is not dropped when the fade ends.
        EXPECT_TRUE(next->popups[1]->isVisible()) << "keep " << keep;
        EXPECT_EQ(next->popups[1]->getParent(), next);
        wait(0.2f);
        next->popups[1]->hide();
        wait(0.2f);
        EXPECT_EQ(queue().getQueueSize(), 0u);
    }
}

} // namespace
