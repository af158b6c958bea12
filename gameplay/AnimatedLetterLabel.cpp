/*
 * Plays entrances, emphasis effects and an exit by running engine actions on a label's letter
 * sprites. An effect first checks that there are enough sprites, puts the letters in their start
 * state where it needs one, and usually hands a template action to a runner that gives each letter
 * its own clone after a growing delay. The last letter to start also carries the finishing step,
 * which calls the callback and may remove the label. Movements are relative to where the letters
 * stand, so an entrance should start from a label at rest.
 */
#include "gameplay/AnimatedLetterLabel.h"

#include "engine/actions/ActionEase.h"
#include "engine/actions/ActionInstant.h"
#include "engine/actions/ActionInterval.h"
#include "engine/base/Log.h"
#include "engine/base/Ref.h"
#include "engine/runtime/Director.h"
#include "engine/scene/Sprite.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <utility>

using engine::FiniteTimeAction;
using engine::Sprite;
using engine::Vec2;

namespace
{

constexpr const char* TAG = "LABEL";
constexpr float PI = std::numbers::pi_v<float>;

// Falls to the end and bounces on it three times, each bounce smaller (the classic bounce curve).
class EaseBounceOut : public engine::ActionEase
{
  public:
    static EaseBounceOut* create(engine::ActionInterval* action)
    {
        auto* ease = new EaseBounceOut();
        return engine::autoreleaseIfInit(ease, ease->initWithAction(action));
    }
    // The inner action is cloned too, because each letter's copy of the ease needs an inner action
    // with a target of its own.
    EaseBounceOut* clone() const override
    {
        return keepSettings(create(inner_->clone()));
    }
    // Four pieces of one parabola. k is 2.75 squared, so the first piece reaches 1 at t = 1/2.75;
    // each later piece shifts t to its own middle, where the curve dips to 0.75, 0.9375 and
    // 0.984375. For t = 0.5 the second piece applies: t becomes about -0.045 and the result is
    // about 0.766. At t = 1 the last piece gives 1.
    float ease(float t) const override
    {
        constexpr float k = 7.5625f;
        if (t < 1.0f / 2.75f)
            return k * t * t;
        if (t < 2.0f / 2.75f)
        {
            t -= 1.5f / 2.75f;
            return k * t * t + 0.75f;
        }
        if (t < 2.5f / 2.75f)
        {
            t -= 2.25f / 2.75f;
            return k * t * t + 0.9375f;
        }
        t -= 2.625f / 2.75f;
        return k * t * t + 0.984375f;
    }

  private:
    EaseBounceOut() = default;
};

// Overshoots the end and rings about it like a spring, settling within the duration.
class EaseElasticOut : public engine::ActionEase
{
  public:
    static EaseElasticOut* create(engine::ActionInterval* action)
    {
        auto* ease = new EaseElasticOut();
        return engine::autoreleaseIfInit(ease, ease->initWithAction(action));
    }
    EaseElasticOut* clone() const override
    {
        return keepSettings(create(inner_->clone()));
    }
    // A sine wave about 1 whose swing halves with every tenth of the duration. At t = 0 the
    // quarter-period shift makes the sine -1, so the result is 0; at t = 0.15 it is about 1.35,
    // the overshoot; by t = 1 the swing is down to 2^-10, about a thousandth of the distance.
    float ease(float t) const override
    {
        constexpr float period = 0.3f;
        return std::pow(2.0f, -10.0f * t) * std::sin((t - period / 4.0f) * (2.0f * PI) / period) + 1.0f;
    }

  private:
    EaseElasticOut() = default;
};

// Turns a hue into a colour. Negative hues count as 0 and those from 360 up wrap round. For 90
// degrees h is 1.5 and x is 0.5, so case 1 gives red 128, green 255, blue 0.
engine::Color3B rainbowAt(float hueDegrees)
{
    // Full saturation and value: the hue's place between two of the six primary corners.
    const float h = std::fmod(std::max(0.0f, hueDegrees), 360.0f) / 60.0f;
    // The channel that is changing within the sector: x climbs from 0 to 1 in the even sectors and
    // falls back to 0 in the odd ones, so that neighbouring sectors meet without a step.
    const float x = 1.0f - std::fabs(std::fmod(h, 2.0f) - 1.0f);
    float r = 0.0f, g = 0.0f, b = 0.0f;
    // h is at least 0 and below 6, so the default case is sector 5, magenta back to red.
    switch (static_cast<int>(h))
    {
    case 0:
        r = 1.0f, g = x;
        break;
    case 1:
        r = x, g = 1.0f;
        break;
    case 2:
        g = 1.0f, b = x;
        break;
    case 3:
        g = x, b = 1.0f;
        break;
    case 4:
        r = x, b = 1.0f;
        break;
    default:
        r = 1.0f, b = x;
        break;
    }
    auto byte = [](float v) { return static_cast<uint8_t>(std::lround(v * 255.0f)); };
    return engine::Color3B{byte(r), byte(g), byte(b)};
}

// Takes the target once around the colour circle, blending in from its own colour and back out to
// it, which it has again exactly at the end.
class HueCycle : public engine::ActionInterval
{
  public:
    static HueCycle* create(float duration)
    {
        auto* action = new HueCycle();
        return engine::autoreleaseIfInit(action, action->initWithDuration(duration));
    }
    HueCycle* clone() const override
    {
        return keepSettings(create(duration_));
    }
    // The colour is read when the action starts, not when it is created. Each letter's clone
    // therefore comes back to that letter's own colour, as it was when its delay ran out.
    void startWithTarget(engine::Node* target) override
    {
        ActionInterval::startWithTarget(target);
        start_ = target->getColor();
    }
    void update(float t) override
    {
        if (target_ == nullptr)
            return;
        // The saved colour is set directly at the end, since the sine of a rounded pi and the
        // mixing should not decide the final value.
        if (t >= 1.0f)
        {
            target_->setColor(start_);
            return;
        }
        const engine::Color3B hue = rainbowAt(360.0f * t);
        // The weight is 0 at both ends and 1 in the middle. At t = 0.5 the hue is 180 and the
        // target is pure cyan; a sixth of the way in, the hue is yellow at half weight, so a white
        // letter shows about (255, 255, 128).
        const float weight = std::sin(PI * std::clamp(t, 0.0f, 1.0f));
        auto mix = [weight](uint8_t from, uint8_t to) {
            return static_cast<uint8_t>(
                std::lround(static_cast<float>(from) * (1.0f - weight) + static_cast<float>(to) * weight));
        };
        target_->setColor(engine::Color3B{mix(start_.r, hue.r), mix(start_.g, hue.g), mix(start_.b, hue.b)});
    }

  private:
    HueCycle() = default;
    engine::Color3B start_ = engine::Color3B::white();
};

// Moves the target along a spiral that winds in onto `rest`: it starts `radius` away at the angle
// `startAngle` (radians) and turns `turns` times on the way, easing out as it arrives.
class SpiralIn : public engine::ActionInterval
{
  public:
    static SpiralIn* create(float duration, const Vec2& rest, float radius, float startAngle, float turns)
    {
        auto* action = new SpiralIn();
        action->rest_ = rest;
        action->radius_ = radius;
        action->startAngle_ = startAngle;
        action->turns_ = turns;
        return engine::autoreleaseIfInit(action, action->initWithDuration(duration));
    }
    SpiralIn* clone() const override
    {
        return keepSettings(create(duration_, rest_, radius_, startAngle_, turns_));
    }
    // Where the spiral begins.
    Vec2 startPoint() const
    {
        // The same point as update(0) gives, where the whole radius is left and no turn has been
        // made. A letter placed here while it waits does not jump when its spiral begins.
        return Vec2(rest_.x + radius_ * std::cos(startAngle_), rest_.y + radius_ * std::sin(startAngle_));
    }
    void update(float t) override
    {
        if (target_ == nullptr)
            return;
        // This comes to (1 - t) cubed, the share of the radius still to go. At t = 0.5 it is
        // 0.125: with a radius of 160 the target is 20 away from rest and has made seven eighths
        // of its turns. At t = 1 it is 0, so the target lands on rest_ whatever the angle.
        const float left = 1.0f - (1.0f - std::pow(1.0f - std::clamp(t, 0.0f, 1.0f), 3.0f)); // cubic ease-out
        const float angle = startAngle_ + turns_ * 2.0f * PI * (1.0f - left);
        // The position is absolute, so another action that moves the same target at the same time
        // would be overwritten here.
        target_->setPosition(rest_.x + radius_ * left * std::cos(angle), rest_.y + radius_ * left * std::sin(angle));
    }

  private:
    SpiralIn() = default;
    Vec2 rest_;
    float radius_ = 0.0f;
    float startAngle_ = 0.0f;
    float turns_ = 0.0f;
};

} // namespace

// ---------------------------------------------------------------------------------------------
// Creation.

AnimatedLetterLabel* AnimatedLetterLabel::createWithBMFont(const std::string& fontFile, const std::string& text,
                                                           engine::TextHAlignment /*alignment*/, int maxLineWidth,
                                                           const Vec2& imageOffset)
{
    auto* label = new AnimatedLetterLabel();
    // From here on the autorelease pool answers for the label, so the later failure path can
    // return nullptr without deleting it.
    if (engine::autoreleaseIfInit(label, label->init()) == nullptr)
        return nullptr;
    label->setString(text);
    // A negative width counts as 0.
    label->setMaxLineWidth(static_cast<float>(std::max(0, maxLineWidth)));
    if (!label->setBMFontFilePath(fontFile, imageOffset))
        return nullptr; // the pool frees it
    return label;
}

AnimatedLetterLabel* AnimatedLetterLabel::createWithTTF(const std::string& text, const std::string& fontFile,
                                                        float size, const engine::Size& dimensions,
                                                        engine::TextHAlignment hAlignment,
                                                        engine::TextVAlignment vAlignment)
{
    auto* label = new AnimatedLetterLabel();
    if (engine::autoreleaseIfInit(label, label->init()) == nullptr)
        return nullptr;
    label->setString(text);
    label->setAlignment(hAlignment, vAlignment);
    label->setDimensions(dimensions.width, dimensions.height);
    // As with the bitmap font, a font that cannot be set gives nullptr and the label is left to
    // the pool.
    if (!label->setTTFConfig(engine::TTFConfig(fontFile, size)))
        return nullptr;
    return label;
}

// ---------------------------------------------------------------------------------------------
// Letters.

int AnimatedLetterLabel::numLetters()
{
    return getStringLength();
}

// Gives nullptr with a warning for an index outside the text. Callers test the result even for an
// index in range, as a letter may have no sprite.
Sprite* AnimatedLetterLabel::letterAt(int index)
{
    if (index < 0 || index >= numLetters())
    {
        ENGINE_LOG_WARN(TAG, "letter %d of a %d-letter label does not exist", index, numLetters());
        return nullptr;
    }
    return getLetter(index);
}

// Collects the sprites that exist, in text order. Letters without one are left out, so the list
// may be shorter than numLetters() and a place in it is not a letter index: five letters, one of
// them without a sprite, give four entries, and the staggered runs time themselves by four.
std::vector<Sprite*> AnimatedLetterLabel::letterSprites()
{
    std::vector<Sprite*> sprites;
    const int count = numLetters();
    sprites.reserve(static_cast<size_t>(count));
    for (int i = 0; i < count; ++i)
        if (Sprite* letter = getLetter(i))
            sprites.push_back(letter);
    return sprites;
}

void AnimatedLetterLabel::setCharScale(int index, float scale)
{
    if (Sprite* letter = letterAt(index))
        letter->setScale(scale);
}

void AnimatedLetterLabel::setCharOpacity(int index, uint8_t opacity)
{
    if (Sprite* letter = letterAt(index))
        letter->setOpacity(opacity);
}

void AnimatedLetterLabel::setCharRotation(int index, float degrees)
{
    if (Sprite* letter = letterAt(index))
        letter->setRotation(degrees);
}

// The letter runs a clone, so the caller can use the same action again on another letter. Nothing
// happens for a null action or a letter that does not exist.
void AnimatedLetterLabel::runActionOnSpriteAtIndex(int index, FiniteTimeAction* action)
{
    Sprite* letter = letterAt(index);
    if (letter != nullptr && action != nullptr)
        letter->runAction(action->clone());
}

void AnimatedLetterLabel::setAllCharsScale(float scale)
{
    for (Sprite* letter : letterSprites())
        letter->setScale(scale);
}

void AnimatedLetterLabel::setAllCharsOpacity(uint8_t opacity)
{
    for (Sprite* letter : letterSprites())
        letter->setOpacity(opacity);
}

void AnimatedLetterLabel::setAllCharsRotation(float degrees)
{
    for (Sprite* letter : letterSprites())
        letter->setRotation(degrees);
}

// Shifts each letter from where it is now, so calls add up. Entrances that use it must bring the
// letters back with a MoveBy of the opposite offset.
void AnimatedLetterLabel::offsetAllCharsPositionBy(const Vec2& offset)
{
    for (Sprite* letter : letterSprites())
        letter->setPosition(letter->getPosition() + offset);
}

// Letters stay as the stopped actions left them, perhaps half faded or out of place. A finishing
// step still waiting in the last letter's sequence goes too, so its callback and removal do not
// happen.
void AnimatedLetterLabel::stopActionsOnAllSprites()
{
    for (Sprite* letter : letterSprites())
        letter->stopAllActions();
}

// ---------------------------------------------------------------------------------------------
// Runs.

FiniteTimeAction* AnimatedLetterLabel::finishStep(bool removeOnCompletion, std::function<void()> callback)
{
    // The step holds a bare pointer to the label. It is meant for an action on one of the label's
    // own letters, and takes a reference only once it runs.
    return engine::CallFunc::create([this, removeOnCompletion, callback = std::move(callback)] {
        engine::RefPtr<AnimatedLetterLabel> keep(this); // the callback may let go of the label
        if (callback)
            callback();
        // The parent is looked up after the callback, which may already have removed the label.
        // Removal is a new action on the label rather than a direct call, because this code runs
        // inside the sequence of one of its letters.
        if (removeOnCompletion && getParent() != nullptr)
            runAction(engine::RemoveSelf::create());
    });
}

// Starts a clone on every letter sprite at once. With a null action or no sprites it does nothing,
// and then the callback is not called and the label is not removed.
void AnimatedLetterLabel::runActionOnAllSprites(FiniteTimeAction* action, bool removeOnCompletion,
                                                std::function<void()> callback)
{
    if (action == nullptr)
        return;
    const std::vector<Sprite*> letters = letterSprites();
    for (size_t i = 0; i < letters.size(); ++i)
    {
        // All clones last equally long, so the end of the last letter's clone is the end of the
        // run. Only that one letter takes the finishing step, which is why the callback can be
        // moved inside the loop.
        if (i + 1 < letters.size())
            letters[i]->runAction(action->clone());
        else
            letters[i]->runAction(
                engine::Sequence::create(action->clone(), finishStep(removeOnCompletion, std::move(callback))));
    }
}

// Starts one clone per letter, with the starts spread evenly over `duration`. Five letters and a
// duration of 1 give a step of 0.25 and starts at 0, 0.25, 0.5, 0.75 and 1, so the whole run takes
// `duration` plus the length of the action. A negative duration counts as 0 and starts all letters
// together.
void AnimatedLetterLabel::runStaggered(FiniteTimeAction* action, float duration, bool removeOnCompletion,
                                       std::function<void()> callback, bool reverse)
{
    if (action == nullptr)
        return;
    const std::vector<Sprite*> letters = letterSprites();
    const size_t n = letters.size();
    // The step divides by n - 1, so a single letter cannot be staggered. A refused run calls no
    // callback and removes nothing.
    if (n < 2)
    {
        ENGINE_LOG_WARN(TAG, "a staggered run needs two letters or more; this label has %zu", n);
        return;
    }
    const float step = std::max(0.0f, duration) / static_cast<float>(n - 1);
    for (size_t k = 0; k < n; ++k)
    {
        // k counts starts, not places in the text: in reverse, k = 0 is the last letter.
        Sprite* letter = letters[reverse ? n - 1 - k : k];
        std::vector<FiniteTimeAction*> parts{engine::DelayTime::create(step * static_cast<float>(k)), action->clone()};
        // The letter that starts last also ends last, as the clones are equally long. In a reverse
        // run that is the first letter of the text.
        if (k + 1 == n)
            parts.push_back(finishStep(removeOnCompletion, std::move(callback)));
        letter->runAction(engine::Sequence::create(parts));
    }
}

void AnimatedLetterLabel::runActionOnAllSpritesSequentially(FiniteTimeAction* action, float duration,
                                                            bool removeOnCompletion, std::function<void()> callback)
{
    runStaggered(action, duration, removeOnCompletion, std::move(callback), false);
}

void AnimatedLetterLabel::runActionOnAllSpritesSequentiallyReverse(FiniteTimeAction* action, float duration,
                                                                   bool removeOnCompletion,
                                                                   std::function<void()> callback)
{
    runStaggered(action, duration, removeOnCompletion, std::move(callback), true);
}

// ---------------------------------------------------------------------------------------------
// Ready-made effects.

bool AnimatedLetterLabel::canAnimate(const char* effect)
{
    // Effects ask this before they touch the letters. If they hid or moved them first and the
    // staggered run then refused, the letters would stay hidden or out of place.
    const size_t n = letterSprites().size();
    if (n >= 2)
        return true;
    ENGINE_LOG_WARN(TAG, "%s needs two letters or more; this label has %zu", effect, n);
    return false;
}

// Each letter pops in from 1.3 times its size. The start state is set on all letters at once, so
// those still waiting for their turn stay invisible. With a duration of 1 the last letter starts
// at 1 s and is done at 1.18 s.
void AnimatedLetterLabel::animateInTypewriter(float duration)
{
    if (!canAnimate("typewriter"))
        return;
    setAllCharsOpacity(0);
    setAllCharsScale(1.3f);
    runActionOnAllSpritesSequentially(
        engine::Spawn::create(engine::FadeIn::create(0.05f),
                              engine::EaseBackOut::create(engine::ScaleTo::create(0.18f, 1.0f))),
        duration);
}

// Moves the letters out by `offset` and lets each glide back by the opposite amount, so they end
// where they stood. It does not check the number of letters itself; callers must ask canAnimate
// first.
void AnimatedLetterLabel::animateInFlyInFrom(const Vec2& offset, float duration)
{
    offsetAllCharsPositionBy(offset);
    setAllCharsOpacity(0);
    runActionOnAllSpritesSequentially(
        engine::Spawn::create(engine::EaseExponentialOut::create(engine::MoveBy::create(0.6f, Vec2() - offset)),
                              engine::FadeIn::create(0.25f)),
        duration);
}

// The offset is one full visible width, so the distance follows the screen and not the length of
// the text. The vertical variants use half the visible height.
void AnimatedLetterLabel::animateInFlyInFromLeft(float duration)
{
    if (canAnimate("fly-in"))
        animateInFlyInFrom(Vec2(-engine::Director::getInstance()->getVisibleSize().width, 0.0f), duration);
}

void AnimatedLetterLabel::animateInFlyInFromRight(float duration)
{
    if (canAnimate("fly-in"))
        animateInFlyInFrom(Vec2(engine::Director::getInstance()->getVisibleSize().width, 0.0f), duration);
}

void AnimatedLetterLabel::animateInFlyInFromTop(float duration)
{
    if (canAnimate("fly-in"))
        animateInFlyInFrom(Vec2(0.0f, 0.5f * engine::Director::getInstance()->getVisibleSize().height), duration);
}

void AnimatedLetterLabel::animateInFlyInFromBottom(float duration)
{
    if (canAnimate("fly-in"))
        animateInFlyInFrom(Vec2(0.0f, -0.5f * engine::Director::getInstance()->getVisibleSize().height), duration);
}

void AnimatedLetterLabel::animateInDropFromTop(float duration)
{
    if (!canAnimate("drop"))
        return;
    // The bounce curve carries the lift over to the rebounds: from 240 above, a letter springs
    // back up to 60, then 15, then just under 4 units above its place.
    const Vec2 lift(0.0f, 240.0f);
    offsetAllCharsPositionBy(lift);
    setAllCharsOpacity(0);
    runActionOnAllSpritesSequentially(
        engine::Spawn::create(EaseBounceOut::create(engine::MoveBy::create(0.7f, Vec2() - lift)),
                              engine::FadeIn::create(0.15f)),
        duration);
}

// Letters grow from nothing. No fade is needed, since a letter at scale 0 cannot be seen while it
// waits.
void AnimatedLetterLabel::animateInSwell(float duration)
{
    if (!canAnimate("swell"))
        return;
    setAllCharsScale(0.0f);
    runActionOnAllSpritesSequentially(engine::EaseBackOut::create(engine::ScaleTo::create(0.35f, 1.0f)), duration);
}

void AnimatedLetterLabel::animateInRevealFromLeft(float duration)
{
    if (!canAnimate("reveal"))
        return;
    for (Sprite* letter : letterSprites())
    {
        // Only the width starts at 0; the height is already 1, so the ScaleTo below opens the
        // letter sideways.
        letter->setScale(0.0f, 1.0f);
        letter->setOpacity(0);
    }
    runActionOnAllSpritesSequentially(
        engine::Spawn::create(engine::FadeIn::create(0.2f),
                              engine::EaseExponentialOut::create(engine::ScaleTo::create(0.3f, 1.0f))),
        duration);
}

// Emphasis for text already on show: no start state is set, and each letter grows to 1.35 and
// returns. It ends at scale 1, whatever scale the letter had before.
void AnimatedLetterLabel::animateSwell(float duration)
{
    if (!canAnimate("swell"))
        return;
    runActionOnAllSpritesSequentially(
        engine::Sequence::create(engine::EaseExponentialOut::create(engine::ScaleTo::create(0.15f, 1.35f)),
                                 engine::EaseBackOut::create(engine::ScaleTo::create(0.25f, 1.0f))),
        duration);
}

void AnimatedLetterLabel::animateRainbow(float duration)
{
    if (!canAnimate("rainbow"))
        return;
    // One cycle serves as the template; each letter's clone notes its own start colour.
    runActionOnAllSpritesSequentially(HueCycle::create(1.2f), duration);
}

// The rise and the fall are equal and opposite, so a jump that runs to its end leaves the letter
// where it was. With a height of 40 the first rebound after landing reaches 10.
void AnimatedLetterLabel::animateJump(float duration, float height)
{
    if (!canAnimate("jump"))
        return;
    runActionOnAllSpritesSequentially(
        engine::Sequence::create(engine::EaseExponentialOut::create(engine::MoveBy::create(0.18f, Vec2(0.0f, height))),
                                 EaseBounceOut::create(engine::MoveBy::create(0.35f, Vec2(0.0f, -height)))),
        duration);
}

// Stretches all letters together, without a stagger, and lets them spring back to scale 1. An
// amount of 0.5 gives 0.8 of the width and 1.5 of the height; the width stays above 0 only for
// amounts below 2.5.
void AnimatedLetterLabel::animateStretchElastic(float stretchDuration, float releaseDuration, float stretchAmount)
{
    if (!canAnimate("stretch"))
        return;
    // Taller and a little narrower, as a rubber letter pulled up.
    runActionOnAllSprites(
        engine::Sequence::create(engine::EaseExponentialOut::create(engine::ScaleTo::create(
                                     stretchDuration, 1.0f - 0.4f * stretchAmount, 1.0f + stretchAmount)),
                                 EaseElasticOut::create(engine::ScaleTo::create(releaseDuration, 1.0f))));
}

// Each letter starts turned back by the whole angle it is about to turn: two spins start at -720
// degrees and add 720. A negative count turns the other way, and 0 leaves only the growth and the
// fade.
void AnimatedLetterLabel::animateInSpin(float duration, int spins)
{
    if (!canAnimate("spin"))
        return;
    const float turn = 360.0f * static_cast<float>(spins);
    setAllCharsScale(0.0f);
    setAllCharsOpacity(0);
    setAllCharsRotation(-turn); // the turn ends exactly upright
    runActionOnAllSpritesSequentially(
        engine::Spawn::create(engine::EaseExponentialOut::create(engine::RotateBy::create(0.6f, turn)),
                              engine::EaseBackOut::create(engine::ScaleTo::create(0.5f, 1.0f)),
                              engine::FadeIn::create(0.3f)),
        duration);
}

void AnimatedLetterLabel::animateInVortex(float duration, int spins)
{
    animateInVortex(true, true, duration, spins);
}

// Builds its own staggered run instead of using runStaggered, because each letter needs a spiral
// with its own resting place and start angle, not a clone of one template.
void AnimatedLetterLabel::animateInVortex(bool clockwise, bool fadeIn, float duration, int spins)
{
    if (!canAnimate("vortex"))
        return;
    const std::vector<Sprite*> letters = letterSprites();
    const size_t n = letters.size();
    const engine::Size& size = getContentSize();
    // The circle follows the larger side of the label but is never smaller than 160: a label of
    // 400 by 100 gives 300, one of 200 by 50 gives 160 rather than 150.
    const float radius = std::max(160.0f, 0.75f * std::max(size.width, size.height));
    // Clockwise on the screen is a falling angle (y up).
    const float turns = (clockwise ? -1.0f : 1.0f) * static_cast<float>(std::max(0, spins));
    // canAnimate has made sure of two sprites or more, so the divisor is at least 1.
    const float step = std::max(0.0f, duration) / static_cast<float>(n - 1);
    for (size_t k = 0; k < n; ++k)
    {
        Sprite* letter = letters[k];
        // Letters spread round the circle, so that they arrive from every side.
        const float startAngle = 2.0f * PI * static_cast<float>(k) / static_cast<float>(n);
        // The letter's present position is taken as the resting place, so this must come before
        // the next line moves the letter out to the circle.
        SpiralIn* spiral = SpiralIn::create(0.9f, letter->getPosition(), radius, startAngle, turns);
        letter->setPosition(spiral->startPoint());
        letter->setScale(0.3f);
        std::vector<FiniteTimeAction*> together{spiral,
                                                engine::EaseBackOut::create(engine::ScaleTo::create(0.9f, 1.0f))};
        // Without the fade, letters waiting for their turn can be seen on the circle at 0.3 of
        // their size.
        if (fadeIn)
        {
            letter->setOpacity(0);
            together.push_back(engine::FadeIn::create(0.4f));
        }
        std::vector<FiniteTimeAction*> parts{engine::DelayTime::create(step * static_cast<float>(k)),
                                             engine::Spawn::create(together)};
        if (k + 1 == n)
            parts.push_back(finishStep(false, {}));
        letter->runAction(engine::Sequence::create(parts));
    }
}

// Brings the letters in from the right, holds them in place for 0.7 s, sends them out to the left
// and then removes the label. The last letter starts after 0.3 s and needs 1.6 s, so the label
// goes after about 1.9 s.
void AnimatedLetterLabel::flyPastAndRemove()
{
    // A staggered run would refuse so short a text and never reach its finishing step, so the
    // label is removed at once.
    if (!canAnimate("fly-past"))
    {
        removeFromParent();
        return;
    }
    const float width = engine::Director::getInstance()->getVisibleSize().width;
    // One width to the right here and two moves of one width to the left below: the first ends at
    // the letter's own place, the second a full width beyond it.
    offsetAllCharsPositionBy(Vec2(width, 0.0f));
    runActionOnAllSpritesSequentially(
        engine::Sequence::create(engine::EaseExponentialOut::create(engine::MoveBy::create(0.5f, Vec2(-width, 0.0f))),
                                 engine::DelayTime::create(0.7f),
                                 engine::EaseExponentialIn::create(engine::MoveBy::create(0.4f, Vec2(-width, 0.0f)))),
        0.3f, true);
}
