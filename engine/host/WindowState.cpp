/*
 * Loads, corrects, applies and saves the desktop window's place, size and mode. restore() comes
 * first: it reads the record, fits it to the current displays and fills geometry_, which
 * openWindow() then uses to make the window. While the window lives, noteChange() starts a delay
 * and saveIfDue() ends it by calling saveNow(), which refreshes geometry_ through capture() and
 * writes it. capture() leaves the stored bounds alone unless the window is in its normal state, so
 * geometry_ can hold a normal place together with a maximised or fullscreen flag.
 */
#include "engine/host/WindowState.h"

#include "engine/base/Log.h"
#include "engine/io/KeyValueStore.h"

#include <SDL.h>

#include <algorithm>
#include <charconv>
#include <string>
#include <utility>

namespace engine
{

namespace
{

constexpr const char* TAG = "WINDOW";
constexpr const char* KEY_X = "window.x";
constexpr const char* KEY_Y = "window.y";
constexpr const char* KEY_WIDTH = "window.width";
constexpr const char* KEY_HEIGHT = "window.height";
constexpr const char* KEY_MAXIMIZED = "window.maximized";
constexpr const char* KEY_FULLSCREEN = "window.fullscreen";
// Far beyond any desktop, near enough to zero that sums of them cannot overflow an int.
constexpr int MAX_COORDINATE = 1000000;
// Also limits the arithmetic: with MAX_COORDINATE, a loaded right or bottom edge is at most
// 1,100,000, well within an int.
constexpr int MAX_SIZE = 100000;

// The whole text as a decimal integer within [low, high]; a damaged value is no value.
std::optional<int> readInteger(KeyValueStore& store, const char* key, int low, int high)
{
    if (!store.hasKey(key))
        return std::nullopt;
    const std::string text = store.getStringForKey(key);
    int value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    // from_chars stops at the first character that is not part of the number, so the end check is
    // what rejects "12px". Empty text and numbers too big for an int come back as an error.
    if (error != std::errc() || end != text.data() + text.size() || value < low || value > high)
        return std::nullopt;
    return value;
}

// The product is 64-bit because two sides of 100,000 give 10,000,000,000, more than a 32-bit int
// holds. Rectangles that only touch along an edge give 0, so touching does not count as
// overlapping.
int64_t overlapArea(const WindowRect& a, const WindowRect& b)
{
    const int64_t w = std::min<int64_t>(a.x + a.width, b.x + b.width) - std::max(a.x, b.x);
    const int64_t h = std::min<int64_t>(a.y + a.height, b.y + b.height) - std::max(a.y, b.y);
    return w > 0 && h > 0 ? w * h : 0;
}

// Shared edges count as inside, so a window that exactly fills a display is contained in it.
bool contains(const WindowRect& outer, int left, int top, int right, int bottom)
{
    return outer.x <= left && right <= outer.x + outer.width && outer.y <= top && bottom <= outer.y + outer.height;
}

// Whether every point of `rect` lies on some display. The display edges cut the rectangle into
// cells that each lie wholly inside or wholly outside every display, so checking cells is exact
// (and cheap: a desktop has a handful of displays).
bool coveredByDisplays(const WindowRect& rect, const std::vector<WindowRect>& displays)
{
    // Starts with the window's own edges and adds the display edges strictly between them. A
    // window from x = 1800 to 2200 over displays meeting at 1920 gets 1800, 1920 and 2200: two
    // columns, each inside one display.
    std::vector<int> xs{rect.x, rect.x + rect.width};
    std::vector<int> ys{rect.y, rect.y + rect.height};
    for (const WindowRect& d : displays)
    {
        for (int x : {d.x, d.x + d.width})
            if (x > rect.x && x < rect.x + rect.width)
                xs.push_back(x);
        for (int y : {d.y, d.y + d.height})
            if (y > rect.y && y < rect.y + rect.height)
                ys.push_back(y);
    }
    std::sort(xs.begin(), xs.end());
    std::sort(ys.begin(), ys.end());
    for (size_t i = 0; i + 1 < xs.size(); ++i)
        for (size_t j = 0; j + 1 < ys.size(); ++j)
        {
            // An edge shared by two displays is in the list twice and makes a cell of no width or
            // height, which has nothing to cover.
            if (xs[i] == xs[i + 1] || ys[j] == ys[j + 1])
                continue;
            const bool onSome = std::any_of(displays.begin(), displays.end(), [&](const WindowRect& d) {
                return contains(d, xs[i], ys[j], xs[i + 1], ys[j + 1]);
            });
            if (!onSome)
                return false;
        }
    return true;
}

// Lower bound first: a display smaller than the minimum gets the window at its edge, not a
// window hanging off its far side.
int clampBetween(int value, int low, int high)
{
    // With a display 150 wide at x = 0 and a window at the minimum of 180, high is 150 - 180 = -30
    // and the result is 0, the display's left edge. std::clamp would not do here, as it requires
    // low <= high.
    return std::max(low, std::min(value, high));
}

} // namespace

std::optional<WindowGeometry> WindowState::load(KeyValueStore& store)
{
    const std::optional<int> x = readInteger(store, KEY_X, -MAX_COORDINATE, MAX_COORDINATE);
    const std::optional<int> y = readInteger(store, KEY_Y, -MAX_COORDINATE, MAX_COORDINATE);
    const std::optional<int> width = readInteger(store, KEY_WIDTH, 1, MAX_SIZE);
    const std::optional<int> height = readInteger(store, KEY_HEIGHT, 1, MAX_SIZE);
    const std::optional<int> maximized = readInteger(store, KEY_MAXIMIZED, 0, 1);
    const std::optional<int> fullscreen = readInteger(store, KEY_FULLSCREEN, 0, 1);
    // All six values or none: a place without its size, or a size without its mode, is not used in
    // part.
    if (x && y && width && height && maximized && fullscreen)
    {
        WindowGeometry geometry;
        geometry.bounds = WindowRect{*x, *y, *width, *height};
        geometry.maximized = *maximized == 1;
        geometry.fullscreen = *fullscreen == 1;
        return geometry;
    }
    // A first run has none of the keys; anything else is a damaged or partial record.
    if (store.hasKey(KEY_X) || store.hasKey(KEY_WIDTH) || store.hasKey(KEY_FULLSCREEN))
        ENGINE_LOG_WARN(TAG, "the saved window place is damaged; the window opens at its default place");
    return std::nullopt;
}

bool WindowState::save(KeyValueStore& store, const WindowGeometry& geometry)
{
    const WindowRect& b = geometry.bounds;
    // Numbers go out as plain decimal text and the flags as "1" or "0", the forms that
    // readInteger() accepts on the way back. A format changed here must change there too.
    return store.setStrings({{KEY_X, std::to_string(b.x)},
                             {KEY_Y, std::to_string(b.y)},
                             {KEY_WIDTH, std::to_string(b.width)},
                             {KEY_HEIGHT, std::to_string(b.height)},
                             {KEY_MAXIMIZED, geometry.maximized ? "1" : "0"},
                             {KEY_FULLSCREEN, geometry.fullscreen ? "1" : "0"}});
}

// Works in stages: fit the size to the box around all displays, find the display with the largest
// overlap, then centre, keep or move the window. For example, 450x800 at (1700, 100) on one
// 1920x1080 display at (0, 0) hangs over the right edge, so x becomes 1920 - 450 = 1470 and the
// rest stays.
WindowGeometry WindowState::correct(const WindowGeometry& saved, const std::vector<WindowRect>& displays)
{
    // Displays without an area are dropped first, so usable[0] and the divisions of space below
    // work on real rectangles.
    std::vector<WindowRect> usable;
    for (const WindowRect& d : displays)
        if (d.width > 0 && d.height > 0)
            usable.push_back(d);
    if (usable.empty())
        return saved;

    // The box around all displays limits the size only. It may include gaps between displays of
    // different sizes, which is why coveredByDisplays() still has to check the place.
    int left = usable[0].x;
    int top = usable[0].y;
    int right = left + usable[0].width;
    int bottom = top + usable[0].height;
    for (const WindowRect& d : usable)
    {
        left = std::min(left, d.x);
        top = std::min(top, d.y);
        right = std::max(right, d.x + d.width);
        bottom = std::max(bottom, d.y + d.height);
    }
    WindowGeometry result = saved;
    WindowRect& r = result.bounds;
    r.width = clampBetween(r.width, MIN_WIDTH, right - left);
    r.height = clampBetween(r.height, MIN_HEIGHT, bottom - top);

    const WindowRect* best = nullptr;
    int64_t bestArea = 0;
    for (const WindowRect& d : usable)
    {
        const int64_t area = overlapArea(r, d);
        // The strict comparison gives a tie to the earlier display, and leaves best null when the
        // window overlaps none.
        if (area > bestArea)
        {
            bestArea = area;
            best = &d;
        }
    }
    if (best == nullptr)
    {
        // The display it was on is gone: the middle of the first one, where a new window opens;
        // on a display smaller than the window, its top left corner (and title bar) stays on it.
        const WindowRect& first = usable[0];
        // The size was fitted to the box around all displays, which can be larger than this one,
        // so it is fitted again. A 450x800 window on a 1920x1080 display at (0, 0) then lands at
        // (735, 140).
        r.width = clampBetween(r.width, MIN_WIDTH, first.width);
        r.height = clampBetween(r.height, MIN_HEIGHT, first.height);
        r.x = first.x + std::max(0, (first.width - r.width) / 2);
        r.y = first.y + std::max(0, (first.height - r.height) / 2);
        return result;
    }
    if (coveredByDisplays(r, usable))
        return result;
    // The size must be settled before the place, because the furthest allowed x and y depend on
    // the final width and height.
    r.width = clampBetween(r.width, MIN_WIDTH, best->width);
    r.height = clampBetween(r.height, MIN_HEIGHT, best->height);
    r.x = clampBetween(r.x, best->x, best->x + best->width - r.width);
    r.y = clampBetween(r.y, best->y, best->y + best->height - r.height);
    return result;
}

std::vector<WindowRect> WindowState::currentDisplays()
{
    std::vector<WindowRect> displays;
    // The empty list makes correct() return the saved geometry as it is.
    if (SDL_WasInit(SDL_INIT_VIDEO) == 0)
        return displays;
    // SDL reports failure as a negative count, which skips the loop and also gives an empty list.
    const int count = SDL_GetNumVideoDisplays();
    for (int i = 0; i < count; ++i)
    {
        SDL_Rect bounds{};
        // The usable bounds leave out system areas such as taskbars and docks. The full bounds are
        // the second choice, and a display that gives neither is left out.
        if (SDL_GetDisplayUsableBounds(i, &bounds) != 0 && SDL_GetDisplayBounds(i, &bounds) != 0)
            continue;
        displays.push_back(WindowRect{bounds.x, bounds.y, bounds.w, bounds.h});
    }
    return displays;
}

WindowGeometry WindowState::restore(const WindowGeometry& fallback)
{
    const std::optional<WindowGeometry> saved = load(KeyValueStore::getInstance());
    // The fallback is taken as given, without correction. A corrected place is not written back
    // here; it reaches the store with the next save.
    geometry_ = saved ? correct(*saved, currentDisplays()) : fallback;
    // From here on saveNow() may write. Before this, geometry_ holds only default zeros, which
    // must not replace a good record.
    active_ = true;
    pending_ = false;
    return geometry_;
}

SDL_Window* WindowState::openWindow(const char* title, uint32_t flags) const
{
    // The bounds are the normal ones even when a maximised or fullscreen window is asked for,
    // which gives the window a place to return to.
    const WindowRect& b = geometry_.bounds;
    if (geometry_.maximized)
        flags |= SDL_WINDOW_MAXIMIZED;
    // Hidden until it is fullscreen: no normal window flashes up first.
    if (geometry_.fullscreen)
        flags |= SDL_WINDOW_HIDDEN;
    SDL_Window* window = SDL_CreateWindow(title, b.x, b.y, b.width, b.height, flags);
    if (window != nullptr && geometry_.fullscreen)
    {
        if (SDL_SetWindowFullscreen(window, SDL_WINDOW_FULLSCREEN_DESKTOP) != 0)
            ENGINE_LOG_WARN(TAG, "cannot reopen fullscreen: %s", SDL_GetError());
        // Runs even when the switch to fullscreen failed, since the window was created hidden and
        // would otherwise stay invisible.
        SDL_ShowWindow(window);
    }
    return window;
}

void WindowState::noteChange(uint64_t nowMs)
{
    // Each change restarts the delay: with changes at 0 and 300 ms, the save is due from 800 ms.
    // Dragging a window therefore does not write to the store at every step.
    pending_ = true;
    lastChangeMs_ = nowMs;
}

void WindowState::saveIfDue(SDL_Window* window, uint64_t nowMs)
{
    // Both times must come from the same clock, with nowMs not before the last change: the
    // difference is unsigned, so a negative one would wrap to a huge value and count as due.
    if (!pending_ || nowMs - lastChangeMs_ < SAVE_DELAY_MS)
        return;
    saveNow(window);
}

void WindowState::saveNow(SDL_Window* window)
{
    if (!active_ || window == nullptr)
        return;
    // Does not look at pending_, so a call at the end writes even when nothing was noted. For a
    // minimised window the values of the last capture are written.
    capture(window);
    pending_ = false;
    save(KeyValueStore::getInstance(), geometry_);
}

bool WindowState::setFullscreen(SDL_Window* window, bool fullscreen, uint64_t nowMs)
{
    // Must come before the switch: once the window is fullscreen, capture() no longer takes its
    // bounds. On the way out it sees the fullscreen flag and so keeps the stored normal place,
    // which is applied below. The new mode itself is recorded by the next capture.
    capture(window);
    noteChange(nowMs);
    if (SDL_SetWindowFullscreen(window, fullscreen ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0) != 0)
        return false;
    // A window that comes back maximised is left alone, as giving it the normal size would undo
    // that.
    if (!fullscreen && (SDL_GetWindowFlags(window) & SDL_WINDOW_MAXIMIZED) == 0)
    {
        const WindowRect& b = geometry_.bounds;
        SDL_SetWindowSize(window, b.width, b.height);
        SDL_SetWindowPosition(window, b.x, b.y);
    }
    return true;
}

void WindowState::capture(SDL_Window* window)
{
    const Uint32 flags = SDL_GetWindowFlags(window);
    if ((flags & SDL_WINDOW_MINIMIZED) != 0)
        return; // a minimised window says nothing reliable about its mode or place
    // SDL's desktop fullscreen flag includes the plain fullscreen bit, so this test covers both
    // kinds.
    geometry_.fullscreen = (flags & SDL_WINDOW_FULLSCREEN) != 0;
    geometry_.maximized = (flags & SDL_WINDOW_MAXIMIZED) != 0;
    // The mode flags are already updated here; only the bounds keep their earlier values.
    if ((flags & (SDL_WINDOW_FULLSCREEN | SDL_WINDOW_MAXIMIZED | SDL_WINDOW_HIDDEN)) != 0)
        return;
    WindowRect& b = geometry_.bounds;
    SDL_GetWindowPosition(window, &b.x, &b.y);
    SDL_GetWindowSize(window, &b.width, &b.height);
}

} // namespace engine
