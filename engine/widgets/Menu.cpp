/*
 * Handles touches for the MenuItems among its children, holding at most one of them at a time. The
 * touch listener lives from onEnter to onExit, and a claimed touch runs from onTouchBegan through
 * onTouchMoved to onTouchEnded or onTouchCancelled. These steps share selectedItem_, and letGo
 * ends a hold with or without activation. Item hooks and callbacks may change the tree, so the
 * held item is taken out of the state before they run.
 */
#include "engine/widgets/Menu.h"

#include "engine/events/EventDispatcher.h"
#include "engine/events/EventListenerTouchOneByOne.h"
#include "engine/events/Touch.h"
#include "engine/runtime/Director.h"
#include "engine/widgets/MenuItem.h"

#include <algorithm>
#include <utility>

namespace engine
{

Menu* Menu::create()
{
    return createWithArray({});
}

Menu* Menu::createWithArray(const std::vector<MenuItem*>& items)
{
    auto* menu = new Menu();
    if (!menu->init())
    {
        delete menu;
        return nullptr;
    }
    for (MenuItem* item : items)
        if (item != nullptr)
            menu->addChild(item);
    menu->autorelease();
    return menu;
}

bool Menu::init()
{
    return Node::init();
}

Menu::~Menu()
{
    // Covers a menu destroyed while its listener is still set; onExit normally leaves null here.
    if (listener_ != nullptr)
    {
        Director::getInstance()->getEventDispatcher()->removeEventListener(listener_);
        listener_->release();
    }
}

void Menu::onEnter()
{
    Node::onEnter();
    // A listener that is still set is kept, so entering twice does not register two.
    if (listener_ != nullptr)
        return;
    listener_ = EventListenerTouchOneByOne::create();
    listener_->retain();
    listener_->setSwallowTouches(true);
    listener_->onTouchBegan = [this](Touch* touch, Event*) { return onTouchBegan(touch); };
    listener_->onTouchMoved = [this](Touch* touch, Event*) { onTouchMoved(touch); };
    listener_->onTouchEnded = [this](Touch* touch, Event*) { onTouchEnded(touch); };
    listener_->onTouchCancelled = [this](Touch* touch, Event*) { onTouchCancelled(touch); };
    Director::getInstance()->getEventDispatcher()->addEventListenerWithSceneGraphPriority(listener_, this);
}

void Menu::onExit()
{
    // A menu leaving the scene lets go of its held item without activating it.
    letGo(false);
    if (listener_ != nullptr)
    {
        Director::getInstance()->getEventDispatcher()->removeEventListener(listener_);
        listener_->release();
        // Cleared so that the next onEnter creates and registers a fresh listener.
        listener_ = nullptr;
    }
    Node::onExit();
}

void Menu::removeChild(Node* child, bool cleanup)
{
    // Let go before the base class detaches the child, so its unselected hook runs while it is
    // still in the menu.
    if (child != nullptr && child == selectedItem_.get())
        letGo(false);
    Node::removeChild(child, cleanup);
}

void Menu::removeAllChildrenWithCleanup(bool cleanup)
{
    letGo(false);
    Node::removeAllChildrenWithCleanup(cleanup);
}

MenuItem* Menu::getSelectedItem() const
{
    return holdsSelectedItem() ? selectedItem_.get() : nullptr;
}

bool Menu::holdsSelectedItem() const
{
    // The reference keeps a departed item alive; only one still in the menu counts as held.
    return selectedItem_ && selectedItem_->getParent() == this;
}

void Menu::setEnabled(bool enabled)
{
    if (!enabled)
        letGo(false);
    enabled_ = enabled;
}

bool Menu::isShownInTree() const
{
    // One hidden ancestor is enough to make onTouchBegan refuse the touch.
    for (const Node* node = this; node != nullptr; node = node->getParent())
        if (!node->isVisible())
            return false;
    return true;
}

MenuItem* Menu::getItemForTouch(const Vec2& worldPoint) const
{
    // Item rectangles are tested in the menu's own space, so the world point is converted once for
    // all of them.
    const Vec2 local = convertToNodeSpace(worldPoint);
    const auto& children = getChildren();
    // Last drawn is on top.
    for (auto it = children.rbegin(); it != children.rend(); ++it)
    {
        auto* item = dynamic_cast<MenuItem*>(*it);
        if (item != nullptr && item->isVisible() && item->isEnabled() && item->rect().containsPoint(local))
            return item;
    }
    return nullptr;
}

bool Menu::onTouchBegan(Touch* touch)
{
    // An item that left the menu by another path would otherwise keep selectedItem_ set and block
    // each new touch below.
    if (!holdsSelectedItem())
        letGo(false);
    // A second finger is refused while an item is held.
    if (!enabled_ || selectedItem_ || !isShownInTree())
        return false;
    MenuItem* item = getItemForTouch(touch->getLocation());
    if (item == nullptr)
        return false;
    selectedItem_ = item;
    item->selected();
    return true;
}

void Menu::onTouchMoved(Touch* touch)
{
    if (!holdsSelectedItem())
        letGo(false);
    MenuItem* item = getItemForTouch(touch->getLocation());
    // Also covers a finger moving over empty space with nothing selected, where both sides are
    // null.
    if (item == selectedItem_.get())
        return;
    RefPtr<Menu> keepMenu(this); // the item hooks may remove the menu
    // Emptied before the hook runs, so a hook that leads back into letGo does not unselect the
    // same item twice.
    if (RefPtr<MenuItem> previous = std::exchange(selectedItem_, RefPtr<MenuItem>()))
        previous->unselected();
    selectedItem_ = item;
    if (item != nullptr)
        item->selected();
}

void Menu::onTouchEnded(Touch* touch)
{
    // The lift point is tested again, so lifting off the item, or on an item disabled or hidden
    // during the touch, activates nothing.
    const bool onItem = holdsSelectedItem() && getItemForTouch(touch->getLocation()) == selectedItem_.get();
    letGo(onItem);
}

void Menu::onTouchCancelled(Touch*)
{
    letGo(false);
}

void Menu::letGo(bool activate)
{
    // Taken out first: the hooks and the callback may remove the item, or the whole menu.
    const RefPtr<MenuItem> item = std::exchange(selectedItem_, RefPtr<MenuItem>());
    if (!item)
        return;
    RefPtr<Menu> keepMenu(this);
    // Unselected comes first, so the callback runs with the item already released.
    item->unselected();
    if (activate)
        item->activate();
}

void Menu::alignItemsVerticallyWithPadding(float padding)
{
    const auto& children = getChildren();
    // Starting at minus one padding leaves gaps only between items. Three items of height 40 with
    // padding 10 give -10 + 3 * 50 = 140, so y starts at 70 and the positions are 50, 0 and -50.
    // Hidden children take up room too.
    float height = -padding;
    for (Node* child : children)
        height += child->getContentSize().height * child->getScaleY() + padding;
    float y = height / 2.0f;
    for (Node* child : children)
    {
        const float h = child->getContentSize().height * child->getScaleY();
        child->setPosition(0.0f, y - h / 2.0f);
        y -= h + padding;
    }
}

void Menu::alignItemsHorizontallyWithPadding(float padding)
{
    const auto& children = getChildren();
    // Widths 100 and 60 with padding 20 give -20 + 120 + 80 = 180, so x starts at -90 and the
    // items go to -40 and 60.
    float width = -padding;
    for (Node* child : children)
        width += child->getContentSize().width * child->getScaleX() + padding;
    float x = -width / 2.0f;
    for (Node* child : children)
    {
        const float w = child->getContentSize().width * child->getScaleX();
        child->setPosition(x + w / 2.0f, 0.0f);
        x += w + padding;
    }
}

} // namespace engine
