#pragma once
// Instant actions: a function call, show, hide and remove-from-parent.

#include "engine/actions/Action.h"

#include <functional>

namespace engine
{

// Calls a function once. An empty function is allowed and does nothing.
class CallFunc : public ActionInstant
{
  public:
    static CallFunc* create(std::function<void()> function);
    CallFunc* clone() const override;
    void update(float t) override;

  protected:
    CallFunc() = default;
    std::function<void()> function_;
};

// Makes the target visible.
class Show : public ActionInstant
{
  public:
    static Show* create();
    Show* clone() const override;
    void update(float t) override;

  protected:
    Show() = default;
};

// Makes the target invisible.
class Hide : public ActionInstant
{
  public:
    static Hide* create();
    Hide* clone() const override;
    void update(float t) override;

  protected:
    Hide() = default;
};

// Removes the target from its parent (with clean-up unless asked otherwise).
class RemoveSelf : public ActionInstant
{
  public:
    static RemoveSelf* create(bool cleanup = true);
    RemoveSelf* clone() const override;
    void update(float t) override;

  protected:
    RemoveSelf() = default;
    bool cleanup_ = true;
};

} // namespace engine
