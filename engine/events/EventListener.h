#pragma once
// Base of the event listeners. A listener is registered with the EventDispatcher either for a
// node (scene-graph priority: the node drawn on top is asked first; passed over while the node is
// not running or not visible, itself or an ancestor) or with a fixed priority (lower first:
// negative ones before every scene-graph listener, positive ones after). A disabled listener is
// passed over. Listeners are reference counted; the dispatcher retains the registered ones.

#include "engine/base/Ref.h"

#include <string>

namespace engine
{

class Node;

class EventListener : public Ref
{
  public:
    enum class Type
    {
        TOUCH_ONE_BY_ONE,
        KEYBOARD,
        CUSTOM,
    };

    Type getType() const
    {
        return type_;
    }
    void setEnabled(bool enabled)
    {
        enabled_ = enabled;
    }
    bool isEnabled() const
    {
        return enabled_;
    }
    // Whether the listener has everything it needs to be registered (e.g. a touch listener needs
    // onTouchBegan).
    virtual bool checkAvailable() const = 0;
    // An unregistered copy with the same callbacks and settings, autoreleased.
    virtual EventListener* clone() const = 0;

    // Dispatcher bookkeeping.
    bool isRegistered() const
    {
        return registered_;
    }
    Node* getAssociatedNode() const
    {
        return node_;
    }
    int getFixedPriority() const
    {
        return fixedPriority_;
    }

  protected:
    explicit EventListener(Type type) : type_(type)
    {
    }

  private:
    friend class EventDispatcher;

    Type type_;
    bool enabled_ = true;
    bool registered_ = false;
    Node* node_ = nullptr;  // scene-graph listeners only; not retained
    int fixedPriority_ = 0; // fixed-priority listeners only
    unsigned long long order_ = 0;
};

} // namespace engine
