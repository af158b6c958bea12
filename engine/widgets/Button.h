#pragma once
// The engine's button widget: a node showing a normal, a pressed and a disabled picture (each from
// a picture file or a sprite-sheet frame), reacting to one touch at a time.
//
// Pictures: the button's content size is the normal picture's size; each picture is centred in
// it. Without a pressed picture the normal one is shown while pressed (zoomed by the zoom scale);
// without a disabled picture the normal one is shown in grey while disabled. The pictures sit in
// a holder node below every child the user adds (so the direct children of a button that are
// sprites are the user's icons, never its own pictures). The button cascades opacity and colour
// to its children from creation.
//
// Touch: a touch that begins inside the content box (edges included) of a visible, enabled button
// whose ancestors are all visible and enabled, and inside every clipping ancestor, is claimed and
// swallowed. While it lasts, the button is highlighted when the finger is on it. Ending on the
// button reports ENDED to the touch listener and then runs the click listener; ending off it or a
// system cancel reports CANCELED. Disabling the button, or its touch, while a touch is on it ends
// that touch for it at once: the highlight goes, CANCELED is reported, nothing clicks (later
// phases of that touch are ignored). Overridable handlers and press-state hooks let subclasses
// change this. Reference counted like every node; main thread only.

#include "engine/scene/Node.h"

#include <functional>
#include <string>

namespace engine
{

class Camera;
class Event;
class EventListenerTouchOneByOne;
class Sprite;
class Touch;

namespace ui
{

// Where a picture name is looked up: a picture file, or a frame of a loaded sprite sheet.
enum class TextureResType
{
    LOCAL = 0,
    PLIST = 1,
};

enum class BrightStyle
{
    NONE = -1,
    NORMAL = 0,
    HIGHLIGHT = 1,
};

enum class TouchEventType
{
    BEGAN = 0,
    MOVED = 1,
    ENDED = 2,
    CANCELED = 3,
};

class Button : public Node
{
  public:
    using ccWidgetClickCallback = std::function<void(Ref*)>;
    using ccWidgetTouchCallback = std::function<void(Ref*, TouchEventType)>;

    // Default zoom-on-press: the normal picture grows by 10 % while pressed when there is no
    // pressed picture.
    static constexpr float DEFAULT_ZOOM_SCALE = 0.1f;

    // A button without pictures (content size zero).
    static Button* create();
    // nullptr when the normal picture cannot be loaded (one log line). Empty pressed or disabled
    // names leave those pictures out.
    static Button* create(const std::string& normalImage, const std::string& pressedImage = "",
                          const std::string& disabledImage = "", TextureResType type = TextureResType::LOCAL);

    bool init() override;
    // false when the normal picture is named and cannot be loaded.
    virtual bool init(const std::string& normalImage, const std::string& pressedImage, const std::string& disabledImage,
                      TextureResType type = TextureResType::LOCAL);

    // --- pictures ---
    // Each loader returns false (one log line, picture unchanged) when the name cannot be loaded;
    // an empty name removes that picture (normal: shows nothing).
    void loadTextures(const std::string& normal, const std::string& pressed, const std::string& disabled,
                      TextureResType type = TextureResType::LOCAL);
    bool loadTextureNormal(const std::string& name, TextureResType type = TextureResType::LOCAL);
    bool loadTexturePressed(const std::string& name, TextureResType type = TextureResType::LOCAL);
    bool loadTextureDisabled(const std::string& name, TextureResType type = TextureResType::LOCAL);
    bool hasNormalTexture() const
    {
        return normalLoaded_;
    }
    bool hasPressedTexture() const
    {
        return pressedLoaded_;
    }
    bool hasDisabledTexture() const
    {
        return disabledLoaded_;
    }
    Sprite* getRendererNormal() const
    {
        return normal_;
    }
    Sprite* getRendererClicked() const
    {
        return pressed_;
    }
    Sprite* getRendererDisabled() const
    {
        return disabled_;
    }

    // How much the picture grows while pressed (0: not at all). Applies to the normal picture when
    // there is no pressed picture, and to the pressed one when pressed action is enabled.
    void setZoomScale(float scale)
    {
        zoomScale_ = scale;
    }
    float getZoomScale() const
    {
        return zoomScale_;
    }
    void setPressedActionEnabled(bool enabled)
    {
        pressedActionEnabled_ = enabled;
    }

    // --- listeners ---
    // Runs when a touch ends on the button (after the touch listener's ENDED). Replaces the old one.
    void addClickEventListener(ccWidgetClickCallback callback);
    // Gets BEGAN, MOVED, ENDED and CANCELED. Replaces the old one.
    void addTouchEventListener(ccWidgetTouchCallback callback);

    // --- touch ---
    // Whether `worldPoint` (seen through `camera`; null = the default camera) lies in the content
    // box, edges included.
    virtual bool hitTest(const Vec2& worldPoint, const Camera* camera = nullptr) const;
    // Whether every ancestor button with clipping enabled contains `worldPoint`.
    bool isClippingParentContainsPoint(const Vec2& worldPoint) const;
    // When on, this button clips its descendant buttons' touches to its content box.
    void setClippingEnabled(bool enabled)
    {
        clippingEnabled_ = enabled;
    }
    bool isClippingEnabled() const
    {
        return clippingEnabled_;
    }
    // When on (the default), touch phases are also passed to the nearest ancestor button's
    // interceptTouchEvent.
    void setPropagateTouchEvents(bool propagate)
    {
        propagateTouchEvents_ = propagate;
    }
    bool isPropagateTouchEvents() const
    {
        return propagateTouchEvents_;
    }
    // Whether a claimed touch is kept from listeners below (default true).
    void setSwallowTouches(bool swallow);
    bool isSwallowTouches() const;
    // Touches are taken only while touch is enabled (default true); turning it off ends a touch in
    // progress as disabling does.
    void setTouchEnabled(bool enabled);
    bool isTouchEnabled() const
    {
        return touchEnabled_;
    }
    // A descendant's touch phase passed up (see setPropagateTouchEvents); passes it further up.
    virtual void interceptTouchEvent(TouchEventType type, Button* sender, Touch* touch);

    // --- state ---
    // Disabling shows the disabled look (and ends a touch in progress, see above); enabling shows
    // the normal one.
    virtual void setEnabled(bool enabled);
    bool isEnabled() const
    {
        return enabled_;
    }
    // Highlighted: the pressed look while bright, the disabled look when not bright.
    virtual void setHighlighted(bool highlighted);
    bool isHighlighted() const
    {
        return highlighted_;
    }
    // Bright: normal/pressed looks; not bright: the disabled look.
    void setBright(bool bright);
    bool isBright() const
    {
        return bright_;
    }
    // NORMAL runs onPressStateChangedToNormal, HIGHLIGHT onPressStateChangedToPressed; a style
    // equal to the current one does nothing.
    void setBrightStyle(BrightStyle style);
    BrightStyle getBrightStyle() const
    {
        return brightStyle_;
    }
    bool isAncestorsEnabled() const;
    bool isAncestorsVisible() const;
    // The location of the touch phase being handled (world design units).
    const Vec2& getTouchBeganPosition() const
    {
        return touchBeganPosition_;
    }
    const Vec2& getTouchMovePosition() const
    {
        return touchMovePosition_;
    }
    const Vec2& getTouchEndPosition() const
    {
        return touchEndPosition_;
    }

    void setContentSize(const Size& size) override;
    void onEnter() override;

  protected:
    Button() = default;
    ~Button() override;

    // Touch handlers (the listener calls these).
    virtual bool onTouchBegan(Touch* touch, Event* event);
    virtual void onTouchMoved(Touch* touch, Event* event);
    virtual void onTouchEnded(Touch* touch, Event* event);
    virtual void onTouchCancelled(Touch* touch, Event* event);

    // Press-state hooks.
    virtual void onPressStateChangedToNormal();
    virtual void onPressStateChangedToPressed();
    virtual void onPressStateChangedToDisabled();

    // Event reports for the handlers: the touch listener and, on release, the click listener.
    void pushDownEvent();
    void moveEvent();
    void releaseUpEvent();
    void cancelUpEvent();
    // Passes `type` to the nearest ancestor button when propagation is on.
    void propagateTouchEvent(TouchEventType type, Touch* touch);

    // Set by the began handler when the touch hit the button, with the camera it hit through.
    bool hitted_ = false;
    const Camera* hittedByCamera_ = nullptr;
    // The highlight flag itself, for subclasses whose setHighlighted differs from this one's.
    bool highlighted_ = false;

  private:
    bool loadPicture(Sprite* sprite, const std::string& name, TextureResType type);
    void layoutPictures();
    void showOnly(Sprite* visible);
    void setPictureScale(Sprite* sprite, float scale);
    Button* getButtonParent() const;
    // Ends the touch the button holds, if any, with no effect: the highlight goes and the touch
    // listener (and the parent button) hear CANCELED; no click.
    void abandonTouch();

    Node* holder_ = nullptr; // child, below user children
    Sprite* normal_ = nullptr;
    Sprite* pressed_ = nullptr;
    Sprite* disabled_ = nullptr;
    bool normalLoaded_ = false;
    bool pressedLoaded_ = false;
    bool disabledLoaded_ = false;
    float zoomScale_ = DEFAULT_ZOOM_SCALE;
    bool pressedActionEnabled_ = false;
    bool enabled_ = true;
    bool bright_ = true;
    BrightStyle brightStyle_ = BrightStyle::NONE;
    bool clippingEnabled_ = false;
    bool propagateTouchEvents_ = true;
    bool touchEnabled_ = false;
    EventListenerTouchOneByOne* touchListener_ = nullptr; // retained while touch is enabled
    ccWidgetClickCallback clickCallback_;
    ccWidgetTouchCallback touchCallback_;
    Vec2 touchBeganPosition_;
    Vec2 touchMovePosition_;
    Vec2 touchEndPosition_;
};

} // namespace ui
} // namespace engine
