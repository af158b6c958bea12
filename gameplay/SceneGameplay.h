#pragma once
// The screen of a classic game in progress: the background in the theme colour (z 0), the score
// display (z 1), the gameplay layer with the play table (z 2) and the pause, cross-promotion and
// game-over popups (z 3, made once and reused).
//
// Each time the scene is entered it resumes the saved classic game or starts a new one; every
// score increase is shown and stored ("key_current_score"). When the gameplay layer posts
// "EventGameOver" the scene plays the game-over sound, runs the "NO SPACE LEFT" banner across the
// screen (z 10) and, 2.3 s after the event, opens the game-over popup with the score and the best
// score. "EventChangeTheme" recolours the background and the board.
//
// The game's end is booked once per game, as soon as the gameplay layer knows that no move is left
// (up to 1.5 s before the event, which waits for the tray's slide or the board's grey-out): the best
// score ("hs") is raised when beaten, ahead of that move's write-out, and a signed-in player's score
// goes to the leaderboard. A player who leaves in between keeps the game's score. An event without
// a decision before it (another mode) books the end itself.
//
// The back key (Esc): closes the pause popup or the cross-promotion popup when one is open, does
// nothing more than click while the game-over popup is open, and otherwise opens the pause popup,
// followed when it has closed by the cross-promotion popup (which decides whether it shows). Like a
// touch, it does nothing while a scene transition runs.
//
// Popups and the play: a popup opened over the game ends a drag in progress as a cancel (the block
// goes back to its slot); leaving for the menu puts a dragged block back without its sound; a
// replay closes the pause and promotion popups of the game that ended.
//
// The layout made with the scene is kept for its life: when the window is resized, the whole of it
// is fitted, centred, into the new size, with bands of the theme's colour beside it (Scene.h).
//
// A new scene is made each time a game is started from the main menu; the game itself lives in
// the gameplay layer and the settings store. Reference counted like every node; main thread only.

#include "engine/base/Ref.h"
#include "engine/scene/Scene.h"
#include "gameplay/LayerGameplayUI.h"
#include "popups/PopupHost.h"

#include <array>

namespace engine
{
class Event;
class EventCustom;
class EventListenerCustom;
class LayerColor;
} // namespace engine
class LayerGameplay;
class PopupCrossPromote;
class PopupOutOfMove;
class PopupPause;

class SceneGameplay : public engine::Scene, public PopupHost, public LayerGameplayUI::Host
{
  public:
    static constexpr const char* FONT = "fonts/HelveticaNeue-Light.ttf";
    static constexpr const char* KEY_HIGH_SCORE = "hs";
    static constexpr const char* KEY_CURRENT_SCORE = "key_current_score";
    static constexpr const char* NO_SPACE_LEFT_TEXT = "NO SPACE LEFT";
    static constexpr const char* NEW_HIGH_SCORE_TEXT = "NEW HIGH SCORE!";
    static constexpr int POPUP_Z_ORDER = 3;
    static constexpr int BANNER_Z_ORDER = 10;
    static constexpr int HIGH_SCORE_Z_ORDER = 1000;
    // Names the two effect labels carry while they run (tests and scripts find them by it).
    static constexpr const char* BANNER_NAME = "NoSpaceLeftBanner";
    static constexpr const char* HIGH_SCORE_NAME = "NewHighScoreEffect";
    // The banner's legs: in, rest, out; the game-over popup opens when it has left (2.3 s).
    static constexpr float BANNER_MOVE_SECONDS = 0.4f;
    static constexpr float BANNER_REST_SECONDS = 1.5f;

    // Needs the director's frame size, ResolutionManager and the sprite sheets set up (the start
    // hook does it). nullptr when the scene or its gameplay layer cannot be made; missing pictures
    // leave their elements out.
    static SceneGameplay* create();
    bool init() override;
    ~SceneGameplay() override;
    // Listens to the three custom events, then replaceGame(true).
    void onEnter() override;
    // Stops listening to the three custom events.
    void onExit() override;

    // PopupHost. Classic mode: resumes the saved game (true) or starts a new one (false) and shows
    // its scores with the pause button enabled; every mode: recolours for the theme.
    void replaceGame(bool resume) override;
    // PopupHost and LayerGameplayUI::Host: a new main menu through a fade of 0.3 s.
    void gotoMainMenuScene() override;
    // LayerGameplayUI::Host.
    void showHighScoreEffect() override;
    void showPopupPause() override;

    // The gameplay layer's score callback: shows the increase and, in the classic mode, stores it.
    virtual void onIncreaseScore(int points);
    virtual void eventWinGame(engine::EventCustom* event);
    virtual void eventGameOver(engine::EventCustom* event);
    // `event` is not read and may be null.
    virtual void onChangeTheme(engine::EventCustom* event);
    // The key-press handler: only the back key counts.
    virtual void testOnKeyReleased(int keyCode, engine::Event* event);

    engine::LayerColor* getBackground() const
    {
        return background;
    }
    LayerGameplay* getLayerGameplay() const
    {
        return layerGameplay;
    }
    LayerGameplayUI* getLayerGameplayUI() const
    {
        return layerGameplayUI;
    }
    PopupPause* getPopupPause() const
    {
        return popupPause;
    }
    PopupCrossPromote* getPopupCrossPromote() const
    {
        return popupCrossPromote;
    }
    PopupOutOfMove* getPopupOutOfMove() const
    {
        return popupOutOfMove;
    }

  protected:
    SceneGameplay() = default;

    virtual void initBG();
    virtual void initUI();
    virtual void initGameplay();
    virtual void initPopups();

  private:
    // The end of the game's last step: the game-over popup with the final score and the best.
    void showGameOverPopup(long score);
    // Raises "hs" when `score` beats it and submits `score` for a signed-in player; once per game.
    void bookGameEnd(long score);
    // Ends a drag in progress as a cancel: a popup is about to open over the play.
    void cancelDragUnderPopup();
    // A replay: closes the pause and promotion popups, without the promotion that follows a pause.
    void closePopupsOfTheGameThatEnded();

    // Children of the scene (not retained separately); the popups may be missing.
    engine::LayerColor* background = nullptr;
    LayerGameplay* layerGameplay = nullptr;
    LayerGameplayUI* layerGameplayUI = nullptr;
    PopupPause* popupPause = nullptr;
    PopupCrossPromote* popupCrossPromote = nullptr;
    PopupOutOfMove* popupOutOfMove = nullptr;
    // Whether the end of the game in progress has been booked (bookGameEnd).
    bool gameEndBooked = false;
    // Counts the games started or resumed here: a popup's listener tells whether its game still runs.
    int gameNumber = 0;
    // "EventWinGame", "EventGameOver", "EventChangeTheme" while the scene runs.
    std::array<engine::RefPtr<engine::EventListenerCustom>, 3> eventListeners;
};
