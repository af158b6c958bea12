#pragma once
// A text label whose letters are scaled, turned, faded and animated one by one, with a set of
// ready-made entrance and emphasis effects.
//
// Letters are addressed by code point index from 0 (line breaks count and are skipped: they have
// no picture). An index outside the text logs one warning and changes nothing. The first letter
// operation turns the label into letters (Label's letter mode); changing the text or the style
// afterwards rebuilds them, which drops their actions.
//
// Actions passed in are autoreleased actions as the engine's create() functions return them; the
// label runs copies (clones) of them, so one action serves every letter.
//
// Staggered runs start a copy on every letter, letter k after duration / (n - 1) x k seconds for
// n letters (n >= 2; with fewer, one warning and nothing runs). The letter that starts last then
// calls the callback and, with removeOnCompletion, the label leaves its parent (on its own next
// action step, so that no letter is mid-step when it goes). The ready-made effects leave a label
// of fewer than two letters as it is. Effect durations are seconds of game time.
//
// Reference counted like every node; main thread only.

#include "engine/text/Label.h"

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace engine
{
class FiniteTimeAction;
class Sprite;
} // namespace engine

class AnimatedLetterLabel : public engine::Label
{
  public:
    // nullptr when the .fnt or its picture cannot be read. The alignment is not used (letters keep
    // the font's left alignment).
    static AnimatedLetterLabel* createWithBMFont(const std::string& fontFile, const std::string& text,
                                                 engine::TextHAlignment alignment = engine::TextHAlignment::LEFT,
                                                 int maxLineWidth = 0,
                                                 const engine::Vec2& imageOffset = engine::Vec2());
    // nullptr when the font file does not exist or cannot be opened.
    static AnimatedLetterLabel* createWithTTF(const std::string& text, const std::string& fontFile, float size,
                                              const engine::Size& dimensions = engine::Size(),
                                              engine::TextHAlignment hAlignment = engine::TextHAlignment::LEFT,
                                              engine::TextVAlignment vAlignment = engine::TextVAlignment::TOP);

    // Letters of the text (code points, line breaks included).
    int numLetters();

    // --- one letter ---
    void setCharScale(int index, float scale);
    void setCharOpacity(int index, uint8_t opacity);
    void setCharRotation(int index, float degrees);
    void runActionOnSpriteAtIndex(int index, engine::FiniteTimeAction* action);

    // --- every letter ---
    void setAllCharsScale(float scale);
    void setAllCharsOpacity(uint8_t opacity);
    void setAllCharsRotation(float degrees);
    void offsetAllCharsPositionBy(const engine::Vec2& offset);
    void stopActionsOnAllSprites();
    // A copy on every letter at once; the last letter then calls `callback` (may be empty) and,
    // with removeOnCompletion, the label leaves its parent.
    void runActionOnAllSprites(engine::FiniteTimeAction* action, bool removeOnCompletion = false,
                               std::function<void()> callback = {});
    // Staggered over `duration`, first letter first (see above).
    void runActionOnAllSpritesSequentially(engine::FiniteTimeAction* action, float duration,
                                           bool removeOnCompletion = false, std::function<void()> callback = {});
    // Staggered over `duration`, last letter first.
    void runActionOnAllSpritesSequentiallyReverse(engine::FiniteTimeAction* action, float duration,
                                                  bool removeOnCompletion = false, std::function<void()> callback = {});

    // --- ready-made effects (`duration`: the spread of the letters' starts) ---
    // Letters appear one after the other, each struck in from a little larger.
    void animateInTypewriter(float duration);
    // Letters fly in from a visible width off to that side, fading in, and settle with a glide.
    void animateInFlyInFromLeft(float duration);
    void animateInFlyInFromRight(float duration);
    void animateInFlyInFromTop(float duration);
    void animateInFlyInFromBottom(float duration);
    // Letters fall from above and bounce to rest.
    void animateInDropFromTop(float duration);
    // Letters grow from nothing with a slight overshoot.
    void animateInSwell(float duration);
    // Letters unroll left to right, each widening from a sliver.
    void animateInRevealFromLeft(float duration);
    // A wave of swelling runs through the shown text.
    void animateSwell(float duration);
    // A sweep through the colours of the rainbow, letter after letter, back to the text colour.
    void animateRainbow(float duration);
    // Each letter hops `height` up and bounces back, one after the other over `duration`.
    void animateJump(float duration, float height);
    // Every letter stretches tall by `stretchAmount` (0.3 = 30 %) over `stretchDuration`, then
    // springs back elastically over `releaseDuration`.
    void animateStretchElastic(float stretchDuration, float releaseDuration, float stretchAmount);
    // Letters spin `spins` whole turns while growing in.
    void animateInSpin(float duration, int spins);
    // Letters spiral in from around the label (clockwise, fading in).
    void animateInVortex(float duration, int spins);
    void animateInVortex(bool clockwise, bool fadeIn, float duration, int spins);
    // The text flies in from the right, holds in place for a moment, flies out to the left and
    // the label leaves its parent.
    void flyPastAndRemove();

  protected:
    AnimatedLetterLabel() = default;

  private:
    // The letter's sprite; nullptr (one warning for an index outside the text) when there is none.
    engine::Sprite* letterAt(int index);
    // Every letter that has a picture, in text order (turns the label into letters).
    std::vector<engine::Sprite*> letterSprites();
    // Whether an effect can run: two letters or more (else one warning).
    bool canAnimate(const char* effect);
    void runStaggered(engine::FiniteTimeAction* action, float duration, bool removeOnCompletion,
                      std::function<void()> callback, bool reverse);
    // The step that ends a run: the callback, then leaving the parent when asked.
    engine::FiniteTimeAction* finishStep(bool removeOnCompletion, std::function<void()> callback);
    void animateInFlyInFrom(const engine::Vec2& offset, float duration);
};
