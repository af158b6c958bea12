#pragma once
// The game's application object: its start hook brings up the first screen, and the life-cycle
// hooks keep the settings safe when the app is hidden or goes away.
//
// Start (in this order): the cross-promotion client gets the game token; the view is configured
// (frame interval 1/60 s, design resolution 640 x 1136 with the fixed height, the screen metrics
// against the 16:9 standard); the search path is the folder "iphone" and the two sprite sheets are
// loaded; the music starts; an old save is carried over; the main menu runs. The menu's play
// button makes its gameplay scene through the factory registered here. No step fails the start:
// a missing sheet or sound leaves pictures or music out.
//
// Background: the frame loop stops, every cached setting is written to the engine's store, which
// is then closed (its log checkpointed into settings.db), all audio pauses. Foreground: the frame
// loop and the audio resume; nothing is read again. Destruction (or terminate()): the settings are
// written out once more and the store is closed the same way.
//
// The view itself (a window, or a headless surface) is made by the platform layer before start()
// and handed to the director; on the desktop that is desktop/GameMain with VIEW_NAME. A platform
// that makes a GL context for its view would ask for 8 bits each of red, green, blue and alpha, a
// 24-bit depth and an 8-bit stencil buffer; the desktop's SDL renderer makes its own context and
// takes no such request, so nothing is asked for here. One object per process (a new one replaces
// an earlier one); main thread only.

#include "engine/runtime/Application.h"

class AppDelegate : public engine::Application
{
  public:
    // The design resolution, and the standard one the screen metrics are measured against
    // (640 x 16 / 9 high: a 16:9 screen has the scale ratio 1).
    static constexpr float DESIGN_WIDTH = 640.0f;
    static constexpr float DESIGN_HEIGHT = 1136.0f;
    static constexpr float STANDARD_WIDTH = 640.0f;
    static constexpr float STANDARD_HEIGHT = 1137.7778f;
    static constexpr float FRAME_INTERVAL = 1.0f / 60.0f;
    static constexpr const char* SEARCH_PATH = "iphone";
    static constexpr const char* SPRITE_SHEETS[] = {"1000_0.plist", "1000_1.plist"};

    AppDelegate() = default;
    // Writes the settings out unless terminate() has already done it.
    ~AppDelegate() override;

    bool applicationDidFinishLaunching() override;
    void applicationDidEnterBackground() override;
    void applicationWillEnterForeground() override;
    void applicationWillTerminate() override;
};
