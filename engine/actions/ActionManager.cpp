/*
 * Keeps a list of running actions with their nodes and steps them each frame. addAction() retains
 * and starts an action, and every removal goes through removeAt(), which stops and releases it.
 * Since steps, stops and releases can call back into the manager, update() walks a separate
 * retained list while entries_ is free to change.
 */
#include "engine/actions/ActionManager.h"

#include "engine/actions/Action.h"
#include "engine/base/Log.h"
#include "engine/scene/Node.h"

namespace engine
{

ActionManager::ActionManager() = default;

ActionManager::~ActionManager()
{
    removeAllActions();
}

void ActionManager::addAction(Action* action, Node* target)
{
    if (action == nullptr || target == nullptr)
        return;
    // Either sign of use is enough to refuse: an action inside a container has a target without
    // being managed here.
    if (action->managed_ || action->getTarget() != nullptr)
    {
        ENGINE_LOG_ERROR("ACTION", "runAction: the action is already running; run a clone() of it instead");
        return;
    }
    action->retain();
    // The entry is complete before the start call, so code run by startWithTarget() can already
    // find or remove the action.
    action->managed_ = true;
    entries_.push_back(Entry{target, action});
    action->startWithTarget(target);
    Node::markChanged();
}

// The index must be valid. The entry goes first and release() comes last, because stop() may call
// back into the manager and the release may destroy the action.
void ActionManager::removeAt(size_t index)
{
    Action* action = entries_[index].action;
    entries_.erase(entries_.begin() + static_cast<std::ptrdiff_t>(index));
    action->managed_ = false;
    action->stop();
    action->release();
}

void ActionManager::removeAction(Action* action)
{
    for (size_t i = 0; i < entries_.size(); ++i)
    {
        if (entries_[i].action == action)
        {
            removeAt(i);
            return;
        }
    }
}

void ActionManager::removeAllActionsFromTarget(const Node* target)
{
    // Goes backwards so that an erase does not shift entries still to be visited. The bound is
    // tested again because a removal can trigger others and shorten the list further.
    for (size_t i = entries_.size(); i-- > 0;)
        if (i < entries_.size() && entries_[i].target == target)
            removeAt(i);
}

void ActionManager::removeActionByTag(int tag, const Node* target)
{
    for (size_t i = 0; i < entries_.size(); ++i)
    {
        if (entries_[i].target == target && entries_[i].action->getTag() == tag)
        {
            removeAt(i);
            return;
        }
    }
}

void ActionManager::removeAllActionsByTag(int tag, const Node* target)
{
    for (size_t i = entries_.size(); i-- > 0;)
        if (i < entries_.size() && entries_[i].target == target && entries_[i].action->getTag() == tag)
            removeAt(i);
}

Action* ActionManager::getActionByTag(int tag, const Node* target) const
{
    // Finds the earliest started match and returns it without adding a reference.
    for (const Entry& entry : entries_)
        if (entry.target == target && entry.action->getTag() == tag)
            return entry.action;
    return nullptr;
}

size_t ActionManager::getNumberOfRunningActionsInTarget(const Node* target) const
{
    size_t count = 0;
    for (const Entry& entry : entries_)
        if (entry.target == target)
            ++count;
    return count;
}

size_t ActionManager::getNumberOfRunningActions() const
{
    return entries_.size();
}

void ActionManager::removeAllActions()
{
    // The size is read afresh each round, since one removal may take other entries with it.
    while (!entries_.empty())
        removeAt(entries_.size() - 1);
}

void ActionManager::update(float dt)
{
    // A nested call from inside a step returns here, leaving stepping_ intact for the outer loop.
    if (entries_.empty() || updating_)
        return;
    // Steps may start, stop or destroy actions and nodes: work on a retained copy, and skip what
    // has been stopped meanwhile.
    updating_ = true;
    stepping_.reserve(entries_.size());
    for (const Entry& entry : entries_)
        stepping_.push_back(Held{RefPtr<Node>(entry.target), RefPtr<Action>(entry.action)});

    bool stepped = false;
    for (const Held& h : stepping_)
    {
        Action* action = h.action.get();
        // Skips actions removed earlier in this frame, those since restarted on another node, and
        // those whose node is not running.
        if (!action->managed_ || action->getTarget() != h.target.get() || !h.target->isRunning())
            continue;
        action->step(dt);
        stepped = true;
        // The step may already have removed the action, hence the second look at managed_. Removal
        // is by pointer because positions in entries_ may have shifted.
        if (action->managed_ && action->isDone())
            removeAction(action);
    }
    // Releasing may destroy nodes and actions; their destructors touch entries_, never stepping_.
    stepping_.clear();
    updating_ = false;
    if (stepped)
        Node::markChanged();
}

} // namespace engine
