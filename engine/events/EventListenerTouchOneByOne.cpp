/*
 * Creates, checks and copies touch listeners, whose public callbacks are filled in after create().
 */
#include "engine/events/EventListenerTouchOneByOne.h"

namespace engine
{

EventListenerTouchOneByOne* EventListenerTouchOneByOne::create()
{
    auto* listener = new EventListenerTouchOneByOne();
    listener->autorelease();
    return listener;
}

bool EventListenerTouchOneByOne::checkAvailable() const
{
    // The other three callbacks are optional, since without onTouchBegan no touch could ever be
    // claimed.
    return static_cast<bool>(onTouchBegan);
}

EventListenerTouchOneByOne* EventListenerTouchOneByOne::clone() const
{
    EventListenerTouchOneByOne* copy = create();
    copy->onTouchBegan = onTouchBegan;
    copy->onTouchMoved = onTouchMoved;
    copy->onTouchEnded = onTouchEnded;
    copy->onTouchCancelled = onTouchCancelled;
    // A new listener starts with swallowing off, so the setting must be carried over.
    copy->swallowTouches_ = swallowTouches_;
    copy->setEnabled(isEnabled());
    return copy;
}

} // namespace engine
