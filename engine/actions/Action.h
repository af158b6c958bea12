#pragma once
// Actions: changes of a node over game time, run by the director's ActionManager.
//
// An action runs on one node at a time: startWithTarget() binds it, step(dt) advances it once
// per frame, update(t) applies progress t in [0, 1], and stop() unbinds it. To run the same
// action on several nodes, run a clone() on each. Durations are seconds of game time.
//
// Timing is exact on the virtual clock: an interval action of duration d has reached t = 1 on
// the first frame whose accumulated dt is at least d (within TIME_EPSILON, far below a frame),
// so a 0.15 s move ends after exactly 9 frames of 1/60 s. Main thread only.

#include "engine/base/Ref.h"

namespace engine
{

class Node;

class Action : public Ref
{
  public:
    static constexpr int INVALID_TAG = -1;
    // Slack for float accumulation of frame steps (seconds).
    static constexpr double TIME_EPSILON = 1e-4;

    ~Action() override = default;

    // A fresh, unstarted copy (same parameters and tag), autoreleased.
    virtual Action* clone() const = 0;
    // True once the action has finished (never for RepeatForever).
    virtual bool isDone() const;
    virtual void startWithTarget(Node* target);
    // Unbinds the target; the action does nothing more until started again.
    virtual void stop();
    // Advances by dt seconds of game time.
    virtual void step(float dt);
    // Applies progress t (0 = start, 1 = end; easing may overshoot in between).
    virtual void update(float t);

    Node* getTarget() const
    {
        return target_;
    }
    void setTarget(Node* target)
    {
        target_ = target;
    }
    // The node the action was started on (kept after stop()).
    Node* getOriginalTarget() const
    {
        return originalTarget_;
    }
    int getTag() const
    {
        return tag_;
    }
    void setTag(int tag)
    {
        tag_ = tag;
    }

  protected:
    Action() = default;
    // Copies the settings every clone keeps (the tag) onto `copy` and returns it.
    template <class T> T* keepSettings(T* copy) const
    {
        if (copy != nullptr)
            copy->setTag(tag_);
        return copy;
    }

    Node* target_ = nullptr;
    Node* originalTarget_ = nullptr;
    int tag_ = INVALID_TAG;

  private:
    friend class ActionManager;
    bool managed_ = false; // held by the action manager as a top-level action
};

// An action with a known duration (seconds; 0 for instant actions).
class FiniteTimeAction : public Action
{
  public:
    FiniteTimeAction* clone() const override = 0;
    float getDuration() const
    {
        return duration_;
    }
    void setDuration(float duration)
    {
        duration_ = duration;
    }

  protected:
    FiniteTimeAction() = default;

    float duration_ = 0.0f;
};

// An action that spreads update(0..1) over its duration.
class ActionInterval : public FiniteTimeAction
{
  public:
    ActionInterval* clone() const override = 0;
    bool isDone() const override;
    void startWithTarget(Node* target) override;
    void step(float dt) override;
    // Seconds run since start.
    double getElapsed() const
    {
        return elapsed_;
    }

  protected:
    ActionInterval() = default;
    // Sets the duration (negative → 0).
    bool initWithDuration(float duration);

    double elapsed_ = 0.0;
    bool finished_ = false;
};

// An action that happens at once: update(1) on its first step.
class ActionInstant : public FiniteTimeAction
{
  public:
    ActionInstant* clone() const override = 0;
    bool isDone() const override;
    void startWithTarget(Node* target) override;
    void step(float dt) override;

  protected:
    ActionInstant() = default;

    bool done_ = false;
};

} // namespace engine
