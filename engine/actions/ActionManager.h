#pragma once
// Runs the actions of every node once per frame (the director owns the one instance).
// Actions are stepped in the order they were started; an action whose node is not running waits.
// Starting, stopping and destroying nodes and actions from inside an action is safe: a frame
// steps the actions that were running when it began, each held by a reference with its node, and
// skips those stopped meanwhile. A steady frame allocates nothing. Main thread.

#include "engine/base/Ref.h"

#include <cstddef>
#include <vector>

namespace engine
{

class Action;
class Node;

class ActionManager
{
  public:
    ActionManager();
    ~ActionManager();
    ActionManager(const ActionManager&) = delete;
    ActionManager& operator=(const ActionManager&) = delete;

    // Retains and starts `action` on `target`. An action already running (here or on another
    // node) is refused with one log line: run a clone instead.
    void addAction(Action* action, Node* target);
    void removeAction(Action* action);
    void removeAllActionsFromTarget(const Node* target);
    void removeActionByTag(int tag, const Node* target);
    void removeAllActionsByTag(int tag, const Node* target);
    Action* getActionByTag(int tag, const Node* target) const;
    size_t getNumberOfRunningActionsInTarget(const Node* target) const;
    size_t getNumberOfRunningActions() const;
    void removeAllActions();
    // Steps every action of a running node by dt and removes the finished ones.
    void update(float dt);

  private:
    struct Entry
    {
        Node* target;
        Action* action; // retained
    };
    struct Held
    {
        RefPtr<Node> target;
        RefPtr<Action> action;
    };
    void removeAt(size_t index);

    std::vector<Entry> entries_;
    // The frame's retained copy of entries_; a member so that its room is kept from frame to frame.
    std::vector<Held> stepping_;
    bool updating_ = false;
};

} // namespace engine
