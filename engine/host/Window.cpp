/*
 * Runs the frame loop and translates SDL events into calls on the director and application. The
 * loop alternates between pumpEvents(), which passes queued events to handleEvent(), and
 * stepFrame(), whose main loop reaches drawFrame() through the frame drawer that startFrames()
 * registers. Held pointers and keys are kept in two lists, so a release can be matched to its
 * press and whatever is held can be let go when the window loses focus or is hidden. A fullscreen
 * request also sets a deadline, after which the window's size is compared with the one the window
 * system reports.
 */
#include "engine/host/Window.h"

#include "engine/base/Log.h"
#include "engine/events/Event.h"
#include "engine/render/Renderer.h"
#include "engine/runtime/Application.h"
#include "engine/runtime/Director.h"
#include "engine/scene/Node.h"

#include <SDL.h>
#include <SDL_syswm.h>
#if defined(TILVANE_HAS_X11)
#include <X11/Xlib.h>
#endif

#include <algorithm>
#include <cmath>

namespace engine
{

namespace
{

// Longest dt a frame may get: after a stall (a debugger, a dragged window) the game jumps ahead
// by at most this much instead of by the whole pause.
constexpr float MAX_FRAME_DT = 0.25f;

// The size X itself gives the window, in window points; nothing on other window systems.
std::optional<WindowSize> x11WindowSize(SDL_Window* window)
{
#if defined(TILVANE_HAS_X11)
    // SDL reads the version in this struct to know which layout the caller was built with, so it
    // has to be filled in before the query. Another window system, such as Wayland, ends with no
    // size, and the caller then skips its comparison.
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (SDL_GetWindowWMInfo(window, &info) != SDL_TRUE || info.subsystem != SDL_SYSWM_X11)
        return std::nullopt;
    XWindowAttributes attributes{};
    if (XGetWindowAttributes(info.info.x11.display, info.info.x11.window, &attributes) == 0)
        return std::nullopt;
    return WindowSize{attributes.width, attributes.height};
#else
    (void)window;
    return std::nullopt;
#endif
}

} // namespace

// The X11 probe is the default; without X11 it yields nothing, which turns the size check into a
// no-op.
Window::Window(SDL_Window* window, std::unique_ptr<Renderer> renderer, bool ownsVideo)
    : window_(window), renderer_(std::move(renderer)), ownsVideo_(ownsVideo), nativeSize_(x11WindowSize)
{
}

Window::~Window()
{
    // The order matters. The director must drop its pointer to this object first, but only if no
    // other drawer has taken its place. The state is saved while the SDL window still exists, the
    // renderer goes before the window it draws to, and the video subsystem goes last, only if this
    // window started it.
    Director* director = Director::getInstance();
    if (director->getFrameDrawer() == this)
        director->setFrameDrawer(nullptr);
    state_.saveNow(window_);
    renderer_.reset();
    SDL_DestroyWindow(window_);
    if (ownsVideo_)
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
}

void Window::updateFrameSize()
{
    Director* director = Director::getInstance();
    const int w = renderer_->getOutputWidth();
    const int h = renderer_->getOutputHeight();
    // A zero output size keeps the previous frame size, so no aspect ratio is worked out from
    // nothing.
    if (w > 0 && h > 0)
        director->setFrameSize(static_cast<float>(w), static_cast<float>(h));
    renderer_->setDesignHeight(director->getDesignResolutionSize().height);
    needsRedraw_ = true;
}

bool Window::isFullscreen() const
{
    // The desktop fullscreen flag contains the bit of plain fullscreen too, so a nonzero result
    // covers both modes.
    return (SDL_GetWindowFlags(window_) & SDL_WINDOW_FULLSCREEN_DESKTOP) != 0;
}

void Window::toggleFullscreen()
{
    const uint64_t now = SDL_GetTicks64();
    if (!state_.setFullscreen(window_, !isFullscreen(), now))
        ENGINE_LOG_WARN("WINDOW", "cannot switch fullscreen: %s", SDL_GetError());
    // The new size comes with the window's size-changed event. SDL makes that event up from the
    // request itself; where no window manager carries the request out, the window keeps its size.
    windowSystemCheckDueMs_ = now + WINDOW_SYSTEM_SETTLE_MS;
}

void Window::checkWindowSystemSize(uint64_t nowMs)
{
    // Zero means no request is waiting. A request made at 1000 ms is looked at in the first frame
    // from 1400 ms on.
    if (windowSystemCheckDueMs_ == 0 || nowMs < windowSystemCheckDueMs_)
        return;
    // Cleared before the comparison, so each request is checked once, whatever the outcome.
    windowSystemCheckDueMs_ = 0;
    const std::optional<WindowSize> real = nativeSize_ ? nativeSize_(window_) : std::nullopt;
    int w = 0;
    int h = 0;
    SDL_GetWindowSize(window_, &w, &h);
    if (!real || (real->width == w && real->height == h) || real->width <= 0 || real->height <= 0)
        return;
    // Drawing for a size the window does not have shows a part of every frame, and touches miss.
    ENGINE_LOG_WARN("WINDOW", "the window stayed %dx%d, not %dx%d (no window manager?); it stays as it is", real->width,
                    real->height, w, h);
    // Fullscreen is left first, because a fullscreen window takes its size from the display and
    // not from SDL_SetWindowSize.
    if (isFullscreen())
        state_.setFullscreen(window_, false, nowMs);
    SDL_SetWindowSize(window_, real->width, real->height);
    // Applied at once, so the next frame already uses the restored size without waiting for an
    // event.
    updateFrameSize();
}

void Window::toOutputPixels(int windowX, int windowY, float& pixelX, float& pixelY) const
{
    // Mouse positions come in window points; on HiDPI screens the output has more pixels.
    int windowW = 0;
    int windowH = 0;
    SDL_GetWindowSize(window_, &windowW, &windowH);
    const float sx = windowW > 0 ? static_cast<float>(renderer_->getOutputWidth()) / static_cast<float>(windowW) : 1.0f;
    const float sy =
        windowH > 0 ? static_cast<float>(renderer_->getOutputHeight()) / static_cast<float>(windowH) : 1.0f;
    // The half point aims at the middle of the window point. With a window 450 points wide and an
    // output of 900 pixels, sx is 2 and x = 10 becomes 21.
    pixelX = (static_cast<float>(windowX) + 0.5f) * sx;
    pixelY = (static_cast<float>(windowY) + 0.5f) * sy;
}

void Window::handleEvent(const SDL_Event& event)
{
    Director* director = Director::getInstance();
    Application* application = Application::getInstance();
    switch (event.type)
    {
    case SDL_QUIT:
        director->end();
        if (application)
            application->terminate();
        break;
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEMOTION:
    case SDL_MOUSEBUTTONUP:
        handleMouse(event);
        break;
    case SDL_FINGERDOWN:
    case SDL_FINGERMOTION:
    case SDL_FINGERUP:
        handleFinger(event);
        break;
    case SDL_KEYDOWN:
    case SDL_KEYUP:
        handleKey(event);
        break;
    case SDL_WINDOWEVENT:
        switch (event.window.event)
        {
        // SDL can send both events for one resize; handling it twice only sets the same size
        // again.
        case SDL_WINDOWEVENT_SIZE_CHANGED:
        case SDL_WINDOWEVENT_RESIZED:
            updateFrameSize();
            state_.noteChange(SDL_GetTicks64());
            break;
        case SDL_WINDOWEVENT_MOVED:
            state_.noteChange(SDL_GetTicks64());
            break;
        case SDL_WINDOWEVENT_EXPOSED:
            needsRedraw_ = true;
            break;
        case SDL_WINDOWEVENT_FOCUS_LOST:
            // The releases of keys held now go to whichever window has the focus.
            releaseAllKeys();
            break;
        case SDL_WINDOWEVENT_MINIMIZED:
        // Keys and touches are let go before the application enters the background, so none stays
        // held while the window is away.
        case SDL_WINDOWEVENT_HIDDEN:
            releaseAllKeys();
            cancelAllPointers();
            if (application)
                application->enterBackground();
            break;
        case SDL_WINDOWEVENT_RESTORED:
        case SDL_WINDOWEVENT_SHOWN:
        case SDL_WINDOWEVENT_MAXIMIZED:
            state_.noteChange(SDL_GetTicks64());
            // Shown and maximised also arrive for a window that was in front all along, hence the
            // test for being in the background.
            if (application && application->isInBackground())
                application->enterForeground();
            needsRedraw_ = true;
            break;
        case SDL_WINDOWEVENT_CLOSE:
            director->end();
            if (application)
                application->terminate();
            break;
        default:
            break;
        }
        break;
    default:
        break;
    }
}

void Window::handleKey(const SDL_Event& event)
{
    Director* director = Director::getInstance();
    const SDL_Keysym& keysym = event.key.keysym;
    // Keys are matched by scancode, since the engine key of one physical key can change with the
    // modifiers between press and release.
    const auto down = std::find_if(keysDown_.begin(), keysDown_.end(),
                                   [&keysym](const KeyDown& key) { return key.scancode == keysym.scancode; });
    if (event.type == SDL_KEYUP)
    {
        // The key its press was: Shift let go before Tab still releases the BACK_TAB it pressed.
        if (down == keysDown_.end())
            return;
        const int keyCode = down->keyCode;
        // The entry goes before the director is told, so code run by the release finds the key
        // already up.
        keysDown_.erase(down);
        director->injectKeyReleased(keyCode);
        return;
    }
    const bool alt = (keysym.mod & KMOD_ALT) != 0;
    const bool ctrl = (keysym.mod & KMOD_CTRL) != 0;
    if (ctrl && keysym.sym == SDLK_q)
    {
        // Quit from the keyboard: the same end as closing the window.
        Director::getInstance()->end();
        if (Application* application = Application::getInstance())
            application->terminate();
        return;
    }
    if (keysym.sym == SDLK_F11 || (alt && (keysym.sym == SDLK_RETURN || keysym.sym == SDLK_KP_ENTER)))
    {
        // Holding the key down must not flip the mode again with each repeat, but the repeats are
        // still swallowed here.
        if (!event.key.repeat)
            toggleFullscreen();
        return;
    }
    bool repeats = false;
    const int keyCode = engineKeyOf(keysym.sym, keysym.scancode, keysym.mod, repeats);
    // A held Space gives one press and its repeats stop here; a held Left passes each time.
    if (keyCode == KeyCode::NONE || (event.key.repeat && !repeats))
        return;
    // A repeat finds its entry already there, so one release is enough to clear the key however
    // often the press was sent.
    if (down == keysDown_.end())
        keysDown_.push_back(KeyDown{keysym.scancode, keyCode});
    director->injectKeyPressed(keyCode);
}

int Window::engineKeyOf(int sym, int scancode, int modifiers, bool& repeats)
{
    repeats = false;
    // Tested before the modifiers, so the back key works with Alt or Ctrl held.
    if (sym == SDLK_ESCAPE)
        return KeyCode::BACK;
    // With Alt, Ctrl or the system key held a key is a shortcut of the desktop's (Alt+Tab), not the game's.
    if ((modifiers & (KMOD_ALT | KMOD_CTRL | KMOD_GUI)) != 0)
        return KeyCode::NONE;
    switch (sym)
    {
    case SDLK_RETURN:
    case SDLK_KP_ENTER:
        return KeyCode::ENTER;
    case SDLK_SPACE:
        return KeyCode::SPACE;
    case SDLK_TAB:
        repeats = true;
        return (modifiers & KMOD_SHIFT) != 0 ? KeyCode::BACK_TAB : KeyCode::TAB;
    case SDLK_LEFT:
        repeats = true;
        return KeyCode::LEFT_ARROW;
    case SDLK_RIGHT:
        repeats = true;
        return KeyCode::RIGHT_ARROW;
    case SDLK_UP:
        repeats = true;
        return KeyCode::UP_ARROW;
    case SDLK_DOWN:
        repeats = true;
        return KeyCode::DOWN_ARROW;
    // SDL numbers the keypad digits 1 to 9 and then 0, so zero falls outside the range below and
    // needs its own case.
    case SDLK_KP_0:
        return KeyCode::digit(0);
    default:
        break;
    }
    if (sym >= SDLK_KP_1 && sym <= SDLK_KP_9)
        return KeyCode::digit(sym - SDLK_KP_1 + 1);
    // The top row by its place, whatever the layout prints on it (some need Shift for digits).
    if (scancode >= SDL_SCANCODE_1 && scancode <= SDL_SCANCODE_9)
        return KeyCode::digit(scancode - SDL_SCANCODE_1 + 1);
    if (scancode == SDL_SCANCODE_0)
        return KeyCode::digit(0);
    // Catches a digit that the layout puts on a key outside the top row.
    if (sym >= SDLK_0 && sym <= SDLK_9)
        return KeyCode::digit(sym - SDLK_0);
    return KeyCode::NONE;
}

void Window::releaseAllKeys()
{
    Director* director = Director::getInstance();
    // The list is emptied before any release is sent, so a handler that comes back into this
    // window does not change the list being walked.
    const std::vector<KeyDown> down = std::move(keysDown_);
    keysDown_.clear();
    for (const KeyDown& key : down)
        director->injectKeyReleased(key.keyCode);
}

Window::Pointer* Window::findPointer(bool mouse, int64_t device, int64_t id)
{
    // There is one mouse entry at most, so device and id count for fingers only. The result points
    // into the vector and is good only until an entry is added or removed.
    for (Pointer& pointer : pointers_)
        if (pointer.mouse == mouse && (mouse || (pointer.device == device && pointer.id == id)))
            return &pointer;
    return nullptr;
}

int Window::pressPointer(bool mouse, int64_t device, int64_t id)
{
    if (Pointer* pointer = findPointer(mouse, device, id))
        return pointer->finger; // its up event was lost: the director cancels the old touch
    int finger = 0;
    // Tries 0, 1, 2 and so on until a number is free: with fingers 0 and 2 down, the next press
    // gets 1.
    while (std::any_of(pointers_.begin(), pointers_.end(), [finger](const Pointer& p) { return p.finger == finger; }))
        ++finger;
    pointers_.push_back(Pointer{mouse, device, id, finger});
    return finger;
}

void Window::cancelAllPointers()
{
    Director* director = Director::getInstance();
    const std::vector<Pointer> down = std::move(pointers_);
    pointers_.clear();
    for (const Pointer& pointer : down)
        director->injectTouchCancelled(pointer.finger);
}

void Window::handleMouse(const SDL_Event& event)
{
    Director* director = Director::getInstance();
    // A touch screen's fingers come as finger events; SDL repeats the first one as mouse events.
    const Uint32 which = event.type == SDL_MOUSEMOTION ? event.motion.which : event.button.which;
    if (which == SDL_TOUCH_MOUSEID)
        return;
    float px = 0.0f;
    float py = 0.0f;
    if (event.type == SDL_MOUSEBUTTONDOWN)
    {
        // Other buttons start no touch; their releases are likewise ignored below.
        if (event.button.button != SDL_BUTTON_LEFT)
            return;
        toOutputPixels(event.button.x, event.button.y, px, py);
        const int finger = pressPointer(true, 0, 0);
        director->injectTouchBegan(director->convertFramePointToWorld(px, py), finger);
        return;
    }
    Pointer* pointer = findPointer(true, 0, 0);
    // No press on record means the mouse is just hovering, or its touch was cancelled when the
    // window was hidden.
    if (pointer == nullptr)
        return;
    // Copied out now, because erasing the entry below invalidates the pointer.
    const int finger = pointer->finger;
    if (event.type == SDL_MOUSEMOTION)
    {
        toOutputPixels(event.motion.x, event.motion.y, px, py);
        director->injectTouchMoved(director->convertFramePointToWorld(px, py), finger);
    }
    else if (event.button.button == SDL_BUTTON_LEFT)
    {
        toOutputPixels(event.button.x, event.button.y, px, py);
        // The raw pointer minus the start of the data gives the index to erase. The entry is
        // removed before the touch ends, so its finger number is free again by the time the
        // director's handlers run.
        pointers_.erase(pointers_.begin() + (pointer - pointers_.data()));
        director->injectTouchEnded(director->convertFramePointToWorld(px, py), finger);
    }
}

void Window::handleFinger(const SDL_Event& event)
{
    Director* director = Director::getInstance();
    const SDL_TouchFingerEvent& touch = event.tfinger;
    if (touch.touchId == SDL_MOUSE_TOUCHID)
        return; // made up from the mouse, which is delivered as itself
    // Finger positions are fractions of the window: scale them to output pixels.
    const float px = touch.x * static_cast<float>(renderer_->getOutputWidth());
    const float py = touch.y * static_cast<float>(renderer_->getOutputHeight());
    const Vec2 point = director->convertFramePointToWorld(px, py);
    if (event.type == SDL_FINGERDOWN)
    {
        director->injectTouchBegan(point, pressPointer(false, touch.touchId, touch.fingerId));
        return;
    }
    Pointer* pointer = findPointer(false, touch.touchId, touch.fingerId);
    // A finger whose touch was cancelled may still move and lift; those events are dropped until
    // it goes down again.
    if (pointer == nullptr)
        return;
    const int finger = pointer->finger;
    if (event.type == SDL_FINGERMOTION)
    {
        director->injectTouchMoved(point, finger);
    }
    else
    {
        pointers_.erase(pointers_.begin() + (pointer - pointers_.data()));
        director->injectTouchEnded(point, finger);
    }
}

int Window::pumpEvents(int timeoutMs)
{
    int handled = 0;
    SDL_Event event;
    // Only the first event may be waited for. The rest of the queue is then drained without
    // blocking, and a timeout of zero or less just polls.
    if (timeoutMs > 0 ? SDL_WaitEventTimeout(&event, timeoutMs) : SDL_PollEvent(&event))
    {
        handleEvent(event);
        ++handled;
        while (SDL_PollEvent(&event))
        {
            handleEvent(event);
            ++handled;
        }
    }
    return handled;
}

void Window::drawFrame(Scene* scene)
{
    // Read before drawing, so a node that changes during the draw leaves a higher count behind and
    // is drawn in the next frame.
    const uint64_t change = Node::getChangeCount();
    if (!needsRedraw_ && change == lastDrawnChange_ && !renderer_->hasPendingFrameWork())
        return;
    renderer_->drawFrame(scene);
    lastDrawnChange_ = change;
    needsRedraw_ = false;
    ++presentedFrames_;
}

void Window::run()
{
    Director* director = Director::getInstance();
    startFrames();
    const uint64_t frequency = SDL_GetPerformanceFrequency();
    // The schedule is kept in seconds on the performance counter's clock, starting from the moment
    // startFrames() recorded.
    double nextFrame = static_cast<double>(lastStepCounter_) / static_cast<double>(frequency);
    while (!director->isEnding())
    {
        // While paused, steps come ten times a second.
        const double interval = director->isPaused() ? 0.1 : static_cast<double>(director->getAnimationInterval());
        // Added to the planned time and not to the current one, so small delays do not build up
        // into a slower rate.
        nextFrame += interval;
        // Sleep in the event wait until the frame is due; input wakes us and is handled at once.
        for (;;)
        {
            const double now = static_cast<double>(SDL_GetPerformanceCounter()) / static_cast<double>(frequency);
            const double remaining = nextFrame - now;
            if (remaining <= 0.0 || director->isEnding())
            {
                // With a 16 ms interval, being 5 ms late keeps the schedule, while being 40 ms
                // late restarts it from now.
                if (remaining < -interval)
                    nextFrame = now; // fell behind: do not try to catch up with a burst of frames
                break;
            }
            // The wait is cut to whole milliseconds, so 16.7 ms becomes 16. At least 1 is passed,
            // since 0 would only poll and the loop would spin through the last fraction.
            pumpEvents(std::max(1, static_cast<int>(remaining * 1000.0)));
        }
        if (director->isEnding())
            break;
        stepFrame();
    }
}

void Window::startFrames()
{
    Director::getInstance()->setFrameDrawer(this);
    // Without this starting mark the first step would measure its time from a counter value of
    // zero.
    lastStepCounter_ = SDL_GetPerformanceCounter();
}

void Window::stepFrame()
{
    const uint64_t nowCounter = SDL_GetPerformanceCounter();
    const float dt = std::min(MAX_FRAME_DT, static_cast<float>(static_cast<double>(nowCounter - lastStepCounter_) /
                                                               static_cast<double>(SDL_GetPerformanceFrequency())));
    // The full time is taken as spent even when dt was cut: after a 3 second stall the game
    // advances 0.25 s and the rest is not made up later.
    lastStepCounter_ = nowCounter;
    Director::getInstance()->mainLoop(dt);
    // Comes before the save, so a size put back by the check is in place when the window's state
    // is written.
    checkWindowSystemSize(SDL_GetTicks64());
    state_.saveIfDue(window_, SDL_GetTicks64());
}

} // namespace engine
