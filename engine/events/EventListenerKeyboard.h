#pragma once
// A keyboard listener: key codes are the ints of KeyCode (Event.h); the back key is KeyCode::BACK
// (6), which Esc produces on the desktop. Every enabled keyboard listener hears every key, in
// dispatch order, unless one calls event->stopPropagation().

#include "engine/events/Event.h"
#include "engine/events/EventListener.h"

#include <functional>

namespace engine
{

class Event;

class EventListenerKeyboard : public EventListener
{
  public:
    static EventListenerKeyboard* create();

    std::function<void(int keyCode, Event*)> onKeyPressed;
    std::function<void(int keyCode, Event*)> onKeyReleased;

    bool checkAvailable() const override;
    EventListenerKeyboard* clone() const override;

  private:
    EventListenerKeyboard() : EventListener(Type::KEYBOARD)
    {
    }
};

} // namespace engine
