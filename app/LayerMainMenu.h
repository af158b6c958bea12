#pragma once
// The main menu's content: a full-screen colour layer in the theme colour with the title, the best
// score under a cup, the play button, a row of four buttons (theme, leaderboard, rate, share) and
// the promotion slot at the right edge (the cross-promotion client's holder, hidden until its
// button shows a promoted game).
//
// Play starts a classic game in a new gameplay scene through a fade of 0.3 s and counts the games
// started in the engine's plain key-value store ("played_times"; every tenth one is reported to
// analytics). The gameplay scene is made by the factory that the gameplay code registers with
// setGameplaySceneFactory (the menu does not build on it); without one, play stays in the menu.
//
// A new layer is made each time the menu is shown. Reference counted like every node; main thread
// only.

#include "engine/scene/LayerColor.h"

#include <functional>

namespace engine
{
class Label;
class Scene;
class Sprite;
namespace ui
{
class Button;
}
} // namespace engine
class ButtonOpacity;

class LayerMainMenu : public engine::LayerColor
{
  public:
    static constexpr const char* FONT = "fonts/HelveticaNeue-Light.ttf";
    // The engine store's count of classic games started from the menu.
    static constexpr const char* KEY_PLAYED_TIMES = "played_times";
    static constexpr const char* SHARE_TITLE = "Best New Brain Puzzle 2020!";
    static constexpr const char* SHARE_TEXT = "Supper Cool Puzzle for challenge your brain. Enjoy now for FREE!";

    // Makes the scene that play starts (a new, autoreleased scene, or nullptr).
    using GameplaySceneFactory = std::function<engine::Scene*()>;
    static void setGameplaySceneFactory(GameplaySceneFactory factory);

    // nullptr when the colour layer cannot be initialised; missing pictures leave their elements
    // out (their getters give nullptr).
    static LayerMainMenu* create(const engine::Color4B& color);
    bool initWithColor(const engine::Color4B& color);
    using engine::LayerColor::initWithColor;

    // The theme button's picture: the sun in the light theme, the moon otherwise.
    void checkAndReloadBtnChangeThemeSpr();

    void playClassicGameClicked(engine::Ref* sender);
    void gotoGameplayClassicScene();
    void onChangeTheme(engine::Ref* sender);
    void onHighscoreClick(engine::Ref* sender);
    void onRateClick(engine::Ref* sender);
    void onShareClick(engine::Ref* sender);

    engine::Sprite* getTitleSprite() const
    {
        return titleSprite;
    }
    engine::Sprite* getCupSprite() const
    {
        return cupSprite;
    }
    engine::Label* getHighestScoreLabel() const
    {
        return highestScoreLabel;
    }
    ButtonOpacity* getPlayButton() const
    {
        return playButton;
    }
    ButtonOpacity* getThemeButton() const
    {
        return themeButton;
    }
    ButtonOpacity* getLeaderboardButton() const
    {
        return leaderboardButton;
    }
    ButtonOpacity* getRateButton() const
    {
        return rateButton;
    }
    ButtonOpacity* getShareButton() const
    {
        return shareButton;
    }
    // The promotion slot: the holder picture (hidden until a promoted game's icon is on the
    // button) and the button the cross-promotion client registered on it.
    engine::Sprite* getPromotionHolder() const
    {
        return promotionHolder;
    }
    engine::ui::Button* getPromotionButton() const
    {
        return promotionButton;
    }

  protected:
    LayerMainMenu() = default;

  private:
    // The cross-promotion client's slot, added at the end of the layout.
    void initPromotionSlot();

    engine::Sprite* titleSprite = nullptr;
    engine::Sprite* cupSprite = nullptr;
    engine::Label* highestScoreLabel = nullptr;
    ButtonOpacity* playButton = nullptr;
    ButtonOpacity* themeButton = nullptr;
    ButtonOpacity* leaderboardButton = nullptr;
    ButtonOpacity* rateButton = nullptr;
    ButtonOpacity* shareButton = nullptr;
    engine::Size visibleSize;
    engine::Vec2 visibleOrigin;
    engine::Sprite* promotionHolder = nullptr;
    engine::ui::Button* promotionButton = nullptr;
};
