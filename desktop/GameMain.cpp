// The game's run: command line, then a windowed run on real time or a headless run on the virtual
// clock, both driving the same application object and director.

#include "desktop/GameMain.h"

#include "app/AppDelegate.h"
#include "app/BuildSettings.h"
#include "desktop/AutoPlayer.h"
#include "desktop/CommandLine.h"
#include "desktop/Gallery.h"
#include "desktop/GameTrace.h"
#include "desktop/HeadlessDrawer.h"
#include "desktop/PlayTest.h"
#include "desktop/QuitSignals.h"
#include "desktop/ScriptRunner.h"
#include "desktop/TestHooks.h"
#include "engine/base/Log.h"
#include "engine/base/Random.h"
#include "engine/host/DataFolder.h"
#include "engine/host/FrameLoop.h"
#include "engine/host/JavaHost.h"
#include "engine/host/PageTrace.h"
#include "engine/host/Window.h"
#include "engine/io/FileUtils.h"
#include "engine/io/KeyValueStore.h"
#include "engine/network/HttpClient.h"
#include "engine/render/Renderer.h"
#include "engine/render/SpriteFrameCache.h"
#include "engine/render/TextureCache.h"
#include "engine/runtime/Application.h"
#include "engine/runtime/Director.h"
#include "engine/runtime/Scheduler.h"
#include "promotion/NetworkManager.h"

#include <SDL.h>

#include <cstdio>
#include <ctime>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace
{

// A headless run without --frames stops after this many (ten seconds of game time).
constexpr uint64_t DEFAULT_HEADLESS_FRAMES = 600;

// Ends the run after `frames` frames; on the last one, asks for the screenshot when one is wanted.
void limitFrames(uint64_t frames, const std::string& screenshot, engine::Renderer* renderer, bool* shotOk)
{
    engine::Director* director = engine::Director::getInstance();
    director->getScheduler()->schedule(
        [=](float) {
            if (director->getTotalFrames() < frames)
                return;
            if (!screenshot.empty() && renderer != nullptr)
                renderer->requestScreenshot(screenshot, [shotOk](bool ok, const std::string&) { *shotOk = ok; });
            director->end();
        },
        nullptr, 0.0f, engine::Scheduler::FOREVER, 0.0f, "desktop.frames");
}

// The trace's first record, just before the application starts.
void traceStart(const desktop::Options& options)
{
    desktop::GameTrace::recordStart(TILVANE_VERSION, options.seed);
}

// The normal end of a run, after the destroy hook: the trace's last record, and the trace closed
// before the scenes are taken down, so that nothing of the teardown follows it.
void traceQuit(desktop::GameTrace& trace)
{
    if (!trace.isOpen())
        return;
    desktop::GameTrace::recordQuit();
    trace.close();
}

// The moment the first frame has been run (and drawn, when it is drawn), on the wall clock, so that
// tools/bench-start.sh can tell the start-up time apart from the rest of a run.
void logFirstFrame()
{
    timespec now{};
    clock_gettime(CLOCK_REALTIME, &now);
    ENGINE_LOG_DEBUG("APP", "first frame done at %lld.%09ld s (wall clock)", static_cast<long long>(now.tv_sec),
                     now.tv_nsec);
}

int runHeadless(const desktop::Options& options, engine::Application& app,
                const std::vector<desktop::ScriptCommand>* script, desktop::GameTrace& trace)
{
    engine::Director* director = engine::Director::getInstance();
    director->setHeadless(true);
    std::unique_ptr<engine::Renderer> renderer =
        options.windowWidth > 0 ? engine::Renderer::createHeadless(options.windowWidth, options.windowHeight)
                                : engine::Renderer::createHeadless();
    std::unique_ptr<desktop::HeadlessDrawer> drawer;
    if (renderer)
    {
        director->setFrameSize(static_cast<float>(renderer->getOutputWidth()),
                               static_cast<float>(renderer->getOutputHeight()));
        drawer = std::make_unique<desktop::HeadlessDrawer>(*renderer, options.drawAll);
        director->setFrameDrawer(drawer.get());
    }
    else
    {
        ENGINE_LOG_WARN("APP", "no headless renderer; running without drawing");
        director->setFrameSize(static_cast<float>(engine::Renderer::HEADLESS_WIDTH),
                               static_cast<float>(engine::Renderer::HEADLESS_HEIGHT));
    }
    bool shotOk = options.screenshot.empty();
    // A script or the player without --frames ends the run itself.
    if ((script == nullptr && options.autoplay == 0) || options.frames)
        limitFrames(options.frames.value_or(DEFAULT_HEADLESS_FRAMES), options.screenshot, renderer.get(), &shotOk);
    std::unique_ptr<desktop::ScriptRunner> runner;
    if (script != nullptr)
        runner = std::make_unique<desktop::ScriptRunner>(*script, desktop::makeGameHooks(app, renderer.get()),
                                                         !options.frames.has_value());
    std::unique_ptr<desktop::AutoPlayer> player;
    if (options.autoplay > 0)
        player = std::make_unique<desktop::AutoPlayer>(options.autoplay, desktop::makeGameHooks(app, renderer.get()));
    traceStart(options);
    if (!app.start())
    {
        ENGINE_LOG_ERROR("APP", "the application did not start");
        director->reset();
        return 1;
    }
    // The virtual clock: one frame interval per frame, no waiting.
    while (!director->isEnding())
    {
        // A quit signal ends the run between frames, as a closed window would.
        if (desktop::QuitSignals::isRequested())
        {
            director->end();
            break;
        }
        // Input comes between frames, as a window's events do; the script goes on in the background.
        if (runner)
            runner->beforeFrame();
        if (player)
            player->beforeFrame();
        if (director->isEnding())
            break;
        director->mainLoop(director->getAnimationInterval());
        if (director->getTotalFrames() == 1)
            logFirstFrame();
    }
    if (runner && !options.frames && !options.screenshot.empty())
    {
        if (drawer)
            drawer->drawIfSkipped();
        shotOk = renderer && renderer->saveScreenshot(options.screenshot);
    }
    const size_t scriptShotsFailed = runner ? runner->getFailedScreenshots().size() : 0;
    runner.reset();
    const bool playerStuck = player && player->isStuck();
    if (player)
        ENGINE_LOG_INFO("AUTOPLAY", "%llu games, %llu moves",
                        static_cast<unsigned long long>(player->getGamesFinished()),
                        static_cast<unsigned long long>(player->getMovesMade()));
    player.reset();
    ENGINE_LOG_DEBUG("APP", "headless run ended after %llu frames (%.3f s of game time); %llu drawn",
                     static_cast<unsigned long long>(director->getTotalFrames()), director->getGameTime(),
                     static_cast<unsigned long long>(drawer ? drawer->getFramesDrawn() : 0));
    app.terminate();
    traceQuit(trace);
    director->reset(); // scenes go before the renderer they draw with
    drawer.reset();
    renderer.reset();
    if (!shotOk)
    {
        std::fprintf(stderr, "tilvane: could not save the screenshot %s\n", options.screenshot.c_str());
        return 1;
    }
    if (scriptShotsFailed > 0)
    {
        std::fprintf(stderr, "tilvane: the script could not save %zu screenshot(s)\n", scriptShotsFailed);
        return 1;
    }
    if (playerStuck)
    {
        std::fprintf(stderr, "tilvane: the built-in player could not go on\n");
        return 1;
    }
    return 0;
}

// What a run holds from its start to its end. On the desktop that is the call of runGame; in the
// browser the run goes on after runGame has returned (the page drives its frames), so all of it
// lives here, shared by the host's callbacks, until the run's end.
struct Run
{
    desktop::Options options;
    std::optional<std::vector<desktop::ScriptCommand>> script;
    std::unique_ptr<desktop::QuitSignals> quitSignals;
    desktop::GameTrace trace;
    std::unique_ptr<engine::Application> app;
    std::unique_ptr<engine::Window> window;
    bool shotOk = true;
    int status = 0;
    bool finished = false;
};

// The last steps of every run, whichever way it ended.
void finishRun(Run& run, int status)
{
    run.status = status;
    run.finished = true;
    run.trace.close();
    // The requests still in flight and the caches' pictures are let go here, on the main thread:
    // left to the exit handlers they would be released by whichever thread ends the process (the
    // Java VM's own, under the launcher).
    engine::HttpClient::getInstance()->stopWorker();
    engine::SpriteFrameCache::getInstance().removeSpriteFrames();
    engine::TextureCache::getInstance().removeAllTextures();
    // The last move's write-out reaches the disk before the process ends, whatever the destroy hook
    // did, and the store's log is checkpointed into settings.db, which alone then holds everything.
    engine::KeyValueStore::getInstance().close();
    run.quitSignals.reset();
    SDL_Quit();
}

// The end of a windowed run, once its frames have stopped.
void endWindowed(Run& run)
{
    engine::Director* director = engine::Director::getInstance();
    run.quitSignals->stopForwardingToWindow();
    if (!run.options.frames && !run.options.screenshot.empty())
        run.shotOk = run.window->getRenderer().saveScreenshot(run.options.screenshot);
    run.app->terminate();
    traceQuit(run.trace);
    director->reset();
    run.window.reset();
    if (!run.shotOk)
    {
        std::fprintf(stderr, "tilvane: could not save the screenshot %s\n", run.options.screenshot.c_str());
        finishRun(run, 1);
        return;
    }
    finishRun(run, 0);
}

// Opens the window and hands its frames to the host (engine/host/FrameLoop.h): on the desktop
// this returns when the run has ended; in the browser at once, and the run ends with the page.
void runWindowed(const std::shared_ptr<Run>& run)
{
    engine::Director* director = engine::Director::getInstance();
    run->window = engine::Window::create(VIEW_NAME);
    if (!run->window)
    {
        std::fprintf(stderr, "tilvane: cannot open a window (no display?); try --headless\n");
        finishRun(*run, 1);
        return;
    }
    engine::Window& window = *run->window;
    window.updateFrameSize();
    director->setFrameDrawer(&window);
    run->shotOk = run->options.screenshot.empty();
    if (run->options.frames)
        limitFrames(*run->options.frames, run->options.screenshot, &window.getRenderer(), &run->shotOk);
    else if (!run->options.screenshot.empty())
        window.getRenderer().setRetainLastFrame(true); // a presented GPU frame cannot be read back
    traceStart(run->options);
    if (!run->app->start())
    {
        ENGINE_LOG_ERROR("APP", "the application did not start");
        director->reset();
        run->window.reset();
        finishRun(*run, 1);
        return;
    }
    // A quit signal reaches the window as its close, also while it waits in the background.
    run->quitSignals->startForwardingToWindow();
    engine::host::runFrameLoop(window, [run] { endWindowed(*run); });
}

// Everything after the data folder is ready: the Java side, the trace, the application and its run.
void startRun(const std::shared_ptr<Run>& run)
{
    const desktop::Options& options = run->options;
    engine::FileUtils& files = engine::FileUtils::getInstance();
    // Loaded as a library by Java (the launcher, as on a phone): the VM came through JNI_OnLoad.
    if (engine::JavaHost::getInstance().hasJavaVM())
    {
        ENGINE_LOG_INFO("JAVA", "Java VM handed over by JNI_OnLoad (the game was loaded by Java)");
        if (!options.javaClassPath.empty())
            ENGINE_LOG_WARN("JAVA", "--java-classpath is ignored: the Java side is on the launcher's class path");
    }
    // Without the flag no VM is loaded and every Java call is a no-op; a VM that cannot start is
    // logged and the game plays on without its Java side. The bridge needs little of a VM.
    else if (!options.javaClassPath.empty())
        engine::JavaHost::getInstance().createJavaVM(options.javaClassPath,
                                                     {"-Xmx64m", "-XX:+UseSerialGC", "-XX:-UsePerfData"});
    ENGINE_LOG_DEBUG("APP", "resources from %s", files.getResourceRoot().c_str());

    if (!options.serviceUrl.empty())
        SDKOrv::NetworkManager::getInstance()->setServiceBaseUrl(options.serviceUrl);
    const bool traced = !options.trace.empty() || options.traceConsole || engine::host::pageHearsTrace();
    if (traced && !run->trace.open(options.trace, options.traceConsole))
    {
        std::fprintf(stderr, "tilvane: --trace: cannot write the file '%s'\n", options.trace.c_str());
        finishRun(*run, 2);
        return;
    }

    engine::Director* director = engine::Director::getInstance();
    director->setDesignResolutionSize(engine::Director::DEFAULT_DESIGN_WIDTH, engine::Director::DEFAULT_DESIGN_HEIGHT);
    desktop::installTestHooks();
    if (options.gallery)
        run->app = std::make_unique<desktop::GalleryApplication>();
    else if (options.playTest)
        run->app = std::make_unique<desktop::PlayTestApplication>();
    else
        run->app = std::make_unique<AppDelegate>();
    if (options.headless)
        finishRun(*run, runHeadless(options, *run->app, run->script ? &*run->script : nullptr, run->trace));
    else
        runWindowed(run);
}

} // namespace

int runGame(int argc, char** argv)
{
    const auto run = std::make_shared<Run>();
    desktop::Options& options = run->options;
    std::string error;
    if (desktop::parseCommandLine(argc, argv, options, error) != desktop::ParseResult::Ok)
    {
        std::fprintf(stderr, "tilvane: %s\nTry 'tilvane --help' for the options.\n", error.c_str());
        return 2;
    }
    if (options.help)
    {
        std::fputs(desktop::usageText("tilvane").c_str(), stdout);
        return 0;
    }
    if (options.version)
    {
        std::printf("tilvane %s\n", TILVANE_VERSION);
        return 0;
    }

    if (options.autoplay > 0 && (!options.headless || !options.script.empty()))
    {
        std::fprintf(stderr, "tilvane: --autoplay needs --headless and no --script\n");
        return 2;
    }

    // The whole script is read first: a line that does not parse stops the run before it starts.
    std::optional<std::vector<desktop::ScriptCommand>>& script = run->script;
    if (!options.script.empty())
    {
        if (!options.headless)
        {
            std::fprintf(stderr, "tilvane: --script needs --headless\n");
            return 2;
        }
        desktop::ScriptError scriptError;
        script.emplace();
        if (!desktop::loadScript(options.script, *script, scriptError))
        {
            std::fprintf(stderr, "tilvane: %s\n", desktop::describeScriptError(options.script, scriptError).c_str());
            return 2;
        }
    }

    // From here on SIGTERM, SIGINT and SIGHUP end the game as closing its window does.
    run->quitSignals = std::make_unique<desktop::QuitSignals>();
    engine::setLogLevel(options.verbose ? engine::LogLevel::Debug : engine::LogLevel::Info);
    if (options.seed)
        engine::random::setSeed(*options.seed);
    engine::FileUtils& files = engine::FileUtils::getInstance();
    if (!options.dataDir.empty())
    {
        files.setWritablePath(options.dataDir);
        if (!files.isDirectoryExist(files.getWritablePath()))
        {
            std::fprintf(stderr, "tilvane: --data-dir: cannot use or create the folder '%s'\n",
                         options.dataDir.c_str());
            return 2;
        }
    }

    // One game per data folder: a second one would share settings.db with the first. Taken
    // before anything reads or writes the folder; a lock that cannot be taken at all (a folder
    // without locks) lets the game run as before. The desktop decides before this call returns;
    // the browser later, when the page's lock and saved files are there.
    engine::host::openDataFolder(files.getWritablePath(), [run](engine::host::DataFolderState state,
                                                                const std::string& holder) {
        if (state == engine::host::DataFolderState::Ready)
        {
            startRun(run);
            return;
        }
        std::string message = "another copy of Tilvane is already running on the data folder " +
                              engine::FileUtils::getInstance().getWritablePath();
        if (!holder.empty())
            message += " (" + holder + ")";
        std::fprintf(stderr, "tilvane: %s\n", message.c_str());
        if (!run->options.headless)
            engine::host::showOpenElsewhere(VIEW_NAME, message);
        finishRun(*run, 1);
    });
    return run->status;
}
