// The browser drives the frames: one Window::stepFrame per animation frame of the page
// (emscripten_set_main_loop with the display's own rate), after the input SDL has queued since.
//
// The page's life cycle is the application's:
//  - hidden (visibilitychange): the background: the touches in progress cancelled, the settings
//    written out and audio paused (Application::enterBackground), then the frames stopped;
//  - visible again: the frames go on and the application comes to the foreground;
//  - pagehide: the end: the director ends, the destroy hook writes the settings out, and the run's
//    end (`ended`) follows at once, as the page may not draw another frame. A page brought back
//    from the browser's back-forward cache is loaded anew, as the game in it has ended.
// SDL queues its own hidden and shown events for the same changes: they are dropped, so the
// application sees each change once, when it happens.
//
// A still screen (nothing changed for half a second) gets a frame every tenth of a second instead
// of one per display refresh, until something changes or the player touches, clicks or types.
//
// The canvas follows the page: after a resize, or a change of the device pixel ratio, its drawing
// buffer is its CSS size times the ratio again, and the director's frame size follows. The page
// hears of the first frame drawn (Module.tilvaneFirstFrame), and of audio being allowed: browsers
// start sound only after the player's first touch, click or key, so the audio is resumed then.

#include "engine/host/FrameLoop.h"

#include "engine/events/EventDispatcher.h"
#include "engine/host/LateResources.h"
#include "engine/host/Window.h"
#include "engine/render/Renderer.h"
#include "engine/runtime/Application.h"
#include "engine/runtime/Director.h"
#include "engine/scene/Node.h"

#include <SDL.h>
#include <emscripten.h>
#include <emscripten/html5.h>

#include <cmath>
#include <utility>

namespace
{

// A screen unchanged for this many frames is still: the frames then come every STILL_INTERVAL_MS
// instead of at each of the display's (each animation frame costs the page work of its own even
// when nothing is drawn). The first change, or any input, brings the display's rate back.
constexpr int STILL_FRAMES = 30;
constexpr int STILL_INTERVAL_MS = 100;

struct Loop
{
    engine::Window* window = nullptr;
    std::function<void()> ended;
    bool paused = false;
    bool fitPending = true;
    bool firstFrameTold = false;
    uint64_t lastChange = 0;
    int stillFrames = 0;
    bool slowed = false;
};

Loop g_loop;

void finish()
{
    if (g_loop.window == nullptr)
        return;
    emscripten_cancel_main_loop();
    g_loop.window = nullptr;
    // Moved out first: `ended` takes the window and everything of the run down.
    std::function<void()> ended = std::move(g_loop.ended);
    g_loop.ended = nullptr;
    if (ended)
        ended();
}

// The drawing buffer made the canvas's CSS size times the device pixel ratio, when it is not.
void fitCanvas()
{
    g_loop.fitPending = false;
    double cssWidth = 0.0;
    double cssHeight = 0.0;
    if (emscripten_get_element_css_size("#canvas", &cssWidth, &cssHeight) != EMSCRIPTEN_RESULT_SUCCESS ||
        cssWidth < 1.0 || cssHeight < 1.0)
        return;
    const double ratio = emscripten_get_device_pixel_ratio();
    const int wantWidth = static_cast<int>(std::floor(cssWidth * ratio));
    const int wantHeight = static_cast<int>(std::floor(cssHeight * ratio));
    engine::Renderer& renderer = g_loop.window->getRenderer();
    if (renderer.getOutputWidth() == wantWidth && renderer.getOutputHeight() == wantHeight)
        return;
    SDL_SetWindowSize(g_loop.window->getSdlWindow(), static_cast<int>(std::lround(cssWidth)),
                      static_cast<int>(std::lround(cssHeight)));
    g_loop.window->updateFrameSize();
}

// SDL's queue, but for its own word on the page's visibility: it comes late (from the queue, at the
// next frame, which a hidden page does not get), and also for changes before the game had started.
// The page's visibility callback is the one source of the life cycle here.
void setFullRate()
{
    g_loop.stillFrames = 0;
    if (!g_loop.slowed)
        return;
    g_loop.slowed = false;
    emscripten_set_main_loop_timing(EM_TIMING_RAF, 1);
}

// After a frame: slows the frames down once the screen has been still long enough.
void noteStillness()
{
    const uint64_t change = engine::Node::getChangeCount() + g_loop.window->getPresentedFrames();
    if (change != g_loop.lastChange)
    {
        g_loop.lastChange = change;
        setFullRate();
        return;
    }
    if (g_loop.slowed || ++g_loop.stillFrames < STILL_FRAMES)
        return;
    g_loop.slowed = true;
    emscripten_set_main_loop_timing(EM_TIMING_SETTIMEOUT, STILL_INTERVAL_MS);
}

void handleQueuedEvents()
{
    SDL_Event event;
    while (SDL_PollEvent(&event))
    {
        if (event.type == SDL_WINDOWEVENT &&
            (event.window.event == SDL_WINDOWEVENT_SHOWN || event.window.event == SDL_WINDOWEVENT_HIDDEN ||
             event.window.event == SDL_WINDOWEVENT_MINIMIZED || event.window.event == SDL_WINDOWEVENT_RESTORED ||
             event.window.event == SDL_WINDOWEVENT_MAXIMIZED))
            continue;
        g_loop.window->handleEvent(event);
        if (g_loop.window == nullptr)
            return;
    }
}

// One SDL window event handled by the window as if SDL had sent it.
void sendWindowEvent(Uint8 which)
{
    SDL_Event event{};
    event.type = SDL_WINDOWEVENT;
    event.window.event = which;
    event.window.windowID = SDL_GetWindowID(g_loop.window->getSdlWindow());
    g_loop.window->handleEvent(event);
}

void frame()
{
    engine::Director* director = engine::Director::getInstance();
    if (g_loop.window == nullptr)
        return;
    if (g_loop.fitPending)
        fitCanvas();
    handleQueuedEvents();
    if (director->isEnding())
    {
        finish();
        return;
    }
    g_loop.window->stepFrame();
    noteStillness();
    if (!g_loop.firstFrameTold && g_loop.window->getPresentedFrames() > 0)
    {
        g_loop.firstFrameTold = true;
        EM_ASM({
            try
            {
                if (typeof Module.tilvaneFirstFrame === "function")
                    Module.tilvaneFirstFrame();
            }
            catch (error)
            {
                console.warn("tilvane: Module.tilvaneFirstFrame failed", error);
            }
        });
    }
    if (director->isEnding())
        finish();
}

EM_BOOL onVisibilityChange(int, const EmscriptenVisibilityChangeEvent* event, void*)
{
    if (g_loop.window == nullptr)
        return EM_FALSE;
    engine::Application* application = engine::Application::getInstance();
    // What came before the change (a touch ending) is handled first.
    handleQueuedEvents();
    if (g_loop.window == nullptr)
        return EM_FALSE;
    if (event->hidden)
    {
        if (application != nullptr && !application->isInBackground())
            sendWindowEvent(SDL_WINDOWEVENT_HIDDEN);
        if (!g_loop.paused)
        {
            g_loop.paused = true;
            emscripten_pause_main_loop();
        }
        return EM_FALSE;
    }
    if (g_loop.paused)
    {
        g_loop.paused = false;
        g_loop.window->startFrames(); // the time hidden is no frame time
        emscripten_resume_main_loop();
        setFullRate();
    }
    if (application != nullptr && application->isInBackground())
        sendWindowEvent(SDL_WINDOWEVENT_SHOWN);
    g_loop.window->setNeedsRedraw();
    g_loop.fitPending = true;
    return EM_FALSE;
}

EM_BOOL onResize(int, const EmscriptenUiEvent*, void*)
{
    g_loop.fitPending = true;
    return EM_FALSE;
}

} // namespace

// The page is going away: the game ends now.
extern "C" EMSCRIPTEN_KEEPALIVE void tilvane_page_end()
{
    if (g_loop.window == nullptr)
        return;
    engine::Director::getInstance()->end();
    if (engine::Application* application = engine::Application::getInstance())
        application->terminate();
    finish();
}

// The player touched, clicked or pressed a key: frames at the display's rate again, at once.
extern "C" EMSCRIPTEN_KEEPALIVE void tilvane_page_input()
{
    if (g_loop.window != nullptr && !g_loop.paused)
        setFullRate();
}

// The page's music package has landed in the resources (CONTRACT.md of the web build).
extern "C" EMSCRIPTEN_KEEPALIVE void tilvane_web_music_ready()
{
    engine::Director::getInstance()->getEventDispatcher()->dispatchCustomEvent(engine::host::MUSIC_ARRIVED_EVENT);
}

namespace engine::host
{

void runFrameLoop(Window& window, std::function<void()> ended)
{
    g_loop.window = &window;
    g_loop.ended = std::move(ended);
    window.startFrames();
    emscripten_set_visibilitychange_callback(nullptr, EM_FALSE, onVisibilityChange);
    emscripten_set_resize_callback(EMSCRIPTEN_EVENT_TARGET_WINDOW, nullptr, EM_FALSE, onResize);
    EM_ASM({
        window.addEventListener("pagehide", function() { _tilvane_page_end(); });
        window.addEventListener("pageshow", function(event) {
            if (event.persisted)
                location.reload();
        });
        // Browsers keep audio suspended until the player's first touch, click or key.
        function resumeAudio() {
            const audio = Module.SDL2 && Module.SDL2.audioContext;
            if (audio && audio.state !== "running" && typeof audio.resume === "function")
                audio.resume().catch(function() {});
        }
        for (const kind of (["pointerdown", "touchend", "mousedown", "keydown"]))
            document.addEventListener(kind, resumeAudio, {capture : true, passive : true});
        // A still screen's slow frames go back to the display's rate before SDL queues the input.
        for (const kind of (["pointerdown", "pointermove", "touchstart", "touchmove", "mousedown", "mousemove",
                              "keydown", "wheel"]))
            window.addEventListener(kind, function() { _tilvane_page_input(); }, {capture : true, passive : true});
    });
    // 0: at the display's own rate (requestAnimationFrame); false: this call returns at once.
    emscripten_set_main_loop(frame, 0, false);
}

} // namespace engine::host
