/*
 * Injects touches through the director and compares a log of what each listener heard with the
 * expected sequence. A began is offered to listeners from the top down until one claims and
 * swallows it; the later phases go to the claimers alone. The fixture gives two stacked nodes a
 * listener each, and the derived fixture replaces their callbacks to tell several fingers apart.
 * The tests then change nodes, listeners and touches between phases and inside callbacks, where a
 * claimer may vanish while it still holds a touch.
 */
#include "EngineTestSupport.h"

#include "engine/events/EventDispatcher.h"
#include "engine/events/EventListenerTouchOneByOne.h"
#include "engine/events/Touch.h"
#include "engine/scene/Node.h"
#include "engine/scene/TransitionFade.h"

#include <string>
#include <tuple>
#include <utility>
#include <vector>

using namespace engine;
using enginetest::EngineTest;

namespace
{

// Two overlapping full-screen nodes, `below` drawn first and `above` drawn on top, each with a
// touch listener that logs every phase it hears.
class TouchDispatchTest : public EngineTest
{
  public:
    void SetUp() override
    {
        EngineTest::SetUp();
        below = Node::create();
        above = Node::create();
        // Both have z-order 0, so the order of adding decides: `above` comes later and is drawn on
        // top.
        scene->addChild(below, 0, "below");
        scene->addChild(above, 0, "above");
        belowListener = listen(below, "below");
        aboveListener = listen(above, "above");
    }

    // Makes a swallowing listener whose place in the order follows `node`. `claim` is what its
    // began callback returns: true takes the touch, false lets it pass to the next listener. The
    // callbacks copy `name`, as they run long after this call has returned.
    EventListenerTouchOneByOne* listen(Node* node, const std::string& name, bool claim = true)
    {
        auto* listener = EventListenerTouchOneByOne::create();
        listener->setSwallowTouches(true);
        listener->onTouchBegan = [this, name, claim](Touch*, Event*) {
            log.push_back(name + " began");
            return claim;
        };
        listener->onTouchMoved = [this, name](Touch* t, Event*) {
            log.push_back(name + " moved");
            // Copied out during the callback, so the tests can compare the values after the
            // injection has returned.
            lastDelta = t->getDelta();
            lastPrevious = t->getPreviousLocation();
        };
        listener->onTouchEnded = [this, name](Touch*, Event*) { log.push_back(name + " ended"); };
        listener->onTouchCancelled = [this, name](Touch*, Event*) { log.push_back(name + " cancelled"); };
        director()->getEventDispatcher()->addEventListenerWithSceneGraphPriority(listener, node);
        return listener;
    }

    void tap(Vec2 at = Vec2(100.0f, 100.0f))
    {
        director()->injectTouchBegan(at);
        director()->injectTouchEnded(at);
    }

    Node* below = nullptr;
    Node* above = nullptr;
    EventListenerTouchOneByOne* belowListener = nullptr;
    EventListenerTouchOneByOne* aboveListener = nullptr;
    std::vector<std::string> log;
    Vec2 lastDelta;
    Vec2 lastPrevious;
};

using Log = std::vector<std::string>;

TEST_F(TouchDispatchTest, TopListenerClaimsAndSwallows)
{
    // `below` is missing from the log even for began: a swallowed touch is not offered further
    // down.
    tap();
    EXPECT_EQ(log, (Log{"above began", "above ended"}));
}

TEST_F(TouchDispatchTest, WithoutSwallowingTheListenerBelowMayClaimTooAndBothGetTheTouch)
{
    aboveListener->setSwallowTouches(false);
    tap();
    // Each phase runs through both claimers, top first, before the next phase starts.
    EXPECT_EQ(log, (Log{"above began", "below began", "above ended", "below ended"}));
}

TEST_F(TouchDispatchTest, ListenersThatCannotHearArePassedOver)
{
    struct Case
    {
        const char* name;
        // Plain function pointers, so the lambdas cannot capture and get the fixture passed in
        // instead.
        void (*makeDeaf)(TouchDispatchTest&);
        void (*restore)(TouchDispatchTest&);
    };
    const Case cases[] = {
        {"disabled", [](TouchDispatchTest& t) { t.aboveListener->setEnabled(false); },
         [](TouchDispatchTest& t) { t.aboveListener->setEnabled(true); }},
        {"invisible", [](TouchDispatchTest& t) { t.above->setVisible(false); },
         [](TouchDispatchTest& t) { t.above->setVisible(true); }},
        {"invisible ancestor",
         [](TouchDispatchTest& t) {
             // Move `above` under a hidden holder drawn on top.
             RefPtr<Node> keep(t.above);
             // `keep` holds the node while it has no parent. Passing false skips the cleanup, so
             // its listener stays registered and works again once the node is back.
             t.above->removeFromParentAndCleanup(false);
             Node* holder = Node::create();
             // The holder is hidden, while the node's own visible flag stays true. The dispatcher
             // therefore has to look at the ancestors too.
             holder->setVisible(false);
             t.scene->addChild(holder, 10, "holder");
             holder->addChild(t.above);
         },
         [](TouchDispatchTest& t) {
             RefPtr<Node> keep(t.above);
             // Taken out first, so that the node does not go away together with the holder. Added
             // again last, it is on top of `below` as before.
             t.above->removeFromParentAndCleanup(false);
             t.scene->removeChildByName("holder");
             t.scene->addChild(t.above);
         }},
        {"out of the scene",
         [](TouchDispatchTest& t) {
             // This reference has to last from one lambda to the other, across the tap, so it is
             // taken by hand and given back in the restore step.
             t.above->retain();
             t.above->removeFromParentAndCleanup(false);
         },
         [](TouchDispatchTest& t) {
             // Added before the release, so the node has its parent as owner when the extra
             // reference goes.
             t.scene->addChild(t.above);
             t.above->release();
         }},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        log.clear();
        c.makeDeaf(*this);
        tap();
        EXPECT_EQ(log, (Log{"below began", "below ended"}));
        c.restore(*this);
        // The second tap checks that `restore` really undid the change, so the next case starts
        // from the same state.
        log.clear();
        tap();
        EXPECT_EQ(log, (Log{"above began", "above ended"}));
    }
}

TEST_F(TouchDispatchTest, HigherZOrderIsAskedFirstWhateverTheOrderOfAdding)
{
    // z-order outranks the order of adding: 5 against 0 puts `below` on top.
    below->setLocalZOrder(5);
    tap();
    EXPECT_EQ(log, (Log{"below began", "below ended"}));
}

TEST_F(TouchDispatchTest, MovedAndEndedGoOnlyToTheClaimerWithWorldDeltas)
{
    // Swallowing is still on for this listener, but it applies to a claimed touch. A declined one
    // goes on to `below`.
    aboveListener->onTouchBegan = [this](Touch*, Event*) {
        log.push_back("above declined");
        return false;
    };
    director()->injectTouchBegan(Vec2(10.0f, 10.0f));
    director()->injectTouchMoved(Vec2(15.0f, 30.0f));
    // (15, 30) less (10, 10). The next move gives (20, 30) less (15, 30), which is (5, 0): a delta
    // counts from the last position, not from where the touch began.
    EXPECT_EQ(lastDelta, Vec2(5.0f, 20.0f));
    EXPECT_EQ(lastPrevious, Vec2(10.0f, 10.0f));
    director()->injectTouchMoved(Vec2(20.0f, 30.0f));
    EXPECT_EQ(lastDelta, Vec2(5.0f, 0.0f));
    director()->injectTouchEnded(Vec2(20.0f, 30.0f));
    EXPECT_EQ(log, (Log{"above declined", "below began", "below moved", "below moved", "below ended"}));
    // Phases without a touch in progress reach nobody.
    log.clear();
    director()->injectTouchMoved(Vec2(1.0f, 1.0f));
    director()->injectTouchEnded(Vec2(1.0f, 1.0f));
    EXPECT_TRUE(log.empty());
}

TEST_F(TouchDispatchTest, CancelGoesToTheClaimerAndABeganForAFingerAlreadyDownCancelsItsTouch)
{
    director()->injectTouchBegan(Vec2(1.0f, 1.0f));
    director()->injectTouchCancelled();
    EXPECT_EQ(log, (Log{"above began", "above cancelled"}));
    log.clear();
    director()->injectTouchBegan(Vec2(1.0f, 1.0f));
    director()->injectTouchBegan(Vec2(2.0f, 2.0f)); // finger 0 again: its up was lost
    // The old touch is cancelled before the new one is offered, so its claimer gets a proper end,
    // and the active count is 1 rather than 2.
    EXPECT_EQ(log, (Log{"above began", "above cancelled", "above began"}));
    EXPECT_EQ(director()->getEventDispatcher()->getActiveTouchCount(), 1u);
}

// Fingers on two listeners side by side: `left` claims touches with x < 100, `right` the others.
class FingersTest : public TouchDispatchTest
{
  public:
    void SetUp() override
    {
        // The base step creates the two listeners; the loop then replaces the callbacks it gave
        // them.
        TouchDispatchTest::SetUp();
        for (auto [listener, name, left] :
             {std::tuple{aboveListener, "above", false}, std::tuple{belowListener, "below", true}})
        {
            // The initialised captures make own copies of the loop's bindings, which are gone when
            // the callback runs.
            listener->onTouchBegan = [this, name = std::string(name), left = left](Touch* t, Event*) {
                // For x = 50 the comparison is true, which matches `left` for "below" and not for
                // "above". For x = 150 it is the other way round, so one of the two claims each
                // touch.
                const bool mine = (t->getLocation().x < 100.0f) == left;
                log.push_back(name + (mine ? " began " : " declined ") + std::to_string(t->getId()));
                return mine;
            };
            listener->onTouchMoved = [this, name = std::string(name)](Touch* t, Event*) {
                log.push_back(name + " moved " + std::to_string(t->getId()));
            };
            listener->onTouchEnded = [this, name = std::string(name)](Touch* t, Event*) {
                log.push_back(name + " ended " + std::to_string(t->getId()));
            };
            listener->onTouchCancelled = [this, name = std::string(name)](Touch* t, Event*) {
                log.push_back(name + " cancelled " + std::to_string(t->getId()));
            };
        }
    }
};

TEST_F(FingersTest, ASecondFingerGoesToItsOwnClaimerAndLeavesTheFirstAlone)
{
    director()->injectTouchBegan(Vec2(50.0f, 50.0f), 0);  // below (left)
    director()->injectTouchBegan(Vec2(150.0f, 50.0f), 1); // above (right); below is busy, not asked
    director()->injectTouchMoved(Vec2(160.0f, 50.0f), 1);
    director()->injectTouchMoved(Vec2(60.0f, 50.0f), 0);
    director()->injectTouchEnded(Vec2(60.0f, 50.0f), 0);
    director()->injectTouchMoved(Vec2(170.0f, 50.0f), 1);
    director()->injectTouchCancelled(1);
    // Finger 0 ends in the middle of finger 1's moves, and neither changes who hears the other.
    // "above" is asked about finger 0 first, since it is on top, and declines.
    EXPECT_EQ(log, (Log{"above declined 0", "below began 0", "above began 1", "above moved 1", "below moved 0",
                        "below ended 0", "above moved 1", "above cancelled 1"}));
    EXPECT_FALSE(director()->getEventDispatcher()->isTouchActive());
}

TEST_F(FingersTest, AListenerHoldingATouchIsNotAskedAboutAnotherButStaysInTheWayWhereItSits)
{
    // `above` claims everything in a 200 × 200 box: a modal backdrop that one finger rests on.
    // `below` claims everything.
    above->setContentSize(Size(200.0f, 200.0f));
    aboveListener->onTouchBegan = [this](Touch* t, Event*) {
        log.push_back("above began " + std::to_string(t->getId()));
        return true;
    };
    belowListener->onTouchBegan = [this](Touch* t, Event*) {
        log.push_back("below began " + std::to_string(t->getId()));
        return true;
    };
    struct Case
    {
        const char* what;
        bool aboveSwallows;
        Vec2 secondFinger;
        Log expected;
    };
    // Finger 0 rests at (150, 50), inside the box. In the first case finger 1 also lands on the
    // box and is stopped there, unheard. In the second it lands at x = 300, beside the box, and
    // reaches `below`. In the third both listeners have claimed finger 0, so both are busy and
    // finger 1 finds nobody.
    const Case cases[] = {
        {"swallowing, on its box", true, Vec2(50.0f, 50.0f), {"above began 0"}},
        {"swallowing, beside its box", true, Vec2(300.0f, 50.0f), {"above began 0", "below began 1"}},
        {"not swallowing", false, Vec2(50.0f, 50.0f), {"above began 0", "below began 0"}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        log.clear();
        aboveListener->setSwallowTouches(c.aboveSwallows);
        director()->injectTouchBegan(Vec2(150.0f, 50.0f), 0);
        director()->injectTouchBegan(c.secondFinger, 1);
        EXPECT_EQ(log, c.expected);
        // Lifts the resting fingers, so both listeners are free again when the next case starts.
        director()->injectAllTouchesCancelled();
        EXPECT_FALSE(director()->getEventDispatcher()->isTouchActive());
    }
    // A fixed-priority listener sits everywhere.
    log.clear();
    // It has no node and so no box to be beside. At (300, 50), where `below` got its finger
    // before, the second finger is now stopped. Priority -1 puts it ahead of the scene graph
    // listeners.
    auto* first = EventListenerTouchOneByOne::create();
    first->setSwallowTouches(true);
    first->onTouchBegan = [this](Touch* t, Event*) {
        log.push_back("fixed began " + std::to_string(t->getId()));
        return true;
    };
    director()->getEventDispatcher()->addEventListenerWithFixedPriority(first, -1);
    director()->injectTouchBegan(Vec2(300.0f, 50.0f), 0);
    director()->injectTouchBegan(Vec2(300.0f, 50.0f), 1);
    EXPECT_EQ(log, (Log{"fixed began 0"}));
}

TEST_F(FingersTest, GoingToTheBackgroundCancelsEveryTouch)
{
    director()->injectTouchBegan(Vec2(50.0f, 50.0f), 0);
    director()->injectTouchBegan(Vec2(150.0f, 50.0f), 1);
    // Pausing is what cancels both touches; the log has no entry from after `resume`.
    director()->pause();
    director()->injectTouchBegan(Vec2(50.0f, 50.0f), 2); // paused: dropped
    director()->resume();
    // The finger lifts after the return, but its touch was already cancelled, so no one hears an
    // ended.
    director()->injectTouchEnded(Vec2(50.0f, 50.0f), 0);
    EXPECT_EQ(log,
              (Log{"above declined 0", "below began 0", "above began 1", "below cancelled 0", "above cancelled 1"}));
    EXPECT_FALSE(director()->getEventDispatcher()->isTouchActive());
}

TEST_F(FingersTest, CallbacksMayEndOrBeginTouchesMidDispatch)
{
    // Finger 0's end begins finger 0 again (a tap that starts a new press); finger 1's began
    // cancels finger 0 on the spot.
    bool again = true;
    // The flag is cleared before the nested began is injected, so the restart happens once at
    // most.
    belowListener->onTouchEnded = [&](Touch* t, Event*) {
        log.push_back("below ended " + std::to_string(t->getId()));
        if (std::exchange(again, false))
            director()->injectTouchBegan(Vec2(40.0f, 40.0f), 0);
    };
    director()->injectTouchBegan(Vec2(50.0f, 50.0f), 0);
    director()->injectTouchEnded(Vec2(50.0f, 50.0f), 0);
    // The new touch has the same finger id as the one being ended. Finishing the old one must not
    // wipe out the new one.
    EXPECT_TRUE(director()->getEventDispatcher()->isTouchActive(0));
    aboveListener->onTouchBegan = [&](Touch* t, Event*) {
        log.push_back("above began " + std::to_string(t->getId()));
        // The nested cancel runs at once, so "below cancelled 0" is logged while finger 1's began
        // is still being handled. The claim returned afterwards must still count, which the later
        // "above ended 1" shows.
        director()->injectTouchCancelled(0);
        return true;
    };
    director()->injectTouchBegan(Vec2(150.0f, 50.0f), 1);
    director()->injectTouchEnded(Vec2(150.0f, 50.0f), 1);
    EXPECT_EQ(log, (Log{"above declined 0", "below began 0", "below ended 0", "above declined 0", "below began 0",
                        "above began 1", "below cancelled 0", "above ended 1"}));
    EXPECT_FALSE(director()->getEventDispatcher()->isTouchActive());
}

TEST_F(TouchDispatchTest, RemovingNodesAndListenersInsideCallbacksIsSafe)
{
    // The top node removes itself (and so its listener) when touched, without claiming.
    aboveListener->onTouchBegan = [this](Touch*, Event*) {
        log.push_back("above began");
        // Drops the node and with it the listener whose callback is running. The next lines still
        // use the captured `this`, so the dispatcher has to keep the callback alive until it
        // returns.
        above->removeFromParent();
        above = nullptr;
        return false;
    };
    bool addedLate = false;
    // The node below adds a listener while handling the touch: it hears only later touches.
    belowListener->onTouchBegan = [this, &addedLate](Touch*, Event*) {
        log.push_back("below began");
        // This callback runs again on the second tap; without the flag it would add another "late"
        // listener.
        if (!addedLate)
            listen(scene, "late");
        addedLate = true;
        return true;
    };
    tap();
    EXPECT_EQ(log, (Log{"above began", "below began", "below ended"}));
    log.clear();
    tap();
    EXPECT_EQ(log, (Log{"below began", "below ended"})); // swallowed before "late" (drawn first)
    // With both node listeners gone, the one on the scene itself is the last left and finally
    // hears a tap.
    director()->getEventDispatcher()->removeEventListener(belowListener);
    log.clear();
    tap();
    EXPECT_EQ(log, (Log{"late began", "late ended"}));
}

TEST_F(TouchDispatchTest, ClaimerRemovedMidTouchHearsNothingMore)
{
    director()->injectTouchBegan(Vec2(1.0f, 1.0f));
    // Removing the listener outright gives it no cancelled call, unlike taking its node off the
    // scene in the next test. The touch is not handed to `below` either, as that listener never
    // claimed it.
    director()->getEventDispatcher()->removeEventListenersForTarget(above);
    director()->injectTouchMoved(Vec2(2.0f, 2.0f));
    director()->injectTouchEnded(Vec2(2.0f, 2.0f));
    EXPECT_EQ(log, (Log{"above began"}));
}

TEST_F(TouchDispatchTest, ClaimerTakenOffTheSceneIsCancelledAndHearsNothingMore)
{
    // A popup taken off the scene to be shown again later: its node is kept, not cleaned up.
    struct Case
    {
        const char* what;
        void (*takeOff)(TouchDispatchTest&);
    };
    const Case cases[] = {
        {"node", [](TouchDispatchTest& t) { t.above->removeFromParentAndCleanup(false); }},
        {"ancestor",
         [](TouchDispatchTest& t) {
             // Takes the parent off while the node stays its child, so the cancel has to reach
             // listeners deeper in the removed branch.
             Node* holder = t.above->getParent();
             holder->removeFromParentAndCleanup(false);
         }},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        // `above` sits in a holder on top of `below`.
        RefPtr<Node> holder(Node::create());
        // Holds `above` through the whole round, including the moments when it has no parent.
        RefPtr<Node> node(above);
        above->removeFromParentAndCleanup(false);
        holder->addChild(above);
        scene->addChild(holder.get(), 1);
        log.clear();

        director()->injectTouchBegan(Vec2(1.0f, 1.0f));
        c.takeOff(*this);
        // The cancel comes with the removal itself, before another phase is injected.
        EXPECT_EQ(log, (Log{"above began", "above cancelled"}));
        director()->injectTouchMoved(Vec2(2.0f, 2.0f));
        // Put back before the finger lifts: the touch that began before still does not reach it.
        if (holder->getParent() == nullptr)
            scene->addChild(holder.get(), 1);
        else
            holder->addChild(above);
        // The node is on the scene again, but its claim ended with the cancel, so this ended goes
        // unheard.
        director()->injectTouchEnded(Vec2(2.0f, 2.0f));
        EXPECT_EQ(log, (Log{"above began", "above cancelled"}));
        log.clear();
        tap();
        EXPECT_EQ(log, (Log{"above began", "above ended"})) << "back on the scene, it hears new touches";

        // Puts the fixture back for the next case. `above` leaves the holder first and without
        // cleanup, so removing the holder does not affect it or its listener.
        RefPtr<Node> keep(above);
        above->removeFromParentAndCleanup(false);
        holder->removeFromParent();
        scene->addChild(above);
    }
}

TEST_F(TouchDispatchTest, TouchesAreBlockedDuringAFadeTransition)
{
    director()->replaceScene(TransitionFade::create(0.2f, Scene::create()));
    frames(1);
    // One frame is far less than the 0.2 seconds of the fade. This is asserted first, because
    // after the fade the old scene is gone and the log would be empty for another reason.
    ASSERT_TRUE(director()->isInTransition());
    tap();
    EXPECT_TRUE(log.empty());
}

TEST_F(TouchDispatchTest, FixedPriorityListenersRunAroundTheSceneGraphOnes)
{
    // With swallowing on, the first claim would hide the listeners that come after it.
    aboveListener->setSwallowTouches(false);
    belowListener->setSwallowTouches(false);
    // These decline the touch, so they record their turn without affecting who is asked next.
    auto fixed = [this](const std::string& name) {
        auto* listener = EventListenerTouchOneByOne::create();
        listener->onTouchBegan = [this, name](Touch*, Event*) {
            log.push_back(name);
            return false;
        };
        return listener;
    };
    director()->getEventDispatcher()->addEventListenerWithFixedPriority(fixed("late"), 5);
    director()->getEventDispatcher()->addEventListenerWithFixedPriority(fixed("early"), -5);
    // Priority 0 is not accepted for a fixed listener, so "refused" never shows up in the log.
    // Negative priorities run before the scene graph listeners and positive ones after them: -5,
    // then the two nodes, then 5.
    director()->getEventDispatcher()->addEventListenerWithFixedPriority(fixed("refused"), 0);
    director()->injectTouchBegan(Vec2(1.0f, 1.0f));
    EXPECT_EQ(log, (Log{"early", "above began", "below began", "late"}));
}

} // namespace
