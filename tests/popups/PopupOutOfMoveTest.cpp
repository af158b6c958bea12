/*
 * Exercises the game-over popup: its score text and layout, its blinking preview line, the press
 * that uncovers the board, and its three buttons. SetUp() adds a closed popup to the scene, and
 * open() shows it, lets the slide end and clears the log and the sound count. Button results are
 * read from that log, where analytics events, platform requests and calls on the host appear in
 * the order they happened. Touches are injected phase by phase where a test depends on what
 * happens between press and lift.
 */
#include "popups/PopupOutOfMove.h"

#include "PopupTestSupport.h"

#include "app/BuildSettings.h"
#include "engine/scene/LayerColor.h"
#include "engine/text/Label.h"
#include "ui/ButtonOpacity.h"

#include <cstdint>
#include <string>
#include <vector>

using engine::Vec2;

namespace
{

// The game-over popup with a backdrop of its own alpha: the preview still restores 150.
class LightBackdropPopup : public PopupOutOfMove
{
  public:
    // Construction and init() are separate steps. The result is autoreleased, so the caller has to
    // add it to a scene to keep it.
    static LightBackdropPopup* create()
    {
        auto* popup = new LightBackdropPopup();
        return engine::autoreleaseIfInit(popup, popup->init());
    }
    // Any value other than 150 would do: the test must be able to tell this alpha from the
    // restored one.
    uint8_t getAlphaValueDarkLayer() override
    {
        return 90;
    }
};

class PopupOutOfMoveTest : public popuptest::PopupTest
{
  protected:
    void SetUp() override
    {
        // The base class goes first because it provides the scene that the popup is added to.
        PopupTest::SetUp();
        popup = PopupOutOfMove::create();
        // A fatal failure here skips the test body, so no test goes on with a null popup.
        ASSERT_NE(popup, nullptr);
        scene->addChild(popup, 3);
    }
    void open(int64_t score)
    {
        popup->prepareAndShow(&host, score, 0);
        wait(0.2f);
        log.clear();
        soundsStartedSinceLastProbe();
    }
    // A spot of the open popup away from its buttons (below the preview line).
    static Vec2 emptyAreaOfThePopup()
    {
        return Vec2(director()->getVisibleSize().width / 2.0f, 150.0f);
    }

    PopupOutOfMove* popup = nullptr;
};

TEST_F(PopupOutOfMoveTest, TheScoreLabelShowsExactlyTheScore)
{
    EXPECT_EQ(popup->getScoreLabel()->getString(), "0") << "before the first opening";
    // The last score is above 2147483647, the largest signed 32-bit value, so a narrowing anywhere
    // between the call and the label would change the text.
    const struct
    {
        int64_t score;
        const char* shown;
    } cases[] = {{0, "0"}, {7, "7"}, {1234567, "1234567"}, {int64_t{9000000000}, "9000000000"}};
    for (const auto& c : cases)
    {
        // Called directly instead of through open(), which would clear the log and lose the
        // advertisement entries counted after the loop.
        popup->prepareAndShow(&host, c.score, 100);
        EXPECT_EQ(popup->getScoreLabel()->getString(), c.shown);
        EXPECT_EQ(popup->getScore(), c.score);
        popup->hide();
        wait(0.2f);
    }
    // Each opening shows the full-screen advertisement, however soon after the last one.
    EXPECT_EQ(std::count(log.begin(), log.end(), "showInterstitialAd"), std::ssize(cases));
}

TEST_F(PopupOutOfMoveTest, LayoutAroundTheScoreBox)
{
    open(42);
    const engine::Size visible = director()->getVisibleSize();
    // The content's origin is 20 above the screen's centre. On a 640 x 1136 area it is (320, 588),
    // which puts the score box at (320, 768) and the home button at (220, 568).
    const Vec2 content(visible.width / 2.0f, visible.height / 2.0f + 20.0f);
    const Vec2 box = centreOf(popup->getScoreBoxButton());
    EXPECT_EQ(box, content + Vec2(0.0f, 180.0f));
    EXPECT_EQ(centreOf(popup->getHomeButton()), content + Vec2(-100.0f, -20.0f));
    EXPECT_EQ(centreOf(popup->getReplayButton()), content + Vec2(100.0f, -20.0f));
    EXPECT_EQ(popup->getPreviewLabel()->getPosition(), Vec2(0.0f, -190.0f));
    EXPECT_EQ(popup->getPreviewLabel()->getString(), "TOUCH TO PREVIEW!");
    EXPECT_EQ(centreOf(popup->getScoreLabel()), box - Vec2(0.0f, 50.0f));
    EXPECT_EQ(popup->getScoreLabel()->getTextColor(), engine::Color4B(255, 255, 255, 255));
}

TEST_F(PopupOutOfMoveTest, ThePreviewLineBlinksForEver)
{
    open(1);
    engine::Label* line = popup->getPreviewLabel();
    // One round of 0.6 s: in 0.1 s, held 0.2 s, out 0.1 s, away 0.2 s. Two rounds, frame by frame.
    for (int round = 0; round < 2; ++round)
    {
        int opaque = 0;
        int gone = 0;
        // 36 frames of 1/60 s make one whole 0.6 s round, so the counts hold whatever point of the
        // blink the loop starts at.
        for (int frame = 0; frame < 36; ++frame)
        {
            opaque += line->getOpacity() == 255 ? 1 : 0;
            gone += line->getOpacity() == 0 ? 1 : 0;
            frames(1);
        }
        // Each 0.2 s hold lasts 12 frames; asking for 11 leaves one frame of rounding at its
        // edges.
        EXPECT_GE(opaque, 11) << "round " << round;
        EXPECT_GE(gone, 11) << "round " << round;
    }
}

TEST_F(PopupOutOfMoveTest, PressingAnEmptyAreaShowsTheBoardUntilTheFingerLifts)
{
    open(10);
    engine::LayerColor* backdrop = popup->getDarkLayer();
    ASSERT_NE(backdrop, nullptr);
    director()->injectTouchBegan(emptyAreaOfThePopup());
    EXPECT_FALSE(popup->getContent()->isVisible());
    EXPECT_EQ(backdrop->getOpacity(), 0);
    director()->injectTouchMoved(emptyAreaOfThePopup() + Vec2(30.0f, 300.0f));
    EXPECT_FALSE(popup->getContent()->isVisible()) << "moving keeps the preview";
    director()->injectTouchEnded(emptyAreaOfThePopup());
    EXPECT_TRUE(popup->getContent()->isVisible());
    EXPECT_EQ(backdrop->getOpacity(), 150);

    // A cancelled touch brings no lift, so it has to restore the content and the backdrop by
    // itself; otherwise the popup would stay invisible.
    director()->injectTouchBegan(emptyAreaOfThePopup());
    director()->injectTouchCancelled();
    EXPECT_TRUE(popup->getContent()->isVisible());
    EXPECT_EQ(backdrop->getOpacity(), 150);
    // The message is built only when the check fails, so front() is not called on an empty log.
    EXPECT_TRUE(log.empty()) << "a preview pressed a button: " << log.front();
}

TEST_F(PopupOutOfMoveTest, ThePreviewRestores150WhateverTheBackdropsOwnAlpha)
{
    LightBackdropPopup* light = LightBackdropPopup::create();
    scene->addChild(light, 4);
    light->prepareAndShow(&host, 5, 5);
    wait(0.2f);
    // The opening uses the popup's own 90; a single press and lift then leaves the backdrop at
    // 150.
    EXPECT_EQ(light->getDarkLayer()->getOpacity(), 90);
    director()->injectTouchBegan(emptyAreaOfThePopup());
    director()->injectTouchEnded(emptyAreaOfThePopup());
    EXPECT_EQ(light->getDarkLayer()->getOpacity(), PopupOutOfMove::PREVIEW_RESTORED_ALPHA);
}

TEST_F(PopupOutOfMoveTest, ATouchThatStartsOnAButtonDoesNotPreview)
{
    open(10);
    director()->injectTouchBegan(centreOf(popup->getHomeButton()));
    EXPECT_TRUE(popup->getContent()->isVisible());
    EXPECT_EQ(popup->getDarkLayer()->getOpacity(), 150);
    // The button took the touch when it began, so moving onto the empty area neither starts a
    // preview nor leaves a press behind when the finger lifts.
    director()->injectTouchMoved(emptyAreaOfThePopup());
    director()->injectTouchEnded(emptyAreaOfThePopup());
    EXPECT_TRUE(popup->getContent()->isVisible());
    EXPECT_TRUE(log.empty()) << "sliding off the button still pressed it";
}

TEST_F(PopupOutOfMoveTest, ReplaySendsBothEventsThenStartsTheGameAndSlidesOut)
{
    // The score picks the category of the second event: 720 gives GO_500_1000, while the 40, 300
    // and 3 of the later tests give GO_Below_500.
    open(720);
    tap(popup->getReplayButton());
    EXPECT_EQ(log,
              (std::vector<std::string>{"googleTracking|UX|OOM_Btn_Replay|1",
                                        "googleTracking|GO_500_1000|OOM_Btn_Replay|1", "host:replaceGame(false)"}));
    EXPECT_EQ(soundsStartedSinceLastProbe(), 1);
    EXPECT_TRUE(popup->getIsHiding());
    wait(0.2f);
    EXPECT_FALSE(popup->isVisible());
}

TEST_F(PopupOutOfMoveTest, AFingerRestingOnHomeDoesNotPressItOnceReplayClosesThePopup)
{
    open(40);
    // Two fingers, told apart by the last argument: finger 0 rests on home while finger 1 taps
    // replay.
    director()->injectTouchBegan(centreOf(popup->getHomeButton()), 0);
    director()->injectTouchBegan(centreOf(popup->getReplayButton()), 1);
    director()->injectTouchEnded(centreOf(popup->getReplayButton()), 1);
    // Three frames are 0.05 s, so the popup is still sliding out when finger 0 lifts. The button's
    // centre is worked out again for that lift, which keeps the finger on the moving button.
    frames(3);
    director()->injectTouchEnded(centreOf(popup->getHomeButton()), 0);
    EXPECT_EQ(log,
              (std::vector<std::string>{"googleTracking|UX|OOM_Btn_Replay|1",
                                        "googleTracking|GO_Below_500|OOM_Btn_Replay|1", "host:replaceGame(false)"}));
}

TEST_F(PopupOutOfMoveTest, HomeLeavesWithThePopupStillOpen)
{
    open(300);
    tap(popup->getHomeButton());
    EXPECT_EQ(log,
              (std::vector<std::string>{"googleTracking|UX|OOM_Btn_BackHome|1",
                                        "googleTracking|GO_Below_500|OOM_Btn_BackHome|1", "host:gotoMainMenuScene"}));
    // Longer than a slide takes, so a popup that had started to close would have moved or
    // disappeared.
    wait(0.3f);
    EXPECT_TRUE(popup->isVisible());
    EXPECT_EQ(popup->getPosition(), Vec2(0.0f, 0.0f));
}

TEST_F(PopupOutOfMoveTest, TheScoreBoxAsksToSignInWhenNotSignedIn)
{
    open(3);
    tap(popup->getScoreBoxButton());
    // No games service answers here, so the player is not signed in.
    EXPECT_EQ(log,
              (std::vector<std::string>{"googleTracking|UX|OOM_Btn_Leaderboard|1",
                                        "googleTracking|GO_Below_500|OOM_Btn_Leaderboard|1", "signedIn", "signIn"}));
    EXPECT_EQ(soundsStartedSinceLastProbe(), 1);
}

} // namespace
