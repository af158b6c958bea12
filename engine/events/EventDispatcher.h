#pragma once
// Delivers touches, keys and custom events to listeners (the director owns the one instance).
//
// Order: fixed-priority listeners with a negative priority (lower first), then scene-graph
// listeners from the node drawn last (on top) to the node drawn first, then fixed-priority
// listeners with a positive priority; equals in order of registration. Listeners of nodes that
// are not running or not visible (themselves or an ancestor) are passed over for touches and
// keys, and skipped for custom events when not running; disabled listeners are passed over.
// Keys and touches go to the listeners of the running scene (Director::getRunningScene()).
//
// Touches: each finger (an int id: the mouse and the first finger are 0) is one touch from its
// began to its ended or cancelled; several fingers may be down at once. A one-by-one listener
// claims at most one touch at a time:
//  - a new touch is offered, in the order above, to the listeners that hold no touch; a listener
//    that already holds one is not asked, but when it swallows and the new touch lands where it
//    sits (inside its node's content box; a node without a size covers nothing; a fixed-priority
//    listener covers the whole screen), the new touch goes no further than it: a modal backdrop
//    that one finger rests on still keeps a second finger from what lies under it, while a held
//    button does not keep a second finger from another button;
//  - moved, ended and cancelled of a finger reach only the listeners that claimed its touch;
//  - a began for a finger that is already down cancels that finger's touch first (a lost up
//    event); other fingers are not disturbed.
// A claimer whose node stops running (it leaves the running scene, removed with or without
// cleanup) gets onTouchCancelled at once and nothing more of that touch, even if the node is put
// back before the finger lifts.
//
// Adding or removing listeners (or nodes) inside a callback is safe: a listener removed during a
// dispatch is not called again (nor told anything of the touches it held); one added during it is
// called from the next event on. A callback may end, cancel or begin touches: a touch that ends
// is over before its callbacks run, so one of them may begin a new touch with the same finger.
// Main thread only.

#include "engine/base/Ref.h"
#include "engine/base/Types.h"

#include <cstddef>
#include <functional>
#include <string>
#include <vector>

namespace engine
{

class EventCustom;
class EventListener;
class EventListenerCustom;
class Node;
class Touch;

class EventDispatcher
{
  public:
    EventDispatcher();
    ~EventDispatcher();
    EventDispatcher(const EventDispatcher&) = delete;
    EventDispatcher& operator=(const EventDispatcher&) = delete;

    // Registers `listener` (retained) for `node`. A null or unavailable listener, one already
    // registered, or a null node is refused with one log line.
    void addEventListenerWithSceneGraphPriority(EventListener* listener, Node* node);
    // Registers `listener` (retained) with a fixed priority other than 0.
    void addEventListenerWithFixedPriority(EventListener* listener, int fixedPriority);
    // A custom listener with fixed priority 1, registered and returned.
    EventListenerCustom* addCustomEventListener(const std::string& eventName,
                                                std::function<void(EventCustom*)> callback);
    // Unregisters `listener`; it is told nothing, and the touch it held (if any) goes on without it.
    void removeEventListener(EventListener* listener);
    // Removes the listeners of `node` (and, when `recursive`, of its descendants).
    void removeEventListenersForTarget(const Node* node, bool recursive = false);
    void removeCustomEventListeners(const std::string& eventName);
    void removeAllEventListeners();
    size_t getListenerCount() const;

    // Calls every listener of `eventName` now, before returning.
    void dispatchCustomEvent(const std::string& eventName, void* userData = nullptr);

    // Input, in world design units, per finger. The director's inject* functions lead here.
    // Moved, ended and cancelled of a finger that is not down reach nobody.
    void dispatchTouchBegan(const Vec2& location, int finger = 0);
    void dispatchTouchMoved(const Vec2& location, int finger = 0);
    void dispatchTouchEnded(const Vec2& location, int finger = 0);
    void dispatchTouchCancelled(int finger = 0);
    // Cancels every touch in progress, oldest first (scene change, going to the background).
    void dispatchAllTouchesCancelled();
    void dispatchKey(int keyCode, bool pressed);
    // Whether any touch / the touch of `finger` is in progress (began, neither ended nor cancelled).
    bool isTouchActive() const
    {
        return !touches_.empty();
    }
    bool isTouchActive(int finger) const;
    size_t getActiveTouchCount() const
    {
        return touches_.size();
    }

    // The listeners of `node` that hold a touch get onTouchCancelled and lose it. Node::onExit
    // calls this, so a node that stops running hears no more of its touches.
    void cancelTouchesForTarget(const Node* node);
    // Takes back the touch `listener` holds without telling it (the caller undoes the touch's
    // effect itself, as a button being disabled does). Returns that touch, or null when it held none.
    RefPtr<Touch> withdrawTouchClaim(const EventListener* listener);
    // Forgets every touch in progress without telling anyone (director reset).
    void resetTouches();

  private:
    struct ActiveTouch
    {
        RefPtr<Touch> touch;
        std::vector<RefPtr<EventListener>> claimers;
    };

    // The enabled, registered listeners of `type` that may hear an event now, in dispatch order.
    // `sceneOnly`: scene-graph listeners must be in the running scene and visible.
    std::vector<RefPtr<EventListener>> collect(int type, bool sceneOnly) const;
    void dispatchTouchPhase(int phase, int finger, const Vec2* location);
    ActiveTouch* findTouch(int finger);
    ActiveTouch* findTouch(const Touch* touch);
    bool holdsTouch(const EventListener* listener) const;
    void dropClaims(const EventListener* listener);

    std::vector<EventListener*> listeners_; // retained
    unsigned long long nextOrder_ = 1;
    std::vector<ActiveTouch> touches_; // in order of their began
};

} // namespace engine
