#include "desktop/ScriptRunner.h"

#include "engine/base/Log.h"
#include "engine/events/Event.h"
#include "engine/io/KeyValueStore.h"
#include "engine/network/HttpClient.h"
#include "engine/render/Renderer.h"
#include "engine/runtime/Application.h"
#include "engine/runtime/Director.h"
#include "engine/runtime/Scheduler.h"

#include <algorithm>
#include <cmath>
#include <csignal>
#include <thread>

namespace desktop
{
namespace
{

using Kind = ScriptCommand::Kind;

void touchBegan(const engine::Vec2& point, int finger)
{
    engine::Director::getInstance()->injectTouchBegan(point, finger);
}

void touchMoved(const engine::Vec2& point, int finger)
{
    engine::Director::getInstance()->injectTouchMoved(point, finger);
}

void touchEnded(const engine::Vec2& point, int finger)
{
    engine::Director::getInstance()->injectTouchEnded(point, finger);
}

void touchCancelled(int finger)
{
    engine::Director::getInstance()->injectTouchCancelled(finger);
}

} // namespace

ScriptRunner::ScriptRunner(std::vector<ScriptCommand> commands, Hooks hooks, bool quitAtEnd)
    : commands_(std::move(commands)), hooks_(std::move(hooks)), quitAtEnd_(quitAtEnd)
{
    if (!hooks_.now)
        hooks_.now = [] { return std::chrono::steady_clock::now(); };
}

uint64_t ScriptRunner::framesFor(double seconds) const
{
    // The parser keeps times within a million seconds: the count fits with room to spare.
    const double interval = engine::Director::getInstance()->getAnimationInterval();
    return static_cast<uint64_t>(std::llround(seconds / interval));
}

void ScriptRunner::beforeFrame()
{
    while (!isFinished())
    {
        if (!step(commands_[next_]))
            return;
        ++next_;
        stage_ = 0;
    }
    if (stopped_)
        return;
    if (quitAtEnd_)
    {
        quit();
    }
    else if (engine::Director::getInstance()->isPaused())
    {
        // Nothing brings a headless game back from the background but a script, and its frames
        // no longer count: the run would never reach its --frames.
        ENGINE_LOG_WARN("SCRIPT", "the script ended with the game in the background: quitting");
        quit();
    }
}

void ScriptRunner::quit()
{
    stopped_ = true;
    if (hooks_.quit)
        hooks_.quit();
    else
        engine::Director::getInstance()->end();
}

bool ScriptRunner::step(const ScriptCommand& command)
{
    const engine::Vec2 at(command.x, command.y);
    const uint64_t stage = stage_++;
    switch (command.kind)
    {
    case Kind::Wait:
        if (stage == 0)
            frames_ = framesFor(command.seconds);
        if (frames_ == 0)
            return true;
        --frames_;
        return false;
    case Kind::Settle:
        if (stage == 0)
            deadline_ = hooks_.now() + std::chrono::duration_cast<std::chrono::steady_clock::duration>(
                                           std::chrono::duration<double>(command.seconds));
        if (!hooks_.settled || hooks_.settled() || hooks_.now() >= deadline_)
            return true;
        if (hooks_.idle)
            hooks_.idle();
        return false;
    case Kind::Tap:
        if (stage == 0)
        {
            touchBegan(at, 0);
            return false;
        }
        touchEnded(at, 0);
        return true;
    case Kind::Press:
        touchBegan(at, command.finger);
        return true;
    case Kind::Move:
        touchMoved(at, command.finger);
        return true;
    case Kind::Release:
        touchEnded(at, command.finger);
        return true;
    case Kind::Cancel:
        touchCancelled(command.finger);
        return true;
    case Kind::Drag: {
        if (stage == 0)
        {
            frames_ = std::max<uint64_t>(1, framesFor(command.seconds));
            touchBegan(at, 0);
            return false;
        }
        const engine::Vec2 to(command.toX, command.toY);
        if (stage <= frames_)
        {
            // Computed from the two ends each frame: no drift, and the last move is exactly `to`.
            const float t = static_cast<float>(static_cast<double>(stage) / static_cast<double>(frames_));
            touchMoved(stage == frames_ ? to : engine::Vec2(at.x + (to.x - at.x) * t, at.y + (to.y - at.y) * t), 0);
            return false;
        }
        touchEnded(to, 0);
        return true;
    }
    case Kind::KeyBack: {
        engine::Director* director = engine::Director::getInstance();
        director->injectKeyPressed(engine::KeyCode::BACK);
        director->injectKeyReleased(engine::KeyCode::BACK);
        return true;
    }
    case Kind::Background:
        if (hooks_.background)
            hooks_.background();
        return true;
    case Kind::Foreground:
        if (hooks_.foreground)
            hooks_.foreground();
        return true;
    case Kind::Resize:
        if (hooks_.resize)
            hooks_.resize(command.width, command.height);
        return true;
    case Kind::Screenshot:
        if (stage > 0)
            return true;
        if (!hooks_.screenshot)
        {
            ENGINE_LOG_ERROR("SCRIPT", "line %d: no frames are drawn in this run: cannot save %s", command.line,
                             command.file.c_str());
            failedScreenshots_->push_back(command.file);
            return true;
        }
        // The list is shared with the report: a renderer may report after the runner is gone.
        hooks_.screenshot(
            command.file, [failed = failedScreenshots_, file = command.file, line = command.line](bool ok) {
                if (!ok)
                {
                    ENGINE_LOG_ERROR("SCRIPT", "line %d: could not save the screenshot %s", line, file.c_str());
                    failed->push_back(file);
                }
            });
        return false;
    case Kind::Quit:
        quit();
        return true;
    case Kind::Crash:
        stopped_ = true;
        if (hooks_.crash)
            hooks_.crash();
        else
            std::raise(SIGKILL);
        return true;
    }
    return true;
}

ScriptRunner::Hooks makeGameHooks(engine::Application& app, engine::Renderer* renderer)
{
    engine::Director* director = engine::Director::getInstance();
    ScriptRunner::Hooks hooks;
    // The application's life cycle, as a window that is hidden and shown again drives it.
    hooks.background = [&app] { app.enterBackground(); };
    hooks.foreground = [&app] { app.enterForeground(); };
    // The output takes the new size as a resized window's does, and the director follows it.
    hooks.resize = [director, renderer](int width, int height) {
        if (renderer != nullptr && !renderer->resizeHeadless(width, height))
            return;
        director->setFrameSize(static_cast<float>(width), static_cast<float>(height));
    };
    // Settled once no HTTP request waits for its reply (the transfer, or its reply queued for the
    // main thread), the main-thread queue is empty, no picture waits for a frame to be saved (a
    // downloaded icon is written after the next frame) and no settings write-out is on its way to
    // settings.db: a quit or a crash right after a settle loses none of what the network brought
    // or the game wrote.
    hooks.settled = [director, renderer] {
        return engine::HttpClient::getInstance()->getInFlightCount() == 0 &&
               director->getScheduler()->getPendingMainThreadCount() == 0 &&
               (renderer == nullptr || !renderer->hasPendingFrameWork()) &&
               !engine::KeyValueStore::getInstance().hasBackgroundWrites();
    };
    if (renderer != nullptr)
        hooks.screenshot = [renderer](const std::string& file, std::function<void(bool)> done) {
            renderer->requestScreenshot(file, [done = std::move(done)](bool ok, const std::string&) { done(ok); });
        };
    // The replies come in real time: a frame loop spinning flat out meanwhile would run some
    // twenty thousand frames of game time per real second, and take a core from the server.
    hooks.idle = [] { std::this_thread::sleep_for(std::chrono::milliseconds(1)); };
    hooks.quit = [director] { director->end(); };
    // A kill: no destroy hook, no write-out, not even the C library's exit handlers.
    hooks.crash = [] { std::raise(SIGKILL); };
    return hooks;
}

} // namespace desktop
