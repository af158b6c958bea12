/*
 * Holds the enabled and selected flags of a tappable node and runs its callback on activation.
 */
#include "engine/widgets/MenuItem.h"

namespace engine
{

MenuItem* MenuItem::create(Callback callback)
{
    auto* item = new MenuItem();
    item->callback_ = std::move(callback);
    return autoreleaseIfInit(item, item->init());
}

bool MenuItem::init()
{
    if (!Node::init())
        return false;
    setAnchorPoint(Vec2(0.5f, 0.5f));
    return true;
}

void MenuItem::activate()
{
    if (!enabled_ || !callback_)
        return;
    // A copy: the callback may replace itself or remove this item.
    RefPtr<MenuItem> keepAlive(this);
    Callback callback = callback_;
    callback(this);
}

void MenuItem::selected()
{
    selected_ = true;
}

void MenuItem::unselected()
{
    selected_ = false;
}

void MenuItem::setEnabled(bool enabled)
{
    // Unselecting goes through the virtual call, so a subclass can undo its own selected look, and
    // comes first, while enabled_ still has its old value.
    if (!enabled && selected_)
        unselected();
    enabled_ = enabled;
}

Rect MenuItem::rect() const
{
    return getBoundingBox();
}

} // namespace engine
