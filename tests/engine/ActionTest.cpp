/*
 * Runs actions on nodes frame by frame and checks where the nodes stand, how many actions still
 * run and when callbacks fire. The tests add nodes to the fixture's scene, start actions with
 * runAction and step time with frames(n), so durations are judged in sixtieths of a second. The
 * cases cover end frames, sequences, easing, tags, cloning and clamping. They also cover what
 * becomes of an action when its node leaves the scene, enters it late or removes itself.
 */
#include "EngineTestSupport.h"

#include "engine/actions/ActionEase.h"
#include "engine/actions/ActionInstant.h"
#include "engine/actions/ActionInterval.h"
#include "engine/actions/ActionManager.h"
#include "engine/scene/Node.h"

using namespace engine;
using enginetest::EngineTest;

namespace
{

class ActionTest : public EngineTest
{
  protected:
    // The scene is the parent, so the returned pointer is borrowed. A test that takes the node out
    // of the scene and still needs it must hold a RefPtr.
    Node* addNode()
    {
        Node* node = Node::create();
        scene->addChild(node);
        return node;
    }
};

struct TimingCase
{
    float duration;
    int framesToEnd; // first frame (of 1/60 s) on which the action is at its end
};

TEST_F(ActionTest, IntervalActionsEndOnTheExactFrameOfTheirDuration)
{
    // The end frame is the duration times 60, rounded up: 0.07 s is 4.2 frames, so 5. 0.15f is
    // stored slightly above 0.15, yet frame 9 must still end it, so rounding may not cost an extra
    // frame. A zero duration still needs one frame to take effect.
    const TimingCase cases[] = {{0.15f, 9}, {0.07f, 5}, {0.3f, 18}, {0.65f, 39}, {1.0f, 60}, {0.0f, 1}};
    for (const TimingCase& c : cases)
    {
        SCOPED_TRACE(c.duration);
        Node* node = addNode();
        node->setPosition(0.0f, 0.0f);
        node->runAction(MoveTo::create(c.duration, Vec2(100.0f, 50.0f)));
        frames(c.framesToEnd - 1);
        // With a zero duration no frame has run yet, so there is no "still under way" state to
        // check.
        if (c.framesToEnd > 1)
        {
            EXPECT_LT(node->getPositionX(), 100.0f);
            EXPECT_EQ(node->getNumberOfRunningActions(), 1u);
        }
        frames(1);
        EXPECT_EQ(node->getPosition(), Vec2(100.0f, 50.0f));
        EXPECT_EQ(node->getNumberOfRunningActions(), 0u);
    }
}

TEST_F(ActionTest, SequenceCallRunsOnTheFrameItsLongestPartEnds)
{
    Node* node = addNode();
    int calledOnFrame = -1;
    // The callback captures this counter by reference, so the loop below must advance this same
    // variable and not declare its own.
    int frame = 0;
    // The spawn lasts as long as its longer part, 0.3 s or 18 frames. The move is done on frame 9
    // and must hold x at 10 while the scale goes on.
    auto* spawn = Spawn::create(MoveBy::create(0.15f, Vec2(10.0f, 0.0f)), ScaleTo::create(0.3f, 2.0f));
    auto* sequence = Sequence::create(spawn, CallFunc::create([&] { calledOnFrame = frame; }));
    EXPECT_FLOAT_EQ(spawn->getDuration(), 0.3f);
    EXPECT_FLOAT_EQ(sequence->getDuration(), 0.3f);
    node->runAction(sequence);
    for (frame = 1; frame <= 20; ++frame)
        frames(1);
    EXPECT_EQ(calledOnFrame, 18);
    EXPECT_FLOAT_EQ(node->getScale(), 2.0f);
    EXPECT_FLOAT_EQ(node->getPositionX(), 10.0f);
}

TEST_F(ActionTest, EasedMovesStartAndEndExactlyAndBackOutOvershoots)
{
    struct EaseCase
    {
        const char* name;
        // Captureless lambdas convert to this plain function pointer, which lets one table hold
        // factories of different ease classes.
        ActionInterval* (*make)(ActionInterval*);
    };
    const EaseCase cases[] = {
        {"exp-out", [](ActionInterval* a) -> ActionInterval* { return EaseExponentialOut::create(a); }},
        {"exp-in", [](ActionInterval* a) -> ActionInterval* { return EaseExponentialIn::create(a); }},
        {"back-out", [](ActionInterval* a) -> ActionInterval* { return EaseBackOut::create(a); }},
        {"back-in", [](ActionInterval* a) -> ActionInterval* { return EaseBackIn::create(a); }},
    };
    for (const EaseCase& c : cases)
    {
        SCOPED_TRACE(c.name);
        Node* node = addNode();
        node->setPosition(50.0f, 0.0f);
        ActionInterval* eased = c.make(MoveTo::create(1.0f, Vec2(150.0f, 0.0f)));
        EXPECT_FLOAT_EQ(eased->getDuration(), 1.0f);
        node->runAction(eased);
        // Both start values lie outside the move's range of 50 to 150, so the sampled positions
        // replace them.
        float highest = 0.0f;
        float lowest = 1000.0f;
        // One frame short of the full 60, so the action must still be running afterwards and the
        // next frame alone has to end it.
        for (int i = 0; i < 59; ++i)
        {
            frames(1);
            highest = std::max(highest, node->getPositionX());
            lowest = std::min(lowest, node->getPositionX());
        }
        EXPECT_EQ(node->getNumberOfRunningActions(), 1u);
        frames(1);
        // Compared exactly, not nearly: the curve may leave no rounding error in the final
        // position.
        EXPECT_EQ(node->getPositionX(), 150.0f);
        if (std::string(c.name) == "back-out")
        {
            EXPECT_GT(highest, 150.0f);
        }
        if (std::string(c.name) == "back-in")
        {
            EXPECT_LT(lowest, 50.0f);
        }
    }
    // This ease is never run on a node; only its curve is evaluated, which must map 0 to 0 and 1
    // to 1 despite the overshoot between.
    EaseBackOut* probe = EaseBackOut::create(DelayTime::create(1.0f));
    EXPECT_FLOAT_EQ(probe->ease(0.0f), 0.0f);
    EXPECT_NEAR(probe->ease(1.0f), 1.0f, 1e-6f);
}

TEST_F(ActionTest, StopByTagStopsOnlyThatTag)
{
    Node* node = addNode();
    Action* move = MoveBy::create(1.0f, Vec2(100.0f, 0.0f));
    move->setTag(2);
    Action* spin = RotateBy::create(1.0f, 90.0f);
    spin->setTag(7);
    Action* spin2 = RotateBy::create(1.0f, 90.0f);
    spin2->setTag(7);
    node->runAction(move);
    node->runAction(spin);
    node->runAction(spin2);
    EXPECT_EQ(node->getActionByTag(2), move);
    EXPECT_EQ(node->getNumberOfRunningActions(), 3u);

    node->stopActionByTag(2);
    EXPECT_EQ(node->getActionByTag(2), nullptr);
    EXPECT_EQ(node->getNumberOfRunningActions(), 2u);
    // Stops one action per call: two carry tag 7, so the count goes from 2 to 1 and not to 0.
    node->stopActionByTag(7);
    EXPECT_EQ(node->getNumberOfRunningActions(), 1u);
    frames(30);
    EXPECT_EQ(node->getPositionX(), 0.0f);
    // The one spin left covers 30 of its 60 frames, half of 90 degrees. Had both survived, the
    // angle would be 90.
    EXPECT_NEAR(node->getRotation(), 45.0f, 0.01f);
    node->stopAllActionsByTag(7);
    EXPECT_EQ(node->getNumberOfRunningActions(), 0u);
}

TEST_F(ActionTest, NodeRemovedWithCleanupNeverFiresItsCall)
{
    Node* kept = addNode();
    // The reference keeps the node alive after its removal, so that it can be added to the scene
    // again below.
    RefPtr<Node> removedWithCleanup(addNode());
    bool cleanedCalled = false;
    bool keptCalled = false;
    removedWithCleanup->runAction(
        Sequence::create(DelayTime::create(0.1f), CallFunc::create([&] { cleanedCalled = true; })));
    kept->runAction(Sequence::create(DelayTime::create(0.1f), CallFunc::create([&] { keptCalled = true; })));
    frames(2);
    // Comes after 2 of the delay's 6 frames, so the call is still pending. The other node runs the
    // same sequence undisturbed and shows that it would have fired.
    removedWithCleanup->removeFromParent();
    frames(20);
    EXPECT_FALSE(cleanedCalled);
    EXPECT_TRUE(keptCalled);
    // Adding the node back must not revive the sequence: cleanup drops actions for good instead of
    // pausing them.
    scene->addChild(removedWithCleanup.get());
    frames(20);
    EXPECT_FALSE(cleanedCalled);
}

TEST_F(ActionTest, NodeRemovedWithoutCleanupPausesUntilAddedAgain)
{
    RefPtr<Node> node(addNode());
    bool called = false;
    node->runAction(Sequence::create(DelayTime::create(0.1f), CallFunc::create([&] { called = true; })));
    frames(3);
    node->removeFromParentAndCleanup(false);
    frames(20);
    EXPECT_FALSE(called);
    scene->addChild(node.get());
    // The 3 frames before the removal and these 3 make up the 6 of the 0.1 s delay; the 20 spent
    // outside the scene do not count.
    frames(3);
    EXPECT_TRUE(called);
}

TEST_F(ActionTest, NodeThatRemovesItselfMidSequenceIsSafeAndStopsThere)
{
    bool after = false;
    // Nothing here holds a reference, so this pointer dangles once RemoveSelf has run. The later
    // checks ask only the scene and the action manager.
    Node* node = addNode();
    node->runAction(
        Sequence::create(ScaleTo::create(0.05f, 0.0f), RemoveSelf::create(), CallFunc::create([&] { after = true; })));
    EXPECT_EQ(scene->getChildrenCount(), 1u);
    frames(5); // the node is destroyed inside its own action (ASan checks the rest)
    EXPECT_EQ(scene->getChildrenCount(), 0u);
    EXPECT_FALSE(after);
    EXPECT_EQ(director()->getActionManager()->getNumberOfRunningActions(), 0u);
}

TEST_F(ActionTest, ClonesRunOnSeveralNodesAndARunningActionIsNotSharedTwice)
{
    Node* a = addNode();
    Node* b = addNode();
    b->setPosition(10.0f, 10.0f);
    auto* move = MoveBy::create(0.1f, Vec2(5.0f, 0.0f));
    move->setTag(4);
    a->runAction(move);
    b->runAction(move); // refused: already running on a
    EXPECT_EQ(b->getNumberOfRunningActions(), 0u);
    // A clone is a separate action that keeps the tag. It moves b from 10 to 15; if the refused
    // action had run as well, b would reach 20.
    Action* copy = b->runAction(move->clone());
    EXPECT_EQ(copy->getTag(), 4);
    frames(6);
    EXPECT_EQ(a->getPosition(), Vec2(5.0f, 0.0f));
    EXPECT_EQ(b->getPosition(), Vec2(15.0f, 10.0f));
}

TEST_F(ActionTest, RepeatForeverCarriesOvershootIntoTheNextRound)
{
    Node* node = addNode();
    node->runAction(RepeatForever::create(RotateBy::create(0.1f, 90.0f)));
    frames(30); // 0.5 s = five rounds
    // Five rounds of 90 degrees add up without wrapping at 360. A frame is worth 15 degrees, so
    // losing even one at a round's end would break the tolerance.
    EXPECT_NEAR(node->getRotation(), 450.0f, 0.5f);
    EXPECT_EQ(node->getNumberOfRunningActions(), 1u);
}

TEST_F(ActionTest, FadeAndTintReachTheirEndsAndTintClamps)
{
    Node* node = addNode();
    node->setColor(Color3B{200, 100, 10});
    node->runAction(FadeOut::create(0.1f));
    node->runAction(TintBy::create(0.1f, 100, -50, -20));
    frames(3);
    EXPECT_GT(node->getOpacity(), 0);
    EXPECT_LT(node->getOpacity(), 255);
    frames(3);
    EXPECT_EQ(node->getOpacity(), 0);
    // Each channel is clamped to 0 to 255: 200 + 100 gives 255, 100 - 50 gives 50, and 10 - 20
    // gives 0.
    EXPECT_EQ(node->getColor(), (Color3B{255, 50, 0}));
    node->runAction(FadeTo::create(0.05f, 128));
    frames(3);
    EXPECT_EQ(node->getOpacity(), 128);
}

TEST_F(ActionTest, ActionsOfANodeOutsideTheSceneWaitForItToEnter)
{
    RefPtr<Node> node(Node::create());
    node->runAction(MoveBy::create(0.05f, Vec2(1.0f, 0.0f)));
    // These frames must not use up the action's time: it still needs its full 3 frames after the
    // node enters the scene.
    frames(10);
    EXPECT_EQ(node->getPositionX(), 0.0f);
    scene->addChild(node.get());
    frames(3);
    EXPECT_EQ(node->getPositionX(), 1.0f);
}

TEST_F(ActionTest, EmptySequenceAndNullRepeatGiveNull)
{
    EXPECT_EQ(Sequence::create(std::vector<FiniteTimeAction*>{}), nullptr);
    EXPECT_EQ(Sequence::create(static_cast<FiniteTimeAction*>(nullptr)), nullptr);
    EXPECT_EQ(RepeatForever::create(nullptr), nullptr);
    EXPECT_EQ(EaseBackIn::create(nullptr), nullptr);
    // The trailing null is not counted as an action, so two remain and their durations add up to
    // 0.3 s.
    Sequence* withTrailingNull = Sequence::create(DelayTime::create(0.2f), DelayTime::create(0.1f), nullptr);
    ASSERT_NE(withTrailingNull, nullptr);
    EXPECT_EQ(withTrailingNull->getActions().size(), 2u);
    EXPECT_NEAR(withTrailingNull->getDuration(), 0.3f, 1e-6f);
}

} // namespace
