/*
 * Creates, checks and copies keyboard listeners, whose two public callbacks are filled in after
 * create().
 */
#include "engine/events/EventListenerKeyboard.h"

namespace engine
{

EventListenerKeyboard* EventListenerKeyboard::create()
{
    auto* listener = new EventListenerKeyboard();
    listener->autorelease();
    return listener;
}

bool EventListenerKeyboard::checkAvailable() const
{
    // One callback is enough: a listener that only hears releases also counts as available.
    return onKeyPressed || onKeyReleased;
}

EventListenerKeyboard* EventListenerKeyboard::clone() const
{
    EventListenerKeyboard* copy = create();
    copy->onKeyPressed = onKeyPressed;
    copy->onKeyReleased = onKeyReleased;
    copy->setEnabled(isEnabled());
    return copy;
}

} // namespace engine
