#pragma once
// Plays the commands of a --script (Script.h) against the running game, through the Director's
// inject* functions: the same path as a player's fingers and keys.
//
// Frames: beforeFrame() is called by the run loop before every frame (never from inside one, so
// that it goes on while the director is paused in the background). It runs the commands that are
// due, in order, and returns when one needs frames to pass:
//   wait S          S seconds of frames (S / frame interval, rounded) run before the next command
//   settle [S]      frames run until hooks.settled() holds, for at most S seconds of real time;
//                   hooks.idle() before each of those frames
//   tap X Y         began now; ended at the same place one frame later
//   drag ... S      began at the start now; one move per frame for S seconds of frames (at least
//                   one), the last on the end point; ended there one frame after it
//   screenshot F    asks for the next frame drawn; the commands after it wait for that frame
//   quit, crash     stop the script (nothing after them runs)
// press, move, release, cancel, key back, background, foreground and resize take no frame: several in a
// row reach the game before the same frame (as a window's queued events do).
//
// Main thread only. The runner does not own the director or the hooks' targets.

#include "desktop/Script.h"

#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace engine
{
class Application;
class Renderer;
} // namespace engine

namespace desktop
{

class ScriptRunner
{
  public:
    // What lies outside the input path. An empty hook makes its command do nothing, except
    // screenshot (counted as failed), quit (ends the director) and crash (kills the process).
    struct Hooks
    {
        // The application goes to the background / comes back.
        std::function<void()> background;
        std::function<void()> foreground;
        // The output is resized to width × height pixels (a window resized, a phone turned).
        std::function<void(int width, int height)> resize;
        // Whether the game has settled: no network transfer in flight, the main-thread queue
        // empty and no settings write-out on its way to the disk. Empty: settled at once.
        std::function<bool()> settled;
        // Called before each frame a settle waits for (the game's run lets a little real time
        // pass). Empty: nothing.
        std::function<void()> idle;
        // Saves the next frame drawn as a PNG at `file`; calls `done` with the outcome.
        std::function<void(const std::string& file, std::function<void(bool)> done)> screenshot;
        // The normal end, as when the window is closed.
        std::function<void()> quit;
        // The process ends at once, without any hook of the game (like a kill).
        std::function<void()> crash;
        // The real-time clock of settle (tests step their own).
        std::function<std::chrono::steady_clock::time_point()> now;
    };

    // `quitAtEnd`: past the last command the runner quits (hooks.quit) by itself, as a run
    // without --frames does; otherwise the run goes on, unless the script left the game in the
    // background (the director paused), where the run could never end: then it quits too.
    ScriptRunner(std::vector<ScriptCommand> commands, Hooks hooks, bool quitAtEnd = true);

    // Runs what is due before the next frame (see above). Does nothing once finished.
    void beforeFrame();
    // Every command has run, or a quit or crash stopped the script.
    bool isFinished() const
    {
        return next_ >= commands_.size() || stopped_;
    }
    // The files of the screenshots that could not be saved, in order.
    const std::vector<std::string>& getFailedScreenshots() const
    {
        return *failedScreenshots_;
    }

  private:
    // Does the next part of `command`; true when the command is done, false when a frame must
    // run first (then the same command goes on at the next call).
    bool step(const ScriptCommand& command);
    uint64_t framesFor(double seconds) const;
    void quit();

    std::vector<ScriptCommand> commands_;
    Hooks hooks_;
    size_t next_ = 0;     // the command being run
    uint64_t stage_ = 0;  // its progress: 0 = not started
    uint64_t frames_ = 0; // frames it still lets pass (wait) or takes (drag)
    std::chrono::steady_clock::time_point deadline_{};
    bool stopped_ = false;
    bool quitAtEnd_ = true;
    std::shared_ptr<std::vector<std::string>> failedScreenshots_ = std::make_shared<std::vector<std::string>>();
};

// The hooks of the game's own headless run: `app`'s life cycle (the path of a window minimised and
// restored), settled when the HTTP client has nothing in flight, the director's main-thread queue
// is empty and `renderer` has no frame work waiting, 1 ms of real time before each frame a settle
// waits for, `renderer` (may be null: nothing is drawn) for screenshots, the director's end for
// quit and a kill for crash. Neither is owned; both must outlive the runner's frames.
ScriptRunner::Hooks makeGameHooks(engine::Application& app, engine::Renderer* renderer);

} // namespace desktop
