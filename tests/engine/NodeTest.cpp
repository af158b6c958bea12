/*
 * Pins down how scene nodes behave: child order, transforms, opacity and colour, life-cycle calls,
 * components, scheduling and the change counter. Nodes are built by hand, attached to the
 * fixture's running scene where life cycle or time matters, and driven by a fixed number of
 * frames. Tracing subclasses append each hook to a log owned by the test, so the order of calls
 * can be compared as a plain list. Objects are autoreleased: a node or component that a test reads
 * after its owner dropped it is held by a RefPtr, above all when frames run in between.
 */
#include "engine/scene/Node.h"

#include "EngineTestSupport.h"

#include "engine/scene/Component.h"
#include "engine/scene/LayerColor.h"

#include <functional>
#include <string>
#include <vector>

using namespace engine;
using enginetest::EngineTest;

namespace
{

class NodeTest : public EngineTest
{
};

// Records its life-cycle calls into a shared log.
class TracingNode : public Node
{
  public:
    // The node only borrows the log, so the log must outlive it. The result is autoreleased: a
    // caller needs a parent or a RefPtr to keep it past the frame.
    static TracingNode* create(std::vector<std::string>* log, std::string name)
    {
        auto* node = new TracingNode();
        node->log_ = log;
        node->setName(std::move(name));
        node->autorelease();
        return node;
    }
    void onEnter() override
    {
        // Logged before the base call, which enters the children, so a parent appears ahead of its
        // child.
        log_->push_back("enter " + getName());
        Node::onEnter();
    }
    void onExit() override
    {
        // The base call comes first here, so the children's exits are logged before this node's
        // own.
        Node::onExit();
        log_->push_back("exit " + getName());
    }
    void cleanup() override
    {
        // Logged before the base call passes the cleanup on, which gives parent first, unlike the
        // exits.
        log_->push_back("cleanup " + getName());
        Node::cleanup();
    }

  private:
    std::vector<std::string>* log_ = nullptr;
};

class TracingComponent : public Component
{
  public:
    static TracingComponent* create(std::vector<std::string>* log, const std::string& name)
    {
        auto* component = new TracingComponent();
        component->log_ = log;
        component->setName(name);
        component->autorelease();
        return component;
    }
    void onAdd() override
    {
        log_->push_back("add");
    }
    void onEnter() override
    {
        log_->push_back("enter");
    }
    void onExit() override
    {
        log_->push_back("exit");
    }
    void onRemove() override
    {
        // Records whether the owner is still set during the hook; the component test expects that
        // it is and that it is null only afterwards.
        log_->push_back(getOwner() != nullptr ? "remove (owned)" : "remove");
    }
    void update(float /*dt*/) override
    {
        ++updates;
    }
    int updates = 0;

  private:
    std::vector<std::string>* log_ = nullptr;
};

std::vector<std::string> names(const Node* parent)
{
    std::vector<std::string> out;
    for (const Node* child : parent->getChildren())
        out.push_back(child->getName());
    return out;
}

TEST_F(NodeTest, ChildrenSortByZThenOrderOfAdding)
{
    Node* parent = Node::create();
    parent->addChild(Node::create(), 1, "a");
    // Z order decides first, then order of adding: b (-1), d (0), then a and c, which share 1.
    parent->addChild(Node::create(), -1, "b");
    parent->addChild(Node::create(), 1, "c");
    parent->addChild(Node::create(), 0, "d");
    EXPECT_EQ(names(parent), (std::vector<std::string>{"b", "d", "a", "c"}));
    parent->getChildByName("a")->setLocalZOrder(1); // re-set: now last among z 1
    EXPECT_EQ(names(parent), (std::vector<std::string>{"b", "d", "c", "a"}));
    // From -1 to 5, b jumps from the front of the list to its end; the others keep their order.
    parent->getChildByName("b")->setLocalZOrder(5);
    EXPECT_EQ(names(parent), (std::vector<std::string>{"d", "c", "a", "b"}));
    EXPECT_EQ(parent->getChildByName("zz"), nullptr);
    parent->getChildByName("c")->setTag(9);
    EXPECT_EQ(parent->getChildByTag(9)->getName(), "c");
}

TEST_F(NodeTest, TransformFollowsPositionAnchorScaleAndClockwiseRotation)
{
    Node* parent = Node::create();
    parent->setPosition(100.0f, 200.0f);
    Node* child = Node::create();
    child->setContentSize(Size(20.0f, 10.0f));
    child->setAnchorPoint(Vec2(0.5f, 0.5f));
    child->setPosition(10.0f, 0.0f);
    child->setScale(2.0f);
    parent->addChild(child);

    // Anchor at the position: the centre of the content lands on (110, 200).
    Vec2 centre = child->convertToWorldSpace(Vec2(10.0f, 5.0f));
    EXPECT_NEAR(centre.x, 110.0f, 1e-4f);
    EXPECT_NEAR(centre.y, 200.0f, 1e-4f);
    // The box is in the parent's space: 20 x 10 scaled by 2 is 40 x 20, and the centred anchor at
    // (10, 0) puts its corner at (10 - 20, 0 - 10).
    EXPECT_EQ(child->getBoundingBox(), Rect(-10.0f, -10.0f, 40.0f, 20.0f));

    child->setRotation(90.0f); // clockwise: the local +x axis points down on screen
    // (20, 5) is the middle of the right edge, 10 units from the anchor and 20 after scaling.
    // Turned clockwise it lies straight below the centre: 200 - 20 = 180.
    const Vec2 right = child->convertToWorldSpace(Vec2(20.0f, 5.0f));
    EXPECT_NEAR(right.x, 110.0f, 1e-3f);
    EXPECT_NEAR(right.y, 180.0f, 1e-3f);
    const Vec2 back = child->convertToNodeSpace(right);
    EXPECT_NEAR(back.x, 20.0f, 1e-3f);
    EXPECT_NEAR(back.y, 5.0f, 1e-3f);
    // The quarter turn swaps the sides of the 40 x 20 box.
    const Rect box = child->getBoundingBox();
    EXPECT_NEAR(box.size.width, 20.0f, 1e-3f);
    EXPECT_NEAR(box.size.height, 40.0f, 1e-3f);
}

TEST_F(NodeTest, NodeShrunkToNothingContainsNoWorldPoint)
{
    // A popup scaled to 0 before it opens: a tap near the world origin must not land in it.
    Node* popup = Node::create();
    popup->setPosition(320.0f, 568.0f);
    popup->setScale(0.0f);
    Node* button = Node::create();
    button->setContentSize(Size(100.0f, 100.0f));
    popup->addChild(button);
    const Rect content(0.0f, 0.0f, 100.0f, 100.0f);
    // A zero scale has no inverse. If the conversion fell back to returning the point unchanged,
    // (50, 50) would lie inside the button.
    EXPECT_FALSE(content.containsPoint(button->convertToNodeSpace(Vec2(50.0f, 50.0f))));
    // This is the very point the button has collapsed to, and it still must not count as a hit.
    EXPECT_FALSE(content.containsPoint(button->convertToNodeSpace(Vec2(320.0f, 568.0f))));
    popup->setScale(1.0f, 0.0f); // flattened on one axis only
    // On the x axis the point is valid, 350 - 320 = 30 within 0 to 100, so only the flattened y
    // axis can reject it.
    EXPECT_FALSE(content.containsPoint(button->convertToNodeSpace(Vec2(350.0f, 568.0f))));
}

TEST_F(NodeTest, OpacityCascadesByDefaultColourOnlyWhenAsked)
{
    Node* parent = Node::create();
    Node* child = Node::create();
    Node* grandChild = Node::create();
    parent->addChild(child);
    child->addChild(grandChild);
    parent->setOpacity(128);
    child->setOpacity(128);
    // Opacities multiply down the tree: 128 * 128 / 255 is about 64. The grandchild's own opacity
    // was never set and counts as full.
    EXPECT_EQ(grandChild->getDisplayedOpacity(), 64);
    child->setCascadeOpacityEnabled(false);
    // The switch governs what a node passes on, not what it receives: the grandchild is back to
    // 255 while the child still shows its parent's share.
    EXPECT_EQ(grandChild->getDisplayedOpacity(), 255);
    EXPECT_EQ(child->getDisplayedOpacity(), 64);

    parent->setColor(Color3B{255, 0, 128});
    EXPECT_EQ(child->getDisplayedColor(), Color3B::white());
    parent->setCascadeColorEnabled(true);
    EXPECT_EQ(child->getDisplayedColor(), (Color3B{255, 0, 128}));

    // A colour layer's opacity is its own fill alpha: its children stay opaque.
    LayerColor* dim = LayerColor::create(Color4B(0, 0, 0, 150));
    Node* content = Node::create();
    dim->addChild(content);
    EXPECT_EQ(dim->getFillColor(), Color4B(0, 0, 0, 150));
    EXPECT_EQ(content->getDisplayedOpacity(), 255);
    EXPECT_EQ(dim->getContentSize(), director()->getVisibleSize());
}

TEST_F(NodeTest, EnterExitAndCleanupReachTheWholeSubtreeInOrder)
{
    std::vector<std::string> log;
    TracingNode* parent = TracingNode::create(&log, "p");
    parent->addChild(TracingNode::create(&log, "c"));
    // Building the subtree off the scene enters nothing; the hooks wait until it joins a running
    // parent.
    EXPECT_TRUE(log.empty());
    scene->addChild(parent);
    EXPECT_EQ(log, (std::vector<std::string>{"enter p", "enter c"}));
    EXPECT_TRUE(parent->getChildByName("c")->isRunning());
    log.clear();
    parent->removeFromParentAndCleanup(false);
    // Passing false leaves the cleanup out, so only exits are logged.
    EXPECT_EQ(log, (std::vector<std::string>{"exit c", "exit p"}));
    EXPECT_FALSE(parent->isRunning());
    log.clear();
    RefPtr<Node> hold(parent);
    scene->addChild(parent);
    scene->removeAllChildren();
    // The whole subtree exits, child first, before any cleanup starts, and the cleanup then runs
    // parent first.
    EXPECT_EQ(log, (std::vector<std::string>{"enter p", "enter c", "exit c", "exit p", "cleanup p", "cleanup c"}));
    EXPECT_EQ(parent->getParent(), nullptr);
    EXPECT_EQ(scene->getChildrenCount(), 0u);
}

TEST_F(NodeTest, ChildWithAParentOrAnAncestorIsRefused)
{
    Node* a = Node::create();
    Node* b = Node::create();
    Node* child = Node::create();
    a->addChild(child);
    b->addChild(child);
    EXPECT_EQ(child->getParent(), a);
    EXPECT_EQ(b->getChildrenCount(), 0u);
    a->addChild(a);
    // The one child counted here is the earlier `child`; adding a node to itself changed nothing.
    EXPECT_EQ(a->getChildrenCount(), 1u);
    Node* grandChild = Node::create();
    child->addChild(grandChild);
    grandChild->addChild(a); // a is grandChild's ancestor: refused
    EXPECT_EQ(grandChild->getChildrenCount(), 0u);
    EXPECT_EQ(a->getParent(), nullptr);
}

TEST_F(NodeTest, ComponentHooksFollowTheOwnerAndOnlyEnabledComponentsThatAskAreUpdated)
{
    std::vector<std::string> log;
    Node* node = Node::create();
    TracingComponent* com = TracingComponent::create(&log, "TraceCom");
    ASSERT_TRUE(node->addComponent(com));
    EXPECT_FALSE(node->addComponent(TracingComponent::create(&log, "TraceCom"))); // same name
    EXPECT_FALSE(Node::create()->addComponent(com));                              // already owned
    EXPECT_EQ(node->getComponent("TraceCom"), com);
    EXPECT_EQ(node->getComponent<TracingComponent>("TraceCom"), com);
    EXPECT_EQ(com->getOwner(), node);
    // Asked for before attaching.
    TracingComponent* early = TracingComponent::create(&log, "Early");
    early->scheduleUpdate();
    ASSERT_TRUE(node->addComponent(early));

    scene->addChild(node);
    frames(3);
    // Being attached and enabled is not enough: updates run only for a component that called
    // scheduleUpdate.
    EXPECT_EQ(com->updates, 0) << "it did not ask";
    EXPECT_EQ(early->updates, 3);
    com->scheduleUpdate();
    frames(3);
    EXPECT_EQ(com->updates, 3);
    com->setEnabled(false);
    frames(3);
    EXPECT_EQ(com->updates, 3);
    // Enabled again before unscheduling, so that the missing updates below can come only from
    // unscheduleUpdate.
    com->setEnabled(true);
    com->unscheduleUpdate();
    early->unscheduleUpdate();
    frames(3);
    EXPECT_EQ(com->updates, 3);
    // Three rounds of 3 frames while scheduled give 9; the fourth round adds nothing.
    EXPECT_EQ(early->updates, 9);
    // A node taken off and put back with cleanup keeps its components ticking.
    com->scheduleUpdate();
    RefPtr<Node> holdNode(node);
    node->removeFromParent();
    scene->addChild(node);
    frames(1);
    EXPECT_EQ(com->updates, 4);

    RefPtr<TracingComponent> hold(com);
    log.clear();
    EXPECT_TRUE(node->removeComponent("TraceCom"));
    EXPECT_FALSE(node->removeComponent("TraceCom"));
    // The node is running, so the component exits before it is removed.
    EXPECT_EQ(log, (std::vector<std::string>{"exit", "remove (owned)"}));
    EXPECT_EQ(com->getOwner(), nullptr);
    frames(1);
    EXPECT_EQ(com->updates, 4);
    node->removeFromParent(); // the other component logs its exit while the log lives
}

TEST_F(NodeTest, ComponentsAddedOrRemovedFromAnUpdateTakeEffectSafely)
{
    // Runs `onUpdate` from its update.
    struct Scripted : Component
    {
        std::function<void()> onUpdate;
        int updates = 0;
        void update(float) override
        {
            ++updates;
            // An empty std::function throws when called, and `second` never gets a script.
            if (onUpdate)
                onUpdate();
        }
    };
    // Each component has already asked for updates, so it starts ticking once a running node takes
    // it.
    auto make = [](const char* name) {
        auto* c = new Scripted();
        c->autorelease();
        c->setName(name);
        c->scheduleUpdate();
        return c;
    };
    Node* node = Node::create();
    scene->addChild(node);
    Scripted* first = make("first");
    Scripted* second = make("second");
    Scripted* third = make("third");
    // Their counters are read after the node has dropped them. `first` gets no such holder, so
    // nothing here keeps it alive through its own removal.
    RefPtr<Scripted> watchSecond(second);
    RefPtr<Scripted> watchThird(third);
    node->addComponent(first);
    node->addComponent(second);
    // The first one removes itself (its last reference is the node's) and the second, and adds a
    // third: the second gets no call that frame, the third first ticks on the next one.
    first->onUpdate = [&] {
        node->removeComponent(second);
        node->removeComponent("first");
        node->addComponent(third);
    };
    frames(1);
    EXPECT_EQ(second->updates, 0);
    EXPECT_EQ(third->updates, 0);
    EXPECT_EQ(node->getComponent("first"), nullptr);
    frames(1);
    EXPECT_EQ(third->updates, 1);
    // Removing every component, itself included, from an update.
    third->onUpdate = [&] { node->removeAllComponents(); };
    // The first frame takes the count from 1 to 2 and removes the component; the second must add
    // nothing.
    frames(2);
    EXPECT_EQ(third->updates, 2);
    EXPECT_EQ(third->getOwner(), nullptr);
}

TEST_F(NodeTest, DelayedCallsAreKeyedAndCountTimeOnlyWhileRunning)
{
    Node* node = Node::create();
    scene->addChild(node);
    int first = 0;
    int second = 0;
    node->scheduleOnce([&](float) { ++first; }, 0.1f, "k");
    node->scheduleOnce([&](float) { ++second; }, 0.1f, "k"); // replaces the first
    EXPECT_TRUE(node->isScheduled("k"));
    // At 60 frames a second, 5 frames are about 0.083 s, just short of the 0.1 s delay.
    frames(5);
    EXPECT_EQ(second, 0);
    RefPtr<Node> hold(node);
    node->removeFromParentAndCleanup(false);
    // Half a second passes off the scene, far more than the delay, yet none of it counts.
    frames(30);
    EXPECT_EQ(second, 0);
    scene->addChild(node);
    // The sixth running frame completes the 0.1 s. The time gathered before the removal was kept,
    // since one frame alone would not be enough.
    frames(1);
    EXPECT_EQ(second, 1);
    EXPECT_EQ(first, 0);
    // A call that has fired gives its key up.
    EXPECT_FALSE(node->isScheduled("k"));

    // Even a zero delay waits for a frame, which leaves room to cancel the call before it runs.
    node->scheduleOnce([&](float) { ++first; }, 0.0f, "gone");
    node->unschedule("gone");
    frames(2);
    EXPECT_EQ(first, 0);
}

TEST_F(NodeTest, ScheduledUpdateRunsEveryFrameUntilUnscheduled)
{
    struct Counter : Node
    {
        int calls = 0;
        float total = 0.0f;
        void update(float dt) override
        {
            ++calls;
            total += dt;
        }
    };
    auto* counter = new Counter();
    counter->autorelease();
    scene->addChild(counter);
    counter->scheduleUpdate();
    frames(60);
    EXPECT_EQ(counter->calls, 60);
    // The steps passed to update add up to a second; the tolerance covers float rounding over 60
    // additions.
    EXPECT_NEAR(counter->total, 1.0f, 1e-4f);
    counter->unscheduleUpdate();
    frames(5);
    EXPECT_EQ(counter->calls, 60);
}

TEST_F(NodeTest, MutationsBumpTheChangeCounter)
{
    Node* node = Node::create();
    scene->addChild(node);
    // The counter is shared by all nodes and its start value depends on earlier work, so only
    // differences from a snapshot mean anything.
    const uint64_t before = Node::getChangeCount();
    node->setPosition(1.0f, 2.0f);
    EXPECT_GT(Node::getChangeCount(), before);
    // A new snapshot, taken after the real move, so that the repeated one can be checked for
    // leaving the counter exactly as it was.
    const uint64_t after = Node::getChangeCount();
    node->setPosition(1.0f, 2.0f); // no change, no bump
    EXPECT_EQ(Node::getChangeCount(), after);
}

} // namespace
