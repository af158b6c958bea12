#pragma once
// Keyboard focus over the buttons on screen, for players who use the keyboard: Tab (KeyCode::TAB)
// moves the focus to the next button in reading order, Shift+Tab (KeyCode::BACK_TAB) to the
// previous one, both wrapping round; Enter (KeyCode::ENTER) presses the focused button with a tap
// at its centre through the director's touch input (finger FOCUS_FINGER). So a key press takes the
// path a finger's tap takes: the button's own listeners, and with them its sound and analytics,
// and whatever would stop a finger there (a closing popup's blocker, a scene transition) stops it.
//
// Which buttons: the ui::Buttons that are running, visible with every ancestor, enabled (with every
// ancestor button), touch-enabled and not empty, and the MenuItems that are running, visible,
// enabled, not empty and in an enabled Menu, inside the focus scope: the topmost visible node
// marked modal (setModal; the popups are), in drawing order, or the running scene when none is.
// Reading order: from the top down by the button's centre; a button whose centre lies within half
// the smaller height of the first button of a line is on that line; each line left to right.
//
// The ring: a FocusRing on top of the running scene (z-order RING_Z), put there by the first Tab or
// Shift+Tab in that scene and never before, and moved onto the focused button every frame. When
// that button stops being one of the scope's buttons (its popup closed, a popup opened over it, it
// was hidden, disabled or removed), the focus goes to the first button of the scope now, and the
// ring hides while the scope has none. A new scene starts without focus and without ring. The ring
// belongs to keyboard use: a touch or a click (any finger but FOCUS_FINGER) removes it and drops
// the focus, so the next Tab starts again from the first button.
//
// One process-wide navigator, created on first use and never destroyed. install() registers its
// keyboard listener with a fixed priority after every scene listener, so a screen that uses Enter
// itself (keyboard play holding a block) takes it first and stops it there. Main thread only.

#include "engine/base/Ref.h"
#include "engine/base/Types.h"

#include <vector>

namespace engine
{

class EventListenerKeyboard;
class EventListenerTouchOneByOne;
class FocusRing;
class Node;
class Scene;

class FocusNavigator
{
  public:
    // The finger number of the taps that Enter makes (far above the ones the window hands out).
    static constexpr int FOCUS_FINGER = 1000;
    // The keyboard listener's fixed priority: after every scene-graph listener.
    static constexpr int LISTENER_PRIORITY = 100;
    // The touch watcher's fixed priority: before every other touch listener (it claims nothing).
    static constexpr int TOUCH_WATCHER_PRIORITY = -1000;
    static constexpr int RING_Z = 1 << 30;
    // The component that marks a node modal (setModal).
    static constexpr const char* MODAL_MARKER = "FocusModal";

    static FocusNavigator& getInstance();

    // Registers the keyboard listener with the director's dispatcher unless it is registered (a
    // director reset drops it: install again after one). Forgets the focus of earlier scenes.
    void install();
    // Unregisters the listener and forgets the focus (the ring leaves its scene).
    void uninstall();
    bool isInstalled() const;

    // What Tab, Shift+Tab and Enter do; false when there was nothing to do (no button in the scope,
    // no focus), and the key then goes on to the listeners after this one.
    bool moveFocus(bool backwards);
    bool pressFocused();

    // The focused button (a ui::Button or a MenuItem) in the running scene, or null.
    Node* getFocused() const;
    // The ring in the running scene, or null (before the first Tab there).
    FocusRing* getRing() const;

    // --- scopes (static: keyboard play asks them too) ---
    // Marks `node` modal (a popup: while it is visible, only its buttons take the focus) or not.
    static void setModal(Node* node, bool modal);
    static bool isModal(const Node* node);
    // The last drawn visible modal node under `root` (itself included), or null.
    static Node* findModal(Node* root);
    // Whether a visible modal node of `node`'s scene is open and `node` is not inside it: what lies
    // under a popup.
    static bool isBehindModal(const Node* node);
    // Whether `node` is a button the focus may rest on (see above; the scope aside).
    static bool isFocusable(const Node* node);
    // The focusable buttons under `scope`, in reading order.
    static std::vector<Node*> collectFocusable(Node* scope);
    // The axis-aligned box of `node`'s content in world design units.
    static Rect worldBoxOf(const Node* node);

  private:
    FocusNavigator() = default;
    bool handleKey(int keyCode);
    // Keeps the focus on a button of the current scope and the ring on it (see above).
    void refresh();
    void showRing(Scene* scene);
    void forget();

    RefPtr<EventListenerKeyboard> listener_;
    RefPtr<EventListenerTouchOneByOne> touchWatcher_;
    RefPtr<FocusRing> ring_;
    RefPtr<Node> focused_;
};

} // namespace engine
