#pragma once
// A plain scene that holds a LayerGameplay on its own, so that the board can be played by hand (the
// desktop's --play-test) and driven by injected touches before the whole-game scene exists: a background
// in the theme's colour, the gameplay layer, the points of this session, and three text buttons along the
// top (a new game, the other theme, the drop preview on or off). The saved classic game is resumed on
// entry; "EventGameOver" shows "NO SPACE LEFT" and starts a new game 2.3 s later. The back key ends the
// run, unless keyboard play takes it (it puts back a block held by keys). Main thread only.

#include "app/ThemeType.h"
#include "engine/base/Ref.h"
#include "engine/scene/Scene.h"

namespace engine
{
class EventListenerCustom;
class Label;
class LayerColor;
class MenuItemLabel;
} // namespace engine

class LayerGameplay;

class ScenePlayTest : public engine::Scene
{
  public:
    // Seconds from "EventGameOver" to the new game.
    static constexpr float NEW_GAME_DELAY = 2.3f;

    // Needs the director's frame size and ResolutionManager set; null when the scene cannot be made.
    static ScenePlayTest* create();
    bool init() override;
    void onEnter() override;
    void onExit() override;

    LayerGameplay* getLayerGameplay() const
    {
        return layerGameplay;
    }
    // Points scored since the scene was made.
    int getSessionPoints() const
    {
        return sessionPoints;
    }
    // Number of "EventGameOver" heard.
    int getGamesOver() const
    {
        return gamesOver;
    }
    // Recolours the background, the texts and the board for the current theme.
    void applyTheme();
    // The drop preview of the play table (not stored: "is_show_new_eff" keeps its stored value).
    void setPreview(bool on);

  protected:
    ScenePlayTest() = default;

  private:
    void onGameOver();
    void updateTexts();

    engine::LayerColor* background = nullptr; // children of the scene: not retained separately
    LayerGameplay* layerGameplay = nullptr;
    engine::Label* pointsLabel = nullptr;
    engine::Label* banner = nullptr;
    engine::MenuItemLabel* previewItem = nullptr;
    engine::RefPtr<engine::EventListenerCustom> gameOverListener;
    int sessionPoints = 0;
    int gamesOver = 0;
};
