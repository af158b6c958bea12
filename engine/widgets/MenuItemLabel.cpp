/*
 * Shows any node as a menu item and gives feedback on it: a zoom while selected, a grey colour
 * while disabled. The zoom in and the zoom out share one action tag, so that either can be found
 * and replaced by the other. originalScale_ and colorBackup_ remember the normal look that the
 * item goes back to.
 */
#include "engine/widgets/MenuItemLabel.h"

#include "engine/actions/ActionInterval.h"
#include "engine/text/Label.h"

namespace engine
{

MenuItemLabel* MenuItemLabel::create(Node* label, Callback callback)
{
    if (label == nullptr)
        return nullptr;
    auto* item = new MenuItemLabel();
    return autoreleaseIfInit(item, item->initWithLabel(label, std::move(callback)));
}

bool MenuItemLabel::initWithLabel(Node* label, Callback callback)
{
    if (!MenuItem::init())
        return false;
    setCallback(std::move(callback));
    // The item's colour reaches the label, so that a disabled item can grey its text.
    setCascadeColorEnabled(true);
    setLabel(label);
    return true;
}

void MenuItemLabel::setLabel(Node* label)
{
    if (label_ != nullptr)
        removeChild(label_, true);
    label_ = label;
    if (label_ == nullptr)
        return;
    label_->setAnchorPoint(Vec2(0.0f, 0.0f));
    label_->setPosition(0.0f, 0.0f);
    addChild(label_);
    setContentSize(label_->getContentSize());
}

void MenuItemLabel::setString(const std::string& text)
{
    auto* label = dynamic_cast<Label*>(label_);
    if (label == nullptr)
        return;
    label->setString(text);
    setContentSize(label->getContentSize());
}

void MenuItemLabel::activate()
{
    if (!isEnabled())
        return;
    // The zoom is stopped before the scale is set, or its next step would overwrite it.
    stopActionByTag(ZOOM_ACTION_TAG);
    setScale(originalScale_);
    MenuItem::activate();
}

void MenuItemLabel::selected()
{
    if (!isEnabled())
        return;
    MenuItem::selected();
    // A zoom under way means the current scale is a passing one, so the remembered scale stays.
    // Recording 1.1 halfway through a zoom out would make the next target 1.32 instead of 1.2.
    if (Action* zoom = getActionByTag(ZOOM_ACTION_TAG))
        stopAction(zoom);
    else
        originalScale_ = getScale();
    Action* zoomIn = ScaleTo::create(ZOOM_DURATION, originalScale_ * SELECTED_ZOOM);
    zoomIn->setTag(ZOOM_ACTION_TAG);
    runAction(zoomIn);
}

void MenuItemLabel::unselected()
{
    if (!isSelected())
        return;
    MenuItem::unselected();
    stopActionByTag(ZOOM_ACTION_TAG);
    Action* zoomOut = ScaleTo::create(ZOOM_DURATION, originalScale_);
    zoomOut->setTag(ZOOM_ACTION_TAG);
    runAction(zoomOut);
}

void MenuItemLabel::setEnabled(bool enabled)
{
    // Only a real change touches the colours: disabling twice would otherwise save the grey as the
    // normal colour.
    if (enabled != isEnabled())
    {
        if (enabled)
        {
            setColor(colorBackup_);
        }
        else
        {
            colorBackup_ = getColor();
            setColor(disabledColor_);
        }
    }
    MenuItem::setEnabled(enabled);
}

} // namespace engine
