/*
 * Turns Tab, Shift+Tab and Enter into focus moves and injected taps. A key reaches handleKey
 * through the keyboard listener, and moveFocus or pressFocused then works out the scope with
 * findModal. The list of buttons is collected anew when needed, so nothing has to be told when the
 * tree changes. ring_ and focused_ are the shared state, and the ring's parent doubles as the
 * record of which scene the focus belongs to. Once a ring exists, its scheduled callback runs
 * refresh, which repairs the focus and places the ring.
 */
#include "engine/widgets/FocusNavigator.h"

#include "engine/events/Event.h"
#include "engine/events/EventDispatcher.h"
#include "engine/events/EventListenerKeyboard.h"
#include "engine/events/EventListenerTouchOneByOne.h"
#include "engine/events/Touch.h"
#include "engine/runtime/Director.h"
#include "engine/scene/Component.h"
#include "engine/scene/Scene.h"
#include "engine/widgets/Button.h"
#include "engine/widgets/FocusRing.h"
#include "engine/widgets/Menu.h"
#include "engine/widgets/MenuItem.h"

#include <algorithm>
#include <cmath>

namespace engine
{

namespace
{

constexpr const char* FOLLOW_KEY = "focus.follow";

// A node counts as inside itself, so a scope that is itself a button can hold the focus. A null
// node is inside nothing.
bool isInside(const Node* node, const Node* scope)
{
    for (const Node* n = node; n != nullptr; n = n->getParent())
        if (n == scope)
            return true;
    return false;
}

// Visits the visible nodes under `node` in drawing order (children below zero, the node, the rest),
// keeping the last modal one.
void findLastModal(Node* node, Node*& found)
{
    if (!node->isVisible())
        return;
    const std::vector<Node*>& children = node->getChildren();
    size_t i = 0;
    // Stops at the first child with z-order zero or more, so it relies on the children being
    // sorted by z-order.
    for (; i < children.size() && children[i]->getLocalZOrder() < 0; ++i)
        findLastModal(children[i], found);
    // Later finds overwrite earlier ones. With a modal parent, a modal child at z-order -1 loses
    // to it, while one at 0 wins.
    if (FocusNavigator::isModal(node))
        found = node;
    for (; i < children.size(); ++i)
        findLastModal(children[i], found);
}

void collectUnder(Node* node, std::vector<Node*>& found)
{
    if (!node->isVisible())
        return;
    if (FocusNavigator::isFocusable(node))
        found.push_back(node);
    for (Node* child : node->getChildren())
        collectUnder(child, found);
}

} // namespace

FocusNavigator& FocusNavigator::getInstance()
{
    // Never destroyed: what it holds are nodes, which must not outlive the engine at exit.
    static FocusNavigator* instance = new FocusNavigator();
    return *instance;
}

void FocusNavigator::install()
{
    // After the dispatcher has dropped the listener, listener_ is still set but no longer
    // registered, so this lets a repeated install go through with fresh listeners.
    if (isInstalled())
        return;
    forget();
    listener_ = EventListenerKeyboard::create();
    // Propagation stops only when the key did something; an unused Tab or Enter stays available to
    // later listeners.
    listener_->onKeyPressed = [this](int keyCode, Event* event) {
        if (handleKey(keyCode))
            event->stopPropagation();
    };
    Director::getInstance()->getEventDispatcher()->addEventListenerWithFixedPriority(listener_.get(),
                                                                                     LISTENER_PRIORITY);
    // Ahead of every other touch listener, claiming nothing: it only sees that a finger or the
    // mouse is in use again.
    touchWatcher_ = EventListenerTouchOneByOne::create();
    touchWatcher_->onTouchBegan = [this](Touch* touch, Event*) {
        // The taps pressFocused injects pass through here too. Without this check, each Enter
        // would drop the focus it is pressing.
        if (touch->getId() != FOCUS_FINGER)
            forget();
        return false;
    };
    Director::getInstance()->getEventDispatcher()->addEventListenerWithFixedPriority(touchWatcher_.get(),
                                                                                     TOUCH_WATCHER_PRIORITY);
}

void FocusNavigator::uninstall()
{
    for (EventListener* registered :
         {static_cast<EventListener*>(listener_.get()), static_cast<EventListener*>(touchWatcher_.get())})
        if (registered != nullptr && registered->isRegistered())
            Director::getInstance()->getEventDispatcher()->removeEventListener(registered);
    listener_ = nullptr;
    touchWatcher_ = nullptr;
    forget();
}

bool FocusNavigator::isInstalled() const
{
    return listener_ && listener_->isRegistered();
}

bool FocusNavigator::handleKey(int keyCode)
{
    switch (keyCode)
    {
    case KeyCode::TAB:
        return moveFocus(false);
    case KeyCode::BACK_TAB:
        return moveFocus(true);
    case KeyCode::ENTER:
        return pressFocused();
    default:
        return false;
    }
}

bool FocusNavigator::moveFocus(bool backwards)
{
    Scene* scene = Director::getInstance()->getRunningScene();
    if (scene == nullptr)
        return false;
    // A ring left from another scene must go first: showRing does nothing while ring_ is set, so
    // the new scene would get no ring.
    if (ring_ && ring_->getParent() != scene)
        forget();
    Node* modal = findModal(scene);
    const std::vector<Node*> order = collectFocusable(modal != nullptr ? modal : scene);
    if (order.empty())
        return false;
    const auto at = std::find(order.begin(), order.end(), focused_.get());
    // The start when nothing in this scope has the focus: the first button going forwards, the
    // last going backwards.
    size_t next = backwards ? order.size() - 1 : 0;
    if (focused_ && at != order.end())
    {
        const size_t index = static_cast<size_t>(at - order.begin());
        // The size is added before subtracting so that the unsigned index cannot wrap below zero.
        // With three buttons, backwards from 0 gives (0 + 2) % 3 = 2, and forwards from 2 gives 3
        // % 3 = 0.
        next = backwards ? (index + order.size() - 1) % order.size() : (index + 1) % order.size();
    }
    focused_ = order[next];
    // Must come before refresh, which returns at once without a ring.
    showRing(scene);
    refresh();
    return true;
}

bool FocusNavigator::pressFocused()
{
    // The tree may have changed since the last refresh, so the focus is corrected before the
    // press. If the focused button has gone, Enter presses the scope's first button instead.
    refresh();
    Node* focused = getFocused();
    if (focused == nullptr)
        return false;
    // Held across the tap: its handler may close the popup or replace the scene.
    const RefPtr<Node> target(focused);
    const Size& size = target->getContentSize();
    const Vec2 centre = target->convertToWorldSpace(Vec2(size.width * 0.5f, size.height * 0.5f));
    Director* director = Director::getInstance();
    director->injectTouchBegan(centre, FOCUS_FINGER);
    director->injectTouchEnded(centre, FOCUS_FINGER);
    return true;
}

Node* FocusNavigator::getFocused() const
{
    const Scene* scene = Director::getInstance()->getRunningScene();
    return ring_ && ring_->getParent() == scene ? focused_.get() : nullptr;
}

FocusRing* FocusNavigator::getRing() const
{
    const Scene* scene = Director::getInstance()->getRunningScene();
    return ring_ && ring_->getParent() == scene ? ring_.get() : nullptr;
}

void FocusNavigator::showRing(Scene* scene)
{
    if (ring_)
        return;
    ring_ = FocusRing::create();
    scene->addChild(ring_.get(), RING_Z);
    ring_->schedule([this](float) { refresh(); }, 0.0f, FOLLOW_KEY);
}

void FocusNavigator::refresh()
{
    if (!ring_)
        return;
    Scene* scene = Director::getInstance()->getRunningScene();
    if (ring_->getParent() != scene)
    {
        forget();
        return;
    }
    Node* modal = findModal(scene);
    Node* scope = modal != nullptr ? modal : scene;
    // isFocusable knows nothing of scopes: a button under a newly opened popup still passes it,
    // and only isInside rejects it.
    if (!focused_ || !isFocusable(focused_.get()) || !isInside(focused_.get(), scope))
    {
        const std::vector<Node*> order = collectFocusable(scope);
        focused_ = order.empty() ? nullptr : order.front();
    }
    // With no button left the ring is hidden but kept, so ring_ stays set and a later refresh can
    // take up a button that appears.
    ring_->setVisible(static_cast<bool>(focused_));
    if (focused_)
        ring_->surround(worldBoxOf(focused_.get()));
}

void FocusNavigator::forget()
{
    if (ring_)
        ring_->removeFromParent();
    ring_ = nullptr;
    focused_ = nullptr;
}

void FocusNavigator::setModal(Node* node, bool modal)
{
    // Returning when the state already matches keeps a node from getting a second marker.
    if (node == nullptr || modal == isModal(node))
        return;
    if (!modal)
    {
        node->removeComponent(MODAL_MARKER);
        return;
    }
    Component* marker = Component::create();
    marker->setName(MODAL_MARKER);
    node->addComponent(marker);
}

bool FocusNavigator::isModal(const Node* node)
{
    return node != nullptr && node->getComponent(MODAL_MARKER) != nullptr;
}

Node* FocusNavigator::findModal(Node* root)
{
    Node* found = nullptr;
    if (root != nullptr)
        findLastModal(root, found);
    return found;
}

bool FocusNavigator::isBehindModal(const Node* node)
{
    if (node == nullptr)
        return false;
    // The cast only satisfies findModal's parameter; nothing is changed. Climbing to the root, not
    // asking for the running scene, gives an answer for trees that are not running too.
    Node* root = const_cast<Node*>(node);
    while (root->getParent() != nullptr)
        root = root->getParent();
    const Node* modal = findModal(root);
    return modal != nullptr && !isInside(node, modal);
}

bool FocusNavigator::isFocusable(const Node* node)
{
    if (node == nullptr || !node->isRunning())
        return false;
    const Size& size = node->getContentSize();
    // Written as a negated "greater than" so that a NaN size is refused as well.
    if (!(size.width > 0.0f && size.height > 0.0f))
        return false;
    for (const Node* n = node; n != nullptr; n = n->getParent())
        if (!n->isVisible())
            return false;
    if (const auto* button = dynamic_cast<const ui::Button*>(node))
        return button->isEnabled() && button->isTouchEnabled() && button->isAncestorsEnabled();
    if (const auto* item = dynamic_cast<const MenuItem*>(node))
    {
        // The menu must be the direct parent; an item wrapped in another node is not focusable.
        const auto* menu = dynamic_cast<const Menu*>(item->getParent());
        return item->isEnabled() && menu != nullptr && menu->isEnabled();
    }
    return false;
}

std::vector<Node*> FocusNavigator::collectFocusable(Node* scope)
{
    struct Placed
    {
        Node* node;
        Vec2 centre;
        float height;
    };
    std::vector<Node*> found;
    if (scope == nullptr)
        return found;
    collectUnder(scope, found);
    std::vector<Placed> placed;
    placed.reserve(found.size());
    for (Node* node : found)
    {
        const Rect box = worldBoxOf(node);
        placed.push_back(Placed{node, Vec2(box.getMidX(), box.getMidY()), box.size.height});
    }
    // Top down first (stable: equals keep the drawing order), then each line left to right.
    std::stable_sort(placed.begin(), placed.end(),
                     [](const Placed& a, const Placed& b) { return a.centre.y > b.centre.y; });
    found.clear();
    for (size_t first = 0; first < placed.size();)
    {
        size_t end = first + 1;
        // Compared with the line's first button, not the previous one, so a staircase of buttons
        // cannot merge into one line. With heights of 40 and centres at 300, 285 and 275, the
        // limit is 20: 285 joins (15 below), while 275 (25 below) starts a new line.
        while (end < placed.size() && placed[first].centre.y - placed[end].centre.y <=
                                          0.5f * std::min(placed[first].height, placed[end].height))
            ++end;
        std::stable_sort(placed.begin() + static_cast<std::ptrdiff_t>(first),
                         placed.begin() + static_cast<std::ptrdiff_t>(end),
                         [](const Placed& a, const Placed& b) { return a.centre.x < b.centre.x; });
        for (size_t i = first; i < end; ++i)
            found.push_back(placed[i].node);
        // end is at least first + 1, so the loop always advances.
        first = end;
    }
    return found;
}

Rect FocusNavigator::worldBoxOf(const Node* node)
{
    const Size& size = node->getContentSize();
    // All four corners are needed because rotation can put the extremes at any of them: a 100 by
    // 50 node turned by 90 degrees has a box 50 wide and 100 high.
    const Vec2 corners[4] = {
        node->convertToWorldSpace(Vec2(0.0f, 0.0f)), node->convertToWorldSpace(Vec2(size.width, 0.0f)),
        node->convertToWorldSpace(Vec2(size.width, size.height)), node->convertToWorldSpace(Vec2(0.0f, size.height))};
    // Seeded from a real corner; starting at zero would stretch the box to the world origin.
    float x0 = corners[0].x;
    float x1 = corners[0].x;
    float y0 = corners[0].y;
    float y1 = corners[0].y;
    for (const Vec2& c : corners)
    {
        x0 = std::min(x0, c.x);
        x1 = std::max(x1, c.x);
        y0 = std::min(y0, c.y);
        y1 = std::max(y1, c.y);
    }
    return Rect(x0, y0, x1 - x0, y1 - y0);
}

} // namespace engine
