/*
 * Wraps an interval action and bends its progress along a curve. The ease retains the inner action
 * and takes over its duration, then passes start and stop on to it. Time is not passed on:
 * update() turns linear progress into eased progress and hands that straight to the inner
 * update().
 */
#include "engine/actions/ActionEase.h"

#include "engine/base/Log.h"

#include <cmath>

namespace engine
{

namespace
{

constexpr float kBackOvershoot = 1.70158f;

template <class T> T* makeEase(T* ease, ActionInterval* inner)
{
    return autoreleaseIfInit(ease, ease->initWithAction(inner));
}

} // namespace

bool ActionEase::initWithAction(ActionInterval* action)
{
    if (action == nullptr)
    {
        ENGINE_LOG_ERROR("ACTION", "ease: null action");
        return false;
    }
    // startWithTarget(), stop() and clone() rely on inner_ being set here.
    action->retain();
    inner_ = action;
    duration_ = action->getDuration();
    return true;
}

ActionEase::~ActionEase()
{
    if (inner_ != nullptr)
        inner_->release();
}

void ActionEase::startWithTarget(Node* target)
{
    ActionInterval::startWithTarget(target);
    inner_->startWithTarget(target);
}

void ActionEase::stop()
{
    inner_->stop();
    ActionInterval::stop();
}

void ActionEase::update(float t)
{
    if (target_ == nullptr)
        return;
    // Exact end points whatever the curve's rounding.
    inner_->update(t >= 1.0f ? 1.0f : (t <= 0.0f ? 0.0f : ease(t)));
}

EaseExponentialOut* EaseExponentialOut::create(ActionInterval* action)
{
    return makeEase(new EaseExponentialOut(), action);
}

EaseExponentialOut* EaseExponentialOut::clone() const
{
    // The inner action is cloned too, so both eases can run at once with separate start values.
    return keepSettings(EaseExponentialOut::create(inner_->clone()));
}

float EaseExponentialOut::ease(float t) const
{
    // At t = 1 this gives 1 - 2^-10, about 0.999, so update() supplies the end points itself.
    return 1.0f - std::pow(2.0f, -10.0f * t);
}

EaseExponentialIn* EaseExponentialIn::create(ActionInterval* action)
{
    return makeEase(new EaseExponentialIn(), action);
}

EaseExponentialIn* EaseExponentialIn::clone() const
{
    return keepSettings(EaseExponentialIn::create(inner_->clone()));
}

float EaseExponentialIn::ease(float t) const
{
    return std::pow(2.0f, 10.0f * (t - 1.0f));
}

EaseBackOut* EaseBackOut::create(ActionInterval* action)
{
    return makeEase(new EaseBackOut(), action);
}

EaseBackOut* EaseBackOut::clone() const
{
    return keepSettings(EaseBackOut::create(inner_->clone()));
}

float EaseBackOut::ease(float t) const
{
    const float u = t - 1.0f;
    // At t = 0.5, u is -0.5 and the result about 1.088: the inner action receives progress above
    // 1.
    return u * u * ((kBackOvershoot + 1.0f) * u + kBackOvershoot) + 1.0f;
}

EaseBackIn* EaseBackIn::create(ActionInterval* action)
{
    return makeEase(new EaseBackIn(), action);
}

EaseBackIn* EaseBackIn::clone() const
{
    return keepSettings(EaseBackIn::create(inner_->clone()));
}

float EaseBackIn::ease(float t) const
{
    // At t = 0.5 this gives about -0.088, so the inner action receives negative progress.
    return t * t * ((kBackOvershoot + 1.0f) * t - kBackOvershoot);
}

} // namespace engine
