// The window's remembered place: the record in the key-value store, its correction against the
// displays there are now, and a real window (SDL's dummy video driver) that saves it when it goes
// and opens with it.

#include "engine/host/WindowState.h"

#include "engine/base/Log.h"
#include "engine/host/Window.h"
#include "engine/io/FileUtils.h"
#include "engine/io/KeyValueStore.h"
#include "engine/runtime/Director.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <unistd.h>
#include <vector>

using engine::KeyValueStore;
using engine::WindowGeometry;
using engine::WindowRect;
using engine::WindowState;

namespace engine
{
void PrintTo(const WindowRect& r, std::ostream* out); // how gtest shows a rectangle
// It sits in the namespace of WindowRect because gtest finds PrintTo by argument-dependent lookup;
// elsewhere a failed comparison would not show the rectangle this way.
void PrintTo(const WindowRect& r, std::ostream* out)
{
    *out << r.x << "," << r.y << " " << r.width << "x" << r.height;
}
} // namespace engine

namespace
{

// The rectangle is the normal place, the one the window has when neither maximized nor fullscreen;
// the two flags are kept beside it and do not alter it.
WindowGeometry geometry(int x, int y, int width, int height, bool maximized = false, bool fullscreen = false)
{
    return WindowGeometry{WindowRect{x, y, width, height}, maximized, fullscreen};
}

// Two displays side by side, the right one smaller and lower, each with a panel taken off its
// usable bounds: 0,0 1920x1050 and 1920,200 1280x990.
const std::vector<WindowRect> TWO_DISPLAYS{{0, 0, 1920, 1050}, {1920, 200, 1280, 990}};

// One row of the table: the saved place, the displays' usable bounds, and the place correction
// must give. The text names the row when it fails.
struct CorrectionCase
{
    const char* what;
    WindowRect saved;
    std::vector<WindowRect> displays;
    WindowRect expected;
};

TEST(WindowStateCorrect, BringsTheWindowBackOntoTheDisplays)
{
    // Centring takes half the space left: (1920 - 400) / 2 = 760 and (1050 - 700) / 2 = 175.
    // Pulling in stops at the far edge less the size: 1920 - 400 = 1520 and 1050 - 700 = 350. For
    // the window at 1800,100 the overlap is 120 x 700 on the left display and 480 x 600 on the
    // right, so it moves to the right one's corner at 1920,200. The minimum size of 180 x 320
    // holds even where the display is smaller.
    const CorrectionCase cases[] = {
        {"wholly on the first display: left alone", {100, 50, 540, 960}, TWO_DISPLAYS, {100, 50, 540, 960}},
        {"wholly on the second display: left alone", {2000, 300, 400, 700}, TWO_DISPLAYS, {2000, 300, 400, 700}},
        {"across both displays, every point on one of them: left alone",
         {1700, 300, 400, 700},
         TWO_DISPLAYS,
         {1700, 300, 400, 700}},
        {"across both but its top above the lower display: onto the display it overlaps most",
         {1800, 100, 600, 700},
         TWO_DISPLAYS,
         {1920, 200, 600, 700}},
        {"its display is gone: centred on the first one",
         {2000, 300, 400, 700},
         {{0, 0, 1920, 1050}},
         {760, 175, 400, 700}},
        {"far off in negative space: centred", {-5000, -5000, 400, 700}, TWO_DISPLAYS, {760, 175, 400, 700}},
        {"hanging off the bottom right: pulled in", {1700, 900, 400, 700}, {{0, 0, 1920, 1050}}, {1520, 350, 400, 700}},
        {"its title bar above the top: pulled down", {300, -40, 400, 700}, {{0, 0, 1920, 1050}}, {300, 0, 400, 700}},
        {"taller than every display: as tall as the union, then onto one display",
         {100, 0, 540, 2000},
         TWO_DISPLAYS,
         {100, 0, 540, 1050}},
        {"below the minimum size: grown to it", {100, 100, 20, 30}, TWO_DISPLAYS, {100, 100, 180, 320}},
        {"a display with a panel on the left: kept out of the panel",
         {10, 10, 400, 700},
         {{64, 0, 1856, 1080}},
         {64, 10, 400, 700}},
        {"a display smaller than the minimum: at its corner, at the minimum size",
         {500, 500, 400, 700},
         {{0, 0, 160, 240}},
         {0, 0, 180, 320}},
        {"no displays known: unchanged", {-5000, 9000, 400, 700}, {}, {-5000, 9000, 400, 700}},
    };
    for (const CorrectionCase& c : cases)
    {
        const WindowGeometry saved{c.saved, false, false};
        EXPECT_EQ(WindowState::correct(saved, c.displays).bounds, c.expected) << c.what;
    }
}

// The displays end at x = 3200, so a place at 4000 touches neither and is centred on the first.
// Both mode flags must come through that move unchanged.
TEST(WindowStateCorrect, KeepsTheModeAndUsesTheNormalPlaceForIt)
{
    // Fullscreen goes to the display the normal place is on: that place must be on a display too.
    const WindowGeometry corrected = WindowState::correct(geometry(4000, 300, 400, 700, true, true), TWO_DISPLAYS);
    EXPECT_TRUE(corrected.maximized);
    EXPECT_TRUE(corrected.fullscreen);
    EXPECT_EQ(corrected.bounds, (WindowRect{760, 175, 400, 700}));
}

// Gives each test a new temporary folder as the writable path, so that no record left by an
// earlier test or by a real run is read. The store is a singleton and has to be closed whenever
// the folder under it changes.
class WindowStateStoreTest : public ::testing::Test
{
  protected:
    void SetUp() override
    {
        engine::setLogLevel(engine::LogLevel::Silent);
        // mkdtemp writes the folder's final name into this buffer, so it must be a writable array
        // and not a pointer to a literal.
        char pattern[] = "/tmp/tilvane-window-state-XXXXXX";
        ASSERT_NE(::mkdtemp(pattern), nullptr);
        dir = pattern;
        engine::FileUtils::getInstance().setWritablePath(dir.string());
        store().close();
    }
    // The store is closed before its folder is removed. Windows made by the tests are locals and
    // are gone by now, so their save on destruction still found the folder.
    void TearDown() override
    {
        engine::Director::getInstance()->reset();
        store().close();
        engine::FileUtils::getInstance().setWritablePath("");
        std::filesystem::remove_all(dir);
    }
    static KeyValueStore& store()
    {
        return KeyValueStore::getInstance();
    }
    std::filesystem::path dir;
};

TEST_F(WindowStateStoreTest, SavedGeometryLoadsBackAfterARestart)
{
    EXPECT_FALSE(WindowState::load(store()).has_value()) << "a first run has none";
    // A negative x is a valid place, since a display can stand to the left of the first one; load
    // must not take it for damage.
    ASSERT_TRUE(WindowState::save(store(), geometry(-1200, 40, 500, 890, true, false)));
    // Closing forces the load below to read what was written to the folder, not what the store
    // still held in memory.
    store().close();
    const std::optional<WindowGeometry> loaded = WindowState::load(store());
    ASSERT_TRUE(loaded.has_value());
    EXPECT_EQ(loaded->bounds, (WindowRect{-1200, 40, 500, 890}));
    EXPECT_TRUE(loaded->maximized);
    EXPECT_FALSE(loaded->fullscreen);
}

TEST_F(WindowStateStoreTest, ADamagedOrPartialRecordIsNoRecord)
{
    // Loading is stricter than reading a Value as a number: trailing letters, a leading space, an
    // empty text or a number beyond int each spoil the record. Sizes must be above zero and the
    // flags must be 0 or 1, so "2" and "yes" are refused.
    const std::pair<const char*, const char*> damages[] = {
        {"window.x", "12abc"},
        {"window.y", ""},
        {"window.width", "0"},
        {"window.height", "-700"},
        {"window.height", "99999999999"},
        {"window.fullscreen", "2"},
        {"window.maximized", "yes"},
        {"window.x", " 12"},
    };
    for (const auto& [key, value] : damages)
    {
        // The full record is written anew on every round, so that exactly one key is damaged when
        // it is loaded.
        ASSERT_TRUE(WindowState::save(store(), geometry(10, 20, 400, 700)));
        ASSERT_TRUE(store().setStringForKey(key, value));
        EXPECT_FALSE(WindowState::load(store()).has_value()) << key << "=" << value;
    }
    ASSERT_TRUE(WindowState::save(store(), geometry(10, 20, 400, 700)));
    ASSERT_TRUE(store().deleteValueForKey("window.height"));
    EXPECT_FALSE(WindowState::load(store()).has_value()) << "a key missing";
}

TEST_F(WindowStateStoreTest, ChangesAreSavedOnlyOnceTheyHaveSettled)
{
    SDL_Window* window = SDL_CreateWindow("t", 30, 40, 400, 700, SDL_WINDOW_HIDDEN);
    ASSERT_NE(window, nullptr) << SDL_GetError();
    WindowState state;
    // Tells the keeper the place the window starts from, before any change is noted.
    state.restore(geometry(30, 40, 400, 700));
    // Hidden: the keeper takes no place from it, so show the window (the dummy driver draws nothing).
    SDL_ShowWindow(window);
    SDL_SetWindowPosition(window, 60, 80);
    // The clock is passed in as milliseconds, so the test needs no waiting. A change noted at 1000
    // is due at 1000 + SAVE_DELAY_MS: one millisecond earlier nothing is written, at that very
    // time it is.
    state.noteChange(1000);
    state.saveIfDue(window, 1000 + WindowState::SAVE_DELAY_MS - 1);
    EXPECT_FALSE(store().hasKey("window.x")) << "still moving: not yet";
    state.saveIfDue(window, 1000 + WindowState::SAVE_DELAY_MS);
    EXPECT_EQ(store().getStringForKey("window.x"), "60");
    EXPECT_EQ(store().getStringForKey("window.y"), "80");
    // Puts a value in the store that the window does not have. A further save would bring back 60,
    // so finding 1 shows that the first save cleared the pending change.
    ASSERT_TRUE(store().setStringForKey("window.x", "1"));
    state.saveIfDue(window, 5000);
    EXPECT_EQ(store().getStringForKey("window.x"), "1") << "nothing changed since: nothing written";
    SDL_DestroyWindow(window);
}

// The window itself, on SDL's dummy video driver (one 1024 x 768 display).
TEST_F(WindowStateStoreTest, TheWindowIsSavedWhenItGoesAndOpensAsItWas)
{
    std::unique_ptr<engine::Window> window = engine::Window::create("Tilvane");
    ASSERT_NE(window, nullptr);
    SDL_Window* sdl = window->getSdlWindow();
    SDL_SetWindowSize(sdl, 360, 640);
    SDL_SetWindowPosition(sdl, 200, 100);
    // Going fullscreen before closing shows that the saved rectangle is still the normal place,
    // 200,100 360x640, and not the size of the display.
    window->toggleFullscreen();
    ASSERT_TRUE(window->isFullscreen());
    // Destroying the window is what saves its state; the store can be read only after that.
    window.reset();

    EXPECT_EQ(store().getStringForKey("window.x"), "200");
    EXPECT_EQ(store().getStringForKey("window.y"), "100");
    EXPECT_EQ(store().getStringForKey("window.width"), "360");
    EXPECT_EQ(store().getStringForKey("window.height"), "640");
    EXPECT_EQ(store().getStringForKey("window.fullscreen"), "1");

    store().close(); // a restart
    window = engine::Window::create("Tilvane");
    ASSERT_NE(window, nullptr);
    EXPECT_TRUE(window->isFullscreen());
    // The normal place cannot be seen while fullscreen, so the window has to leave it before
    // position and size are compared.
    window->toggleFullscreen();
    int x = 0;
    int y = 0;
    int w = 0;
    int h = 0;
    SDL_GetWindowPosition(window->getSdlWindow(), &x, &y);
    SDL_GetWindowSize(window->getSdlWindow(), &w, &h);
    EXPECT_EQ((WindowRect{x, y, w, h}), (WindowRect{200, 100, 360, 640})) << "leaving fullscreen: the saved place";
}

TEST_F(WindowStateStoreTest, AWindowLastSeenOnADisplayThatIsGoneOpensOnThisOne)
{
    // x = 2500 lies beyond the right edge of the single 1024-wide display, so the saved place
    // overlaps nothing and opening has to centre the window.
    ASSERT_TRUE(WindowState::save(store(), geometry(2500, 300, 360, 640)));
    std::unique_ptr<engine::Window> window = engine::Window::create("Tilvane");
    ASSERT_NE(window, nullptr);
    SDL_Rect display{};
    // The expected place is worked out from what SDL reports. If the full 1024 x 768 is usable,
    // that is (1024 - 360) / 2 = 332 and (768 - 640) / 2 = 64.
    ASSERT_EQ(SDL_GetDisplayUsableBounds(0, &display), 0);
    int x = 0;
    int y = 0;
    SDL_GetWindowPosition(window->getSdlWindow(), &x, &y);
    EXPECT_EQ(x, display.x + (display.w - 360) / 2);
    EXPECT_EQ(y, display.y + (display.h - 640) / 2);
    // Closing writes the place the window really had, so the stale 2500 does not survive to the
    // next start.
    window.reset();
    EXPECT_EQ(store().getStringForKey("window.x"), std::to_string(display.x + (display.w - 360) / 2))
        << "the corrected place is the one saved";
}

} // namespace
