// Tab and Enter in the main menu: the menu's buttons in reading order, the quit popup's alone while it
// is open, and Enter pressing the focused one as a tap does.

#include "ScreenTestSupport.h"

#include "app/LayerMainMenu.h"
#include "app/SceneMainMenu.h"
#include "app/ThemeManager.h"
#include "core/ResolutionManager.h"
#include "engine/events/Event.h"
#include "engine/render/Renderer.h"
#include "engine/widgets/FocusNavigator.h"
#include "engine/widgets/FocusRing.h"
#include "popups/PopupConfirmQuit.h"
#include "ui/ButtonOpacity.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <vector>

namespace
{

using engine::KeyCode;

// Runs the real menu with the focus navigator installed and an empty scene in place of gameplay,
// counting how often that scene is asked for.
class MainMenuFocusTest : public screentest::ScreenTest
{
  protected:
    void SetUp() override
    {
        ScreenTest::SetUp();
        engine::FocusNavigator::getInstance().install();
        LayerMainMenu::setGameplaySceneFactory([this] {
            ++gameplayScenesMade;
            return engine::Scene::create();
        });
        menu = SceneMainMenu::create();
        ASSERT_NE(menu, nullptr);
        director()->runWithScene(menu);
        frames(1);
    }
    void TearDown() override
    {
        // The factory captures this fixture, so it must be gone before the fixture is; the
        // navigator is a singleton and would otherwise stay installed for later tests.
        LayerMainMenu::setGameplaySceneFactory({});
        engine::FocusNavigator::getInstance().uninstall();
        ScreenTest::TearDown();
    }
    // A full press and release, so that no key stays held down between two steps.
    static void key(int code)
    {
        director()->injectKeyPressed(code);
        director()->injectKeyReleased(code);
    }
    static engine::Node* focused()
    {
        return engine::FocusNavigator::getInstance().getFocused();
    }

    SceneMainMenu* menu = nullptr;
    int gameplayScenesMade = 0;
};

TEST_F(MainMenuFocusTest, TabGoesFromPlayAlongTheRowAndEnterPlays)
{
    LayerMainMenu* layer = menu->getLayerMainMenu();
    ASSERT_NE(layer, nullptr);
    const std::vector<engine::Node*> order = {layer->getPlayButton(), layer->getThemeButton(),
                                              layer->getLeaderboardButton(), layer->getRateButton(),
                                              layer->getShareButton()};
    // Nothing has been focused yet, so the first Tab lands on the play button, and the row follows
    // from left to right.
    for (engine::Node* expected : order)
    {
        key(KeyCode::TAB);
        EXPECT_EQ(focused(), expected);
    }
    key(KeyCode::TAB);
    EXPECT_EQ(focused(), layer->getPlayButton()) << "round again (no promoted game: its slot is hidden)";
    key(KeyCode::ENTER);
    frames(1);
    EXPECT_EQ(gameplayScenesMade, 1) << "play, as a tap on it";
}

TEST_F(MainMenuFocusTest, TheQuitPopupKeepsTheFocusWhileItIsOpen)
{
    LayerMainMenu* layer = menu->getLayerMainMenu();
    // Focuses the play button first, so that the popup has a focus to take over and the menu one
    // to get back.
    key(KeyCode::TAB);
    backKey();
    seconds(0.5f);
    PopupConfirmQuit* popup = menu->getPopupQuit();
    ASSERT_NE(popup, nullptr);
    ASSERT_TRUE(popup->isVisible());
    EXPECT_EQ(focused(), popup->getNoButton()) << "the focus went into the popup";
    key(KeyCode::TAB);
    EXPECT_EQ(focused(), popup->getYesButton());
    key(KeyCode::TAB);
    EXPECT_EQ(focused(), popup->getNoButton()) << "nothing under the popup";
    // Two Tabs have gone round the popup's two buttons, so Enter presses No: the popup closes and
    // the director is not ending.
    key(KeyCode::ENTER);
    seconds(0.5f);
    EXPECT_FALSE(popup->isVisible());
    EXPECT_FALSE(director()->isEnding());
    EXPECT_EQ(focused(), layer->getPlayButton()) << "back to the menu's first button";
}

// The ring on the theme button as a player sees it, saved as build/screenshots/menu-focus-<theme>.png:
// on either background the ring's edge stands out.
TEST_F(MainMenuFocusTest, TheRingShowsInBothThemes)
{
    const std::filesystem::path shots = std::filesystem::path(TILVANE_BINARY_DIR) / "screenshots";
    std::filesystem::create_directories(shots);
    const struct
    {
        ThemeType theme;
        const char* file;
    } themes[] = {{ThemeType::Light, "menu-focus-light.png"}, {ThemeType::Dark, "menu-focus-dark.png"}};
    for (const auto& t : themes)
    {
        SCOPED_TRACE(t.file);
        std::unique_ptr<engine::Renderer> renderer = engine::Renderer::createHeadless(405, 720);
        ASSERT_NE(renderer, nullptr);
        director()->setFrameSize(405.0f, 720.0f);
        director()->setFrameDrawer(renderer.get());
        // 640 x 1137.7778 has the same proportions as the 405 x 720 frame: both sides shrink by
        // 0.6328.
        ResolutionManager::getInstance()->setStandarResolution(engine::Size(640.0f, 1137.7778f));
        // The theme is set before the menu is created, since a menu takes its colours from the
        // theme current when it opens.
        ThemeManager::getInstance()->changeTheme(t.theme);
        SceneMainMenu* shown = SceneMainMenu::create();
        ASSERT_NE(shown, nullptr);
        director()->replaceScene(shown);
        frames(2);
        // The first Tab reaches the play button, the second the theme button.
        key(KeyCode::TAB);
        key(KeyCode::TAB);
        ASSERT_EQ(focused(), shown->getLayerMainMenu()->getThemeButton());
        frames(1);
        ASSERT_TRUE(renderer->saveScreenshot((shots / t.file).string()));

        // Down the middle of the ring's left band, in output pixels (y down).
        const engine::Rect box = engine::FocusNavigator::getInstance().getRing()->getBox();
        const float scale = director()->getContentScale();
        const float bandX = box.getMinX() - engine::FocusRing::GAP - engine::FocusRing::BAND;
        const int x = static_cast<int>(bandX * scale);
        // A pixel near the corner, away from the buttons, serves as the reference colour for this
        // theme.
        const engine::Color4B background = renderer->readPixel(2, 2);
        int strongest = 0;
        // Truncating to whole pixels can miss the band by a little, so two columns on either side
        // are read too and the strongest contrast counts.
        for (int dx = -2; dx <= 2; ++dx)
        {
            // Node coordinates grow upwards and output pixels downwards, hence the subtraction
            // from the frame's height of 720.
            const engine::Color4B c = renderer->readPixel(x + dx, static_cast<int>(720.0f - box.getMidY() * scale));
            // Contrast is the sum of the red and blue differences, from 0 to 510; green is left
            // out.
            strongest =
                std::max(strongest, std::abs(int{c.r} - int{background.r}) + std::abs(int{c.b} - int{background.b}));
        }
        EXPECT_GT(strongest, 150);
        // The director was given only a raw pointer, and the renderer dies at the end of this
        // round, so it is taken out first.
        director()->setFrameDrawer(nullptr);
    }
}

} // namespace
