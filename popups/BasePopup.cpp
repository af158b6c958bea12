/*
 * Carries a popup through one showing: opened over a dark backdrop, held at rest, closed and
 * returned to a reusable closed state. show() and hide() each start a list of actions and hang the
 * finishing step on the longest one; finishShow() and finishHide() then tell the listeners. The
 * visible flag, the animating flag and the tagged closing action together decide which calls are
 * ignored. Two oversized covers take touches: the backdrop while the popup is visible, the blocker
 * on top while it moves. Closing ends in reset() and then in the PopupManager, so queued and
 * directly shown popups take the same way out.
 */
#include "popups/BasePopup.h"

#include "engine/actions/ActionEase.h"
#include "engine/actions/ActionInstant.h"
#include "engine/actions/ActionInterval.h"
#include "engine/base/Trace.h"
#include "engine/events/EventDispatcher.h"
#include "engine/events/EventListenerTouchOneByOne.h"
#include "engine/runtime/Director.h"
#include "engine/scene/LayerColor.h"
#include "engine/widgets/Button.h"
#include "engine/widgets/FocusNavigator.h"
#include "popups/PopupManager.h"
#include "ui/Util.h"

#include <cstdlib>
#include <cxxabi.h>
#include <memory>
#include <typeinfo>

namespace
{

// Far past any screen: the backdrop and the blocker cover it wherever an animation moves the popup.
constexpr float COVER_SCALE = 100.0f;

// The action that runs longest (the first of equal longest ones), or the end for none.
std::vector<engine::FiniteTimeAction*>::iterator longestAction(std::vector<engine::FiniteTimeAction*>& actions)
{
    // Null entries are skipped, so a list of nulls gives the end just as an empty one does. The
    // iterator points into the caller's vector, which must stay unchanged while it is in use.
    auto longest = actions.end();
    for (auto it = actions.begin(); it != actions.end(); ++it)
    {
        if (*it != nullptr && (longest == actions.end() || (*it)->getDuration() > (*longest)->getDuration()))
            longest = it;
    }
    return longest;
}

// The popup's class name as the trace reports it ("PopupPause").
std::string className(const BasePopup& popup)
{
    // typeid on a polymorphic reference names the derived class. The demangled text is allocated
    // with malloc, hence std::free; if demangling fails the mangled name is used.
    const char* mangled = typeid(popup).name();
    int status = 0;
    std::unique_ptr<char, void (*)(void*)> demangled(abi::__cxa_demangle(mangled, nullptr, nullptr, &status),
                                                     std::free);
    return status == 0 && demangled ? std::string(demangled.get()) : std::string(mangled);
}

} // namespace

BasePopup* BasePopup::create()
{
    auto* popup = new BasePopup();
    return engine::autoreleaseIfInit(popup, popup->init());
}

BasePopup::~BasePopup()
{
    // Both listeners hold callbacks with a bare this, so they leave the dispatcher before the
    // popup is gone; release() then balances the retain() made when each was created.
    for (engine::EventListenerTouchOneByOne* listener : {darkListener, blockerListener})
    {
        if (listener != nullptr)
        {
            engine::Director::getInstance()->getEventDispatcher()->removeEventListener(listener);
            listener->release();
        }
    }
}

bool BasePopup::init()
{
    if (!Layer::init())
        return false;
    engine::Director* director = engine::Director::getInstance();
    visibleSize = director->getVisibleSize();
    visibleOrigin = director->getVisibleOrigin();
    // Starts hidden, because show() ignores a popup that is already visible.
    setVisible(false);
    // While it is shown, Tab moves only between its buttons, and keyboard play under it waits.
    engine::FocusNavigator::setModal(this, true);
    return true;
}

// An override may return null entries or an empty list. With the two actions here the scaling is
// longest, so finishShow() comes after 0.4 s, not after the 0.2 s fade.
std::vector<engine::FiniteTimeAction*> BasePopup::animationShowPopup()
{
    return {engine::FadeIn::create(0.2f),
            engine::EaseBackOut::create(engine::ScaleTo::create(0.4f, getMaxRatioPopup()))};
}

std::vector<engine::FiniteTimeAction*> BasePopup::animationHidePopup()
{
    return {engine::FadeOut::create(0.2f), engine::EaseBackIn::create(engine::ScaleTo::create(0.4f, 0.4f))};
}

void BasePopup::playSoundOpenPopup()
{
}

void BasePopup::playSoundClosePopup()
{
}

uint8_t BasePopup::getAlphaValueDarkLayer()
{
    // Out of 255, so about 59 percent black. Read once, when the first show() builds the dark
    // layer.
    return 150;
}

float BasePopup::getMaxRatioPopup()
{
    return 1.0f;
}

// Start scale of the first opening: show() applies it while building the dark layer. A popup
// reopened after the default closing grows from the 0.4 which that closing left.
float BasePopup::getMinRatioPopup()
{
    return 0.6f;
}

void BasePopup::callback4Click2DarkLayer()
{
}

// Returns the same background, with a close button in its top right corner unless closePicture is
// empty or the button cannot be made. For a 600 x 400 background and an 80 x 60 button the
// position is (560, 370). The button's handler holds a bare this, so the background belongs inside
// this popup.
engine::Node* BasePopup::createBgPopup(engine::Node* background, const std::string& closePicture,
                                       const std::string& pressedPicture)
{
    if (background == nullptr)
        return nullptr;
    if (closePicture.empty())
        return background;
    engine::ui::Button* close =
        engine::ui::Button::create(closePicture, pressedPicture, "", Util::getTextureResType(closePicture));
    if (close == nullptr)
        return background;
    const engine::Size& box = background->getContentSize();
    const engine::Size& button = close->getContentSize();
    close->setPosition(engine::Vec2(box.width - button.width / 2.0f, box.height - button.height / 2.0f));
    close->setTag(CLOSE_BUTTON_TAG);
    close->addTouchEventListener([this](engine::Ref*, engine::ui::TouchEventType type) {
        if (type == engine::ui::TouchEventType::ENDED)
            hide();
    });
    background->addChild(close);
    return background;
}

// Closes at once without telling the listeners, and drops them: they last for one showing and must
// be added again before the next. Stopping the actions also discards a pending finishShow() or
// finishHide().
void BasePopup::reset()
{
    stopAllActions();
    setVisible(false);
    animating = false;
    setOpacity(0);
    listeners.clear();
    if (hideBlocker != nullptr)
        hideBlocker->setVisible(false);
}

void BasePopup::show(engine::Node* parent, int zOrder, bool cleanup)
{
    if (parent == nullptr)
        return;
    // Under the same parent already, the popup keeps its place and zOrder is not applied.
    if (getParent() != parent)
    {
        const engine::RefPtr<BasePopup> keepAlive(this); // the old parent may hold the only reference
        if (getParent() != nullptr)
            removeFromParentAndCleanup(cleanup);
        parent->addChild(this, zOrder);
    }
    show();
}

void BasePopup::show()
{
    // A popup that is closing is still visible, so a show() during the closing is ignored, not
    // queued.
    if (animating || isVisible())
        return;
    animating = true;
    if (darkLayer == nullptr)
    {
        darkListener = engine::EventListenerTouchOneByOne::create();
        // Retained because the popup uses the pointer again to register the listener anew and to
        // remove it in the destructor.
        darkListener->retain();
        darkListener->setSwallowTouches(true);
        darkListener->onTouchBegan = [this](engine::Touch*, engine::Event*) {
            callback4Click2DarkLayer();
            return isVisible();
        };
        darkLayer = makeCover(engine::Color4B(0, 0, 0, getAlphaValueDarkLayer()));
        addChild(darkLayer, DARK_LAYER_Z);
        setCascadeOpacityEnabled(true);
        setOpacity(0);
        setScale(getMinRatioPopup());
    }
    // Until the popup comes to rest its buttons pass under a finger aimed at where another one
    // will be: the blocker takes every touch meanwhile.
    makeBlocker();
    hideBlocker->setVisible(true);
    registerTouchListeners();
    setVisible(true);

    std::vector<engine::FiniteTimeAction*> actions = animationShowPopup();
    auto longest = longestAction(actions);
    playSoundOpenPopup();
    for (auto it = actions.begin(); it != actions.end(); ++it)
    {
        if (*it == nullptr)
            continue;
        if (it == longest)
            runAction(engine::Sequence::create(*it, engine::CallFunc::create([this] { finishShow(); })));
        else
            runAction(*it);
    }
    // In this case the listeners are called before show() returns.
    if (longest == actions.end()) // no animation at all: open at once
        finishShow();
}

void BasePopup::showWithQueue(engine::Node* parent, bool keep)
{
    PopupManager::getInstance()->pushBackShowPopup(this, parent, keep);
}

bool BasePopup::getIsHiding() const
{
    // There is no separate flag: closing lasts as long as the tagged action, so stopAllActions()
    // in reset() ends it too.
    return getActionByTag(HIDE_ACTION_TAG) != nullptr;
}

// May be called during the opening, whose actions go on. With the default times, a hide() at 0.1 s
// lets finishShow() run at 0.4 s and finishHide() at 0.5 s.
void BasePopup::hide()
{
    if (!isVisible() || getIsHiding())
        return;
    makeBlocker();
    registerTouchListeners();

    std::vector<engine::FiniteTimeAction*> actions = animationHidePopup();
    auto longest = longestAction(actions);
    hideBlocker->setVisible(true);
    // The blocker stops new touches; a finger already resting on a button must not press it
    // half-way through the slide either (a second finger closed the popup).
    cancelTouchesInside(this);
    playSoundClosePopup();
    engine::Sequence* closing = nullptr;
    if (longest != actions.end())
    {
        closing = engine::Sequence::create(*longest, engine::CallFunc::create([this] { finishHide(); }));
        // The tag must be set before the action runs, since getIsHiding() finds the closing by it
        // and turns a second hide() away.
        closing->setTag(HIDE_ACTION_TAG);
    }
    for (auto it = actions.begin(); it != actions.end(); ++it)
    {
        if (*it != nullptr)
            runAction(it == longest ? closing : *it);
    }
    if (closing == nullptr) // no animation at all: close at once
        finishHide();
}

void BasePopup::addPopupEventListener(PopupEventListener listener)
{
    // Calling an empty std::function throws, so empty ones are not kept.
    if (listener)
        listeners.push_back(std::move(listener));
}

void BasePopup::onEnter()
{
    Layer::onEnter();
    registerTouchListeners();
}

// Built once and kept. The listener claims a touch while the blocker is visible, so hiding the
// blocker is enough to let touches through to the content.
void BasePopup::makeBlocker()
{
    if (hideBlocker != nullptr)
        return;
    blockerListener = engine::EventListenerTouchOneByOne::create();
    blockerListener->retain();
    blockerListener->setSwallowTouches(true);
    blockerListener->onTouchBegan = [this](engine::Touch*, engine::Event*) {
        return hideBlocker != nullptr && hideBlocker->isVisible();
    };
    hideBlocker = makeCover(engine::Color4B(0, 0, 0, 0));
    hideBlocker->setVisible(false);
    addChild(hideBlocker, HIDE_BLOCKER_Z);
}

// Scaled by 100, a 720 x 1280 cover becomes 72000 x 128000; even inside a popup shrunk to 0.4 that
// leaves 28800 x 51200.
engine::LayerColor* BasePopup::makeCover(const engine::Color4B& color)
{
    engine::LayerColor* cover = engine::LayerColor::create(color);
    const engine::Size& size = cover->getContentSize();
    cover->setAnchorPoint(engine::Vec2(0.5f, 0.5f));
    cover->setPosition(engine::Vec2(size.width / 2.0f, size.height / 2.0f));
    cover->setScale(COVER_SCALE);
    return cover;
}

void BasePopup::cancelTouchesInside(engine::Node* node)
{
    engine::Director::getInstance()->getEventDispatcher()->cancelTouchesForTarget(node);
    // Walks a retained copy of the children, because a handler of a cancelled touch may remove
    // nodes while the loop runs.
    for (const engine::RefPtr<engine::Node>& child :
         std::vector<engine::RefPtr<engine::Node>>(node->getChildren().begin(), node->getChildren().end()))
        cancelTouchesInside(child.get());
}

// Can be called repeatedly: a listener is added only if it exists and is not registered at the
// moment. Each is tied to its own cover, so its priority follows that cover's place in the scene.
void BasePopup::registerTouchListeners()
{
    engine::EventDispatcher* dispatcher = engine::Director::getInstance()->getEventDispatcher();
    if (darkListener != nullptr && !darkListener->isRegistered())
        dispatcher->addEventListenerWithSceneGraphPriority(darkListener, darkLayer);
    if (blockerListener != nullptr && !blockerListener->isRegistered())
        dispatcher->addEventListenerWithSceneGraphPriority(blockerListener, hideBlocker);
}

void BasePopup::finishShow()
{
    const engine::RefPtr<BasePopup> keepAlive(this); // a listener may drop the popup's last holder
    animating = false;
    // At rest: the content takes touches, unless a closing has begun meanwhile.
    if (hideBlocker != nullptr && !getIsHiding())
        hideBlocker->setVisible(false);
    notifyListeners(PopupStateType::Shown);
}

void BasePopup::finishHide()
{
    const engine::RefPtr<BasePopup> keepAlive(this);
    // Listeners come first, because reset() clears them. The popup is still visible here, so a
    // listener's show() on it is ignored.
    notifyListeners(PopupStateType::Hidden);
    if (hideBlocker != nullptr)
        hideBlocker->setVisible(false);
    reset();
    // Last, so that the manager meets a popup already closed and ready to be shown again.
    PopupManager::getInstance()->popFrontShowPopup(this, false);
}

void BasePopup::notifyListeners(PopupStateType state)
{
    if (engine::Trace::isOn())
        engine::Trace::record("popup", {{"name", engine::Value(className(*this))},
                                        {"state", engine::Value(state == PopupStateType::Shown ? "shown" : "hidden")}});
    // A listener may add listeners or open and close popups: call the ones there were.
    const std::vector<PopupEventListener> current = listeners;
    // The copy also lets a listener call reset() without cutting the round short; listeners added
    // meanwhile miss this event.
    for (const PopupEventListener& listener : current)
        listener(this, state);
}
