#pragma once
// Events handed to listeners: a touch phase, a key, or a custom event by name.
// Events live on the dispatcher's stack for the duration of one dispatch. Main thread only.

#include <string>
#include <utility>

namespace engine
{

class Node;
class Touch;

class Event
{
  public:
    enum class Type
    {
        TOUCH,
        KEYBOARD,
        CUSTOM,
    };
    explicit Event(Type type) : type_(type)
    {
    }
    virtual ~Event() = default;
    Type getType() const
    {
        return type_;
    }
    // No further listener gets this event.
    void stopPropagation()
    {
        stopped_ = true;
    }
    bool isStopped() const
    {
        return stopped_;
    }
    // The node of the listener being called (nullptr for fixed-priority listeners).
    Node* getCurrentTarget() const
    {
        return currentTarget_;
    }
    void setCurrentTarget(Node* node)
    {
        currentTarget_ = node;
    }

  private:
    Type type_;
    bool stopped_ = false;
    Node* currentTarget_ = nullptr;
};

class EventTouch : public Event
{
  public:
    enum class EventCode
    {
        BEGAN,
        MOVED,
        ENDED,
        CANCELLED,
    };
    EventTouch(EventCode code, Touch* touch) : Event(Type::TOUCH), code_(code), touch_(touch)
    {
    }
    EventCode getEventCode() const
    {
        return code_;
    }
    Touch* getTouch() const
    {
        return touch_;
    }

  private:
    EventCode code_;
    Touch* touch_;
};

// Key codes of the keyboard listener (plain ints, so platform codes pass through unchanged). The
// desktop window makes each of them from its key (engine/host/Window.h), nothing else.
struct KeyCode
{
    static constexpr int NONE = 0;
    // The back key: Android's back button, Esc on the desktop.
    static constexpr int BACK = 6;
    // Tab, and Shift+Tab as a key of its own (focus forwards / backwards).
    static constexpr int TAB = 8;
    static constexpr int BACK_TAB = 9;
    // Return and the keypad's Enter (Alt+Enter is the window's, not a key).
    static constexpr int ENTER = 35;
    static constexpr int SPACE = 59;
    static constexpr int LEFT_ARROW = 120;
    static constexpr int RIGHT_ARROW = 121;
    static constexpr int UP_ARROW = 122;
    static constexpr int DOWN_ARROW = 123;
    // The digits 0 to 9 of the top row and of the keypad: DIGIT_0 + n.
    static constexpr int DIGIT_0 = 100;
    static constexpr int DIGIT_9 = 109;
    static constexpr int digit(int n)
    {
        return DIGIT_0 + n;
    }
};

class EventKeyboard : public Event
{
  public:
    EventKeyboard(int keyCode, bool pressed) : Event(Type::KEYBOARD), keyCode_(keyCode), pressed_(pressed)
    {
    }
    int getKeyCode() const
    {
        return keyCode_;
    }
    bool isPressed() const
    {
        return pressed_;
    }

  private:
    int keyCode_;
    bool pressed_;
};

class EventCustom : public Event
{
  public:
    explicit EventCustom(std::string name, void* userData = nullptr)
        : Event(Type::CUSTOM), name_(std::move(name)), userData_(userData)
    {
    }
    const std::string& getEventName() const
    {
        return name_;
    }
    // Whatever the sender passed; not owned.
    void* getUserData() const
    {
        return userData_;
    }
    void setUserData(void* data)
    {
        userData_ = data;
    }

  private:
    std::string name_;
    void* userData_;
};

} // namespace engine
