#pragma once
// Interval actions: move, scale, rotate, fade, tint, delay, sequence, spawn and repeat forever.
// Each create() returns an autoreleased action (nullptr only for a sequence or spawn of nothing).

#include "engine/actions/Action.h"
#include "engine/base/Types.h"

#include <type_traits>
#include <vector>

namespace engine
{

// Moves the target by `delta` from where it is when the action starts.
class MoveBy : public ActionInterval
{
  public:
    static MoveBy* create(float duration, const Vec2& delta);
    MoveBy* clone() const override;
    void startWithTarget(Node* target) override;
    void update(float t) override;

  protected:
    MoveBy() = default;
    Vec2 delta_;
    Vec2 start_;
};

// Moves the target to `position` (parent space).
class MoveTo : public MoveBy
{
  public:
    static MoveTo* create(float duration, const Vec2& position);
    MoveTo* clone() const override;
    void startWithTarget(Node* target) override;

  protected:
    MoveTo() = default;
    Vec2 end_;
};

// Scales the target to the given factors.
class ScaleTo : public ActionInterval
{
  public:
    static ScaleTo* create(float duration, float scale);
    static ScaleTo* create(float duration, float scaleX, float scaleY);
    ScaleTo* clone() const override;
    void startWithTarget(Node* target) override;
    void update(float t) override;

  protected:
    ScaleTo() = default;
    float endX_ = 1.0f, endY_ = 1.0f;
    float startX_ = 1.0f, startY_ = 1.0f;
};

// Turns the target by `degrees` (positive clockwise) from its rotation at start.
class RotateBy : public ActionInterval
{
  public:
    static RotateBy* create(float duration, float degrees);
    RotateBy* clone() const override;
    void startWithTarget(Node* target) override;
    void update(float t) override;

  protected:
    RotateBy() = default;
    float delta_ = 0.0f;
    float start_ = 0.0f;
};

// Changes the target's opacity to `opacity`.
class FadeTo : public ActionInterval
{
  public:
    static FadeTo* create(float duration, uint8_t opacity);
    FadeTo* clone() const override;
    void startWithTarget(Node* target) override;
    void update(float t) override;

  protected:
    FadeTo() = default;
    uint8_t end_ = 255;
    uint8_t start_ = 255;
};

// FadeTo 255.
class FadeIn : public FadeTo
{
  public:
    static FadeIn* create(float duration);
    FadeIn* clone() const override;

  protected:
    FadeIn() = default;
};

// FadeTo 0.
class FadeOut : public FadeTo
{
  public:
    static FadeOut* create(float duration);
    FadeOut* clone() const override;

  protected:
    FadeOut() = default;
};

// Adds (dr, dg, db) to the target's colour at start, each channel clamped to 0..255.
class TintBy : public ActionInterval
{
  public:
    static TintBy* create(float duration, int16_t deltaRed, int16_t deltaGreen, int16_t deltaBlue);
    TintBy* clone() const override;
    void startWithTarget(Node* target) override;
    void update(float t) override;

  protected:
    TintBy() = default;
    int delta_[3] = {0, 0, 0};
    int start_[3] = {255, 255, 255};
};

// Waits.
class DelayTime : public ActionInterval
{
  public:
    static DelayTime* create(float duration);
    DelayTime* clone() const override;
    void update(float t) override;

  protected:
    DelayTime() = default;
};

// Runs its actions one after the other; its duration is the sum. An instant action at the end of a
// part runs on the frame that part ends, never earlier.
class Sequence : public ActionInterval
{
  public:
    // Null entries are skipped; nullptr (and one log line) for no action at all.
    static Sequence* create(const std::vector<FiniteTimeAction*>& actions);
    // Sequence::create(a, b, c) (a trailing nullptr, as some callers write, is allowed).
    template <class... Actions>
    requires(sizeof...(Actions) > 0 &&
             (std::is_convertible_v<Actions, FiniteTimeAction*> && ...)) static Sequence* create(Actions... actions)
    {
        return create(std::vector<FiniteTimeAction*>{static_cast<FiniteTimeAction*>(actions)...});
    }
    ~Sequence() override;
    Sequence* clone() const override;
    void startWithTarget(Node* target) override;
    void stop() override;
    void update(float t) override;
    const std::vector<FiniteTimeAction*>& getActions() const
    {
        return actions_;
    }

  protected:
    Sequence() = default;
    bool initWithActions(const std::vector<FiniteTimeAction*>& actions);

    std::vector<FiniteTimeAction*> actions_; // retained
    std::vector<double> starts_;             // start time of each part
    size_t next_ = 0;                        // first part not yet finished
    bool currentStarted_ = false;
};

// Runs its actions together; its duration is the longest of theirs.
class Spawn : public ActionInterval
{
  public:
    static Spawn* create(const std::vector<FiniteTimeAction*>& actions);
    template <class... Actions>
    requires(sizeof...(Actions) > 0 &&
             (std::is_convertible_v<Actions, FiniteTimeAction*> && ...)) static Spawn* create(Actions... actions)
    {
        return create(std::vector<FiniteTimeAction*>{static_cast<FiniteTimeAction*>(actions)...});
    }
    ~Spawn() override;
    Spawn* clone() const override;
    void startWithTarget(Node* target) override;
    void stop() override;
    void update(float t) override;
    const std::vector<FiniteTimeAction*>& getActions() const
    {
        return actions_;
    }

  protected:
    Spawn() = default;
    bool initWithActions(const std::vector<FiniteTimeAction*>& actions);

    std::vector<FiniteTimeAction*> actions_; // retained
    std::vector<bool> finished_;
};

// Restarts its action each time it ends, for ever (the overshoot of a frame carries into the next
// round). Never done; its duration is that of one round.
class RepeatForever : public ActionInterval
{
  public:
    // nullptr (and one log line) for a null action.
    static RepeatForever* create(ActionInterval* action);
    ~RepeatForever() override;
    RepeatForever* clone() const override;
    bool isDone() const override;
    void startWithTarget(Node* target) override;
    void stop() override;
    void step(float dt) override;
    void update(float t) override;
    ActionInterval* getInnerAction() const
    {
        return inner_;
    }

  protected:
    RepeatForever() = default;
    ActionInterval* inner_ = nullptr; // retained
};

} // namespace engine
