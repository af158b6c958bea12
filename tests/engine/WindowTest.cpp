/*
 * Feeds hand-made SDL events into a Window and checks what reaches the engine: clicks on buttons,
 * key codes heard by listeners, life cycle hooks, the director's state and the number of presented
 * frames. The fixture gives the director the window as its frame drawer and runs an empty scene,
 * to which tests add buttons or bind listeners. Events mostly go straight to handleEvent; the
 * fullscreen test also pumps SDL's queue. Positions start as design points, with y counted
 * upwards, and are converted to SDL's top-left coordinates before they are sent. Teardown resets
 * the director while the window it draws with still exists.
 */
#include "engine/host/Window.h"

#include "engine/base/Log.h"
#include "engine/events/Event.h"
#include "engine/events/EventDispatcher.h"
#include "engine/events/EventListenerKeyboard.h"
#include "engine/io/FileUtils.h"
#include "engine/io/KeyValueStore.h"
#include "engine/render/Renderer.h"
#include "engine/runtime/Application.h"
#include "engine/runtime/Director.h"
#include "engine/scene/Scene.h"
#include "engine/widgets/Button.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <unistd.h>
#include <vector>

using namespace engine;

namespace
{

// Each hook appends its name to one list, so a test can compare both how often the hooks ran and
// in what order.
class RecordingApp : public Application
{
  public:
    bool applicationDidFinishLaunching() override
    {
        return true;
    }
    void applicationDidEnterBackground() override
    {
        hooks.push_back("background");
    }
    void applicationWillEnterForeground() override
    {
        hooks.push_back("foreground");
    }
    void applicationWillTerminate() override
    {
        hooks.push_back("terminate");
    }
    std::vector<std::string> hooks;
};

SDL_Event windowEvent(Uint8 kind)
{
    SDL_Event e{};
    e.type = SDL_WINDOWEVENT;
    e.window.event = kind;
    return e;
}

// The event's `which` is not filled in, so it passes for a real mouse until a test sets it to
// SDL_TOUCH_MOUSEID. The position is in whole window units, unlike a finger's.
SDL_Event mouseButton(Uint32 type, int x, int y)
{
    SDL_Event e{};
    e.type = type;
    e.button.button = SDL_BUTTON_LEFT;
    e.button.x = x;
    e.button.y = y;
    return e;
}

// Here x and y are fractions of the window from 0 to 1, with y counted from the top. The default
// device 1 differs from SDL_MOUSE_TOUCHID, so the finger counts as a real one.
SDL_Event finger(Uint32 type, SDL_FingerID id, float x, float y, SDL_TouchID device = 1)
{
    SDL_Event e{};
    e.type = type;
    e.tfinger.touchId = device;
    e.tfinger.fingerId = id;
    e.tfinger.x = x;
    e.tfinger.y = y;
    return e;
}

// Fills in only the keycode and modifiers. Tests in which the key's place or its release matters
// add the scancode themselves.
SDL_Event key(Uint32 type, SDL_Keycode code, Uint16 mod = KMOD_NONE)
{
    SDL_Event e{};
    e.type = type;
    e.key.keysym.sym = code;
    e.key.keysym.mod = mod;
    return e;
}

// Holds one window, director set-up and data folder per test. The app is a member, so it exists
// before SetUp creates the window and outlives it.
class WindowTest : public ::testing::Test
{
  protected:
    void SetUp() override
    {
        setLogLevel(LogLevel::Silent);
        // The window remembers its place in the store: a folder of its own for every test.
        char pattern[] = "/tmp/tilvane-window-XXXXXX";
        // mkdtemp replaces the X's in place, which is why the pattern is a writable array and not
        // a pointer to a literal.
        ASSERT_NE(::mkdtemp(pattern), nullptr);
        dataDir = pattern;
        // Has to come before Window::create, or the window would look for its remembered place in
        // another folder.
        FileUtils::getInstance().setWritablePath(dataDir);
        window = Window::create("Tilvane");
        ASSERT_NE(window, nullptr);
        director->setFrameDrawer(window.get());
        scene = Scene::create();
        director->runWithScene(scene);
    }
    void TearDown() override
    {
        // The director was given a bare pointer to the window, so it is reset before the window is
        // destroyed. The store is closed before its folder is deleted.
        director->reset();
        window.reset();
        KeyValueStore::getInstance().close();
        FileUtils::getInstance().setWritablePath("");
        std::filesystem::remove_all(dataDir);
    }
    // The window point (top-left origin, window units) showing design point `p`.
    void windowPointOf(Vec2 p, int& x, int& y)
    {
        int w = 0;
        int h = 0;
        SDL_GetWindowSize(window->getSdlWindow(), &w, &h);
        // Output pixels per window unit: 1 on an ordinary display, 2 where the output has twice
        // the window's resolution. SDL mouse events use window units, while the director's frame
        // size is in output pixels.
        const float pixelsPerPoint =
            static_cast<float>(window->getRenderer().getOutputHeight()) / static_cast<float>(h);
        const float scale = director->getContentScale();
        // With a content scale of 0.5, a frame 568 high and one pixel per unit, design point (215,
        // 320) gives x = 107 and y = 568 - 160 = 408. The cast drops up to one unit, so test
        // points should stay clear of a button's edge.
        x = static_cast<int>(p.x * scale / pixelsPerPoint);
        y = static_cast<int>((director->getFrameSize().height - p.y * scale) / pixelsPerPoint);
    }
    std::string dataDir;
    RecordingApp app;
    Director* director = Director::getInstance();
    std::unique_ptr<Window> window;
    Scene* scene = nullptr;
};

TEST_F(WindowTest, PortraitAndTheDesignSpaceFollowsTheOutput)
{
    const Renderer& renderer = window->getRenderer();
    const float w = static_cast<float>(renderer.getOutputWidth());
    const float h = static_cast<float>(renderer.getOutputHeight());
    EXPECT_NEAR(w / h, 9.0f / 16.0f, 0.01f);
    EXPECT_EQ(director->getFrameSize(), Size(w, h));
    // The design height is 1136, so an exact 9:16 output shows 1136 * 9 / 16 = 639 units across.
    // The half unit of tolerance covers an output size rounded to whole pixels.
    EXPECT_NEAR(director->getVisibleSize().width, 1136.0f * w / h, 0.5f);
    // Drawing uses the renderer's scale and the point conversions here use the director's. If they
    // differed, buttons would be drawn in one place and pressed in another.
    EXPECT_FLOAT_EQ(renderer.getDesignScale(), director->getContentScale());
    EXPECT_STREQ(SDL_GetWindowTitle(window->getSdlWindow()), "Tilvane");
}

TEST_F(WindowTest, MouseIsOneFingerInDesignUnits)
{
    ui::Button* button = ui::Button::create();
    button->setContentSize(Size(60, 60));
    button->setPosition(Vec2(200, 300)); // box 170..230 × 270..330
    scene->addChild(button);
    int clicks = 0;
    button->addClickEventListener([&](Ref*) { ++clicks; });
    int x = 0;
    int y = 0;
    windowPointOf(Vec2(215, 320), x, y); // near the top right: a y flip would miss
    window->handleEvent(mouseButton(SDL_MOUSEBUTTONDOWN, x, y));
    EXPECT_TRUE(button->isHighlighted());
    window->handleEvent(mouseButton(SDL_MOUSEBUTTONUP, x, y));
    EXPECT_EQ(clicks, 1);

    windowPointOf(Vec2(215, 250), x, y);
    window->handleEvent(mouseButton(SDL_MOUSEBUTTONDOWN, x, y));
    window->handleEvent(mouseButton(SDL_MOUSEBUTTONUP, x, y));
    EXPECT_EQ(clicks, 1) << "below the box";
}

TEST_F(WindowTest, TouchScreenFingersAreSeparateTouchesAndNothingArrivesTwice)
{
    // Two buttons side by side, each pressed by its own finger.
    int clicks[2] = {0, 0};
    ui::Button* buttons[2] = {};
    for (int i = 0; i < 2; ++i)
    {
        buttons[i] = ui::Button::create();
        buttons[i]->setContentSize(Size(60, 60));
        buttons[i]->setPosition(Vec2(100.0f + 200.0f * static_cast<float>(i), 300));
        buttons[i]->addClickEventListener([&clicks, i](Ref*) { ++clicks[i]; });
        scene->addChild(buttons[i]);
    }
    // Finger positions are fractions of the window.
    auto at = [&](Vec2 p, float& fx, float& fy) {
        const float scale = director->getContentScale();
        // Scaling gives output pixels and dividing by the frame gives the fraction. In a 639 x
        // 1136 design space, (110, 310) becomes about (0.172, 0.727); y is turned round because
        // SDL counts it downwards.
        fx = p.x * scale / director->getFrameSize().width;
        fy = (director->getFrameSize().height - p.y * scale) / director->getFrameSize().height;
    };
    float x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    at(Vec2(110, 310), x0, y0);
    at(Vec2(290, 290), x1, y1);
    EventDispatcher* dispatcher = director->getEventDispatcher();

    window->handleEvent(finger(SDL_FINGERDOWN, 7, x0, y0));
    // SDL repeats the first finger as the mouse: dropped.
    SDL_Event made = mouseButton(SDL_MOUSEBUTTONDOWN, 0, 0);
    made.button.which = SDL_TOUCH_MOUSEID;
    window->handleEvent(made);
    window->handleEvent(finger(SDL_FINGERDOWN, 8, x1, y1));
    EXPECT_TRUE(buttons[0]->isHighlighted());
    EXPECT_TRUE(buttons[1]->isHighlighted()) << "the second finger does not cancel the first";
    // A count of 2 also shows that the repeated mouse press did not become a third touch.
    EXPECT_EQ(dispatcher->getActiveTouchCount(), 2u);
    // A thousandth of the width is less than one design unit, so finger 8 moves but stays well
    // inside its button.
    window->handleEvent(finger(SDL_FINGERMOTION, 8, x1 + 0.001f, y1));
    window->handleEvent(finger(SDL_FINGERUP, 7, x0, y0));
    // Reusing the event keeps its touch mark, so the release has to be dropped just like the
    // press.
    made.type = SDL_MOUSEBUTTONUP;
    window->handleEvent(made);
    EXPECT_EQ(clicks[0], 1);
    EXPECT_EQ(clicks[1], 0);
    // A real mouse pressed while finger 8 is down is a finger of its own (number 0 is free again).
    int x = 0;
    int y = 0;
    windowPointOf(Vec2(110, 310), x, y);
    window->handleEvent(mouseButton(SDL_MOUSEBUTTONDOWN, x, y));
    // SDL's ids 7 and 8 became touches 0 and 1. With finger 7 up, the mouse takes 0 while finger 8
    // keeps 1.
    EXPECT_TRUE(dispatcher->isTouchActive(0));
    EXPECT_TRUE(dispatcher->isTouchActive(1));
    window->handleEvent(mouseButton(SDL_MOUSEBUTTONUP, x, y));
    window->handleEvent(finger(SDL_FINGERUP, 8, x1, y1));
    // One click came from finger 7 and one from the mouse; finger 8 gave the other button its
    // single click.
    EXPECT_EQ(clicks[0], 2);
    EXPECT_EQ(clicks[1], 1);
    EXPECT_FALSE(dispatcher->isTouchActive());

    // Finger events SDL makes up from the mouse are dropped; going to the background cancels the
    // fingers that are down.
    window->handleEvent(finger(SDL_FINGERDOWN, 0, x0, y0, SDL_MOUSE_TOUCHID));
    EXPECT_FALSE(dispatcher->isTouchActive());
    window->handleEvent(finger(SDL_FINGERDOWN, 7, x0, y0));
    window->handleEvent(finger(SDL_FINGERDOWN, 8, x1, y1));
    window->handleEvent(windowEvent(SDL_WINDOWEVENT_MINIMIZED));
    EXPECT_FALSE(dispatcher->isTouchActive());
    EXPECT_FALSE(buttons[0]->isHighlighted());
    EXPECT_FALSE(buttons[1]->isHighlighted());
    window->handleEvent(windowEvent(SDL_WINDOWEVENT_RESTORED));
    // The touch was already cancelled by minimising, so this late release must not count as a
    // click even though it lies on the button.
    window->handleEvent(finger(SDL_FINGERUP, 7, x0, y0));
    EXPECT_EQ(clicks[0], 2);
}

TEST_F(WindowTest, EscIsTheBackKey)
{
    std::vector<int> keys;
    auto* listener = EventListenerKeyboard::create();
    // Only presses are recorded, so the release of Escape adds nothing, and the letter A shows
    // that a key without an engine code stays silent.
    listener->onKeyPressed = [&](int code, Event*) { keys.push_back(code); };
    director->getEventDispatcher()->addEventListenerWithSceneGraphPriority(listener, scene);
    window->handleEvent(key(SDL_KEYDOWN, SDLK_ESCAPE));
    window->handleEvent(key(SDL_KEYUP, SDLK_ESCAPE));
    window->handleEvent(key(SDL_KEYDOWN, SDLK_a));
    EXPECT_EQ(keys, (std::vector<int>{KeyCode::BACK}));
}

TEST_F(WindowTest, KeysOfKeyboardPlayAndFocusBecomeEngineKeys)
{
    std::vector<std::string> heard;
    auto* listener = EventListenerKeyboard::create();
    // Presses and releases go into one list, so their order is checked along with their codes.
    listener->onKeyPressed = [&](int code, Event*) { heard.push_back("down " + std::to_string(code)); };
    listener->onKeyReleased = [&](int code, Event*) { heard.push_back("up " + std::to_string(code)); };
    director->getEventDispatcher()->addEventListenerWithSceneGraphPriority(listener, scene);
    // A key as SDL reports it: its keycode, the scancode of its place, the modifiers held.
    auto press = [this](SDL_Keycode code, Uint16 mod = KMOD_NONE, bool repeat = false,
                        SDL_Scancode place = SDL_SCANCODE_UNKNOWN) {
        SDL_Event e = key(SDL_KEYDOWN, code, mod);
        // Without an explicit place, the scancode is looked up from the keycode in the current
        // layout. Passing one lets a test pair a keycode with a key that would not normally print
        // it.
        e.key.keysym.scancode = place != SDL_SCANCODE_UNKNOWN ? place : SDL_GetScancodeFromKey(code);
        e.key.repeat = repeat ? 1 : 0;
        window->handleEvent(e);
        e.type = SDL_KEYUP;
        // A held key sends further presses but no release, so a repeat is a single event.
        if (!repeat)
            window->handleEvent(e);
    };
    const struct
    {
        SDL_Keycode code;
        Uint16 mod;
        int expected; // KeyCode::NONE: nothing is heard
    } cases[] = {
        {SDLK_1, KMOD_NONE, KeyCode::digit(1)},      {SDLK_3, KMOD_LSHIFT, KeyCode::digit(3)},
        {SDLK_KP_2, KMOD_NUM, KeyCode::digit(2)},    {SDLK_KP_0, KMOD_NONE, KeyCode::digit(0)},
        {SDLK_LEFT, KMOD_NONE, KeyCode::LEFT_ARROW}, {SDLK_RIGHT, KMOD_NONE, KeyCode::RIGHT_ARROW},
        {SDLK_UP, KMOD_NONE, KeyCode::UP_ARROW},     {SDLK_DOWN, KMOD_CAPS, KeyCode::DOWN_ARROW},
        {SDLK_RETURN, KMOD_NONE, KeyCode::ENTER},    {SDLK_KP_ENTER, KMOD_NONE, KeyCode::ENTER},
        {SDLK_SPACE, KMOD_NONE, KeyCode::SPACE},     {SDLK_TAB, KMOD_NONE, KeyCode::TAB},
        {SDLK_TAB, KMOD_RSHIFT, KeyCode::BACK_TAB},  {SDLK_ESCAPE, KMOD_LCTRL, KeyCode::BACK},
        {SDLK_RETURN, KMOD_LALT, KeyCode::NONE}, // fullscreen
        {SDLK_TAB, KMOD_LALT, KeyCode::NONE},    // the desktop's window switch
        {SDLK_1, KMOD_LCTRL, KeyCode::NONE},         {SDLK_a, KMOD_NONE, KeyCode::NONE},
    };
    for (const auto& c : cases)
    {
        heard.clear();
        press(c.code, c.mod);
        const std::vector<std::string> expected =
            c.expected == KeyCode::NONE
                ? std::vector<std::string>{}
                : std::vector<std::string>{"down " + std::to_string(c.expected), "up " + std::to_string(c.expected)};
        EXPECT_EQ(heard, expected) << SDL_GetKeyName(c.code) << " with modifiers " << c.mod;
    }
    // The Alt+Enter case above also went through the window's own handling, so fullscreen is
    // switched off again if it is on.
    if (window->isFullscreen())
        window->toggleFullscreen();

    // The top row's digits by place: a layout that prints '&' on the 1 key still picks up slot 1.
    heard.clear();
    press(SDLK_AMPERSAND, KMOD_NONE, false, SDL_SCANCODE_1);
    EXPECT_EQ(heard, (std::vector<std::string>{"down " + std::to_string(KeyCode::digit(1)),
                                               "up " + std::to_string(KeyCode::digit(1))}));

    // Held down, arrows and Tab repeat; Enter, Space and the digits do not.
    heard.clear();
    press(SDLK_RIGHT, KMOD_NONE, true);
    press(SDLK_TAB, KMOD_NONE, true);
    press(SDLK_RETURN, KMOD_NONE, true);
    press(SDLK_SPACE, KMOD_NONE, true);
    press(SDLK_2, KMOD_NONE, true);
    // Two entries for five presses: the repeats of Right and Tab are heard as presses, and no
    // release follows because none was sent.
    EXPECT_EQ(heard, (std::vector<std::string>{"down " + std::to_string(KeyCode::RIGHT_ARROW),
                                               "down " + std::to_string(KeyCode::TAB)}));
}

TEST_F(WindowTest, AReleaseIsTheKeyItsPressWasAndHeldKeysGoUpWhenTheFocusGoes)
{
    std::vector<std::string> heard;
    auto* listener = EventListenerKeyboard::create();
    listener->onKeyPressed = [&](int code, Event*) { heard.push_back("down " + std::to_string(code)); };
    listener->onKeyReleased = [&](int code, Event*) { heard.push_back("up " + std::to_string(code)); };
    director->getEventDispatcher()->addEventListenerWithSceneGraphPriority(listener, scene);
    auto event = [](Uint32 type, SDL_Keycode code, Uint16 mod) {
        SDL_Event e = key(type, code, mod);
        e.key.keysym.scancode = SDL_GetScancodeFromKey(code);
        return e;
    };
    // Shift+Tab down, Shift let go, Tab up: the release is BACK_TAB's.
    window->handleEvent(event(SDL_KEYDOWN, SDLK_TAB, KMOD_LSHIFT));
    // Shift is no longer held here, so translating the release by itself would give TAB. The
    // listener would then hear a key go up that never went down, and BACK_TAB would stay down.
    window->handleEvent(event(SDL_KEYUP, SDLK_TAB, KMOD_NONE));
    // A release whose press the game never heard (Alt+Enter) is not passed on.
    window->handleEvent(event(SDL_KEYUP, SDLK_RETURN, KMOD_NONE));
    EXPECT_EQ(heard, (std::vector<std::string>{"down " + std::to_string(KeyCode::BACK_TAB),
                                               "up " + std::to_string(KeyCode::BACK_TAB)}));

    heard.clear();
    window->handleEvent(event(SDL_KEYDOWN, SDLK_ESCAPE, KMOD_NONE));
    window->handleEvent(event(SDL_KEYDOWN, SDLK_UP, KMOD_NONE));
    // Losing the focus sends the releases of Escape and Up, in the order they were pressed. The
    // real release of Up that follows adds nothing, so the list ends at four entries.
    window->handleEvent(windowEvent(SDL_WINDOWEVENT_FOCUS_LOST));
    window->handleEvent(event(SDL_KEYUP, SDLK_UP, KMOD_NONE));
    EXPECT_EQ(heard, (std::vector<std::string>{
                         "down " + std::to_string(KeyCode::BACK), "down " + std::to_string(KeyCode::UP_ARROW),
                         "up " + std::to_string(KeyCode::BACK), "up " + std::to_string(KeyCode::UP_ARROW)}));
}

TEST_F(WindowTest, F11AndAltEnterToggleFullscreen)
{
    // The keys toggle, so the expectations below hold only when the test starts in a window.
    ASSERT_FALSE(window->isFullscreen());
    window->handleEvent(key(SDL_KEYDOWN, SDLK_F11));
    EXPECT_TRUE(window->isFullscreen());
    // Only presses are sent in this test, so the switch has to happen on the press without waiting
    // for a release.
    window->handleEvent(key(SDL_KEYDOWN, SDLK_RETURN, KMOD_LALT));
    EXPECT_FALSE(window->isFullscreen());
    window->handleEvent(key(SDL_KEYDOWN, SDLK_RETURN));
    EXPECT_FALSE(window->isFullscreen()) << "Enter alone does nothing";
}

// Without a window manager X keeps the window's size, while SDL reports the size it asked for:
// the window then leaves fullscreen and draws for the size it has. Where the request was carried
// out, fullscreen stays.
TEST_F(WindowTest, AFullscreenTheWindowSystemDidNotCarryOutIsUndone)
{
    int w = 0;
    int h = 0;
    SDL_GetWindowSize(window->getSdlWindow(), &w, &h);
    const Size before = director->getFrameSize();
    // The probe answers with the size from before the switch, as if the window system had ignored
    // the request. The size is captured by value, so it does not follow the window.
    window->setNativeSizeProbe([w, h](SDL_Window*) { return std::optional<WindowSize>(WindowSize{w, h}); });
    window->handleEvent(key(SDL_KEYDOWN, SDLK_F11));
    // Lets the window take in the events SDL queued for the size change before the check looks at
    // it.
    window->pumpEvents(0);
    ASSERT_TRUE(window->isFullscreen());
    window->checkWindowSystemSize(SDL_GetTicks64()); // too early: the window system may still act
    EXPECT_TRUE(window->isFullscreen());
    // The time is an argument, so adding the settling time to the clock reaches the later check
    // without waiting for it.
    window->checkWindowSystemSize(SDL_GetTicks64() + Window::WINDOW_SYSTEM_SETTLE_MS);
    window->pumpEvents(0);
    EXPECT_FALSE(window->isFullscreen());
    EXPECT_EQ(director->getFrameSize(), before);

    // This probe repeats whatever SDL reports, so the request and the real size agree and the same
    // check leaves fullscreen on.
    window->setNativeSizeProbe([](SDL_Window* sdl) {
        WindowSize size;
        SDL_GetWindowSize(sdl, &size.width, &size.height);
        return std::optional<WindowSize>(size);
    });
    window->handleEvent(key(SDL_KEYDOWN, SDLK_F11));
    window->pumpEvents(0);
    window->checkWindowSystemSize(SDL_GetTicks64() + Window::WINDOW_SYSTEM_SETTLE_MS);
    EXPECT_TRUE(window->isFullscreen());
    // After a switch that holds, the director's frame must follow the new output size, or the
    // layout would keep the old one.
    EXPECT_EQ(director->getFrameSize(), Size(static_cast<float>(window->getRenderer().getOutputWidth()),
                                             static_cast<float>(window->getRenderer().getOutputHeight())));
    window->toggleFullscreen();
}

TEST_F(WindowTest, MinimiseRestoreAndCloseDriveTheLifeCycle)
{
    window->handleEvent(windowEvent(SDL_WINDOWEVENT_MINIMIZED));
    EXPECT_TRUE(app.isInBackground());
    EXPECT_TRUE(director->isPaused());
    // A second event for a window already in the background must not call the hook again: the list
    // below has a single "background".
    window->handleEvent(windowEvent(SDL_WINDOWEVENT_HIDDEN));
    window->handleEvent(windowEvent(SDL_WINDOWEVENT_RESTORED));
    EXPECT_FALSE(director->isPaused());
    // Closing sets the director to ending and runs the terminate hook; the director itself is
    // reset only in TearDown.
    window->handleEvent(windowEvent(SDL_WINDOWEVENT_CLOSE));
    EXPECT_TRUE(director->isEnding());
    EXPECT_EQ(app.hooks, (std::vector<std::string>{"background", "foreground", "terminate"}));
}

TEST_F(WindowTest, CtrlQQuitsLikeClosingTheWindowAPlainQDoesNot)
{
    window->handleEvent(key(SDL_KEYDOWN, SDLK_q));
    EXPECT_FALSE(director->isEnding());
    // The plain Q before it left no trace, so the single "terminate" comes from this press.
    window->handleEvent(key(SDL_KEYDOWN, SDLK_q, KMOD_LCTRL));
    EXPECT_TRUE(director->isEnding());
    EXPECT_EQ(app.hooks, (std::vector<std::string>{"terminate"}));
}

TEST_F(WindowTest, PresentsOnlyWhenSomethingChanged)
{
    // The first draw settles the new scene, and later counts are taken relative to it because the
    // number presented so far is not fixed.
    window->drawFrame(scene);
    const uint64_t presented = window->getPresentedFrames();
    window->drawFrame(scene);
    window->drawFrame(scene);
    EXPECT_EQ(window->getPresentedFrames(), presented) << "idle frames are not presented";
    // Moving the scene by one unit is enough of a change for exactly one more frame.
    scene->setPosition(Vec2(1, 0));
    window->drawFrame(scene);
    EXPECT_EQ(window->getPresentedFrames(), presented + 1);
    // Nothing in the scene changed, but the window's picture may have been lost, so the next draw
    // must present again.
    window->handleEvent(windowEvent(SDL_WINDOWEVENT_EXPOSED));
    window->drawFrame(scene);
    EXPECT_EQ(window->getPresentedFrames(), presented + 2) << "exposed: drawn again";
    // The callback does nothing; that it is waiting is what makes the otherwise idle frame count.
    window->getRenderer().runAfterNextFrame([] {});
    window->drawFrame(scene);
    EXPECT_EQ(window->getPresentedFrames(), presented + 3) << "a waiting render-target save forces a frame";
}

} // namespace
