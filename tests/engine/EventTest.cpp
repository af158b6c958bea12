/*
 * Checks that the dispatcher delivers custom and key events to the right listeners, and that
 * listeners stop being called once they are removed, their node leaves the scene or their node is
 * hidden. Listeners are registered either under an event name or bound to a node of the running
 * scene. Dispatch is synchronous, so each test compares its counters straight after the call
 * without stepping a frame.
 */
#include "EngineTestSupport.h"

#include "engine/events/EventDispatcher.h"
#include "engine/events/EventListenerCustom.h"
#include "engine/events/EventListenerKeyboard.h"
#include "engine/scene/Node.h"

#include <string>
#include <vector>

using namespace engine;
using enginetest::EngineTest;

namespace
{

class EventTest : public EngineTest
{
  protected:
    EventDispatcher* dispatcher()
    {
        return director()->getEventDispatcher();
    }
};

TEST_F(EventTest, CustomEventsReachEveryListenerOfTheNameBeforeDispatchReturns)
{
    std::vector<std::string> heard;
    int payload = 42;
    // The payload travels as an untyped pointer to a local, which works because dispatch returns
    // only after the listeners have run. Sender and listener must agree on the type.
    dispatcher()->addCustomEventListener("EventGameOver", [&](EventCustom* e) {
        heard.push_back("a " + std::to_string(*static_cast<int*>(e->getUserData())));
    });
    dispatcher()->addCustomEventListener("EventGameOver",
                                         [&](EventCustom* e) { heard.push_back("b " + e->getEventName()); });
    dispatcher()->addCustomEventListener("EventChangeTheme", [&](EventCustom*) { heard.push_back("theme"); });
    dispatcher()->dispatchCustomEvent("EventGameOver", &payload);
    EXPECT_EQ(heard, (std::vector<std::string>{"a 42", "b EventGameOver"}));

    heard.clear();
    dispatcher()->removeCustomEventListeners("EventGameOver");
    // Sent without a payload, which the first listener would dereference, so this also relies on
    // both listeners of that name being gone.
    dispatcher()->dispatchCustomEvent("EventGameOver");
    dispatcher()->dispatchCustomEvent("EventChangeTheme");
    EXPECT_EQ(heard, (std::vector<std::string>{"theme"}));
}

TEST_F(EventTest, CustomListenersRemovedDuringDispatchAreNotCalled)
{
    int second = 0;
    // Captured by reference because the listener it names is created after the lambda that removes
    // it.
    EventListenerCustom* secondListener = nullptr;
    dispatcher()->addCustomEventListener("E", [&](EventCustom*) {
        dispatcher()->removeEventListener(secondListener);
        dispatcher()->removeCustomEventListeners("E"); // also removes the listener running now
    });
    secondListener = dispatcher()->addCustomEventListener("E", [&](EventCustom*) { ++second; });
    // The first call empties the list while it is being walked, so the second listener must be
    // skipped. The next call finds nobody to notify.
    dispatcher()->dispatchCustomEvent("E");
    dispatcher()->dispatchCustomEvent("E");
    EXPECT_EQ(second, 0);
    EXPECT_EQ(dispatcher()->getListenerCount(), 0u);
}

TEST_F(EventTest, NodeCustomListenersLeaveWithTheirNode)
{
    int calls = 0;
    Node* node = Node::create();
    scene->addChild(node);
    dispatcher()->addEventListenerWithSceneGraphPriority(
        EventListenerCustom::create("E", [&](EventCustom*) { ++calls; }), node);
    dispatcher()->dispatchCustomEvent("E");
    node->removeFromParent();
    dispatcher()->dispatchCustomEvent("E");
    EXPECT_EQ(calls, 1);
    // A count of zero shows that the listener was dropped along with the node, not merely
    // silenced.
    EXPECT_EQ(dispatcher()->getListenerCount(), 0u);
}

TEST_F(EventTest, BackKeyReachesVisibleListenersOnly)
{
    std::vector<int> pressed;
    int released = 0;
    Node* node = Node::create();
    scene->addChild(node);
    auto* keyboard = EventListenerKeyboard::create();
    keyboard->onKeyPressed = [&](int key, Event*) { pressed.push_back(key); };
    keyboard->onKeyReleased = [&](int, Event*) { ++released; };
    dispatcher()->addEventListenerWithSceneGraphPriority(keyboard, node);

    director()->injectKeyPressed(KeyCode::BACK);
    director()->injectKeyReleased(KeyCode::BACK);
    EXPECT_EQ(pressed, std::vector<int>{6});
    EXPECT_EQ(released, 1);
    // The node stays in the scene with its listener attached, so only its visibility keeps the
    // second press from being heard.
    node->setVisible(false);
    director()->injectKeyPressed(KeyCode::BACK);
    EXPECT_EQ(pressed.size(), 1u);
}

} // namespace
