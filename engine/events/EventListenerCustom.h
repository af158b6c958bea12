#pragma once
// A listener for custom events of one name, called synchronously from dispatchCustomEvent().

#include "engine/events/Event.h"
#include "engine/events/EventListener.h"

#include <functional>
#include <string>

namespace engine
{

class EventCustom;

class EventListenerCustom : public EventListener
{
  public:
    // nullptr never: an empty callback makes a listener that is not available for registering.
    static EventListenerCustom* create(const std::string& eventName, std::function<void(EventCustom*)> callback);

    const std::string& getEventName() const
    {
        return eventName_;
    }
    bool checkAvailable() const override;
    EventListenerCustom* clone() const override;
    // Dispatcher use.
    void invoke(EventCustom* event) const;

  private:
    EventListenerCustom(std::string eventName, std::function<void(EventCustom*)> callback);
    std::string eventName_;
    std::function<void(EventCustom*)> callback_;
};

} // namespace engine
