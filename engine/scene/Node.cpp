/*
 * Keeps a tree of retained children and derives transforms, displayed colours, life-cycle calls
 * and drawing order from it. The setters for what is drawn store a value and call markChanged()
 * only when it differs; transforms and displayed values are worked out from the parent chain on
 * request, so there is no cache to refresh. Children enter through addChild() and leave through
 * detachChild(), which run the hooks when nodes are running. Actions, timed calls and listeners
 * are held by the director's managers under this node's pointer, so cleanup() and the destructor
 * have to remove them there.
 */
#include "engine/scene/Node.h"

#include "engine/actions/Action.h"
#include "engine/actions/ActionManager.h"
#include "engine/base/Log.h"
#include "engine/events/EventDispatcher.h"
#include "engine/runtime/Director.h"
#include "engine/runtime/Scheduler.h"
#include "engine/scene/Component.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace engine
{

namespace
{

// The key of the components' every-frame tick among the node's timed calls.
const std::string& componentUpdateKey()
{
    // The node's own callbacks share this key space: one scheduled under the same text would be
    // taken for the components' tick by refreshComponentUpdates().
    static const std::string key = "engine.components";
    return key;
}

} // namespace

Node* Node::create()
{
    Node* node = new Node();
    return autoreleaseIfInit(node, node->init());
}

Node::Node() = default;

Node::~Node()
{
    // A node destroyed without cleanup() (removed with cleanup off, then released) must not leave
    // actions, timers or listeners pointing at it.
    Director* director = Director::getInstance();
    director->getActionManager()->removeAllActionsFromTarget(this);
    director->getScheduler()->unscheduleAllForTarget(this);
    director->getEventDispatcher()->removeEventListenersForTarget(this);
    for (Component* component : components_)
    {
        // The owner is cleared before the release because someone else may still hold the
        // component, which would then point at a destroyed node. Neither onExit() nor onRemove()
        // is called on this path.
        component->setOwner(nullptr);
        component->release();
    }
    components_.clear();
    for (Node* child : children_)
    {
        // A child kept alive by another reference must not keep this pointer: its displayed colour
        // and world transform walk up through parent_, and addChild() refuses a child that still
        // has one.
        child->parent_ = nullptr;
        child->release();
    }
    children_.clear();
    markChanged();
}

bool Node::init()
{
    return true;
}

void Node::setPosition(const Vec2& position)
{
    if (position_ == position)
        return;
    position_ = position;
    markChanged();
}

void Node::setAnchorPoint(const Vec2& anchor)
{
    if (anchorPoint_ == anchor)
        return;
    anchorPoint_ = anchor;
    markChanged();
}

void Node::setContentSize(const Size& size)
{
    if (contentSize_ == size)
        return;
    contentSize_ = size;
    markChanged();
}

void Node::setScale(float scale)
{
    setScale(scale, scale);
}

void Node::setScale(float scaleX, float scaleY)
{
    if (scaleX_ == scaleX && scaleY_ == scaleY)
        return;
    scaleX_ = scaleX;
    scaleY_ = scaleY;
    markChanged();
}

void Node::setScaleX(float scaleX)
{
    // Passes the other factor unchanged, so the comparison and markChanged() stay in one place.
    setScale(scaleX, scaleY_);
}

void Node::setScaleY(float scaleY)
{
    setScale(scaleX_, scaleY);
}

void Node::setRotation(float degrees)
{
    if (rotation_ == degrees)
        return;
    rotation_ = degrees;
    markChanged();
}

void Node::setVisible(bool visible)
{
    if (visible_ == visible)
        return;
    visible_ = visible;
    markChanged();
}

void Node::setOpacity(uint8_t opacity)
{
    if (opacity_ == opacity)
        return;
    opacity_ = opacity;
    markChanged();
}

uint8_t Node::getDisplayedOpacity() const
{
    // The parent's flag decides, not this node's own. The recursion climbs until it meets a node
    // without a parent or one whose parent does not cascade.
    if (parent_ == nullptr || !parent_->cascadeOpacity_)
        return opacity_;
    const unsigned parentOpacity = parent_->getDisplayedOpacity();
    // Integer division rounds down: 128 under a displayed 128 gives 16384 / 255 = 64. A parent at
    // 255 leaves the value exactly as it is.
    return static_cast<uint8_t>(opacity_ * parentOpacity / 255u);
}

void Node::setColor(const Color3B& color)
{
    if (color_ == color)
        return;
    color_ = color;
    markChanged();
}

Color3B Node::getDisplayedColor() const
{
    if (parent_ == nullptr || !parent_->cascadeColor_)
        return color_;
    const Color3B p = parent_->getDisplayedColor();
    // The same rounding for each channel: 200 under a parent's 128 gives 25600 / 255 = 100.
    return {static_cast<uint8_t>(color_.r * p.r / 255u), static_cast<uint8_t>(color_.g * p.g / 255u),
            static_cast<uint8_t>(color_.b * p.b / 255u)};
}

void Node::setCascadeOpacityEnabled(bool enabled)
{
    if (cascadeOpacity_ == enabled)
        return;
    cascadeOpacity_ = enabled;
    markChanged();
}

void Node::setCascadeColorEnabled(bool enabled)
{
    if (cascadeColor_ == enabled)
        return;
    cascadeColor_ = enabled;
    markChanged();
}

// --- children ---

void Node::addChild(Node* child)
{
    // Keeps the z-order the child already has, for example one set while it had no parent. The
    // null test only guards that read; the two-argument form logs the error.
    addChild(child, child != nullptr ? child->localZOrder_ : 0);
}

void Node::addChild(Node* child, int localZOrder)
{
    if (child == nullptr)
    {
        ENGINE_LOG_ERROR("NODE", "addChild: null child ignored");
        return;
    }
    if (child->parent_ != nullptr)
    {
        ENGINE_LOG_ERROR("NODE", "addChild: the child already has a parent; ignored");
        return;
    }
    // The child has no parent here, so it is the root of its own tree. It can only be met on this
    // walk if it is this node or the top of the tree this node sits in.
    for (const Node* ancestor = this; ancestor != nullptr; ancestor = ancestor->parent_)
    {
        if (ancestor == child)
        {
            // A cycle would make every walk up or down the tree endless.
            ENGINE_LOG_ERROR("NODE", "addChild: a node cannot be added under itself; ignored");
            return;
        }
    }
    child->retain();
    child->parent_ = this;
    insertChild(child, localZOrder);
    markChanged();
    // The hooks run after the child is linked, so they can already reach the parent and siblings.
    // Under a node that is not running they wait until onEnter() passes down.
    if (running_)
    {
        child->onEnter();
        child->onEnterTransitionDidFinish();
    }
}

void Node::addChild(Node* child, int localZOrder, int tag)
{
    // Set before adding, so the child's onEnter() already sees its tag.
    if (child != nullptr)
        child->setTag(tag);
    addChild(child, localZOrder);
}

void Node::addChild(Node* child, int localZOrder, const std::string& name)
{
    if (child != nullptr)
        child->setName(name);
    addChild(child, localZOrder);
}

void Node::insertChild(Node* child, int localZOrder)
{
    child->localZOrder_ = localZOrder;
    child->orderOfArrival_ = nextOrderOfArrival_++;
    // Children stay sorted by (z, arrival); a new arrival is last among its equals.
    const auto at = std::upper_bound(children_.begin(), children_.end(), localZOrder,
                                     [](int z, const Node* n) { return z < n->localZOrder_; });
    // With z-orders -1, 0, 0, 2 a new 0 goes to index 3, just before the 2. The search relies on
    // the list being sorted already, so the z-order of an attached child must not be changed in
    // place.
    children_.insert(at, child);
}

Node* Node::getChildByTag(int tag) const
{
    for (Node* child : children_)
        if (child->tag_ == tag)
            return child;
    return nullptr;
}

Node* Node::getChildByName(const std::string& name) const
{
    for (Node* child : children_)
        if (child->name_ == name)
            return child;
    return nullptr;
}

void Node::setLocalZOrder(int localZOrder)
{
    // An attached node has to move within its parent's list as well, and insertChild() stores the
    // new value there. A node without a parent just remembers it for a later addChild().
    if (parent_ != nullptr)
    {
        parent_->reorderChild(this, localZOrder);
        return;
    }
    localZOrder_ = localZOrder;
    markChanged();
}

void Node::reorderChild(Node* child, int localZOrder)
{
    const auto it = std::find(children_.begin(), children_.end(), child);
    if (it == children_.end())
        return;
    // Taken out first because insertChild() searches a sorted list. The parent's reference and
    // parent_ are untouched and no hooks run; even an unchanged z-order moves the child behind its
    // equals.
    children_.erase(it);
    insertChild(child, localZOrder);
    markChanged();
}

void Node::removeFromParent()
{
    removeFromParentAndCleanup(true);
}

void Node::removeFromParentAndCleanup(bool cleanupToo)
{
    if (parent_ != nullptr)
        parent_->removeChild(this, cleanupToo);
}

void Node::removeChild(Node* child, bool cleanupToo)
{
    if (child == nullptr || child->parent_ != this)
        return;
    detachChild(child, cleanupToo);
}

void Node::detachChild(Node* child, bool cleanupToo)
{
    // Keep the child alive through its own exit hooks, which may drop other references to it.
    child->retain();
    // Exit and cleanup run while the child is still linked, so its hooks can use getParent().
    if (child->running_)
        child->onExit();
    if (cleanupToo)
        child->cleanup();
    // The hooks may have moved the child already.
    if (child->parent_ == this)
    {
        // Looked up only now, since the hooks may have changed the list and made an earlier
        // iterator invalid.
        const auto it = std::find(children_.begin(), children_.end(), child);
        if (it != children_.end())
        {
            children_.erase(it);
            child->parent_ = nullptr;
            // Gives back the reference taken in addChild(). The release at the end drops the
            // temporary one and may destroy the child.
            child->release();
        }
    }
    markChanged();
    child->release();
}

void Node::removeChildByTag(int tag, bool cleanupToo)
{
    removeChild(getChildByTag(tag), cleanupToo);
}

void Node::removeChildByName(const std::string& name, bool cleanupToo)
{
    removeChild(getChildByName(name), cleanupToo);
}

void Node::removeAllChildren()
{
    removeAllChildrenWithCleanup(true);
}

void Node::removeAllChildrenWithCleanup(bool cleanupToo)
{
    // The list is tested afresh on each pass, so children added by an exit hook are removed too.
    while (!children_.empty())
        detachChild(children_.back(), cleanupToo);
}

// --- life cycle ---

namespace
{

// The children as they are now, retained, so that hooks may add or remove children safely.
std::vector<RefPtr<Node>> snapshot(const std::vector<Node*>& children)
{
    return std::vector<RefPtr<Node>>(children.begin(), children.end());
}

} // namespace

void Node::onEnter()
{
    // Set before the children enter, so a child that a hook adds to this node is entered by
    // addChild() at once.
    running_ = true;
    markChanged();
    // A hook may detach a sibling, or detach it and add it again. The parent test skips the first;
    // the running test keeps the second, already entered by addChild(), from entering twice.
    for (const RefPtr<Node>& child : snapshot(children_))
        if (child->parent_ == this && !child->running_)
            child->onEnter();
    // Components enter after the whole subtree. They are copied and retained for the same reason
    // as the children, and the owner test skips one that an earlier hook detached.
    std::vector<RefPtr<Component>> components(components_.begin(), components_.end());
    for (const RefPtr<Component>& component : components)
        if (component->getOwner() == this)
            component->onEnter();
}

void Node::onEnterTransitionDidFinish()
{
    for (const RefPtr<Node>& child : snapshot(children_))
        if (child->parent_ == this)
            child->onEnterTransitionDidFinish();
}

void Node::onExit()
{
    for (const RefPtr<Node>& child : snapshot(children_))
        if (child->parent_ == this && child->running_)
            child->onExit();
    std::vector<RefPtr<Component>> components(components_.begin(), components_.end());
    for (const RefPtr<Component>& component : components)
        if (component->getOwner() == this)
            component->onExit();
    // Cleared only after children and components have left. A component removed by another's hook
    // in the meantime therefore still gets its onExit() from removeComponent(), and the owner test
    // above then passes it over.
    running_ = false;
    markChanged();
    // A touch claimed by this node's listeners is cancelled for them now: a node taken off the
    // scene (kept to be shown again) must not act on the end of a touch that began before.
    Director::getInstance()->getEventDispatcher()->cancelTouchesForTarget(this);
}

// Parent links, components and running_ stay as they are. A node can be added again afterwards,
// but its listeners and callbacks have to be registered anew.
void Node::cleanup()
{
    stopAllActions();
    unscheduleAllCallbacks();
    Director::getInstance()->getEventDispatcher()->removeEventListenersForTarget(this);
    for (const RefPtr<Node>& child : snapshot(children_))
        child->cleanup();
}

// --- coordinates ---

AffineTransform Node::getNodeToParentTransform() const
{
    // translate(position) · rotate(-rotation) · scale · translate(-anchor in points)
    const double radians = -static_cast<double>(rotation_) * std::numbers::pi / 180.0;
    const float cosR = static_cast<float>(std::cos(radians));
    const float sinR = static_cast<float>(std::sin(radians));
    const Vec2 anchor = getAnchorPointInPoints();
    AffineTransform t;
    // (a, b) is where the node's x axis points in the parent, (c, d) its y axis. At rotation 90
    // and scale 1 the angle is -90°, so a = 0, b = -1, c = 1, d = 0: the x axis points down, a
    // clockwise turn with y up.
    t.a = cosR * scaleX_;
    t.b = sinR * scaleX_;
    t.c = -sinR * scaleY_;
    t.d = cosR * scaleY_;
    // Chosen so that the anchor lands exactly on the position. For position (100, 50), size 40 ×
    // 20, anchor (0.5, 0.5), scale 2 and no rotation, the anchor is (20, 10) in points, tx = 100 -
    // 40 = 60 and ty = 50 - 20 = 30; the centre then maps to 2 · 20 + 60 = 100 and 2 · 10 + 30 =
    // 50.
    t.tx = position_.x - (t.a * anchor.x + t.c * anchor.y);
    t.ty = position_.y - (t.b * anchor.x + t.d * anchor.y);
    return t;
}

AffineTransform Node::getParentToNodeTransform() const
{
    // A scale of 0 on either axis flattens the node, and such a transform has no true inverse.
    return getNodeToParentTransform().inverse();
}

AffineTransform Node::getNodeToWorldTransform() const
{
    AffineTransform t = getNodeToParentTransform();
    // Each ancestor goes on the left, so a point passes through the nearest parent first and the
    // root last. The walk is repeated on every call; visit() avoids it by handing the product
    // down.
    for (const Node* p = parent_; p != nullptr; p = p->parent_)
        t = p->getNodeToParentTransform().concat(t);
    return t;
}

AffineTransform Node::getWorldToNodeTransform() const
{
    return getNodeToWorldTransform().inverse();
}

Vec2 Node::convertToNodeSpace(const Vec2& worldPoint) const
{
    // With a parent at (100, 0) and this node at (10, 5), both unscaled and unrotated with anchor
    // (0, 0), the world point (115, 5) becomes (5, 0).
    return getWorldToNodeTransform().apply(worldPoint);
}

Vec2 Node::convertToWorldSpace(const Vec2& nodePoint) const
{
    return getNodeToWorldTransform().apply(nodePoint);
}

Rect Node::getBoundingBox() const
{
    const AffineTransform t = getNodeToParentTransform();
    // All four corners are needed, since rotation or a negative scale can make any of them the
    // outermost. A 40 × 20 box at the origin with anchor (0, 0), rotated by 90, spans x 0 to 20
    // and y -40 to 0.
    const Vec2 corners[4] = {t.apply({0.0f, 0.0f}), t.apply({contentSize_.width, 0.0f}),
                             t.apply({0.0f, contentSize_.height}), t.apply({contentSize_.width, contentSize_.height})};
    float minX = corners[0].x, maxX = corners[0].x, minY = corners[0].y, maxY = corners[0].y;
    for (const Vec2& c : corners)
    {
        minX = std::min(minX, c.x);
        maxX = std::max(maxX, c.x);
        minY = std::min(minY, c.y);
        maxY = std::max(maxY, c.y);
    }
    return Rect(minX, minY, maxX - minX, maxY - minY);
}

// --- components ---

bool Node::addComponent(Component* component)
{
    if (component == nullptr)
    {
        ENGINE_LOG_ERROR("NODE", "addComponent: null component ignored");
        return false;
    }
    if (component->getOwner() != nullptr)
    {
        ENGINE_LOG_ERROR("NODE", "addComponent: '%s' already has an owner", component->getName().c_str());
        return false;
    }
    // Names must be unique within a node because lookup and removal by name take the first match.
    if (getComponent(component->getName()) != nullptr)
    {
        ENGINE_LOG_ERROR("NODE", "addComponent: a component named '%s' is already attached",
                         component->getName().c_str());
        return false;
    }
    component->retain();
    // Owner and list entry are in place before onAdd(), so that hook can already use the node and
    // find its fellow components.
    component->setOwner(this);
    components_.push_back(component);
    if (component->isUpdateScheduled())
        refreshComponentUpdates();
    component->onAdd();
    if (running_ && component->getOwner() == this)
        component->onEnter();
    return true;
}

Component* Node::getComponent(const std::string& name) const
{
    for (Component* component : components_)
        if (component->getName() == name)
            return component;
    return nullptr;
}

bool Node::removeComponent(const std::string& name)
{
    return removeComponent(getComponent(name));
}

bool Node::removeComponent(Component* component)
{
    const auto it = std::find(components_.begin(), components_.end(), component);
    // removeComponent(name) passes nullptr for an unknown name, which ends here.
    if (component == nullptr || it == components_.end())
        return false;
    // Erased before the hooks, so a hook that asks for the same removal again finds nothing and
    // gets false. The owner stays set until both hooks are done, so they can still reach the node.
    components_.erase(it);
    if (running_)
        component->onExit();
    component->onRemove();
    component->setOwner(nullptr);
    // Read before the release, which may destroy the component.
    const bool ticked = component->isUpdateScheduled();
    component->release();
    if (ticked)
        refreshComponentUpdates();
    return true;
}

void Node::removeAllComponents()
{
    while (!components_.empty())
        removeComponent(components_.back());
}

void Node::refreshComponentUpdates()
{
    Scheduler* scheduler = Director::getInstance()->getScheduler();
    const bool wanted = std::any_of(components_.begin(), components_.end(),
                                    [](const Component* component) { return component->isUpdateScheduled(); });
    // One timed call serves all the components of the node, so only the change between none and
    // some of them wanting updates needs action.
    if (wanted == scheduler->isScheduled(componentUpdateKey(), this))
        return;
    // Interval 0 means every frame. The lambda holds a plain pointer to the node, so the call must
    // not outlive it; the destructor's unscheduleAllForTarget() sees to that.
    if (wanted)
        scheduler->schedule([this](float dt) { updateComponents(dt); }, this, 0.0f, Scheduler::FOREVER, 0.0f,
                            componentUpdateKey());
    else
        scheduler->unschedule(componentUpdateKey(), this);
}

void Node::updateComponents(float dt)
{
    // The components as they are now, retained: an update may add or remove components, its own
    // included; one added waits for the next frame, one removed gets no further call. One list
    // for every node keeps its room from frame to frame; ticks never nest, but a nested one
    // would get a list of its own rather than disturb the one in use.
    static std::vector<RefPtr<Component>> shared;
    static bool sharedInUse = false;
    std::vector<RefPtr<Component>> own;
    std::vector<RefPtr<Component>>& ticking = sharedInUse ? own : shared;
    // Remembers which call took the shared list, so a nested one does not mark it free while the
    // outer loop still reads it.
    const bool usesShared = !sharedInUse;
    sharedInUse = true;
    for (Component* component : components_)
        if (component->isUpdateScheduled())
            ticking.emplace_back(component);
    // The conditions are tested again just before each call, because an earlier update in this
    // frame may have detached or disabled a component or ended its updates.
    for (const RefPtr<Component>& component : ticking)
        if (component->getOwner() == this && component->isEnabled() && component->isUpdateScheduled())
            component->update(dt);
    // Drops the references, which may destroy components removed during the loop; the vector keeps
    // its capacity.
    ticking.clear();
    if (usesShared)
        sharedInUse = false;
}

// --- actions ---

Action* Node::runAction(Action* action)
{
    if (action == nullptr)
        return nullptr;
    Director::getInstance()->getActionManager()->addAction(action, this);
    return action;
}

void Node::stopAllActions()
{
    Director::getInstance()->getActionManager()->removeAllActionsFromTarget(this);
}

void Node::stopAction(Action* action)
{
    // An action running on another node is left alone.
    if (action != nullptr && action->getTarget() == this)
        Director::getInstance()->getActionManager()->removeAction(action);
}

void Node::stopActionByTag(int tag)
{
    Director::getInstance()->getActionManager()->removeActionByTag(tag, this);
}

void Node::stopAllActionsByTag(int tag)
{
    Director::getInstance()->getActionManager()->removeAllActionsByTag(tag, this);
}

Action* Node::getActionByTag(int tag) const
{
    return Director::getInstance()->getActionManager()->getActionByTag(tag, this);
}

size_t Node::getNumberOfRunningActions() const
{
    return Director::getInstance()->getActionManager()->getNumberOfRunningActionsInTarget(this);
}

// --- scheduling ---

void Node::scheduleUpdate()
{
    scheduleUpdateWithPriority(0);
}

void Node::scheduleUpdateWithPriority(int priority)
{
    Director::getInstance()->getScheduler()->scheduleUpdate(this, priority);
}

void Node::unscheduleUpdate()
{
    Director::getInstance()->getScheduler()->unscheduleUpdate(this);
}

// Does nothing here; a subclass overrides it and calls scheduleUpdate() to be ticked.
void Node::update(float /*dt*/)
{
}

void Node::scheduleOnce(std::function<void(float)> callback, float delay, const std::string& key)
{
    Director::getInstance()->getScheduler()->scheduleOnce(std::move(callback), this, delay, key);
}

void Node::schedule(std::function<void(float)> callback, float interval, const std::string& key)
{
    Director::getInstance()->getScheduler()->schedule(std::move(callback), this, interval, Scheduler::FOREVER, 0.0f,
                                                      key);
}

void Node::unschedule(const std::string& key)
{
    Director::getInstance()->getScheduler()->unschedule(key, this);
}

bool Node::isScheduled(const std::string& key) const
{
    return Director::getInstance()->getScheduler()->isScheduled(key, this);
}

void Node::unscheduleAllCallbacks()
{
    Scheduler* scheduler = Director::getInstance()->getScheduler();
    // This takes the components' tick with it, as that is registered under the same target. The
    // refresh below finds it missing and schedules it again if a component wants updates.
    scheduler->unscheduleAllForTarget(this);
    // Components keep ticking: their update belongs to the node's make-up, not to its callbacks.
    refreshComponentUpdates();
}

// --- drawing ---

void Node::visit(Renderer& renderer, const AffineTransform& parentToWorld)
{
    // Returning here leaves out the whole subtree, whatever the children's own flags say.
    if (!visible_)
        return;
    const AffineTransform nodeToWorld = parentToWorld.concat(getNodeToParentTransform());
    // The index carries over between the loops: the sorted list has its negative z-orders in
    // front, so the second loop resumes where the first stopped. For -1, 0, 3 the order is -1,
    // this node, 0, 3.
    size_t i = 0;
    for (; i < children_.size() && children_[i]->localZOrder_ < 0; ++i)
        children_[i]->visit(renderer, nodeToWorld);
    draw(renderer, nodeToWorld);
    for (; i < children_.size(); ++i)
        children_[i]->visit(renderer, nodeToWorld);
}

void Node::draw(Renderer& /*renderer*/, const AffineTransform& /*nodeToWorld*/)
{
}

} // namespace engine
