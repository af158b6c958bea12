/*
 * Builds a custom-event listener around one event name and one callback, and copies it on request.
 * Instances come from create(), which hands them to the autorelease pool.
 */
#include "engine/events/EventListenerCustom.h"

namespace engine
{

EventListenerCustom::EventListenerCustom(std::string eventName, std::function<void(EventCustom*)> callback)
    : EventListener(Type::CUSTOM), eventName_(std::move(eventName)), callback_(std::move(callback))
{
}

EventListenerCustom* EventListenerCustom::create(const std::string& eventName,
                                                 std::function<void(EventCustom*)> callback)
{
    auto* listener = new EventListenerCustom(eventName, std::move(callback));
    listener->autorelease();
    return listener;
}

bool EventListenerCustom::checkAvailable() const
{
    return static_cast<bool>(callback_);
}

EventListenerCustom* EventListenerCustom::clone() const
{
    // Goes through create(), so the copy is autoreleased like any other listener and has to be
    // retained to outlive the pool.
    EventListenerCustom* copy = create(eventName_, callback_);
    copy->setEnabled(isEnabled());
    return copy;
}

void EventListenerCustom::invoke(EventCustom* event) const
{
    // A copy: the callback may remove (and so destroy) this listener while it runs.
    const std::function<void(EventCustom*)> callback = callback_;
    // Calling an empty std::function would throw std::bad_function_call.
    if (callback)
        callback(event);
}

} // namespace engine
