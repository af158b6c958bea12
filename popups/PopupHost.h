#pragma once
// What the popups ask of the screen that opened them. The gameplay scene implements it; a test
// scene can implement it to watch the popups' requests. Called on the main thread, from a button
// action of the popup; the host may replace the running scene from inside the call (the change
// takes effect at the next frame).

class PopupHost
{
  public:
    virtual ~PopupHost() = default;

    // Leave the game for a new main menu scene (a fade of 0.3 s).
    virtual void gotoMainMenuScene() = 0;
    // Start a new game (false) or resume the saved one (true) in the same scene.
    virtual void replaceGame(bool resume) = 0;
};
