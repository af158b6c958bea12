/*
 * Gives a button pressed and disabled looks without needing extra pictures: each state handler
 * runs the engine's own first, then adjusts the opacity or the icons' colour. Pressing stores the
 * opacity that the return to normal puts back, so those two handlers share savedOpacity and rely
 * on running in that order.
 */
#include "ui/ButtonOpacity.h"

#include "engine/scene/Sprite.h"

ButtonOpacity* ButtonOpacity::create(const std::string& normalImage, const std::string& pressedImage,
                                     const std::string& disabledImage, engine::ui::TextureResType sourceKind)
{
    auto* button = new ButtonOpacity();
    button->savedOpacity = 255;
    if (!button->init(normalImage, pressedImage, disabledImage, sourceKind))
    {
        button->release();
        return nullptr;
    }
    button->autorelease();
    return button;
}

void ButtonOpacity::setIconsGrey(bool grey)
{
    // Labels and other non-sprite children are skipped, and so are sprites nested deeper.
    for (engine::Node* child : getChildren())
    {
        if (auto* sprite = dynamic_cast<engine::Sprite*>(child))
            sprite->setProgram(grey ? engine::Program::Grey : engine::Program::Standard);
    }
}

void ButtonOpacity::onPressStateChangedToPressed()
{
    Button::onPressStateChangedToPressed();
    if (hasPressedTexture())
        return;
    // A running action may be fading the button: dimming from its momentary opacity would then
    // leave it stuck half-transparent after release.
    savedOpacity = getNumberOfRunningActions() > 0 ? 255 : getOpacity();
    setOpacity(static_cast<uint8_t>((savedOpacity - 80) & 0xFF));
}

void ButtonOpacity::onPressStateChangedToNormal()
{
    Button::onPressStateChangedToNormal();
    if (!hasPressedTexture())
        setOpacity(static_cast<uint8_t>(savedOpacity));
    // If the normal look is applied while the button is still disabled, its icons stay grey.
    if (isEnabled())
        setIconsGrey(false);
}

void ButtonOpacity::onPressStateChangedToDisabled()
{
    Button::onPressStateChangedToDisabled();
    if (isEnabled())
        return;
    setIconsGrey(true);
}
