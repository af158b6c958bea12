#pragma once
// Easing: an interval action that runs another with its progress reshaped. End points are exact:
// every ease maps 0 to 0 and 1 to 1.

#include "engine/actions/Action.h"

namespace engine
{

class ActionEase : public ActionInterval
{
  public:
    ~ActionEase() override;
    void startWithTarget(Node* target) override;
    void stop() override;
    void update(float t) override;
    ActionInterval* getInnerAction() const
    {
        return inner_;
    }
    // The eased progress for t in [0, 1].
    virtual float ease(float t) const = 0;
    // Second phase of construction: false (and one log line) for a null action.
    bool initWithAction(ActionInterval* action);

  protected:
    ActionEase() = default;

    ActionInterval* inner_ = nullptr; // retained
};

// Fast start, slow end: 1 - 2^(-10 t).
class EaseExponentialOut : public ActionEase
{
  public:
    static EaseExponentialOut* create(ActionInterval* action);
    EaseExponentialOut* clone() const override;
    float ease(float t) const override;

  protected:
    EaseExponentialOut() = default;
};

// Slow start, fast end: 2^(10 (t - 1)).
class EaseExponentialIn : public ActionEase
{
  public:
    static EaseExponentialIn* create(ActionInterval* action);
    EaseExponentialIn* clone() const override;
    float ease(float t) const override;

  protected:
    EaseExponentialIn() = default;
};

// Overshoots the end a little, then settles on it.
class EaseBackOut : public ActionEase
{
  public:
    static EaseBackOut* create(ActionInterval* action);
    EaseBackOut* clone() const override;
    float ease(float t) const override;

  protected:
    EaseBackOut() = default;
};

// Backs away from the start a little, then goes to the end.
class EaseBackIn : public ActionEase
{
  public:
    static EaseBackIn* create(ActionInterval* action);
    EaseBackIn* clone() const override;
    float ease(float t) const override;

  protected:
    EaseBackIn() = default;
};

} // namespace engine
