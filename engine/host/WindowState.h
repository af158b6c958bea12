#pragma once
// What the desktop window remembers from one run to the next: its normal (not maximised, not
// fullscreen) place and size, and whether it was maximised or fullscreen. Kept in the engine's
// plain key-value store (settings.db of the writable path) under the keys "window.x",
// "window.y", "window.width", "window.height", "window.maximized" and "window.fullscreen",
// written together in one transaction.
//
// The static functions are plain: load, save and the correction against the displays there are
// now, testable without a display. An instance is the Window's keeper: it restores the state once
// when the window is made, notes each move, resize or mode change, saves a few moments after the
// last one (so a crash later keeps it) and saves at the end. Only a real window uses it: headless
// runs never read or write these keys. Main thread only.

#include <cstdint>
#include <optional>
#include <vector>

struct SDL_Window;

namespace engine
{

class KeyValueStore;

// A rectangle in desktop coordinates (window points, top-left origin, y downward).
struct WindowRect
{
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;
    bool operator==(const WindowRect&) const = default;
};

struct WindowGeometry
{
    WindowRect bounds; // the normal place and size of the client area
    bool maximized = false;
    bool fullscreen = false; // desktop fullscreen on the display the normal place is on
};

class WindowState
{
  public:
    // The smallest window the correction leaves (the game's portrait layout needs this much).
    static constexpr int MIN_WIDTH = 180;
    static constexpr int MIN_HEIGHT = 320;
    // How long after the last move or resize the state is saved.
    static constexpr uint64_t SAVE_DELAY_MS = 500;

    // The saved geometry, or nothing when there is none or any key is missing or damaged (one
    // "WINDOW" warning): the caller then uses its default.
    static std::optional<WindowGeometry> load(KeyValueStore& store);
    // False when the store could not write it (nothing changed then).
    static bool save(KeyValueStore& store, const WindowGeometry& geometry);
    // `saved` brought onto the displays whose usable bounds are given: the size clamped between
    // the minimum and the union's extent; a place on no display any more (the display it was on
    // is gone) is replaced by one centred on the first display; a place partly off the displays
    // is moved, and if need be shrunk, onto the display it overlaps most. A window wholly on the
    // displays, even across two, is left where it is. No displays: `saved` unchanged.
    static WindowGeometry correct(const WindowGeometry& saved, const std::vector<WindowRect>& displays);
    // The usable bounds of every display SDL sees now (empty when SDL video is not running).
    static std::vector<WindowRect> currentDisplays();

    // Loads and corrects the saved geometry against the current displays; `fallback` when there
    // is none. The result is what the window is made with, and what is saved until it changes.
    WindowGeometry restore(const WindowGeometry& fallback);
    // Opens the SDL window with `flags` at the restored place, size and mode (nullptr when SDL
    // cannot). A fullscreen window is opened as a normal one first, so that leaving fullscreen
    // comes back to the saved place.
    SDL_Window* openWindow(const char* title, uint32_t flags) const;
    // The window moved, resized or changed mode at `nowMs` (any steady millisecond clock).
    void noteChange(uint64_t nowMs);
    // Saves when a change is pending and SAVE_DELAY_MS have passed since the last one.
    void saveIfDue(SDL_Window* window, uint64_t nowMs);
    // Reads the window's state now and saves it (at the end). No-op before restore().
    void saveNow(SDL_Window* window);
    const WindowGeometry& getGeometry() const
    {
        return geometry_;
    }

    // Switches desktop fullscreen on or off (false, with SDL's error set, when SDL cannot). The
    // normal place is taken just before going fullscreen and given back on leaving it: where no
    // window manager restores it (or SDL's dummy driver), the window would keep the display's size.
    bool setFullscreen(SDL_Window* window, bool fullscreen, uint64_t nowMs);

  private:
    // Takes the window's mode, and its place and size only while it is a normal window: a
    // maximised, fullscreen or minimised window does not tell its normal place.
    void capture(SDL_Window* window);
    WindowGeometry geometry_;
    bool active_ = false;
    bool pending_ = false;
    uint64_t lastChangeMs_ = 0;
};

} // namespace engine
