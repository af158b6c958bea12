/*
 * Changes node properties over time and combines other actions. The simple actions record the
 * node's state in startWithTarget() and then set absolute values computed from it in update(), so
 * skipped or uneven frames add no drift. Sequence and Spawn turn their own progress back into
 * seconds and drive their parts through update(), while RepeatForever forwards step() so that its
 * inner action keeps its own clock. Containers retain their parts, clone them deeply, and watch
 * target_ because a part may stop the whole container while it runs.
 */
#include "engine/actions/ActionInterval.h"

#include "engine/base/Log.h"
#include "engine/scene/Node.h"

#include <algorithm>
#include <cmath>

namespace engine
{

namespace
{

// A negative duration becomes 0 here, so the create() functions can pass on what they were given.
template <class T> T* autoreleased(T* action, float duration)
{
    action->setDuration(std::max(duration, 0.0f));
    action->autorelease();
    return action;
}

// Exact at both ends, so a finished action leaves its target exactly on the end value; eased
// progress beyond 0..1 (overshoot) extrapolates.
float lerp(float from, float to, float t)
{
    if (t == 1.0f)
        return to;
    if (t == 0.0f)
        return from;
    // With from = 10 and to = 20, t = 1.1 gives 21 and t = -0.1 gives 9.
    return from + (to - from) * t;
}

// Rounds to the nearest integer and clamps the result, not the end value. Going from 200 to 300, t
// = 0.5 gives 250, and the channel then stays at 255 from about t = 0.55 on.
uint8_t lerpByte(int from, int to, float t)
{
    const float v = lerp(static_cast<float>(from), static_cast<float>(to), t);
    return static_cast<uint8_t>(std::clamp(std::lround(v), 0L, 255L));
}

// Slack in seconds for comparing times, since progress times duration may land just short of a
// boundary.
constexpr double kEpsilon = Action::TIME_EPSILON;

} // namespace

// --- MoveBy / MoveTo ---

MoveBy* MoveBy::create(float duration, const Vec2& delta)
{
    MoveBy* action = new MoveBy();
    action->delta_ = delta;
    return autoreleased(action, duration);
}

MoveBy* MoveBy::clone() const
{
    return keepSettings(MoveBy::create(duration_, delta_));
}

void MoveBy::startWithTarget(Node* target)
{
    ActionInterval::startWithTarget(target);
    // Read at start and not at creation, so a move placed later in a sequence begins where the
    // earlier parts left the node.
    start_ = target->getPosition();
}

void MoveBy::update(float t)
{
    if (target_ == nullptr)
        return;
    // The position is set outright, so whatever else moves the node during this action is
    // overwritten on the next update.
    const Vec2 end = start_ + delta_;
    target_->setPosition(lerp(start_.x, end.x, t), lerp(start_.y, end.y, t));
}

MoveTo* MoveTo::create(float duration, const Vec2& position)
{
    MoveTo* action = new MoveTo();
    action->end_ = position;
    return autoreleased(action, duration);
}

MoveTo* MoveTo::clone() const
{
    // Copies end_ and not delta_, which has no meaning until the action has started.
    return keepSettings(MoveTo::create(duration_, end_));
}

void MoveTo::startWithTarget(Node* target)
{
    MoveBy::startWithTarget(target);
    // Must follow the base call, which fills start_. Recomputing on every start lets a repeated
    // action head for the same point from wherever the node is now.
    delta_ = end_ - start_;
}

// --- ScaleTo ---

ScaleTo* ScaleTo::create(float duration, float scale)
{
    return create(duration, scale, scale);
}

ScaleTo* ScaleTo::create(float duration, float scaleX, float scaleY)
{
    ScaleTo* action = new ScaleTo();
    action->endX_ = scaleX;
    action->endY_ = scaleY;
    return autoreleased(action, duration);
}

ScaleTo* ScaleTo::clone() const
{
    return keepSettings(ScaleTo::create(duration_, endX_, endY_));
}

void ScaleTo::startWithTarget(Node* target)
{
    ActionInterval::startWithTarget(target);
    startX_ = target->getScaleX();
    startY_ = target->getScaleY();
}

void ScaleTo::update(float t)
{
    if (target_ != nullptr)
        target_->setScale(lerp(startX_, endX_, t), lerp(startY_, endY_, t));
}

// --- RotateBy ---

RotateBy* RotateBy::create(float duration, float degrees)
{
    RotateBy* action = new RotateBy();
    action->delta_ = degrees;
    return autoreleased(action, duration);
}

RotateBy* RotateBy::clone() const
{
    return keepSettings(RotateBy::create(duration_, delta_));
}

void RotateBy::startWithTarget(Node* target)
{
    ActionInterval::startWithTarget(target);
    start_ = target->getRotation();
}

void RotateBy::update(float t)
{
    // Interpolates plain degrees without wrapping, so a delta of 720 makes two full turns.
    if (target_ != nullptr)
        target_->setRotation(lerp(start_, start_ + delta_, t));
}

// --- fades ---

FadeTo* FadeTo::create(float duration, uint8_t opacity)
{
    FadeTo* action = new FadeTo();
    action->end_ = opacity;
    return autoreleased(action, duration);
}

FadeTo* FadeTo::clone() const
{
    return keepSettings(FadeTo::create(duration_, end_));
}

void FadeTo::startWithTarget(Node* target)
{
    ActionInterval::startWithTarget(target);
    start_ = target->getOpacity();
}

void FadeTo::update(float t)
{
    if (target_ != nullptr)
        target_->setOpacity(lerpByte(start_, end_, t));
}

FadeIn* FadeIn::create(float duration)
{
    FadeIn* action = new FadeIn();
    // Only the end value is fixed: the fade begins at the node's current opacity, so a node
    // already at 255 shows no change.
    action->end_ = 255;
    return autoreleased(action, duration);
}

FadeIn* FadeIn::clone() const
{
    return keepSettings(FadeIn::create(duration_));
}

FadeOut* FadeOut::create(float duration)
{
    FadeOut* action = new FadeOut();
    action->end_ = 0;
    return autoreleased(action, duration);
}

FadeOut* FadeOut::clone() const
{
    return keepSettings(FadeOut::create(duration_));
}

// --- TintBy ---

TintBy* TintBy::create(float duration, int16_t deltaRed, int16_t deltaGreen, int16_t deltaBlue)
{
    TintBy* action = new TintBy();
    action->delta_[0] = deltaRed;
    action->delta_[1] = deltaGreen;
    action->delta_[2] = deltaBlue;
    return autoreleased(action, duration);
}

TintBy* TintBy::clone() const
{
    // The casts lose nothing, because create() took these values as int16_t.
    return keepSettings(TintBy::create(duration_, static_cast<int16_t>(delta_[0]), static_cast<int16_t>(delta_[1]),
                                       static_cast<int16_t>(delta_[2])));
}

void TintBy::startWithTarget(Node* target)
{
    ActionInterval::startWithTarget(target);
    const Color3B c = target->getColor();
    start_[0] = c.r;
    start_[1] = c.g;
    start_[2] = c.b;
}

void TintBy::update(float t)
{
    if (target_ == nullptr)
        return;
    // The sums are ints and may leave 0..255; lerpByte() clamps each channel. A start of 100 with
    // a delta of -150 aims at -50 and stays at 0 once it gets there.
    target_->setColor(Color3B{lerpByte(start_[0], start_[0] + delta_[0], t),
                              lerpByte(start_[1], start_[1] + delta_[1], t),
                              lerpByte(start_[2], start_[2] + delta_[2], t)});
}

// --- DelayTime ---

DelayTime* DelayTime::create(float duration)
{
    return autoreleased(new DelayTime(), duration);
}

DelayTime* DelayTime::clone() const
{
    return keepSettings(DelayTime::create(duration_));
}

// The delay works through its duration alone, which pushes back the start times of the parts after
// it in a Sequence.
void DelayTime::update(float /*t*/)
{
}

// --- Sequence ---

Sequence* Sequence::create(const std::vector<FiniteTimeAction*>& actions)
{
    Sequence* sequence = new Sequence();
    if (!sequence->initWithActions(actions))
    {
        delete sequence;
        ENGINE_LOG_ERROR("ACTION", "Sequence: no action to run");
        return nullptr;
    }
    sequence->autorelease();
    return sequence;
}

bool Sequence::initWithActions(const std::vector<FiniteTimeAction*>& actions)
{
    double total = 0.0;
    for (FiniteTimeAction* action : actions)
    {
        if (action == nullptr)
            continue;
        action->retain();
        actions_.push_back(action);
        // Parts of 0.5, 0 and 1 seconds get starts 0, 0.5 and 0.5 and a total of 1.5. Summing in
        // double keeps float rounding from building up over a long list. starts_ and actions_ must
        // stay the same length.
        starts_.push_back(total);
        total += static_cast<double>(action->getDuration());
    }
    duration_ = static_cast<float>(total);
    return !actions_.empty();
}

Sequence::~Sequence()
{
    for (FiniteTimeAction* action : actions_)
        action->release();
}

Sequence* Sequence::clone() const
{
    std::vector<FiniteTimeAction*> copies;
    copies.reserve(actions_.size());
    // Each part is cloned because a part holds running state of its own and cannot serve two
    // sequences at once.
    for (const FiniteTimeAction* action : actions_)
        copies.push_back(action->clone());
    return keepSettings(Sequence::create(copies));
}

void Sequence::startWithTarget(Node* target)
{
    ActionInterval::startWithTarget(target);
    // No part is started yet. update() starts each one when its turn comes, so that it reads the
    // node as the earlier parts left it.
    next_ = 0;
    currentStarted_ = false;
}

void Sequence::stop()
{
    // Only the current part can be running: earlier ones were stopped as they finished and later
    // ones have not started.
    if (currentStarted_ && next_ < actions_.size())
        actions_[next_]->stop();
    currentStarted_ = false;
    ActionInterval::stop();
}

// One call may finish several parts. With parts of 0.5, 0 and 1 seconds, t = 0.5 means now = 0.75:
// the first two are completed and stopped, then the third starts and gets 0.25. next_ only moves
// forward here, so progress that falls back, as under an ease, does not reopen a finished part.
void Sequence::update(float t)
{
    // At the end the time comparisons are bypassed, so rounding cannot leave a last part
    // unfinished.
    const bool atEnd = t >= 1.0f;
    const double now = static_cast<double>(t) * static_cast<double>(duration_);
    while (next_ < actions_.size() && target_ != nullptr)
    {
        FiniteTimeAction* part = actions_[next_];
        const double start = starts_[next_];
        const double length = static_cast<double>(part->getDuration());
        if (!currentStarted_)
        {
            if (!atEnd && now < start - kEpsilon)
                return;
            part->startWithTarget(target_);
            currentStarted_ = true;
        }
        if (atEnd || now >= start + length - kEpsilon)
        {
            // Finish this part on this frame, then move on: a call placed after it runs now.
            part->update(1.0f);
            // currentStarted_ is still true during the call above, so a stop() made from inside it
            // has already stopped this part.
            if (target_ == nullptr)
                return; // the part stopped the whole sequence (e.g. removed the node with cleanup)
            part->stop();
            currentStarted_ = false;
            ++next_;
            continue;
        }
        // The epsilon lets a part start slightly early, which would make its progress negative
        // without the clamp.
        part->update(length > 0.0 ? std::clamp(static_cast<float>((now - start) / length), 0.0f, 1.0f) : 1.0f);
        return;
    }
}

// --- Spawn ---

Spawn* Spawn::create(const std::vector<FiniteTimeAction*>& actions)
{
    Spawn* spawn = new Spawn();
    if (!spawn->initWithActions(actions))
    {
        delete spawn;
        ENGINE_LOG_ERROR("ACTION", "Spawn: no action to run");
        return nullptr;
    }
    spawn->autorelease();
    return spawn;
}

bool Spawn::initWithActions(const std::vector<FiniteTimeAction*>& actions)
{
    float longest = 0.0f;
    for (FiniteTimeAction* action : actions)
    {
        if (action == nullptr)
            continue;
        action->retain();
        actions_.push_back(action);
        longest = std::max(longest, action->getDuration());
    }
    duration_ = longest;
    // One flag for each retained part, at the same index; skipped null entries get none.
    finished_.assign(actions_.size(), false);
    return !actions_.empty();
}

Spawn::~Spawn()
{
    for (FiniteTimeAction* action : actions_)
        action->release();
}

Spawn* Spawn::clone() const
{
    std::vector<FiniteTimeAction*> copies;
    copies.reserve(actions_.size());
    for (const FiniteTimeAction* action : actions_)
        copies.push_back(action->clone());
    return keepSettings(Spawn::create(copies));
}

void Spawn::startWithTarget(Node* target)
{
    ActionInterval::startWithTarget(target);
    finished_.assign(actions_.size(), false);
    // All parts start now, so they read the same initial node state, unlike those of a Sequence.
    for (FiniteTimeAction* action : actions_)
        action->startWithTarget(target);
}

void Spawn::stop()
{
    // Finished parts were stopped in update() and are passed over; marking all of them finished
    // afterwards keeps a second stop() from reaching them again.
    for (size_t i = 0; i < actions_.size(); ++i)
        if (!finished_[i])
            actions_[i]->stop();
    finished_.assign(actions_.size(), true);
    ActionInterval::stop();
}

void Spawn::update(float t)
{
    const bool atEnd = t >= 1.0f;
    const double now = static_cast<double>(t) * static_cast<double>(duration_);
    for (size_t i = 0; i < actions_.size() && target_ != nullptr; ++i)
    {
        if (finished_[i])
            continue;
        FiniteTimeAction* part = actions_[i];
        const double length = static_cast<double>(part->getDuration());
        // With parts of 1 and 2 seconds, t = 0.5 means now = 1: the first is finished and the
        // second gets 0.5. An instant part has length 0 and finishes on the first update at t = 0
        // or later.
        if (atEnd || now >= length - kEpsilon)
        {
            // Set before the update, so that if the part stops the whole spawn, Spawn::stop()
            // skips it and the stop() below is the only one.
            finished_[i] = true;
            part->update(1.0f);
            part->stop();
        }
        else
        {
            part->update(std::clamp(static_cast<float>(now / length), 0.0f, 1.0f));
        }
    }
}

// --- RepeatForever ---

RepeatForever* RepeatForever::create(ActionInterval* action)
{
    if (action == nullptr)
    {
        ENGINE_LOG_ERROR("ACTION", "RepeatForever: null action");
        return nullptr;
    }
    RepeatForever* repeat = new RepeatForever();
    action->retain();
    repeat->inner_ = action;
    return autoreleased(repeat, action->getDuration());
}

RepeatForever::~RepeatForever()
{
    if (inner_ != nullptr)
        inner_->release();
}

RepeatForever* RepeatForever::clone() const
{
    return keepSettings(RepeatForever::create(inner_->clone()));
}

bool RepeatForever::isDone() const
{
    // ActionManager therefore does not remove it as finished; it runs until it is stopped or
    // removed.
    return false;
}

void RepeatForever::startWithTarget(Node* target)
{
    ActionInterval::startWithTarget(target);
    inner_->startWithTarget(target);
}

void RepeatForever::stop()
{
    inner_->stop();
    ActionInterval::stop();
}

// Passes real time to the inner action instead of deriving progress from this action's own
// duration.
void RepeatForever::step(float dt)
{
    if (target_ == nullptr)
        return;
    inner_->step(dt);
    // Carry the part of the frame beyond the end of a round into the next one; a round of no
    // length restarts once per frame so that it cannot spin.
    while (target_ != nullptr && inner_->isDone())
    {
        // Must be read before the restart. A 0.5 second round that ends with 0.65 elapsed leaves
        // 0.15 for the next; a long frame can pass through several rounds in this loop.
        const double over = inner_->getElapsed() - static_cast<double>(inner_->getDuration());
        inner_->stop();
        inner_->startWithTarget(target_);
        if (inner_->getDuration() <= static_cast<float>(kEpsilon) || over <= 0.0)
            break;
        inner_->step(static_cast<float>(over));
    }
}

// Used when a container or an ease drives this action by progress: t then covers a single round
// and nothing restarts.
void RepeatForever::update(float t)
{
    if (target_ != nullptr)
        inner_->update(t);
}

} // namespace engine
