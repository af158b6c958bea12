/*
 * Drives the real main menu through taps, keys and frames, and checks what each action leaves
 * behind: the scene shown, the stored settings, the calls to the platform and the sounds. The
 * fixture replaces the gameplay scene by a named empty one and counts how often it is made. Tests
 * that open several menus mostly reset the director between rounds and switch it back to headless.
 * Calls recorded while a menu opens are cleared before a tap where only the tap's own calls are to
 * be compared.
 */
#include "ScreenTestSupport.h"

#include "app/LayerMainMenu.h"
#include "app/SceneMainMenu.h"
#include "core/rules/GameManager.h"
#include "engine/events/Event.h"
#include "engine/events/EventDispatcher.h"
#include "engine/render/Renderer.h"
#include "engine/render/SpriteFrame.h"
#include "engine/scene/Sprite.h"
#include "engine/scene/TransitionFade.h"
#include "engine/text/Label.h"
#include "popups/PopupConfirmQuit.h"
#include "ui/ButtonOpacity.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cmath>
#include <filesystem>
#include <memory>
#include <set>
#include <string>
#include <vector>

using engine::Vec2;

namespace
{

// The factory installed in SetUp captures the fixture, so TearDown removes it while the fixture is
// still alive.
class MainMenuTest : public screentest::ScreenTest
{
  protected:
    void SetUp() override
    {
        ScreenTest::SetUp();
        LayerMainMenu::setGameplaySceneFactory([this] {
            ++gameplayScenesMade;
            engine::Scene* scene = engine::Scene::create();
            scene->setName("gameplay");
            return scene;
        });
    }
    void TearDown() override
    {
        LayerMainMenu::setGameplaySceneFactory({});
        ScreenTest::TearDown();
    }
    // A menu as the start hook shows it: the running scene.
    SceneMainMenu* showMenu()
    {
        SceneMainMenu* menu = SceneMainMenu::create();
        // ASSERT_NE cannot be used here: it returns without a value, which a function returning a
        // pointer does not allow.
        EXPECT_NE(menu, nullptr);
        director()->runWithScene(menu);
        frames(1);
        return menu;
    }
    // Reaches only the settings cache, not the engine's store; the menu sees it because it reads
    // through the same cache.
    static void storeSetting(const std::string& key, const std::string& value)
    {
        UserDefaultEnc::getInstance()->setStringForKey(key, value);
    }
    // Compares each axis with a tolerance of 0.01, as the expected positions are built from sums
    // and products of floats.
    static bool near(const Vec2& a, const Vec2& b)
    {
        return std::abs(a.x - b.x) < 0.01f && std::abs(a.y - b.y) < 0.01f;
    }
    // Counts the effects playing at this moment, not the clicks made so far, so it suits checks
    // right after an action.
    static size_t clicks()
    {
        return SoundManager::getInstance()->getPlayingSoundEffects().size();
    }
    // Frames are compared by pointer with the ones the frame cache holds under each name. "other"
    // keeps a failure message readable when the button shows neither picture.
    static std::string normalPictureOf(const ButtonOpacity* button)
    {
        engine::SpriteFrame* frame = button->getRendererNormal()->getSpriteFrame();
        return frame == engine::SpriteFrameCache::getInstance().getSpriteFrameByName("btn_moon_main2_0.png") ? "moon"
               : frame == engine::SpriteFrameCache::getInstance().getSpriteFrameByName("btn_light_main2_0.png")
                   ? "light"
                   : "other";
    }

    int gameplayScenesMade = 0;
};

TEST_F(MainMenuTest, LayoutStacksTitleCupScorePlayAndARowOfFour)
{
    const struct
    {
        const char* name;
        float frameWidth, frameHeight;
    } screens[] = {{"design size", 640.0f, 1136.0f}, {"tall narrow phone", 405.0f, 900.0f}};
    for (const auto& s : screens)
    {
        SCOPED_TRACE(s.name);
        director()->setFrameSize(s.frameWidth, s.frameHeight);
        ResolutionManager::getInstance()->setStandarResolution(engine::Size(640.0f, 1137.7778f));
        // Read after the frame and the standard size are set, since both expected offsets and
        // scales depend on them.
        const float r = ResolutionManager::getInstance()->getScaleRatio();
        const float w = director()->getVisibleSize().width;
        LayerMainMenu* layer = showMenu()->getLayerMainMenu();
        ASSERT_NE(layer, nullptr);

        // 568 is half the design height of 1136. From the title at 988 the stack goes down to the
        // cup at 788, the score at 658, the play button at 478 and the row at 258.
        const Vec2 title(0.5f * w, 568.0f + 420.0f);
        EXPECT_TRUE(near(layer->getTitleSprite()->getPosition(), title));
        EXPECT_FLOAT_EQ(layer->getTitleSprite()->getScale(), 1.3f);
        EXPECT_TRUE(near(layer->getCupSprite()->getPosition(), title + Vec2(0.0f, -200.0f)));
        EXPECT_TRUE(near(layer->getHighestScoreLabel()->getPosition(), title + Vec2(0.0f, -330.0f)));
        const Vec2 play = title + Vec2(0.0f, -510.0f);
        EXPECT_TRUE(near(layer->getPlayButton()->getPosition(), play));
        const ButtonOpacity* row[] = {layer->getThemeButton(), layer->getLeaderboardButton(), layer->getRateButton(),
                                      layer->getShareButton()};
        for (int i = 0; i < 4; ++i)
        {
            ASSERT_NE(row[i], nullptr) << i;
            // The offsets are -225, -75, 75 and 225, symmetrical about the play button. Only the
            // horizontal spacing and the button size shrink with the ratio; the drop of 220 does
            // not.
            EXPECT_TRUE(near(row[i]->getPosition(), play + Vec2((-225.0f + 150.0f * i) * r, -220.0f))) << i;
            EXPECT_FLOAT_EQ(row[i]->getScale(), 0.8f * r) << i;
        }
        // The promotion slot waits, hidden, at the right edge.
        ASSERT_NE(layer->getPromotionHolder(), nullptr);
        EXPECT_FALSE(layer->getPromotionHolder()->isVisible());
        EXPECT_TRUE(near(layer->getPromotionHolder()->getPosition(), Vec2(w - 60.0f, 608.0f)));
        EXPECT_EQ(layer->getPromotionButton()->getParent(), layer->getPromotionHolder());
        director()->reset();
        director()->setHeadless(true);
    }
    EXPECT_LT(ResolutionManager::getInstance()->getScaleRatio(), 1.0f); // the narrow case was narrow
}

TEST_F(MainMenuTest, OpeningPutsUpTheBannerAndShowsTheStoredBestScore)
{
    // The score is the integer the text begins with: "12abc" shows 12, and text without leading
    // digits shows 0. A negative number is shown as it is.
    const struct
    {
        const char* stored; // nullptr: nothing stored (first start)
        const char* shown;
    } cases[] = {{nullptr, "0"}, {"1234", "1234"}, {"-7", "-7"}, {"12abc", "12"}, {"zz", "0"}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.stored != nullptr ? c.stored : "(none)");
        // Forgets the score stored by the case before, so that each case starts from its own
        // setting alone.
        restartSettings();
        if (c.stored != nullptr)
            storeSetting("hs", c.stored);
        nativeCalls.clear();
        SceneMainMenu* menu = showMenu();
        EXPECT_EQ(menu->getLayerMainMenu()->getHighestScoreLabel()->getString(), c.shown);
        // Guards the two indexed reads below. Further calls may follow, but the first two and
        // their order are fixed: the in-house ad is hidden before the banner is shown.
        ASSERT_GE(nativeCalls.size(), 2u);
        EXPECT_EQ(nativeCalls[0].method, "hideAdInHouse");
        EXPECT_EQ(nativeCalls[1].method, "showAd");
    }
}

TEST_F(MainMenuTest, PlayCountsTheGameAndFadesIntoANewGameplayScene)
{
    // Starts from the other mode, so that finding Classic afterwards proves the button set it.
    GameManager::getInstance()->setCurrentGameMode(GameMode::Puzzle);
    SceneMainMenu* menu = showMenu();
    nativeCalls.clear();
    tapNode(menu->getLayerMainMenu()->getPlayButton());

    // The counter is an integer kept directly in the engine's store, not base64 text from the
    // settings cache. The default of -1 tells a missing key from a stored number.
    EXPECT_EQ(engine::KeyValueStore::getInstance().getIntegerForKey("played_times", -1), 1);
    EXPECT_EQ(events(), std::vector<std::string>{"UX/MenuScene_Btn_Classic/1"});
    EXPECT_EQ(clicks(), 2u); // in the action and again when the scene changes
    EXPECT_EQ(GameManager::getInstance()->getCurrentGameMode(), GameMode::Classic);
    EXPECT_EQ(gameplayScenesMade, 1);
    auto* fade = dynamic_cast<engine::TransitionFade*>(director()->getRunningTransition());
    ASSERT_NE(fade, nullptr);
    EXPECT_FLOAT_EQ(fade->getDuration(), 0.3f);
    // The new scene already counts as the running one while the fade is still going, so the name
    // is checked both during and after it.
    ASSERT_NE(director()->getRunningScene(), nullptr);
    EXPECT_EQ(director()->getRunningScene()->getName(), "gameplay");
    // Slightly longer than the fade's 0.3 seconds, so that it has ended.
    seconds(0.35f);
    EXPECT_FALSE(director()->isInTransition());
    EXPECT_EQ(director()->getRunningScene()->getName(), "gameplay");
}

// The count after the tap decides: 9 becomes 10 and is reported, 10 becomes 11 and is not. Counts
// below zero are never reported here, not even -10, and INT_MAX stays where it is instead of
// overflowing.
TEST_F(MainMenuTest, EveryTenthGameIsReportedOnce)
{
    const struct
    {
        int storedBefore;
        int storedAfter;
        bool reported;
    } cases[] = {
        {0, 1, false},
        {8, 9, false},
        {9, 10, true},
        {10, 11, false},
        {19, 20, true},
        {29, 30, true},
        {-5, -4, false},
        {-11, -10, false},
        {INT_MAX - 1, INT_MAX, false},
        {INT_MAX, INT_MAX, false},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.storedBefore);
        director()->reset();
        director()->setHeadless(true);
        // Written straight to the engine's store, where the menu keeps this counter.
        engine::KeyValueStore::getInstance().setIntegerForKey("played_times", c.storedBefore);
        SceneMainMenu* menu = showMenu();
        nativeCalls.clear();
        tapNode(menu->getLayerMainMenu()->getPlayButton());
        EXPECT_EQ(engine::KeyValueStore::getInstance().getIntegerForKey("played_times", 0), c.storedAfter);
        std::vector<std::string> expected{"UX/MenuScene_Btn_Classic/1"};
        // The report comes after the click's own event and carries the new count at its end, for
        // example "Played_Times//10".
        if (c.reported)
            expected.push_back("Played_Times//" + std::to_string(c.storedAfter));
        EXPECT_EQ(events(), expected);
    }
}

TEST_F(MainMenuTest, WithoutAGameplaySceneThePlayButtonLeavesTheMenuUp)
{
    // Takes away the factory that SetUp installed, leaving the menu with no scene to go to.
    LayerMainMenu::setGameplaySceneFactory({});
    SceneMainMenu* menu = showMenu();
    tapNode(menu->getLayerMainMenu()->getPlayButton());
    frames(2);
    EXPECT_EQ(director()->getRunningScene(), menu);
}

TEST_F(MainMenuTest, ThemeButtonSwapsTheThemeAndRecoloursTheMenuAtOnce)
{
    bool themeEventSent = false;
    // The listener is there to show that the event is not sent: the menu recolours itself directly
    // on a tap.
    director()->getEventDispatcher()->addCustomEventListener("EventChangeTheme",
                                                             [&](engine::EventCustom*) { themeEventSent = true; });
    LayerMainMenu* layer = showMenu()->getLayerMainMenu();
    EXPECT_EQ(layer->getFillColor().r, 255);
    EXPECT_EQ(normalPictureOf(layer->getThemeButton()), "light");

    tapNode(layer->getThemeButton());
    EXPECT_EQ(ThemeManager::getInstance()->getCurrentTheme(), ThemeType::Dark);
    EXPECT_EQ(layer->getFillColor().r, 35);
    EXPECT_EQ(layer->getFillColor().g, 35);
    EXPECT_EQ(normalPictureOf(layer->getThemeButton()), "moon");
    EXPECT_EQ(events(), std::vector<std::string>{"UX/MenuScene_Btn_ChangeTheme/1"});
    // The dark theme is stored as the text "2"; it is read from the cache, as nothing has been
    // written out yet.
    EXPECT_EQ(UserDefaultEnc::getInstance()->getStringForKey("storing_key_current_theme", ""), "2");

    tapNode(layer->getThemeButton());
    EXPECT_EQ(ThemeManager::getInstance()->getCurrentTheme(), ThemeType::Light);
    EXPECT_EQ(layer->getFillColor().b, 255);
    EXPECT_EQ(normalPictureOf(layer->getThemeButton()), "light");
    EXPECT_FALSE(themeEventSent);

    // A menu opened in the dark theme is dark but shows the light picture until the first tap.
    ThemeManager::getInstance()->changeTheme(ThemeType::Dark);
    // Starts over with a new menu while the theme manager keeps the dark theme set above.
    director()->reset();
    director()->setHeadless(true);
    layer = showMenu()->getLayerMainMenu();
    EXPECT_EQ(layer->getFillColor().r, 35);
    EXPECT_EQ(normalPictureOf(layer->getThemeButton()), "light");
}

TEST_F(MainMenuTest, LeaderboardRateAndShareReachThePlatform)
{
    LayerMainMenu* layer = showMenu()->getLayerMainMenu();
    nativeCalls.clear();
    tapNode(layer->getLeaderboardButton());
    tapNode(layer->getRateButton());
    tapNode(layer->getShareButton());
    std::vector<std::string> methods;
    for (const screentest::NativeCall& call : nativeCalls)
        methods.push_back(call.method);
    // No games-service answers here: the leaderboard button asks to sign in.
    const std::vector<std::string> expected{"googleTracking", "signedIn",       "signIn",         "googleTracking",
                                            "rateApp",        "googleTracking", "showShareDialog"};
    EXPECT_EQ(methods, expected);
    EXPECT_EQ(events(), (std::vector<std::string>{"UX/MenuScene_Btn_Leaderboard/1", "UX/MenuScene_Btn_Rate/1",
                                                  "UX/MenuScene_Btn_Share/1"}));
    ASSERT_EQ(callsOf("showShareDialog").size(), 1u);
    EXPECT_EQ(callsOf("showShareDialog")[0].args,
              (std::vector<std::string>{"Best New Brain Puzzle 2020!",
                                        "Supper Cool Puzzle for challenge your brain. Enjoy now for FREE!"}));
    EXPECT_EQ(clicks(), 3u);
}

TEST_F(MainMenuTest, BackKeyOpensTheQuitConfirmationOnceAndOtherKeysDoNothing)
{
    SceneMainMenu* menu = showMenu();
    PopupConfirmQuit* quit = menu->getPopupQuit();
    ASSERT_NE(quit, nullptr);
    EXPECT_EQ(quit->getParent(), menu);
    // The popup is a child of the scene, like the menu layer, so its higher order puts it above
    // the menu.
    EXPECT_EQ(quit->getLocalZOrder(), 10);
    EXPECT_FALSE(quit->isVisible());

    director()->injectKeyPressed(engine::KeyCode::ENTER);
    frames(1);
    EXPECT_FALSE(quit->isVisible());
    EXPECT_EQ(clicks(), 0u);

    backKey();
    EXPECT_TRUE(quit->isVisible());
    EXPECT_EQ(clicks(), 1u);
    seconds(0.5f); // open

    // Open already: only the click, and it stays open.
    const std::set<int> before = SoundManager::getInstance()->getPlayingSoundEffects();
    backKey();
    const std::set<int> after = SoundManager::getInstance()->getPlayingSoundEffects();
    EXPECT_EQ(std::count_if(after.begin(), after.end(), [&](int id) { return before.count(id) == 0; }), 1);
    seconds(0.5f);
    EXPECT_TRUE(quit->isVisible());

    // The menu under it is out of reach while it is open.
    tapNode(menu->getLayerMainMenu()->getPlayButton());
    EXPECT_EQ(gameplayScenesMade, 0);
    EXPECT_EQ(engine::KeyValueStore::getInstance().getIntegerForKey("played_times", 0), 0);
}

TEST_F(MainMenuTest, QuitConfirmationNoKeepsTheMenuAndYesSavesAndEnds)
{
    SceneMainMenu* menu = showMenu();
    PopupConfirmQuit* quit = menu->getPopupQuit();
    backKey();
    seconds(0.5f);
    ASSERT_NE(quit->getNoButton(), nullptr);
    tapNode(quit->getNoButton());
    seconds(0.5f);
    EXPECT_FALSE(quit->isVisible());
    EXPECT_FALSE(director()->isEnding());
    EXPECT_EQ(director()->getRunningScene(), menu);

    // Changes only the cache, so the store can hold 321 later only if pressing Yes writes the
    // settings out.
    UserDefaultEnc::getInstance()->setStringForKey("hs", "321"); // a change not yet written out
    backKey();
    seconds(0.5f);
    ASSERT_NE(quit->getYesButton(), nullptr);
    tapNode(quit->getYesButton());
    EXPECT_TRUE(director()->isEnding());
    // Read from the engine's store and decoded by hand; asking the settings cache would give 321
    // even without a write-out.
    EXPECT_EQ(UserDefaultEnc::decrypteData(engine::KeyValueStore::getInstance().getStringForKey("hs", "")), "321");
}

// The menu as a player sees it on a 405 x 720 phone, saved as build/screenshots/menu-<theme>.png.
TEST_F(MainMenuTest, ScreenshotsInBothThemes)
{
    const std::filesystem::path shots = std::filesystem::path(TILVANE_BINARY_DIR) / "screenshots";
    std::filesystem::create_directories(shots);
    const struct
    {
        ThemeType theme;
        const char* file;
        engine::Color4B background;
    } themes[] = {{ThemeType::Light, "menu-light.png", {255, 255, 255, 255}},
                  {ThemeType::Dark, "menu-dark.png", {35, 35, 35, 255}}};
    for (const auto& t : themes)
    {
        SCOPED_TRACE(t.file);
        std::unique_ptr<engine::Renderer> renderer = engine::Renderer::createHeadless(405, 720);
        ASSERT_NE(renderer, nullptr);
        director()->setFrameSize(405.0f, 720.0f);
        director()->setFrameDrawer(renderer.get());
        ResolutionManager::getInstance()->setStandarResolution(engine::Size(640.0f, 1137.7778f));
        // Has to precede showMenu, because the menu picks its background when it is created.
        ThemeManager::getInstance()->changeTheme(t.theme);
        showMenu();
        frames(1);
        ASSERT_TRUE(renderer->saveScreenshot((shots / t.file).string()));
        // The background fills the corners; title, cup, score and buttons stand out from it.
        const engine::Color4B corner = renderer->readPixel(2, 2);
        EXPECT_EQ(corner.r, t.background.r);
        EXPECT_EQ(corner.g, t.background.g);
        size_t inked = 0;
        for (uint32_t pixel : renderer->readPixels())
        {
            // Red sits in bits 16 to 23 of a pixel. A difference of more than 40 from the
            // background counts as ink, so faint edges do not.
            const int r = (pixel >> 16) & 0xff;
            inked += std::abs(r - t.background.r) > 40 ? 1 : 0;
        }
        // One twentieth of the picture: 14580 of its 291600 pixels.
        EXPECT_GT(inked, 405u * 720u / 20u);
        // The director holds a bare pointer to the renderer, which is destroyed when this round
        // ends.
        director()->setFrameDrawer(nullptr);
        director()->reset();
        director()->setHeadless(true);
    }
}

} // namespace
