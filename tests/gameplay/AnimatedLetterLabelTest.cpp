/*
 * Puts letter labels into a running scene, lets game time pass and checks what the letters look
 * like at chosen moments. The pattern is a snapshot from states(), a call on the label, then
 * frames() or seconds(), then a second snapshot or a direct look at one letter. atRest() decides
 * whether two snapshots of a letter match. Tests in which the label leaves the scene hold a RefPtr
 * to it first, so that its letters can still be read afterwards.
 */
#include "gameplay/AnimatedLetterLabel.h"

#include "../app/ScreenTestSupport.h"

#include "engine/actions/ActionInterval.h"
#include "engine/scene/Scene.h"
#include "engine/scene/Sprite.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

using engine::Vec2;

namespace
{

constexpr const char* FONT = "fonts/HelveticaNeue-Light.ttf";

// Where a letter is and how it looks.
struct LetterState
{
    Vec2 position;
    float scaleX, scaleY, rotation;
    uint8_t opacity;
    engine::Color3B color;
};

class AnimatedLetterLabelTest : public screentest::ScreenTest
{
  protected:
    void SetUp() override
    {
        ScreenTest::SetUp();
        scene = engine::Scene::create();
        director()->runWithScene(scene);
    }
    // The label joins the running scene at a fixed place, so its actions advance with the frames.
    // The null check is an EXPECT because gtest's ASSERT macros cannot be used in a function that
    // returns a value; on failure the caller gets null.
    AnimatedLetterLabel* make(const std::string& text)
    {
        AnimatedLetterLabel* label = AnimatedLetterLabel::createWithTTF(text, FONT, 46.0f);
        EXPECT_NE(label, nullptr);
        if (label != nullptr)
        {
            label->setPosition(320.0f, 600.0f);
            scene->addChild(label);
        }
        return label;
    }
    // Letters without a sprite are skipped, so an index here equals the letter index only when no
    // such letter comes before it. For "Hé\nyo" entry 2 is letter 3, the y.
    static std::vector<LetterState> states(AnimatedLetterLabel* label)
    {
        std::vector<LetterState> out;
        for (int i = 0; i < label->numLetters(); ++i)
            if (engine::Sprite* s = label->getLetter(i))
                out.push_back({s->getPosition(), s->getScaleX(), s->getScaleY(), s->getRotation(), s->getOpacity(),
                               s->getColor()});
        return out;
    }
    // Position, scale and rotation are floats that went through an action, so they get a small
    // tolerance; opacity and colour are integers and must match exactly.
    static bool atRest(const LetterState& now, const LetterState& rest)
    {
        // Whole turns count as no turn, which the spinning effects need: a letter at 720 degrees
        // against 0 leaves 0. A letter a hair short of a full turn leaves a value close to 360,
        // hence the second bound in the test below.
        const float turn = std::fmod(std::fabs(now.rotation - rest.rotation), 360.0f);
        return std::abs(now.position.x - rest.position.x) < 0.01f &&
               std::abs(now.position.y - rest.position.y) < 0.01f && std::abs(now.scaleX - rest.scaleX) < 1e-4f &&
               std::abs(now.scaleY - rest.scaleY) < 1e-4f && (turn < 1e-3f || turn > 360.0f - 1e-3f) &&
               now.opacity == rest.opacity && now.color.r == rest.color.r && now.color.g == rest.color.g &&
               now.color.b == rest.color.b;
    }

    engine::Scene* scene = nullptr;
};

TEST_F(AnimatedLetterLabelTest, LettersAreCodePointsAndMissingFontsGiveNothing)
{
    EXPECT_EQ(AnimatedLetterLabel::createWithTTF("abc", "fonts/none.ttf", 20.0f), nullptr);
    EXPECT_EQ(AnimatedLetterLabel::createWithBMFont("fonts/none.fnt", "abc"), nullptr);
    AnimatedLetterLabel* label = make("Hé\nyo");
    ASSERT_NE(label, nullptr);
    // Letters are counted by code point, not byte: the é takes two bytes in UTF-8, so the text has
    // six bytes but five letters.
    EXPECT_EQ(label->numLetters(), 5);
    EXPECT_EQ(states(label).size(), 4u); // the line break has no picture
}

TEST_F(AnimatedLetterLabelTest, OneLetterChangesAndAnIndexOutsideOnlyWarns)
{
    AnimatedLetterLabel* label = make("abc");
    label->setCharScale(1, 2.0f);
    label->setCharOpacity(2, 100);
    label->setCharRotation(0, 30.0f);
    EXPECT_FLOAT_EQ(label->getLetter(1)->getScale(), 2.0f);
    EXPECT_EQ(label->getLetter(2)->getOpacity(), 100);
    EXPECT_FLOAT_EQ(label->getLetter(0)->getRotation(), 30.0f);

    // Taken after the valid changes above, so the later comparison shows whether the calls outside
    // 0..2 disturbed them.
    const auto before = states(label);
    const unsigned problems = engine::getLoggedProblemCount();
    label->setCharScale(3, 5.0f);
    label->setCharOpacity(-1, 0);
    label->runActionOnSpriteAtIndex(7, engine::FadeOut::create(0.1f));
    EXPECT_EQ(engine::getLoggedProblemCount(), problems + 3);
    // Ten frames give the fade time to show if it had been attached to some letter after all.
    frames(10);
    const auto after = states(label);
    for (size_t i = 0; i < before.size(); ++i)
        EXPECT_TRUE(atRest(after[i], before[i])) << i;

    // The offset is added to where a letter already is, so the expected x is the old one plus 5.
    label->offsetAllCharsPositionBy(Vec2(5.0f, -2.0f));
    EXPECT_FLOAT_EQ(label->getLetter(0)->getPositionX(), before[0].position.x + 5.0f);
    label->setAllCharsOpacity(7);
    label->setAllCharsScale(0.5f);
    for (const LetterState& s : states(label))
    {
        EXPECT_EQ(s.opacity, 7);
        EXPECT_FLOAT_EQ(s.scaleX, 0.5f);
    }
}

TEST_F(AnimatedLetterLabelTest, StaggeredRunsStartLetterKAfterItsShareOfTheDuration)
{
    // A fresh label is built for each direction because the run removes its label when it
    // completes.
    for (bool reverse : {false, true})
    {
        SCOPED_TRACE(reverse ? "reverse" : "forward");
        AnimatedLetterLabel* label = make("abcd");
        engine::RefPtr<AnimatedLetterLabel> keep(label); // looked at after it has left the scene
        int called = 0;
        auto fade = engine::FadeTo::create(0.1f, 0);
        if (reverse)
            label->runActionOnAllSpritesSequentiallyReverse(fade, 0.3f, true, [&] { ++called; });
        else
            label->runActionOnAllSpritesSequentially(fade, 0.3f, true, [&] { ++called; });
        // Four letters over 0.3 s: starts at 0, 0.1, 0.2 and 0.3 s, each fading for 0.1 s.
        auto opacityOf = [&](int k) { return label->getLetter(reverse ? 3 - k : k)->getOpacity(); };
        // opacityOf(k) reads the k-th letter to start, which is letter 3 - k in reverse, so one
        // set of checks serves both directions. At 0.15 s the first starter finished at 0.1 s, the
        // second is halfway and the third waits until 0.2 s.
        seconds(0.15f);
        EXPECT_EQ(opacityOf(0), 0);
        EXPECT_GT(opacityOf(1), 0);
        EXPECT_LT(opacityOf(1), 255);
        EXPECT_EQ(opacityOf(2), 255);
        EXPECT_EQ(opacityOf(3), 255);
        seconds(0.2f); // 0.35 s
        EXPECT_EQ(opacityOf(2), 0);
        EXPECT_GT(opacityOf(3), 0);
        // The 0.3 s spans the starts alone; the last letter still needs its own 0.1 s, so the
        // callback is due at 0.4 s, not at 0.3 s.
        EXPECT_EQ(called, 0);
        seconds(0.1f); // 0.45 s: the last letter is done
        EXPECT_EQ(called, 1);
        frames(2);
        EXPECT_EQ(label->getParent(), nullptr); // removed on completion
        EXPECT_EQ(called, 1);
    }
}

TEST_F(AnimatedLetterLabelTest, AllAtOnceCallsBackOnceAndKeepsTheLabelUnlessAsked)
{
    AnimatedLetterLabel* label = make("xyz");
    int called = 0;
    label->runActionOnAllSprites(engine::FadeTo::create(0.2f, 50), false, [&] { ++called; });
    // Halfway through the fade all letters have begun to change, which a staggered start would not
    // give.
    seconds(0.1f);
    for (const LetterState& s : states(label))
        EXPECT_LT(s.opacity, 255);
    seconds(0.15f);
    EXPECT_EQ(called, 1);
    for (const LetterState& s : states(label))
        EXPECT_EQ(s.opacity, 50);
    frames(2);
    EXPECT_EQ(label->getParent(), scene);

    // The removal flag and the callback are left out here; the fade lasts 1 s so that stopping at
    // 0.2 s catches it midway.
    label->runActionOnAllSprites(engine::FadeIn::create(1.0f));
    seconds(0.2f);
    label->stopActionsOnAllSprites();
    const auto stopped = states(label);
    seconds(0.5f);
    // Half a second later the opacity is still that of the moment of stopping: the letter neither
    // fades on nor jumps to the end value.
    EXPECT_EQ(states(label)[0].opacity, stopped[0].opacity);
}

// The stagger divides the duration by the gaps between letters, as in 0.3 s over three gaps for
// four letters. One letter has no gap, so these calls log one problem apiece and do nothing else:
// no callback and no removal, even though both were asked for.
TEST_F(AnimatedLetterLabelTest, ALabelOfOneLetterOnlyWarns)
{
    AnimatedLetterLabel* label = make("Z");
    const auto rest = states(label);
    int called = 0;
    const unsigned problems = engine::getLoggedProblemCount();
    label->runActionOnAllSpritesSequentially(engine::FadeOut::create(0.1f), 0.5f, true, [&] { ++called; });
    label->animateInTypewriter(0.5f);
    label->animateInSpin(0.5f, 2);
    EXPECT_EQ(engine::getLoggedProblemCount(), problems + 3);
    seconds(1.0f);
    EXPECT_EQ(called, 0);
    EXPECT_EQ(label->getParent(), scene);
    EXPECT_TRUE(atRest(states(label)[0], rest[0])); // not left hidden by an effect that did not run
}

TEST_F(AnimatedLetterLabelTest, EveryEffectEndsWithTheLettersAtRest)
{
    using Effect = std::function<void(AnimatedLetterLabel*)>;
    // The name goes into the trace, so a failure inside the shared loop tells which effect it
    // belongs to.
    const struct
    {
        const char* name;
        Effect run;
    } effects[] = {
        {"typewriter", [](AnimatedLetterLabel* l) { l->animateInTypewriter(0.6f); }},
        {"fly in from left", [](AnimatedLetterLabel* l) { l->animateInFlyInFromLeft(0.4f); }},
        {"fly in from right", [](AnimatedLetterLabel* l) { l->animateInFlyInFromRight(0.4f); }},
        {"fly in from top", [](AnimatedLetterLabel* l) { l->animateInFlyInFromTop(0.4f); }},
        {"fly in from bottom", [](AnimatedLetterLabel* l) { l->animateInFlyInFromBottom(0.4f); }},
        {"drop", [](AnimatedLetterLabel* l) { l->animateInDropFromTop(0.5f); }},
        {"swell in", [](AnimatedLetterLabel* l) { l->animateInSwell(0.4f); }},
        {"reveal", [](AnimatedLetterLabel* l) { l->animateInRevealFromLeft(0.4f); }},
        {"swell", [](AnimatedLetterLabel* l) { l->animateSwell(0.4f); }},
        {"rainbow", [](AnimatedLetterLabel* l) { l->animateRainbow(0.8f); }},
        {"jump", [](AnimatedLetterLabel* l) { l->animateJump(0.4f, 30.0f); }},
        {"stretch", [](AnimatedLetterLabel* l) { l->animateStretchElastic(0.2f, 0.8f, 0.4f); }},
        {"spin", [](AnimatedLetterLabel* l) { l->animateInSpin(0.5f, 2); }},
        {"vortex", [](AnimatedLetterLabel* l) { l->animateInVortex(0.5f, 1); }},
        {"vortex, no fade", [](AnimatedLetterLabel* l) { l->animateInVortex(false, false, 0.5f, 2); }},
    };
    for (const auto& e : effects)
    {
        SCOPED_TRACE(e.name);
        AnimatedLetterLabel* label = make("HIGH SCORE");
        // The resting state must be read before the effect runs, since an effect may move or hide
        // letters at once.
        const auto rest = states(label);
        e.run(label);
        frames(1);
        const auto early = states(label);
        // One changed letter is enough, as staggered effects may not have reached the others yet.
        // Without this check an effect that did nothing would pass the comparison at the end.
        bool moved = false;
        for (size_t i = 0; i < rest.size(); ++i)
            moved = moved || !atRest(early[i], rest[i]);
        EXPECT_EQ(moved, true) << "nothing happens at the start";
        // Far longer than the 0.8 s given to the rainbow, so late starters and closing movements
        // have ended too.
        seconds(3.0f);
        const auto end = states(label);
        // The sizes must agree before the loop below indexes both snapshots.
        ASSERT_EQ(end.size(), rest.size());
        for (size_t i = 0; i < rest.size(); ++i)
            EXPECT_TRUE(atRest(end[i], rest[i])) << "letter " << i;
        EXPECT_EQ(label->getParent(), scene);
        label->removeFromParent();
    }
}

// The flight has three stages, sampled on the first letter: far right after one frame, in place at
// about 0.8 s, and far left once the label has gone.
TEST_F(AnimatedLetterLabelTest, FlyPastCrossesTheScreenAndLeaves)
{
    AnimatedLetterLabel* label = make("NO SPACE LEFT");
    const auto rest = states(label);
    label->flyPastAndRemove();
    frames(1);
    EXPECT_GT(label->getLetter(0)->getPositionX(), rest[0].position.x + 100.0f); // off to the right
    seconds(0.8f);
    EXPECT_TRUE(atRest(states(label)[0], rest[0])); // holding in place
    // Taken while the label is still in the scene; after its removal nothing else here would keep
    // it alive for the position check.
    engine::RefPtr<AnimatedLetterLabel> keep(label);
    seconds(1.5f);
    EXPECT_EQ(label->getParent(), nullptr);
    EXPECT_LT(label->getLetter(0)->getPositionX(), rest[0].position.x - 100.0f); // left to the left

    // A single letter cannot be staggered, so the label is removed within the call itself: no
    // frame runs before the check.
    AnimatedLetterLabel* single = make("!");
    single->flyPastAndRemove();
    EXPECT_EQ(single->getParent(), nullptr);
}

} // namespace
