#pragma once
// One touch (a finger, or the mouse on the desktop) in world design units (origin bottom left,
// y up). Made by the event dispatcher and handed to listeners for each phase. Main thread only.

#include "engine/base/Ref.h"
#include "engine/base/Types.h"

namespace engine
{

class Touch : public Ref
{
  public:
    static Touch* create(int id, const Vec2& location);

    // The finger: 0 for the mouse or the first finger down, 1 for a second finger, and so on.
    int getId() const
    {
        return id_;
    }
    // Where the finger is now.
    const Vec2& getLocation() const
    {
        return location_;
    }
    // Where it was at the previous phase (the start location for began).
    const Vec2& getPreviousLocation() const
    {
        return previousLocation_;
    }
    // Where it touched down.
    const Vec2& getStartLocation() const
    {
        return startLocation_;
    }
    // location - previous location.
    Vec2 getDelta() const
    {
        return location_ - previousLocation_;
    }
    // Moves the touch (dispatcher use).
    void setLocation(const Vec2& location)
    {
        previousLocation_ = location_;
        location_ = location;
    }

  private:
    Touch(int id, const Vec2& location)
        : id_(id), location_(location), previousLocation_(location), startLocation_(location)
    {
    }
    int id_;
    Vec2 location_;
    Vec2 previousLocation_;
    Vec2 startLocation_;
};

} // namespace engine
