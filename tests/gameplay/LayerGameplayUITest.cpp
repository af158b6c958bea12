/*
 * Checks the score strip that lies over the play: where its parts sit, how the scores are kept and
 * shown, when the high-score effect comes and what the two buttons do. The fixture runs a scene
 * that is also the layer's host and counts the requests it gets, so a test changes a score or taps
 * a button and then reads the counters, the recorded native calls and the sounds still playing. A
 * gained score takes two paths: the label text changes at once, while the number on screen counts
 * up to it over several frames. The last test stands outside the fixture and builds the layer with
 * no resources to load.
 */
#include "gameplay/LayerGameplayUI.h"

#include "../app/ScreenTestSupport.h"

#include "engine/render/Renderer.h"
#include "engine/scene/Scene.h"
#include "engine/scene/Sprite.h"
#include "engine/text/FontTTF.h"
#include "engine/text/Label.h"
#include "ui/ButtonOpacity.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

using engine::Vec2;

namespace
{

// The gameplay scene's side of the score display: counts what the layer asks for.
class HostScene : public engine::Scene, public LayerGameplayUI::Host
{
  public:
    static HostScene* create()
    {
        auto* scene = new HostScene();
        return engine::autoreleaseIfInit(scene, scene->init());
    }
    void showHighScoreEffect() override
    {
        ++highScoreEffects;
    }
    void showPopupPause() override
    {
        ++pauses;
    }
    void gotoMainMenuScene() override
    {
        ++menus;
    }
    int highScoreEffects = 0;
    int pauses = 0;
    int menus = 0;
};

class LayerGameplayUITest : public screentest::ScreenTest
{
  protected:
    // Adding the layer to the host scene is the only link the fixture makes between the two. If
    // the layer can't be created, the fatal assertion here makes googletest skip the test body, so
    // tests use ui without checking it again.
    void SetUp() override
    {
        ScreenTest::SetUp();
        host = HostScene::create();
        director()->runWithScene(host);
        ui = LayerGameplayUI::create();
        ASSERT_NE(ui, nullptr);
        host->addChild(ui, 1);
    }
    static bool near(const Vec2& a, const Vec2& b)
    {
        return std::abs(a.x - b.x) < 0.01f && std::abs(a.y - b.y) < 0.01f;
    }
    // Counts the effects still playing, not those started, so a sound left over from an earlier
    // step is counted too unless it is stopped first.
    size_t playingEffects() const
    {
        return SoundManager::getInstance()->getPlayingSoundEffects().size();
    }

    HostScene* host = nullptr;
    LayerGameplayUI* ui = nullptr;
};

TEST_F(LayerGameplayUITest, ElementsSitAroundTheCupInTheOrderOfTheLayout)
{
    // 640 x 1136 visible: the top picture at (320, 1068), the cup 95 below it.
    const Vec2 cup(320.0f, 973.0f);
    ASSERT_NE(ui->getCupSprite(), nullptr);
    EXPECT_TRUE(near(ui->getCupSprite()->getPosition(), cup));
    EXPECT_FLOAT_EQ(ui->getCupSprite()->getScale(), 0.5f);

    engine::Label* current = ui->getCurrentScoreLabel();
    // 60 left of the cup: 320 - 60 = 260. With the anchor at the right edge, a longer number grows
    // to the left, away from the cup; the best score mirrors this at 320 + 60 = 380.
    EXPECT_TRUE(near(current->getPosition(), Vec2(260.0f, 973.0f)));
    EXPECT_TRUE(near(current->getAnchorPoint(), Vec2(1.0f, 0.5f)));
    // Half the width, less 60, the back picture's 100 and 20.
    EXPECT_FLOAT_EQ(current->getDimensions().width, 140.0f);
    EXPECT_FLOAT_EQ(current->getDimensions().height, 150.0f);
    EXPECT_EQ(current->getOverflow(), engine::Label::Overflow::SHRINK);
    EXPECT_EQ(current->getHorizontalAlignment(), engine::TextHAlignment::RIGHT);
    EXPECT_EQ(current->getString(), "0");

    engine::Label* best = ui->getHighestScoreLabel();
    EXPECT_TRUE(near(best->getPosition(), Vec2(380.0f, 973.0f)));
    EXPECT_TRUE(near(best->getAnchorPoint(), Vec2(0.0f, 0.5f)));
    // The same sum as on the left, with the pause picture in place of the back picture: 320 - 60 -
    // 64 - 20 = 176.
    EXPECT_FLOAT_EQ(best->getDimensions().width, 176.0f); // the pause picture is 64 wide
    EXPECT_EQ(best->getHorizontalAlignment(), engine::TextHAlignment::LEFT);

    ASSERT_NE(ui->getPauseButton(), nullptr);
    ASSERT_NE(ui->getBackButton(), nullptr);
    EXPECT_TRUE(near(ui->getPauseButton()->getPosition(), Vec2(598.0f, 973.0f)));
    EXPECT_TRUE(near(ui->getBackButton()->getPosition(), Vec2(60.0f, 973.0f)));
    EXPECT_FLOAT_EQ(ui->getBackButton()->getScale(), 0.5f);

    const auto& children = ui->getChildren();
    // Fatal, because the indexing below would read past the end of a shorter list. The child at
    // index 0 is not checked.
    ASSERT_GE(children.size(), 6u);
    EXPECT_EQ(children[1], ui->getCupSprite());
    EXPECT_EQ(children[2], current);
    EXPECT_EQ(children[3], best);
    EXPECT_EQ(children[4], ui->getPauseButton());
    EXPECT_EQ(children[5], ui->getBackButton());
}

TEST_F(LayerGameplayUITest, HighScoreEffectFiresOnceWhenTheScorePassesAPositiveBest)
{
    // The effect is due when one gain takes the score from at or below the best to above it, and
    // the best is above 0. So 100 to 101 fires, 90 to 100 only reaches the best, and 105 to 125
    // started past it.
    const struct
    {
        const char* name;
        long best;
        long current;
        int points;
        long expected;
        int effects;
    } cases[] = {
        {"passes the best", 100, 95, 10, 105, 1},      {"already past it", 100, 105, 20, 125, 0},
        {"first game, best 0", 0, 0, 50, 50, 0},       {"from exactly the best", 100, 100, 1, 101, 1},
        {"nothing gained", 100, 100, 0, 100, 0},       {"stays below", 100, 20, 79, 99, 0},
        {"reaches it, not past", 100, 90, 10, 100, 0},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        // All cases share one layer and one host, so the sound and the counter of the case before
        // must go, or they would be counted again here.
        SoundManager::getInstance()->stopAllSoundEffect();
        host->highScoreEffects = 0;
        ui->setHighestScore(c.best);
        ui->setCurrentScore(c.current);
        EXPECT_EQ(ui->increaseCurrentScore(c.points), c.expected);
        EXPECT_EQ(ui->getCurrentScore(), c.expected);
        EXPECT_EQ(host->highScoreEffects, c.effects);
        EXPECT_EQ(playingEffects(), static_cast<size_t>(c.effects));                // the high-score sound
        EXPECT_EQ(ui->getHighestScoreLabel()->getString(), std::to_string(c.best)); // unchanged by a game
    }

    // Within one game the effect comes once: 95 -> 105 fires, 105 -> 125 does not.
    host->highScoreEffects = 0;
    ui->setHighestScore(100);
    ui->setCurrentScore(95);
    ui->increaseCurrentScore(10);
    ui->increaseCurrentScore(20);
    EXPECT_EQ(host->highScoreEffects, 1);
}

TEST_F(LayerGameplayUITest, ScoresAreReadBackFromTheLabelText)
{
    // The label text is where the score is kept. Leading digits are read and the rest is dropped,
    // so "12abc" gives 12.
    ui->getCurrentScoreLabel()->setString("12abc");
    EXPECT_EQ(ui->getCurrentScore(), 12);
    ui->getCurrentScoreLabel()->setString("abc");
    // Text without leading digits counts as 0, so the gain of 7 gives 7.
    EXPECT_EQ(ui->increaseCurrentScore(7), 7);
    ui->setCurrentScore(42);
    EXPECT_EQ(ui->getCurrentScoreLabel()->getString(), "42");
    ui->resetCurrentScore();
    EXPECT_EQ(ui->getCurrentScoreLabel()->getString(), "0");
    ui->setHighestScore(1234567);
    EXPECT_EQ(ui->getHighestScoreLabel()->getString(), "1234567");
}

TEST_F(LayerGameplayUITest, PauseButtonCanBeDisabledWhileTheBackButtonWorks)
{
    // Switches off the pause button alone. The tap then leaves no trace: no request to the host
    // and no tracking event.
    ui->setTouchUIEnable(false);
    tapNode(ui->getPauseButton());
    EXPECT_EQ(host->pauses, 0);
    EXPECT_TRUE(events().empty());

    tapNode(ui->getBackButton());
    EXPECT_EQ(host->menus, 1);
    // Exactly two calls, in order: the tracking event, then the ad. The fatal check also guards
    // the index used below.
    ASSERT_EQ(nativeCalls.size(), 2u);
    EXPECT_EQ(events().front(), "UX/GameScene_Btn_Back/1");
    EXPECT_EQ(nativeCalls[1].method, "showInterstitialAd"); // the full-screen ad, before the menu
    EXPECT_EQ(playingEffects(), 1u);                      // the click

    ui->setTouchUIEnable(true);
    // Drops the event and the ad call of the back tap, so that the checks below see the pause tap
    // alone.
    nativeCalls.clear();
    tapNode(ui->getPauseButton());
    EXPECT_EQ(host->pauses, 1);
    EXPECT_EQ(events(), std::vector<std::string>{"UX/GameScene_Btn_Pause/1"});
    EXPECT_TRUE(callsOf("showInterstitialAd").empty());
}

TEST_F(LayerGameplayUITest, ShownScoreCountsUpToTheNewScoreThenTheLabelShowsAgain)
{
    // A set score is shown without counting, which gives the count below a known start of 10.
    ui->setCurrentScore(10);
    ui->increaseCurrentScore(40);
    // The score itself is there at once; only what is shown counts.
    EXPECT_EQ(ui->getCurrentScore(), 50);
    EXPECT_EQ(ui->getCurrentScoreLabel()->getString(), "50");
    EXPECT_TRUE(ui->isCountingUp());
    EXPECT_FALSE(ui->getCurrentScoreLabel()->isVisible());
    long previous = ui->getShownScore();
    EXPECT_EQ(previous, 10);
    int framesCounting = 0;
    // The limit of 120 frames ends the loop if a count never finishes; the range check after it
    // then fails instead of the test hanging.
    while (ui->isCountingUp() && framesCounting < 120)
    {
        frames(1);
        ++framesCounting;
        EXPECT_GE(ui->getShownScore(), previous);
        EXPECT_LE(ui->getShownScore(), 50);
        previous = ui->getShownScore();
    }
    EXPECT_GE(framesCounting, 18); // at least 0.3 s
    // At 60 frames a second 0.6 s is 36 frames; one more is allowed for rounding to whole frames.
    EXPECT_LE(framesCounting, 37); // at most 0.6 s
    EXPECT_EQ(ui->getShownScore(), 50);
    EXPECT_TRUE(ui->getCurrentScoreLabel()->isVisible());

    // A second gain during a count carries on from what is shown; a set score shows at once.
    ui->increaseCurrentScore(100);
    // Five frames are fewer than the 18 a count takes at least, so the count from 50 to 150 is
    // still under way when the next gain arrives.
    frames(5);
    const long midway = ui->getShownScore();
    EXPECT_GT(midway, 50);
    ui->increaseCurrentScore(10);
    EXPECT_EQ(ui->getShownScore(), midway);
    EXPECT_EQ(ui->getCurrentScore(), 160);
    // Setting a score ends a running count, even when the new score is lower than the number
    // shown.
    ui->setCurrentScore(7);
    EXPECT_FALSE(ui->isCountingUp());
    EXPECT_EQ(ui->getShownScore(), 7);
    EXPECT_TRUE(ui->getCurrentScoreLabel()->isVisible());
}

TEST_F(LayerGameplayUITest, CountedDigitsLookLikeTheLabelTheyHandOverTo)
{
    std::unique_ptr<engine::Renderer> renderer = engine::Renderer::createHeadless(405, 720);
    ASSERT_NE(renderer, nullptr);
    director()->setFrameSize(405.0f, 720.0f);
    director()->setFrameDrawer(renderer.get());
    ui->setCurrentScore(0);
    ui->increaseCurrentScore(1234);
    // The last frames of a count already show the final number from the digit pictures.
    while (ui->getShownScore() != 1234)
        frames(1);
    // The number is final but the count has not ended, so the digit pictures are still on screen.
    // Without this check both captures could show the label and the comparison would prove
    // nothing.
    ASSERT_TRUE(ui->isCountingUp());
    const std::vector<uint32_t> counted = renderer->readPixels();
    while (ui->isCountingUp())
        frames(1);
    // One more frame, so that the picture read next was drawn after the count had ended.
    frames(1);
    const std::vector<uint32_t> label = renderer->readPixels();
    ASSERT_EQ(counted.size(), label.size());
    size_t different = 0;
    size_t inked = 0;
    for (size_t i = 0; i < label.size(); ++i)
    {
        different += counted[i] != label[i] ? 1 : 0;
        // The first pixel stands for the background: a pixel counts as inked when its low 24 bits
        // differ from that one's.
        inked += (label[i] & 0xffffffu) != (label.front() & 0xffffffu) ? 1 : 0;
    }
    EXPECT_GT(inked, 200u); // the score is drawn at all
    // A hand-over without a visible jump: a few anti-aliased edge pixels at most.
    EXPECT_LT(different, 40u) << "of " << inked << " inked pixels";
    // The director outlives this test, while the renderer is destroyed at its end, so the pointer
    // to it must be taken back first.
    director()->setFrameDrawer(nullptr);
    director()->reset();
}

TEST(LayerGameplayUIWithoutResources, KeepsTheScoreWithoutFontOrPictures)
{
    engine::setLogLevel(engine::LogLevel::Silent);
    engine::Director::getInstance()->reset();
    engine::AutoreleasePool::getInstance().clear();
    engine::FontTTF::clearCache(); // fonts opened by earlier tests stay open otherwise
    // Must come before create(), so that the layer finds neither font nor pictures when it is
    // built.
    engine::FileUtils::getInstance().setResourceRoot("/nonexistent-tilvane-resources");
    LayerGameplayUI* ui = LayerGameplayUI::create();
    ASSERT_NE(ui, nullptr);
    EXPECT_EQ(ui->getPauseButton(), nullptr);
    ui->setHighestScore(3);
    // This gain goes from 0 past the best of 3 while the layer has no parent, so the high-score
    // condition is met with no host to ask.
    EXPECT_EQ(ui->increaseCurrentScore(5), 5);
    EXPECT_EQ(ui->increaseCurrentScore(5), 10);
    EXPECT_FALSE(ui->isCountingUp());
    ui->setTouchUIEnable(false); // no button: nothing to do, nothing breaks
    // The resource root and the log level are shared by the whole process, so both are set again
    // for the tests that follow.
    engine::FileUtils::getInstance().setResourceRoot("");
    engine::AutoreleasePool::getInstance().clear();
    engine::setLogLevel(engine::LogLevel::Warning);
}

} // namespace
