#pragma once
// The desktop window: an SDL window titled with the view name, portrait 9:16 at about 85 % of the
// display's usable height, resizable and HiDPI-sharp (the renderer draws in output pixels), with
// its Renderer. It turns SDL events into the director's input and the application's life cycle:
//  - left mouse button = one finger (began / moved while held / ended), in output pixels → design
//    units through the director; touch-screen fingers (SDL finger events) the same, several at
//    once. Each pointer down gets the lowest finger number free at that moment (so a lone mouse or
//    finger is always finger 0) and keeps it until it is lifted. The mouse events SDL makes up
//    from a finger, and the finger events it makes up from the mouse, are dropped, so nothing is
//    delivered twice;
//  - Esc = the back key (KeyCode::BACK); F11 and Alt+Enter toggle desktop fullscreen; Return and
//    the keypad's Enter = ENTER, Space = SPACE, Tab = TAB and Shift+Tab = BACK_TAB, the arrows, and
//    the digits of the top row (by place, whatever the layout) and of the keypad = DIGIT_0 + n.
//    With Alt, Ctrl or the system key held only Esc is the game's. Held down, only the arrows and
//    Tab repeat. Each release is the key its press was; keys held when the window loses the focus
//    are released then;
//  - minimised or hidden → Application::enterBackground(); restored or shown → enterForeground()
//    (the touches in progress are cancelled first);
//  - closed, or Ctrl+Q → Director::end() and Application::terminate().
// After each size-changed event the director's frame size follows the output size, so the design
// width follows the aspect ratio (and the running scene fits its layout into it). A fullscreen
// request that no window manager carries out (SDL reports the requested size all the same) is
// found a moment later and undone, so the window never draws for a size it does not have. It opens where it was last
// closed, as large, maximised or fullscreen as it was, brought back onto the displays there are now (WindowState, in
// the key-value store of the writable path); the state is saved shortly after each change and when the window goes.
// Main thread only; SDL video must not be in headless (dummy) use by a headless Renderer at the
// same time.

#include "engine/host/WindowState.h"
#include "engine/render/FrameDrawer.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

struct SDL_Window;
union SDL_Event;

namespace engine
{

class Renderer;
class Scene;

// A window's size in window points.
struct WindowSize
{
    int width = 0;
    int height = 0;
};

class Window : public FrameDrawer
{
  public:
    // Starts SDL video when needed and opens the window. nullptr (one log line) when there is no
    // display or SDL cannot make the window or its renderer. Each host opens its own
    // (WindowCreate.cpp: the desktop's remembered window; WindowCreate_web.cpp: the page's canvas).
    static std::unique_ptr<Window> create(const std::string& title);
    ~Window() override;
    Window(const Window&) = delete;
    Window& operator=(const Window&) = delete;

    Renderer& getRenderer() const
    {
        return *renderer_;
    }
    SDL_Window* getSdlWindow() const
    {
        return window_;
    }

    // Runs frames until the director ends: each frame waits for input until its time is due (so an
    // idle game sleeps instead of spinning), then steps (stepFrame). The desktop's loop; a browser
    // calls stepFrame itself, once per animation frame (engine/host/FrameLoop.h).
    void run();
    // The frame step both hosts drive: startFrames() once before the first, then per frame
    // stepFrame(): Director::mainLoop with the real time since the last step (at most a quarter
    // second after a stall), which presents only when the scene changed since the last presented
    // frame, and the window's state saved when due.
    void startFrames();
    void stepFrame();
    // Handles every pending event, waiting up to `timeoutMs` for the first one. Returns the
    // number handled.
    int pumpEvents(int timeoutMs);
    // One SDL event (public so the frame loop and tests share the same path).
    void handleEvent(const SDL_Event& event);

    // The size follows with the window's size-changed event; a moment later the size the window
    // system really gave the window is checked (checkWindowSystemSize).
    void toggleFullscreen();
    bool isFullscreen() const;
    // How long after a fullscreen request the window system has to carry it out.
    static constexpr uint64_t WINDOW_SYSTEM_SETTLE_MS = 400;
    // Once WINDOW_SYSTEM_SETTLE_MS have passed since a fullscreen request (run() calls it every
    // frame): when the window system tells a size (X11) other than SDL's, no window manager has
    // carried the request out, so the window leaves fullscreen and keeps the size it really has.
    void checkWindowSystemSize(uint64_t nowMs);
    // Tests: how the window system's own size of the window is read (nothing: not known).
    void setNativeSizeProbe(std::function<std::optional<WindowSize>(SDL_Window*)> probe)
    {
        nativeSize_ = std::move(probe);
    }
    // Copies the output size into the director's frame size and the renderer's design height.
    void updateFrameSize();

    // FrameDrawer: draws through the renderer, skipping frames identical to the last presented one.
    void drawFrame(Scene* scene) override;
    uint64_t getPresentedFrames() const
    {
        return presentedFrames_;
    }
    // The engine key (KeyCode) of an SDL key (keycode, scancode) pressed with `modifiers` held, or
    // KeyCode::NONE for a key the game does not use; `repeats`: whether its held-down repeats go on.
    static int engineKeyOf(int sym, int scancode, int modifiers, bool& repeats);

    // The next frame is drawn even if nothing changed (after resize or expose).
    void setNeedsRedraw()
    {
        needsRedraw_ = true;
    }

  private:
    // A mouse button or a finger that is down, with the finger number the director knows it by.
    struct Pointer
    {
        bool mouse;
        int64_t device; // SDL touch device (fingers only)
        int64_t id;     // SDL finger id (fingers only)
        int finger;
    };

    Window(SDL_Window* window, std::unique_ptr<Renderer> renderer, bool ownsVideo);
    void toOutputPixels(int windowX, int windowY, float& pixelX, float& pixelY) const;
    void handleMouse(const SDL_Event& event);
    void handleFinger(const SDL_Event& event);
    // The pointer that is down with this identity, or nullptr.
    Pointer* findPointer(bool mouse, int64_t device, int64_t id);
    // Registers a pointer going down and returns its finger number.
    int pressPointer(bool mouse, int64_t device, int64_t id);
    void cancelAllPointers();
    // A key down or up: the window's own keys, else the engine key (see engineKeyOf).
    void handleKey(const SDL_Event& event);
    void releaseAllKeys();

    // A key whose press went to the director, and the engine key it was.
    struct KeyDown
    {
        int scancode;
        int keyCode;
    };

    SDL_Window* window_ = nullptr;
    std::unique_ptr<Renderer> renderer_;
    bool ownsVideo_ = false;
    std::vector<Pointer> pointers_;
    std::vector<KeyDown> keysDown_;
    bool needsRedraw_ = true;
    uint64_t lastDrawnChange_ = 0;
    uint64_t presentedFrames_ = 0;
    uint64_t lastStepCounter_ = 0;
    WindowState state_;
    std::function<std::optional<WindowSize>(SDL_Window*)> nativeSize_;
    uint64_t windowSystemCheckDueMs_ = 0; // 0: no check pending
};

} // namespace engine
