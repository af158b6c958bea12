#pragma once
// Delivers touches, keys and custom events to listeners (the director owns the one instance).
//
// Order: fixed-priority listeners with a negative priority (lower first), then scene-graph
// listeners from the node drawn last (on top) to the node drawn first, then fixed-priority
// listeners with a positive priority; equals in order of registration. Listeners of nodes that
// are not running or not visible (themselves or an ancestor) are passed over for touches and
// keys, and skipped for custom events when not running; disabled listeners are passed over.
//
// Touches: one at a time. A new touch that begins while one is in progress cancels that one first.
// Touches go only to the running scene: while a transition runs, no scene listener gets any.
//
// Adding or removing listeners (or nodes) inside a callback is safe: a listener removed during a
// dispatch is not called again; one added during it is called from the next event on.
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
    EventDispatcher() = default;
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
    void removeEventListener(EventListener* listener);
    // Removes the listeners of `node` (and, when `recursive`, of its descendants).
    void removeEventListenersForTarget(const Node* node, bool recursive = false);
    void removeCustomEventListeners(const std::string& eventName);
    void removeAllEventListeners();
    size_t getListenerCount() const;

    // Calls every listener of `eventName` now, before returning.
    void dispatchCustomEvent(const std::string& eventName, void* userData = nullptr);

    // Input, in world design units. The director's inject* functions lead here.
    void dispatchTouchBegan(const Vec2& location);
    void dispatchTouchMoved(const Vec2& location);
    void dispatchTouchEnded(const Vec2& location);
    void dispatchTouchCancelled();
    void dispatchKey(int keyCode, bool pressed);
    // Whether a touch is in progress (began and neither ended nor cancelled).
    bool isTouchActive() const
    {
        return touch_ != nullptr;
    }
    // Forgets the touch in progress without telling anyone (director reset).
    void resetTouch();

  private:
    // The enabled, registered listeners of `type` that may hear an event now, in dispatch order.
    // `sceneOnly`: scene-graph listeners must be in the running scene and visible.
    std::vector<RefPtr<EventListener>> collect(int type, bool sceneOnly) const;
    void dispatchTouchPhase(int phase);

    std::vector<EventListener*> listeners_; // retained
    unsigned long long nextOrder_ = 1;
    Touch* touch_ = nullptr;               // retained while a touch is in progress
    std::vector<EventListener*> claimers_; // retained; the listeners that claimed touch_
};

} // namespace engine
