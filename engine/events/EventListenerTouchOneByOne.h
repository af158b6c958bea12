#pragma once
// A touch listener that handles one touch at a time. onTouchBegan claims the touch by returning
// true; only a claiming listener then gets onTouchMoved, onTouchEnded or onTouchCancelled for it.
// A claiming listener that swallows keeps the touch from every listener after it. While it holds
// a touch it is not asked about another finger (see EventDispatcher.h), so its callbacks only
// ever see one touch at a time.

#include "engine/events/Event.h"
#include "engine/events/EventListener.h"
#include "engine/events/Touch.h"

#include <functional>

namespace engine
{

class Event;
class Touch;

class EventListenerTouchOneByOne : public EventListener
{
  public:
    static EventListenerTouchOneByOne* create();

    // Required; return true to claim the touch.
    std::function<bool(Touch*, Event*)> onTouchBegan;
    std::function<void(Touch*, Event*)> onTouchMoved;
    std::function<void(Touch*, Event*)> onTouchEnded;
    std::function<void(Touch*, Event*)> onTouchCancelled;

    void setSwallowTouches(bool swallow)
    {
        swallowTouches_ = swallow;
    }
    bool isSwallowTouches() const
    {
        return swallowTouches_;
    }

    bool checkAvailable() const override;
    EventListenerTouchOneByOne* clone() const override;

  private:
    EventListenerTouchOneByOne() : EventListener(Type::TOUCH_ONE_BY_ONE)
    {
    }
    bool swallowTouches_ = false;
};

} // namespace engine
