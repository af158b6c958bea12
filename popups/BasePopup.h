#pragma once
// The base of every modal dialog: a full-screen layer that owns its show/hide cycle.
//
//   invisible --show()--> opening (animating, visible) --finished--> open: listeners hear Shown
//   open --hide()--> closing (blocker up, closing action tagged HIDE_ACTION_TAG)
//        --finished--> listeners hear Hidden, reset(): invisible, opacity 0, no listeners;
//        then the popup queue (PopupManager) may show the next queued popup.
//
// While visible, a dark backdrop (black, getAlphaValueDarkLayer() alpha, far larger than the
// screen) lies under the popup's content and swallows every touch that no content took, so
// nothing below the popup is reached. While opening and while closing, a transparent blocker
// above the content takes every touch: the content takes touches only once the popup has come to
// rest, and the touches that the popup's own nodes held when the closing began are cancelled.
// Both layers are made once (at the first show) and reused.
//
// show() on a popup that is open or opening, and hide() on one that is invisible or already
// closing, do nothing. hide() during the opening runs both animations together; the opening still
// reports Shown when it ends.
//
// Ownership: an engine node; the scene that made it holds it (a queued request holds it too, see
// PopupManager). Listeners are plain callables that must not outlive what they capture beyond one
// cycle: reset() drops them, so an opener adds its listener at each opening. Main thread only.

#include "engine/base/Types.h"
#include "engine/scene/Layer.h"
#include "popups/PopupStateType.h"

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace engine
{
class EventListenerTouchOneByOne;
class FiniteTimeAction;
class LayerColor;
} // namespace engine

class BasePopup : public engine::Layer
{
  public:
    using PopupEventListener = std::function<void(BasePopup*, PopupStateType)>;

    // Tag of the closing action: while an action with this tag runs, the popup is closing.
    static constexpr int HIDE_ACTION_TAG = 2;
    // Tag of the close button that createBgPopup adds.
    static constexpr int CLOSE_BUTTON_TAG = 555;
    // Z-orders of the backdrop and of the blocker (up while opening and closing) among the popup's
    // children.
    static constexpr int DARK_LAYER_Z = -1;
    static constexpr int HIDE_BLOCKER_Z = 200;

    static BasePopup* create();
    ~BasePopup() override;

    // The layer, the visible size and origin, invisible. Derived popups call it first.
    bool init() override;

    // Opening / closing actions, run on the popup together; the longest one (the first of equal
    // longest) is followed by the completion step. Autoreleased; never empty.
    virtual std::vector<engine::FiniteTimeAction*> animationShowPopup();
    virtual std::vector<engine::FiniteTimeAction*> animationHidePopup();
    // Sounds at the start of the opening / closing: none by default.
    virtual void playSoundOpenPopup();
    virtual void playSoundClosePopup();
    // Backdrop alpha out of 255 (150).
    virtual uint8_t getAlphaValueDarkLayer();
    // Scale the opening animation ends at (1.0) and the first opening starts from (0.6).
    virtual float getMaxRatioPopup();
    virtual float getMinRatioPopup();
    // A touch began on the backdrop (nothing of the content took it). Does nothing by default.
    virtual void callback4Click2DarkLayer();
    // Puts a close button (CLOSE_BUTTON_TAG, closes the popup when a touch on it ends) at the
    // top-right corner of `background` when `closePicture` is not empty. Returns `background`
    // (nullptr for none).
    virtual engine::Node* createBgPopup(engine::Node* background, const std::string& closePicture,
                                        const std::string& pressedPicture);
    // Stops the popup's actions; invisible, not animating, opacity 0, no listeners, blocker down.
    virtual void reset();
    // Moves the popup into `parent` (z-order `zOrder`; `cleanup`: stop its actions on leaving the
    // old parent) when it is not there yet, then show(). Nothing without a parent.
    virtual void show(engine::Node* parent, int zOrder, bool cleanup);
    // Opens the popup where it is.
    virtual void show();
    // Queues the popup (PopupManager::pushBackShowPopup): it opens in `parent` once every popup
    // queued before it has closed. `keep`: the request survives a change of scene.
    virtual void showWithQueue(engine::Node* parent, bool keep);
    // Closes the popup.
    virtual void hide();

    // Appends a listener (an empty one is ignored); it hears Shown and Hidden of this cycle.
    void addPopupEventListener(PopupEventListener listener);

    // True from show() until the opening animation has finished.
    bool getIsAnimating() const
    {
        return animating;
    }
    // Whether the closing animation is under way.
    bool getIsHiding() const;
    // The backdrop and the blocker that is up while the popup opens or closes (both nullptr before
    // the first show).
    engine::LayerColor* getDarkLayer() const
    {
        return darkLayer;
    }
    engine::LayerColor* getHideBlocker() const
    {
        return hideBlocker;
    }

    void onEnter() override;

  protected:
    BasePopup() = default;

    // The screen's visible rectangle, read at init.
    engine::Size visibleSize;
    engine::Vec2 visibleOrigin;

  private:
    // A full-screen colour layer, centred on the popup and scaled far past the screen, so it covers
    // the screen wherever the animations move the popup.
    engine::LayerColor* makeCover(const engine::Color4B& color);
    // Makes the blocker (invisible) and its listener, once.
    void makeBlocker();
    // cleanup() removes listeners for good; a popup moved into another scene needs them again.
    void registerTouchListeners();
    // Every listener of `node` and its descendants that holds a touch is told it is cancelled.
    static void cancelTouchesInside(engine::Node* node);
    void finishShow();
    void finishHide();
    void notifyListeners(PopupStateType state);

    engine::LayerColor* darkLayer = nullptr; // child
    std::vector<PopupEventListener> listeners;
    engine::LayerColor* hideBlocker = nullptr; // child
    bool animating = false;
    engine::EventListenerTouchOneByOne* darkListener = nullptr;    // retained
    engine::EventListenerTouchOneByOne* blockerListener = nullptr; // retained
};
