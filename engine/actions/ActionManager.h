#pragma once
// Runs the actions of every node once per frame (the director owns the one instance).
// Actions are stepped in the order they were started; an action whose node is not running waits.
// Starting, stopping and destroying nodes and actions from inside an action is safe. Main thread.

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
    ActionManager() = default;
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
    void removeAt(size_t index);

    std::vector<Entry> entries_;
};

} // namespace engine
