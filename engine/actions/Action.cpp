/*
 * Implements the shared timing of actions. startWithTarget() binds a node and resets progress,
 * step() turns frame time into progress and passes it to update(), and isDone() reports the end.
 */
#include "engine/actions/Action.h"

#include "engine/scene/Node.h"

#include <algorithm>

namespace engine
{

bool Action::isDone() const
{
    return true;
}

void Action::startWithTarget(Node* target)
{
    target_ = target;
    originalTarget_ = target;
}

void Action::stop()
{
    target_ = nullptr;
}

void Action::step(float /*dt*/)
{
}

void Action::update(float /*t*/)
{
}

bool ActionInterval::initWithDuration(float duration)
{
    // A negative duration becomes 0, which finishes on the first step.
    duration_ = std::max(duration, 0.0f);
    return true;
}

bool ActionInterval::isDone() const
{
    return finished_;
}

void ActionInterval::startWithTarget(Node* target)
{
    FiniteTimeAction::startWithTarget(target);
    elapsed_ = 0.0;
    finished_ = false;
}

void ActionInterval::step(float dt)
{
    if (finished_)
        return;
    elapsed_ += static_cast<double>(dt);
    // Stays 1 on the finishing step, so update() ends exactly there whatever the overshoot. With a
    // duration of 2 and 0.5 elapsed, t is 0.25.
    float t = 1.0f;
    // Frame steps are floats: without the slack, 9 × (1/60) can fall short of 0.15 and the move
    // would end one frame late.
    if (static_cast<double>(duration_) > TIME_EPSILON && elapsed_ < static_cast<double>(duration_) - TIME_EPSILON)
        t = std::clamp(static_cast<float>(elapsed_ / static_cast<double>(duration_)), 0.0f, 1.0f);
    else
        finished_ = true;
    update(t);
}

bool ActionInstant::isDone() const
{
    return done_;
}

void ActionInstant::startWithTarget(Node* target)
{
    FiniteTimeAction::startWithTarget(target);
    done_ = false;
}

void ActionInstant::step(float /*dt*/)
{
    if (done_)
        return;
    // Set before update(), so code called from there already sees the action as done.
    done_ = true;
    update(1.0f);
}

} // namespace engine
