// The script runner: which frame each touch and key reaches the game in, what the hooks see, and
// how the script ends.

#include "desktop/ScriptRunner.h"

#include "tests/engine/EngineTestSupport.h"

#include "engine/events/EventDispatcher.h"
#include "engine/events/EventListenerKeyboard.h"
#include "engine/events/EventListenerTouchOneByOne.h"
#include "engine/events/Touch.h"

#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

namespace
{

using desktop::ScriptCommand;
using desktop::ScriptRunner;

std::vector<ScriptCommand> parse(const char* text)
{
    std::vector<ScriptCommand> commands;
    desktop::ScriptError error;
    EXPECT_TRUE(desktop::parseScript(text, commands, error)) << error.message;
    return commands;
}

// A full-screen scene whose listeners log "FRAME what" for every touch phase and key, FRAME being
// the number of frames run before the event arrived.
class ScriptRunnerTest : public enginetest::EngineTest
{
  public:
    void SetUp() override
    {
        EngineTest::SetUp();
        auto* touches = engine::EventListenerTouchOneByOne::create();
        touches->onTouchBegan = [this](engine::Touch* t, engine::Event*) {
            note("began", t);
            return true;
        };
        touches->onTouchMoved = [this](engine::Touch* t, engine::Event*) { note("moved", t); };
        touches->onTouchEnded = [this](engine::Touch* t, engine::Event*) { note("ended", t); };
        touches->onTouchCancelled = [this](engine::Touch*, engine::Event*) { note("cancelled", nullptr); };
        director()->getEventDispatcher()->addEventListenerWithSceneGraphPriority(touches, scene);
        auto* keys = engine::EventListenerKeyboard::create();
        keys->onKeyPressed = [this](int key, engine::Event*) { note("key " + std::to_string(key) + " down", nullptr); };
        keys->onKeyReleased = [this](int key, engine::Event*) { note("key " + std::to_string(key) + " up", nullptr); };
        director()->getEventDispatcher()->addEventListenerWithSceneGraphPriority(keys, scene);
    }

    void note(const std::string& what, engine::Touch* touch)
    {
        std::string line = std::to_string(director()->getTotalFrames()) + " " + what;
        if (touch != nullptr)
        {
            char at[64];
            std::snprintf(at, sizeof at, " %g %g", static_cast<double>(touch->getLocation().x),
                          static_cast<double>(touch->getLocation().y));
            line += at;
        }
        log.push_back(line);
    }

    // The run loop of a headless run, with a frame cap so that a runner that never ends fails.
    int runToEnd(ScriptRunner& runner, int cap = 1000)
    {
        int frames = 0;
        while (!director()->isEnding() && frames < cap)
        {
            runner.beforeFrame();
            if (director()->isEnding())
                break;
            director()->mainLoop(director()->getAnimationInterval());
            ++frames;
        }
        return frames;
    }

    std::vector<std::string> log;
};

TEST_F(ScriptRunnerTest, EachInputReachesTheGameBeforeItsFrame)
{
    ScriptRunner runner(parse("tap 10 20\n"
                              "press 30 40\nmove 35 45\nrelease 36 46\n"
                              "wait 0.05\n"
                              "drag 0 0 60 30 0.05\n"
                              "press 1 1\ncancel\n"
                              "key back\n"
                              "quit\n"
                              "tap 99 99\n"),
                        {});
    EXPECT_EQ(runToEnd(runner), 8);
    EXPECT_TRUE(director()->isEnding());
    EXPECT_TRUE(runner.isFinished());
    const std::vector<std::string> expected = {
        "0 began 10 20", // a tap ends one frame later, where it began
        "1 ended 10 20",
        "1 began 30 40", // phases without frames between reach the same frame
        "1 moved 35 45", "1 ended 36 46",
        "4 began 0 0",   // 0.05 s of frames (three) have run
        "5 moved 20 10", // one move a frame along the line, the last on its end
        "6 moved 40 20", "7 moved 60 30", "8 ended 60 30", "8 began 1 1", "8 cancelled", "8 key 6 down", "8 key 6 up",
        // quit stops the script: the tap after it never comes
    };
    EXPECT_EQ(log, expected);
}

TEST_F(ScriptRunnerTest, ASecondFingerIsATouchOfItsOwn)
{
    // The scene's one listener holds finger 0: finger 1 neither cancels it nor reaches it.
    ScriptRunner runner(parse("press 10 10\npress 20 20 1\nmove 25 25 1\nrelease 25 25 1\nrelease 10 10\nquit\n"), {});
    runToEnd(runner);
    EXPECT_EQ(log, (std::vector<std::string>{"0 began 10 10", "0 ended 10 10"}));
    EXPECT_FALSE(director()->getEventDispatcher()->isTouchActive());
}

TEST_F(ScriptRunnerTest, HooksSeeTheLifeCycleSettleAndScreenshots)
{
    std::vector<std::string> calls;
    auto clock = std::chrono::steady_clock::time_point{};
    int settleAsks = 0;
    ScriptRunner::Hooks hooks;
    hooks.background = [&] { calls.push_back(std::to_string(director()->getTotalFrames()) + " background"); };
    hooks.foreground = [&] { calls.push_back(std::to_string(director()->getTotalFrames()) + " foreground"); };
    hooks.settled = [&] { return ++settleAsks == 3; }; // settled at the third look only
    int idles = 0;
    hooks.idle = [&] { ++idles; }; // before each frame a settle waits for
    hooks.now = [&] {
        clock += std::chrono::seconds(1); // a second of real time passes at every look
        return clock;
    };
    hooks.screenshot = [&](const std::string& file, std::function<void(bool)> done) {
        calls.push_back(std::to_string(director()->getTotalFrames()) + " shot " + file);
        done(file != "b.png");
    };
    hooks.crash = [&] { calls.push_back(std::to_string(director()->getTotalFrames()) + " crash"); };
    ScriptRunner runner(parse("background\nforeground\n"
                              "settle 60\n"  // settled after two frames
                              "settle 2.5\n" // never settles: gives up after 2.5 s of real time
                              "screenshot a.png\nscreenshot b.png\n"
                              "crash\n"
                              "tap 1 1\n"),
                        hooks);
    EXPECT_EQ(runToEnd(runner, 20), 20); // crash is a hook here: the loop goes on, the script does not
    const std::vector<std::string> expected = {"0 background", "0 foreground", "4 shot a.png", "5 shot b.png",
                                               "6 crash"};
    EXPECT_EQ(calls, expected);
    EXPECT_EQ(runner.getFailedScreenshots(), std::vector<std::string>{"b.png"});
    EXPECT_EQ(idles, 4); // frames 0 and 1, then 2 and 3
    EXPECT_TRUE(log.empty()); // nothing after the crash
    EXPECT_TRUE(runner.isFinished());
}

TEST_F(ScriptRunnerTest, PastTheLastLineTheRunQuitsUnlessToldToGoOn)
{
    int quits = 0;
    ScriptRunner::Hooks hooks;
    hooks.quit = [&] { ++quits; };
    ScriptRunner quitting(parse("wait 0.1\n"), hooks);
    for (int frame = 0; frame < 10; ++frame)
        quitting.beforeFrame();
    EXPECT_EQ(quits, 1); // six frames of waiting, then one quit however long the loop goes on

    ScriptRunner goingOn(parse("wait 0.1\n"), hooks, false);
    for (int frame = 0; frame < 10; ++frame)
        goingOn.beforeFrame();
    EXPECT_EQ(quits, 1);
    EXPECT_TRUE(goingOn.isFinished());

    // Left in the background, frames no longer count: going on would never end the run.
    ScriptRunner::Hooks pausing;
    pausing.background = [] { director()->pause(); };
    pausing.quit = [&] { ++quits; };
    ScriptRunner background(parse("background\n"), pausing, false);
    background.beforeFrame();
    EXPECT_EQ(quits, 2);
    director()->resume();

    ScriptRunner empty(parse("# nothing\n"), {}); // an empty script ends the run before a frame
    empty.beforeFrame();
    EXPECT_TRUE(director()->isEnding());
}

TEST_F(ScriptRunnerTest, AScreenshotWithoutADrawnFrameFailsAndTheScriptGoesOn)
{
    ScriptRunner runner(parse("screenshot a.png\ntap 5 5\n"), {}, false);
    runToEnd(runner, 3);
    EXPECT_EQ(runner.getFailedScreenshots(), std::vector<std::string>{"a.png"});
    EXPECT_EQ(log, (std::vector<std::string>{"0 began 5 5", "1 ended 5 5"}));
}

} // namespace
