#pragma once
// The application of --play-test: the start-up steps the game needs (frame interval, screen metrics,
// the "iphone" search path and the two sprite sheets), then a ScenePlayTest, so that the board can be
// played by hand in a window before the whole game exists. The settings cache is written out when the
// app goes to the background and when it ends, so a game in progress survives a restart.

#include "engine/runtime/Application.h"

namespace desktop
{

class PlayTestApplication : public engine::Application
{
  public:
    bool applicationDidFinishLaunching() override;
    void applicationDidEnterBackground() override;
    void applicationWillEnterForeground() override;
    void applicationWillTerminate() override;
};

} // namespace desktop
