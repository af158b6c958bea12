// Tab and Enter in the main menu: the menu's buttons in reading order, the quit popup's alone while it
// is open, and Enter pressing the focused one as a tap does.

#include "ScreenTestSupport.h"

#include "app/LayerMainMenu.h"
#include "app/SceneMainMenu.h"
#include "engine/events/Event.h"
#include "engine/widgets/FocusNavigator.h"
#include "popups/PopupConfirmQuit.h"
#include "ui/ButtonOpacity.h"

#include <gtest/gtest.h>

#include <vector>

namespace
{

using engine::KeyCode;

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
        LayerMainMenu::setGameplaySceneFactory({});
        engine::FocusNavigator::getInstance().uninstall();
        ScreenTest::TearDown();
    }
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
    key(KeyCode::ENTER);
    seconds(0.5f);
    EXPECT_FALSE(popup->isVisible());
    EXPECT_FALSE(director()->isEnding());
    EXPECT_EQ(focused(), layer->getPlayButton()) << "back to the menu's first button";
}

} // namespace
