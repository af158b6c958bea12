/*
 * Opens the pause popup and taps its buttons one at a time, then compares what each tap changed:
 * pictures, stored settings, sounds started, the log of tracking and platform calls, and the
 * popup's own state. The popup is built before each test and opened through open(), which waits
 * for the slide to end and clears the log and the sound count, so that the checks see only what
 * came after. Where a value must outlast the run, restart() is called between storing it and
 * opening again.
 */
#include "popups/PopupPause.h"

#include "PopupTestSupport.h"

#include "app/BuildSettings.h"
#include "core/rules/GameEvents.h"
#include "engine/events/EventDispatcher.h"
#include "engine/events/EventListenerCustom.h"
#include "promotion/PromoteManager.h"
#include "ui/ButtonOpacity.h"
#include "ui/ToggleButton.h"

#include <filesystem>
#include <string>
#include <vector>

using engine::Vec2;

namespace
{

class PopupPauseTest : public popuptest::PopupTest
{
  protected:
    void SetUp() override
    {
        PopupTest::SetUp();
        pause = makePopup();
    }
    // Kept apart from SetUp() because a test that restarts needs a second popup, built after the
    // restart.
    PopupPause* makePopup()
    {
        PopupPause* popup = PopupPause::create();
        EXPECT_NE(popup, nullptr);
        scene->addChild(popup, 3);
        return popup;
    }
    // Opens the popup and lets the slide end; forgets what the opening logged.
    void open(PopupPause* popup)
    {
        popup->prepareAndShow(&host, 3);
        // The slide takes 0.2 s and the buttons take no tap before it ends, so a test that tapped
        // sooner would reach nothing.
        wait(0.2f);
        log.clear();
        // Called only for its side effect: reading the count starts it again, so the next probe
        // counts from the end of the opening.
        soundsStartedSinceLastProbe();
    }
    static std::string storedSetting(const std::string& key)
    {
        // Reads the store and not the manager that owns the setting, so a match proves that the
        // value was written. A key that was never stored gives an empty string.
        return UserDefaultEnc::getInstance()->getStringForKey(key, "");
    }

    // Built together with the fixture, so it is in place before SetUp() makes the popup. It
    // remembers the last address the popup asked to open.
    popuptest::TestApplication application;
    PopupPause* pause = nullptr;
};

TEST_F(PopupPauseTest, FourButtonsAroundTheCentreAndTheBannerBelow)
{
    open(pause);
    const engine::Size visible = director()->getVisibleSize();
    // The group sits 40 above the middle of the screen. In a 640 x 1136 area the centre would be
    // (320, 608) and the rate button would lie at (320 - 85, 608 + 85) = (235, 693).
    const Vec2 centre(visible.width / 2.0f, visible.height / 2.0f + 40.0f);
    // btn_sound_off.png is 160 x 160: the corner buttons' centres lie 85 from the centre.
    const struct
    {
        const char* name;
        engine::Node* node;
        // From the centre of the group, with y pointing up. 85 is half of a 160 button plus 5,
        // which leaves a gap of 10 between neighbours.
        Vec2 offset;
    } buttons[] = {
        {"rate", pause->getRateButton(), Vec2(-85.0f, 85.0f)},
        {"theme", pause->getThemeButton(), Vec2(85.0f, 85.0f)},
        {"sound", pause->getSoundToggle(), Vec2(-85.0f, -85.0f)},
        {"resume", pause->getResumeButton(), Vec2(85.0f, -85.0f)},
        {"banner", pause->getBannerButton(), Vec2(0.0f, -285.0f)},
    };
    for (const auto& button : buttons)
    {
        const Vec2 at = centreOf(button.node);
        EXPECT_NEAR(at.x, centre.x + button.offset.x, 0.01f) << button.name;
        EXPECT_NEAR(at.y, centre.y + button.offset.y, 0.01f) << button.name;
        EXPECT_TRUE(button.node->isVisible()) << button.name;
    }
    EXPECT_FLOAT_EQ(pause->getRateButton()->getScale(), 0.5f);
    // The picture of this button is 320 wide, twice that of the others, so the scale of 0.5 brings
    // it to 160.
    EXPECT_EQ(pause->getRateButton()->getContentSize().width * 0.5f, 160.0f) << "drawn as large as the others";
}

TEST_F(PopupPauseTest, TheSoundToggleShowsTheSwitchAndItsFirstTapIsSilent)
{
    // Set after the popup was built and before it opens, so it is the opening that has to bring
    // the toggle in line with the switch.
    SoundManager::getInstance()->setCanPlaySoundEffect(false);
    open(pause);
    ToggleButton* toggle = pause->getSoundToggle();
    EXPECT_FALSE(toggle->isToggle());
    EXPECT_EQ(frameName(toggle->getRendererNormal()), "btn_sound_off.png");

    // Effects off: the click goes before the switch, so this tap is silent and turns them on.
    tap(toggle);
    EXPECT_TRUE(SoundManager::getInstance()->getCanPlaySoundEffect());
    EXPECT_EQ(storedSetting(SoundManager::KEY_CAN_PLAY_SOUND_EFFECT), "1");
    EXPECT_EQ(soundsStartedSinceLastProbe(), 0) << "the first tap clicked";
    EXPECT_EQ(frameName(toggle->getRendererNormal()), "btn_sound_on.png");

    // Effects on: the click plays, then the switch goes off and cuts every effect, the click too.
    tap(toggle);
    EXPECT_FALSE(SoundManager::getInstance()->getCanPlaySoundEffect());
    // Counts sounds that were started, while the next check counts those still playing. Only the
    // two together show that the click began and was then cut.
    EXPECT_EQ(soundsStartedSinceLastProbe(), 1) << "the second tap did not click";
    EXPECT_EQ(engine::AudioEngine::getPlayingAudioCount(), 0) << "the click was not cut";
    EXPECT_EQ(frameName(toggle->getRendererNormal()), "btn_sound_off.png");
    // Both taps send the same event with the same value: the log does not tell which way the
    // switch went.
    EXPECT_EQ(log, (std::vector<std::string>{"googleTracking|UX|Pause_Toggle_Sound|1",
                                             "googleTracking|UX|Pause_Toggle_Sound|1"}));
}

// The switch flips when a touch on the toggle begins; however that touch ends (lifted off the
// button, cancelled by the system, the app paused), the picture must show the switch, and so must
// every later tap.
TEST_F(PopupPauseTest, TheTogglePictureFollowsTheSwitchHoweverTheTouchEnds)
{
    const struct
    {
        const char* name;
        // A plain function pointer is enough, since the lambdas below capture nothing and reach
        // the director through a static call.
        void (*end)(const engine::Vec2& on);
    } endings[] = {
        {"lifted off the button",
         [](const engine::Vec2&) {
             director()->injectTouchMoved(emptySpot());
             director()->injectTouchEnded(emptySpot());
         }},
        {"cancelled by the system", [](const engine::Vec2&) { director()->injectTouchCancelled(); }},
        {"app paused",
         [](const engine::Vec2& on) {
             // The app goes away and comes back with the finger still down; the touch ends on the
             // button only after that.
             director()->pause();
             director()->resume();
             director()->injectTouchEnded(on);
         }},
    };
    open(pause);
    ToggleButton* toggle = pause->getSoundToggle();
    // Both lambdas read the current state at each call, so they can be compared again after every
    // step.
    auto shown = [&] { return frameName(toggle->getRendererNormal()); };
    auto expected = [] {
        return SoundManager::getInstance()->getCanPlaySoundEffect() ? "btn_sound_on.png" : "btn_sound_off.png";
    };
    for (const auto& ending : endings)
    {
        SCOPED_TRACE(ending.name);
        const bool before = SoundManager::getInstance()->getCanPlaySoundEffect();
        // Only the beginning of a touch is sent. The switch has to flip here, before the ending
        // from the table is played.
        director()->injectTouchBegan(centreOf(toggle));
        ending.end(centreOf(toggle));
        EXPECT_NE(SoundManager::getInstance()->getCanPlaySoundEffect(), before) << "the press changes the setting";
        EXPECT_EQ(shown(), expected());
        // A full tap flips the switch back, so each round leaves the setting as it found it and
        // the next ending starts from the same state.
        tap(toggle);
        EXPECT_EQ(SoundManager::getInstance()->getCanPlaySoundEffect(), before);
        EXPECT_EQ(shown(), expected()) << "a later tap";
    }
    // Calls the handler directly, without a tap, to close the popup for the last check.
    pause->onResumeClick(nullptr);
    wait(0.2f);
    open(pause);
    EXPECT_EQ(shown(), expected()) << "the next opening";
}

TEST_F(PopupPauseTest, TheThemeTapStoresTheThemeAndTellsTheSceneAtOnce)
{
    std::vector<std::string> heardWith;
    director()->getEventDispatcher()->addCustomEventListener(EVENT_CHANGE_THEME, [&](engine::EventCustom*) {
        // Records the stored theme and the button's picture at the moment the event arrives.
        // Looking only after the tap would not show whether they had changed before the scene was
        // told.
        heardWith.push_back(storedSetting(ThemeManager::STORING_KEY_CURRENT_THEME) + " " +
                            frameName(pause->getThemeButton()->getRendererNormal()));
    });
    open(pause);
    EXPECT_EQ(frameName(pause->getThemeButton()->getRendererNormal()), "btn_lightmode_0.png");
    EXPECT_EQ(frameName(pause->getThemeButton()->getRendererClicked()), "btn_lightmode_1.png");
    tap(pause->getThemeButton());
    // Heard inside the tap, with the theme already stored and the pictures already changed.
    EXPECT_EQ(heardWith, std::vector<std::string>{"2 btn_nightmode_0.png"});
    EXPECT_EQ(ThemeManager::getInstance()->getCurrentTheme(), ThemeType::Dark);
    EXPECT_EQ(frameName(pause->getThemeButton()->getRendererClicked()), "btn_nightmode_1.png");
    EXPECT_EQ(soundsStartedSinceLastProbe(), 1);
    EXPECT_EQ(log, std::vector<std::string>{"googleTracking|UX|Pause_Btn_ChangeTheme|1"});

    // The second tap goes back to light, stored as 1, so the button switches between the two
    // themes and does not stop at dark.
    tap(pause->getThemeButton());
    EXPECT_EQ(heardWith.back(), "1 btn_lightmode_0.png");
}

// A tap aimed at where resume comes to rest, made while the popup slides in, hits the theme button
// passing under it on the way unless the buttons wait for the popup to come to rest.
TEST_F(PopupPauseTest, TapsDuringTheSlideReachNoButton)
{
    const Vec2 resumeAtRest = centreOf(pause->getResumeButton()); // the popup sits at rest until shown
    // open() is not used here because it would wait until the slide is over, and the slide is what
    // this test taps into.
    pause->prepareAndShow(&host, 3);
    while (pause->getIsAnimating())
    {
        tap(resumeAtRest);
        frames(1);
    }
    EXPECT_EQ(ThemeManager::getInstance()->getCurrentTheme(), ThemeType::Light);
    // The message reads the first entry of the log, which is fine because it is evaluated only
    // when the check fails, that is, when the log is not empty.
    EXPECT_TRUE(log.empty()) << log.front();
    EXPECT_FALSE(pause->getIsHiding());
    // The same point now closes the popup, which proves that the taps before were well aimed and
    // were held back, not simply off target.
    tap(resumeAtRest);
    EXPECT_TRUE(pause->getIsHiding()) << "resume at rest";
}

TEST_F(PopupPauseTest, AStoredDarkThemeOpensWithTheNightPictures)
{
    // The popup already exists at this point, made in SetUp(), so opening it has to choose the
    // pictures for the theme in force after restart().
    ThemeManager::getInstance()->changeTheme(ThemeType::Dark);
    restart();
    open(pause);
    EXPECT_EQ(frameName(pause->getThemeButton()->getRendererNormal()), "btn_nightmode_0.png");
}

TEST_F(PopupPauseTest, ATappedBannerIsHiddenFromTheNextOpeningOnAlsoAfterARestart)
{
    open(pause);
    tap(pause->getBannerButton());
    EXPECT_EQ(application.getLastOpenedURL(), SISTER_GAME_LINK);
    // The flag is written by the tap itself, although the banner stays in view until the popup
    // opens again.
    EXPECT_EQ(storedSetting(PopupPause::STORING_KEY_IS_CLICKED_BANNER), "1");
    EXPECT_EQ(soundsStartedSinceLastProbe(), 1);
    EXPECT_TRUE(log.empty()) << "the banner sends no analytics event: " << log.front();
    EXPECT_TRUE(pause->getBannerButton()->isVisible()) << "the banner stays until the next opening";
    EXPECT_TRUE(pause->isVisible());

    pause->hide();
    wait(0.2f);
    open(pause);
    EXPECT_FALSE(pause->getBannerButton()->isVisible());

    restart();
    // A new popup, so that the hidden banner cannot be something the old button remembered: it
    // must come from the stored flag.
    PopupPause* afterRestart = makePopup();
    open(afterRestart);
    EXPECT_FALSE(afterRestart->getBannerButton()->isVisible());
    // Only the banner goes away; the other buttons are not affected by the flag.
    EXPECT_TRUE(afterRestart->getResumeButton()->isVisible());
}

TEST_F(PopupPauseTest, ResumeClicksHidesTheInHouseBannerThenCloses)
{
    SDKOrv::PromoteManager::getInstance()->showInhouseAds("", false);
    // Makes sure that there is a banner to remove, or the check after the tap would pass without
    // proving anything.
    ASSERT_NE(scene->getChildByName(SDKOrv::PromoteManager::BANNER_NAME), nullptr);
    open(pause);
    // Added after the opening has ended, so its Shown report is not heard and the log holds only
    // what the tap caused.
    pause->addPopupEventListener([this](BasePopup*, PopupStateType state) {
        log.push_back(state == PopupStateType::Shown ? "Shown" : "Hidden");
    });
    tap(pause->getResumeButton());
    // Checked before any frame has run since the tap: the banner goes inside the click, while the
    // popup is still closing.
    EXPECT_EQ(scene->getChildByName(SDKOrv::PromoteManager::BANNER_NAME), nullptr);
    EXPECT_EQ(soundsStartedSinceLastProbe(), 1);
    EXPECT_TRUE(pause->getIsHiding());
    wait(0.2f);
    EXPECT_FALSE(pause->isVisible());
    EXPECT_EQ(log, (std::vector<std::string>{"googleTracking|UX|Pause_Btn_Resume|1", "Hidden"}));
    // Closing hides the popup but leaves it in its scene, so the same one can be opened again.
    EXPECT_EQ(pause->getScene(), &host);
}

TEST_F(PopupPauseTest, ResumeWithoutAnInHouseBannerStillMakesItsManager)
{
    // Drops the manager, so the click on resume has to make a new one. The file checked below is
    // the visible sign that it did.
    SDKOrv::PromoteManager::resetForTests();
    open(pause);
    tap(pause->getResumeButton());
    EXPECT_TRUE(std::filesystem::exists(dir / SDKOrv::PromoteManager::FILE_NAME));
    wait(0.2f);
    EXPECT_FALSE(pause->isVisible());
}

TEST_F(PopupPauseTest, RateSendsItsEventThenAsksThePlatform)
{
    open(pause);
    tap(pause->getRateButton());
    // The order matters: the event is logged before the platform is asked to show its rating page.
    EXPECT_EQ(log, (std::vector<std::string>{"googleTracking|UX|Pause_Btn_Rate|1", "rateApp"}));
    EXPECT_EQ(soundsStartedSinceLastProbe(), 1);
    // Unlike resume, rate leaves the popup open.
    EXPECT_TRUE(pause->isVisible());
}

} // namespace
