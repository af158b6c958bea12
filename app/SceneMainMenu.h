#pragma once
// The main menu screen: puts up the banner advertisement, holds the menu layer and the quit
// confirmation (z-order 10), and turns the back key (Esc) into that confirmation.
//
// A new scene is made each time the menu is shown (at start and when a game is left); nothing of
// it survives leaving. Reference counted like every node; main thread only.

#include "engine/scene/Scene.h"

namespace engine
{
class Event;
}
class LayerMainMenu;
class PopupConfirmQuit;

class SceneMainMenu : public engine::Scene
{
  public:
    static SceneMainMenu* create();
    bool init() override;

    // Key-press handler: the back key plays the click sound and opens the quit confirmation unless
    // it is open already; other keys are ignored.
    void testOnKeyReleased(int keyCode, engine::Event* event);
    // Opens the quit confirmation unless it is open already (no sound).
    void showPopupQuit();

    LayerMainMenu* getLayerMainMenu() const
    {
        return layerMainMenu;
    }
    PopupConfirmQuit* getPopupQuit() const
    {
        return popupQuit;
    }

  protected:
    SceneMainMenu() = default;

  private:
    // The quit confirmation, made once per menu scene and added at z-order 10.
    void createPopupQuit();

    LayerMainMenu* layerMainMenu = nullptr; // child
    PopupConfirmQuit* popupQuit = nullptr;  // child, or nullptr when it could not be made
};
