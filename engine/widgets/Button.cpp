/*
 * A touch button that keeps three pictures in one holder node and shows at most one of them at a
 * time. A touch goes from the dispatcher to the touch handlers, which set the highlight, pass the
 * phase to the nearest ancestor button and run the user's callback. Enabled, bright and highlight
 * changes end in one of three press-state hooks, which choose the picture, its scale and its
 * program. init() must run before the button is used, since it creates the pictures and the touch
 * listener.
 */
#include "engine/widgets/Button.h"

#include "engine/base/Log.h"
#include "engine/events/Event.h"
#include "engine/events/EventDispatcher.h"
#include "engine/events/EventListenerTouchOneByOne.h"
#include "engine/events/Touch.h"
#include "engine/render/SpriteFrameCache.h"
#include "engine/render/TextureCache.h"
#include "engine/runtime/Director.h"
#include "engine/scene/Camera.h"
#include "engine/scene/Sprite.h"

namespace engine
{
namespace ui
{

Button* Button::create()
{
    auto* button = new Button();
    return autoreleaseIfInit(button, button->init());
}

Button* Button::create(const std::string& normalImage, const std::string& pressedImage,
                       const std::string& disabledImage, TextureResType type)
{
    auto* button = new Button();
    return autoreleaseIfInit(button, button->init(normalImage, pressedImage, disabledImage, type));
}

// The dispatcher would otherwise keep a listener whose lambdas hold a plain pointer to this
// button. The release pairs with the retain in setTouchEnabled().
Button::~Button()
{
    if (touchListener_)
    {
        if (touchListener_->isRegistered())
            Director::getInstance()->getEventDispatcher()->removeEventListener(touchListener_);
        touchListener_->release();
    }
}

bool Button::init()
{
    if (!Node::init())
        return false;
    setAnchorPoint(Vec2(0.5f, 0.5f));
    // A dimmed or tinted button dims and tints its pictures and icons with it.
    setCascadeOpacityEnabled(true);
    setCascadeColorEnabled(true);
    holder_ = Node::create();
    holder_->setCascadeOpacityEnabled(true);
    holder_->setCascadeColorEnabled(true);
    // Far below any z-order a caller uses, so icons and labels always draw over the pictures.
    addChild(holder_, -1000000);
    normal_ = Sprite::create();
    pressed_ = Sprite::create();
    disabled_ = Sprite::create();
    holder_->addChild(normal_);
    holder_->addChild(pressed_);
    holder_->addChild(disabled_);
    pressed_->setVisible(false);
    disabled_->setVisible(false);
    // This call and the next rely on the fields starting at other values: touchEnabled_ is false
    // and brightStyle_ is NONE, so neither returns early. The pictures must exist by now, because
    // the press-state hooks use them.
    setTouchEnabled(true);
    setBrightStyle(BrightStyle::NORMAL);
    return true;
}

bool Button::init(const std::string& normalImage, const std::string& pressedImage, const std::string& disabledImage,
                  TextureResType type)
{
    // init() is virtual, so a subclass's own setup runs here before any picture is loaded.
    if (!init())
        return false;
    // Only a normal picture that cannot be loaded fails the button. The results for the other two
    // are dropped, since their looks fall back to a zoomed or grey normal picture.
    if (!normalImage.empty() && !loadTextureNormal(normalImage, type))
        return false;
    if (!pressedImage.empty())
        loadTexturePressed(pressedImage, type);
    if (!disabledImage.empty())
        loadTextureDisabled(disabledImage, type);
    return true;
}

// Leaves the sprite as it was on failure, so the loaders can return before touching their flags.
bool Button::loadPicture(Sprite* sprite, const std::string& name, TextureResType type)
{
    if (type == TextureResType::PLIST)
    {
        SpriteFrame* frame = SpriteFrameCache::getInstance().getSpriteFrameByName(name);
        if (!frame)
        {
            ENGINE_LOG_WARN("BUTTON", "no sprite frame named '%s'", name.c_str());
            return false;
        }
        sprite->setSpriteFrame(frame);
        return true;
    }
    Texture* texture = TextureCache::getInstance().addImage(name); // reports a failure itself
    if (!texture)
        return false;
    sprite->setTexture(texture);
    return true;
}

bool Button::loadTextureNormal(const std::string& name, TextureResType type)
{
    // Removing the picture keeps the content size, so the area that takes touches stays the same.
    if (name.empty())
    {
        normalLoaded_ = false;
        normal_->setSpriteFrame(static_cast<SpriteFrame*>(nullptr));
        normal_->setVisible(false);
        return true;
    }
    if (!loadPicture(normal_, name, type))
        return false;
    normalLoaded_ = true;
    setContentSize(normal_->getContentSize());
    // Re-apply the current look so the new picture shows in the right state.
    const BrightStyle style = brightStyle_;
    // setBrightStyle() ignores a style equal to the current one. Going through NONE forces the
    // hook to run, so a picture loaded during a press comes back as HIGHLIGHT with its pressed
    // look.
    brightStyle_ = BrightStyle::NONE;
    if (bright_)
        setBrightStyle(style == BrightStyle::NONE ? BrightStyle::NORMAL : style);
    else
        onPressStateChangedToDisabled();
    return true;
}

bool Button::loadTexturePressed(const std::string& name, TextureResType type)
{
    if (name.empty())
    {
        pressedLoaded_ = false;
        pressed_->setVisible(false);
        return true;
    }
    if (!loadPicture(pressed_, name, type))
        return false;
    pressedLoaded_ = true;
    layoutPictures();
    return true;
}

bool Button::loadTextureDisabled(const std::string& name, TextureResType type)
{
    if (name.empty())
    {
        disabledLoaded_ = false;
        disabled_->setVisible(false);
        return true;
    }
    if (!loadPicture(disabled_, name, type))
        return false;
    disabledLoaded_ = true;
    layoutPictures();
    // A button that is already disabled changes from the grey normal picture to the new one at
    // once.
    if (!bright_)
        onPressStateChangedToDisabled();
    return true;
}

// Each load stands alone: a name that fails does not stop the next ones, and an empty name removes
// its picture.
void Button::loadTextures(const std::string& normal, const std::string& pressed, const std::string& disabled,
                          TextureResType type)
{
    loadTextureNormal(normal, type);
    loadTexturePressed(pressed, type);
    loadTextureDisabled(disabled, type);
}

// Pictures are recentred, not stretched: a larger size widens the touch area and leaves them at
// their own size.
void Button::setContentSize(const Size& size)
{
    Node::setContentSize(size);
    layoutPictures();
}

void Button::layoutPictures()
{
    if (!holder_)
        return;
    const Size& size = getContentSize();
    const Vec2 centre(size.width * 0.5f, size.height * 0.5f);
    normal_->setPosition(centre);
    pressed_->setPosition(centre);
    disabled_->setPosition(centre);
}

// Only the normal picture needs its loaded flag checked, since it is the fallback for the other
// looks; the hooks pass pressed_ and disabled_ only when those are loaded.
void Button::showOnly(Sprite* visible)
{
    normal_->setVisible(visible == normal_ && normalLoaded_);
    pressed_->setVisible(visible == pressed_);
    disabled_->setVisible(visible == disabled_);
}

void Button::setPictureScale(Sprite* sprite, float scale)
{
    sprite->setScale(scale);
}

void Button::onEnter()
{
    Node::onEnter();
    // cleanup() drops a node's listeners for good; a button added again must still be touchable.
    if (touchEnabled_ && touchListener_ && !touchListener_->isRegistered())
        Director::getInstance()->getEventDispatcher()->addEventListenerWithSceneGraphPriority(touchListener_, this);
}

// The listener is created once and then kept; turning touch off only takes it out of the
// dispatcher, so its swallow setting survives.
void Button::setTouchEnabled(bool enabled)
{
    if (enabled == touchEnabled_)
        return;
    touchEnabled_ = enabled;
    EventDispatcher* dispatcher = Director::getInstance()->getEventDispatcher();
    if (enabled)
    {
        if (!touchListener_)
        {
            touchListener_ = EventListenerTouchOneByOne::create();
            touchListener_->retain();
            touchListener_->setSwallowTouches(true);
            touchListener_->onTouchBegan = [this](Touch* touch, Event* event) { return onTouchBegan(touch, event); };
            touchListener_->onTouchMoved = [this](Touch* touch, Event* event) { onTouchMoved(touch, event); };
            touchListener_->onTouchEnded = [this](Touch* touch, Event* event) { onTouchEnded(touch, event); };
            touchListener_->onTouchCancelled = [this](Touch* touch, Event* event) { onTouchCancelled(touch, event); };
        }
        if (!touchListener_->isRegistered())
            dispatcher->addEventListenerWithSceneGraphPriority(touchListener_, this);
    }
    else if (touchListener_ && touchListener_->isRegistered())
    {
        // The claim is withdrawn while the listener is still registered, so the parent and the
        // touch callback hear CANCELED before touches stop coming.
        abandonTouch();
        dispatcher->removeEventListener(touchListener_);
    }
}

// Takes the claimed touch back from the dispatcher and reports CANCELED in the same order as
// onTouchCancelled(). Without a claimed touch nothing is reported, so disabling an idle button is
// silent.
void Button::abandonTouch()
{
    if (!touchListener_)
        return;
    const RefPtr<Touch> touch = Director::getInstance()->getEventDispatcher()->withdrawTouchClaim(touchListener_);
    if (!touch)
        return;
    // Not onTouchCancelled: a subclass may give a system cancel an effect of its own (a toggle
    // flips), and a button turned off mid-touch must have none.
    RefPtr<Button> self(this);
    propagateTouchEvent(TouchEventType::CANCELED, touch.get());
    setHighlighted(false);
    cancelUpEvent();
}

void Button::setSwallowTouches(bool swallow)
{
    if (touchListener_)
        touchListener_->setSwallowTouches(swallow);
}

bool Button::isSwallowTouches() const
{
    return touchListener_ && touchListener_->isSwallowTouches();
}

void Button::addClickEventListener(ccWidgetClickCallback callback)
{
    clickCallback_ = std::move(callback);
}

void Button::addTouchEventListener(ccWidgetTouchCallback callback)
{
    touchCallback_ = std::move(callback);
}

// The point goes through the camera into the world and then into the node's own space, so the test
// against a plain rectangle also holds for a moved, scaled or rotated button.
bool Button::hitTest(const Vec2& worldPoint, const Camera* camera) const
{
    const Camera* through = camera ? camera : Camera::getDefaultCamera();
    const Vec2 local = convertToNodeSpace(through->touchToWorld(worldPoint));
    const Size& size = getContentSize();
    return Rect(0.0f, 0.0f, size.width, size.height).containsPoint(local);
}

bool Button::isClippingParentContainsPoint(const Vec2& worldPoint) const
{
    // Nodes that are not buttons and buttons without clipping are passed over, but the walk goes
    // on to the root: each clipping ancestor has a veto.
    for (Node* node = getParent(); node; node = node->getParent())
    {
        auto* button = dynamic_cast<Button*>(node);
        if (button && button->isClippingEnabled() && !button->hitTest(worldPoint, hittedByCamera_))
            return false;
    }
    return true;
}

bool Button::isAncestorsEnabled() const
{
    for (Node* node = getParent(); node; node = node->getParent())
    {
        auto* button = dynamic_cast<Button*>(node);
        if (button && !button->isEnabled())
            return false;
    }
    return true;
}

bool Button::isAncestorsVisible() const
{
    for (Node* node = getParent(); node; node = node->getParent())
    {
        if (!node->isVisible())
            return false;
    }
    return true;
}

Button* Button::getButtonParent() const
{
    for (Node* node = getParent(); node; node = node->getParent())
    {
        if (auto* button = dynamic_cast<Button*>(node))
            return button;
    }
    return nullptr;
}

// Passes the phase up the chain of buttons with the original sender. Only the sender's propagate
// flag decides, in propagateTouchEvent(). An override that does not call this one ends the chain.
void Button::interceptTouchEvent(TouchEventType type, Button* sender, Touch* touch)
{
    if (Button* parent = getButtonParent())
    {
        parent->hittedByCamera_ = hittedByCamera_;
        parent->interceptTouchEvent(type, sender, touch);
    }
}

void Button::propagateTouchEvent(TouchEventType type, Touch* touch)
{
    if (!propagateTouchEvents_)
        return;
    if (Button* parent = getButtonParent())
    {
        parent->hittedByCamera_ = hittedByCamera_;
        parent->interceptTouchEvent(type, this, touch);
    }
}

bool Button::onTouchBegan(Touch* touch, Event*)
{
    hitted_ = false;
    const Camera* camera = Camera::getVisitingCamera();
    touchBeganPosition_ = touch->getLocation();
    if (isVisible() && isEnabled() && isAncestorsEnabled() && isAncestorsVisible() &&
        hitTest(touchBeganPosition_, camera) && isClippingParentContainsPoint(touchBeganPosition_))
    {
        hittedByCamera_ = camera;
        hitted_ = true;
    }
    // A false result leaves the touch unclaimed, for other listeners to take.
    if (!hitted_)
        return false;
    setHighlighted(true);
    propagateTouchEvent(TouchEventType::BEGAN, touch);
    pushDownEvent();
    return true;
}

void Button::onTouchMoved(Touch* touch, Event*)
{
    touchMovePosition_ = touch->getLocation();
    // The highlight follows the finger, off when it leaves and on again when it returns, and
    // onTouchEnded() reads it to decide on a click.
    setHighlighted(hitTest(touchMovePosition_, hittedByCamera_));
    propagateTouchEvent(TouchEventType::MOVED, touch);
    moveEvent();
}

void Button::onTouchEnded(Touch* touch, Event*)
{
    touchEndPosition_ = touch->getLocation();
    propagateTouchEvent(TouchEventType::ENDED, touch);
    // Read before the highlight is cleared but after the parent has heard ENDED, so a parent that
    // drops the highlight there turns the click into a cancel. The end position is not tested: the
    // highlight left by the last move decides.
    const bool onButton = highlighted_;
    setHighlighted(false);
    if (onButton)
        releaseUpEvent();
    else
        cancelUpEvent();
}

void Button::onTouchCancelled(Touch* touch, Event*)
{
    propagateTouchEvent(TouchEventType::CANCELED, touch);
    setHighlighted(false);
    cancelUpEvent();
}

// Each callback runs from a copy: a listener may remove the button (hence the reference) or set a
// new listener, which would otherwise destroy the callable while it runs.
void Button::pushDownEvent()
{
    RefPtr<Button> self(this);
    if (ccWidgetTouchCallback callback = touchCallback_)
        callback(this, TouchEventType::BEGAN);
}

void Button::moveEvent()
{
    RefPtr<Button> self(this);
    if (ccWidgetTouchCallback callback = touchCallback_)
        callback(this, TouchEventType::MOVED);
}

void Button::releaseUpEvent()
{
    RefPtr<Button> self(this);
    if (ccWidgetTouchCallback callback = touchCallback_)
        callback(this, TouchEventType::ENDED);
    // Read after the touch callback returns, so a click listener set or removed there already
    // counts.
    if (ccWidgetClickCallback callback = clickCallback_)
        callback(this);
}

void Button::cancelUpEvent()
{
    RefPtr<Button> self(this);
    if (ccWidgetTouchCallback callback = touchCallback_)
        callback(this, TouchEventType::CANCELED);
}

void Button::setEnabled(bool enabled)
{
    if (!enabled)
        abandonTouch(); // while the look is still the enabled one, so the highlight clears to normal
    enabled_ = enabled;
    setBright(enabled);
}

void Button::setBright(bool bright)
{
    bright_ = bright;
    if (bright_)
    {
        // The disabled look does not change brightStyle_. After NORMAL and then disabled it would
        // still be NORMAL, and setBrightStyle() would return early and leave the disabled look up.
        brightStyle_ = BrightStyle::NONE;
        setBrightStyle(BrightStyle::NORMAL);
    }
    else
    {
        onPressStateChangedToDisabled();
    }
}

void Button::setHighlighted(bool highlighted)
{
    if (highlighted == highlighted_)
        return;
    highlighted_ = highlighted;
    if (bright_)
        setBrightStyle(highlighted_ ? BrightStyle::HIGHLIGHT : BrightStyle::NORMAL);
    else
        onPressStateChangedToDisabled();
}

void Button::setBrightStyle(BrightStyle style)
{
    if (brightStyle_ == style)
        return;
    brightStyle_ = style;
    switch (brightStyle_)
    {
    case BrightStyle::NORMAL:
        onPressStateChangedToNormal();
        break;
    case BrightStyle::HIGHLIGHT:
        onPressStateChangedToPressed();
        break;
    case BrightStyle::NONE:
        break;
    }
}

void Button::onPressStateChangedToNormal()
{
    showOnly(normal_);
    normal_->setProgram(Program::Standard);
    // Undoes the zoom of either pressed look, as the line above undoes the grey of the disabled
    // one.
    setPictureScale(normal_, 1.0f);
    setPictureScale(pressed_, 1.0f);
    markChanged();
}

void Button::onPressStateChangedToPressed()
{
    normal_->setProgram(Program::Standard);
    if (pressedLoaded_)
    {
        showOnly(pressed_);
        // With the default zoom of 0.1 the pressed picture stays at 1.0, or grows to 1.1 when the
        // pressed action is enabled. The normal picture, used when there is no pressed one, takes
        // the zoom either way.
        setPictureScale(pressed_, pressedActionEnabled_ ? 1.0f + zoomScale_ : 1.0f);
    }
    else
    {
        showOnly(normal_);
        setPictureScale(normal_, 1.0f + zoomScale_);
    }
    markChanged();
}

void Button::onPressStateChangedToDisabled()
{
    // setBright(false) can come in mid-press, while a picture is still zoomed.
    setPictureScale(normal_, 1.0f);
    setPictureScale(pressed_, 1.0f);
    if (disabledLoaded_)
    {
        showOnly(disabled_);
        // The normal picture may still be grey from a time before a disabled picture was loaded.
        normal_->setProgram(Program::Standard);
    }
    else
    {
        showOnly(normal_);
        normal_->setProgram(Program::Grey);
    }
    markChanged();
}

} // namespace ui
} // namespace engine
