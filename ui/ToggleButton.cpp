/*
 * Keeps one boolean state and four picture names, and reloads the engine button's textures when
 * the state changes. A touch that ends while the button is highlighted reports the end, flips the
 * state, loads the new pictures and then fires the click, in that order; one that ends
 * unhighlighted or is cancelled leaves the state alone. Whether the names mean sheet frames or
 * files is settled in init and used for every later load.
 */
#include "ui/ToggleButton.h"

#include "engine/render/SpriteFrameCache.h"

using engine::ui::BrightStyle;
using engine::ui::TouchEventType;

ToggleButton* ToggleButton::create(const std::string& normalImage, const std::string& selectedImage,
                                   const std::string& normalImageDisabled, const std::string& selectedImageDisabled)
{
    auto* button = new ToggleButton();
    if (!button->init(normalImage, selectedImage, normalImageDisabled, selectedImageDisabled))
    {
        button->release();
        return nullptr;
    }
    button->autorelease();
    return button;
}

bool ToggleButton::init(const std::string& normal, const std::string& selected, const std::string& normalDisabled,
                        const std::string& selectedDisabled)
{
    // Only the normal image is looked up, so the other three names must come from the same kind of
    // source.
    if (engine::SpriteFrameCache::getInstance().hasSpriteFrame(normal))
        textureResType = engine::ui::TextureResType::PLIST;
    const bool ok = Button::init(normal, normalDisabled, normalDisabled, textureResType);
    normalImage = normal;
    selectedImage = selected;
    normalImageDisabled = normalDisabled;
    selectedImageDisabled = selectedDisabled;
    return ok;
}

void ToggleButton::setNormalImageDisabled(const std::string& name)
{
    normalImageDisabled = name;
}

void ToggleButton::setSelectedImageDisabled(const std::string& name)
{
    selectedImageDisabled = name;
}

bool ToggleButton::isToggle() const
{
    return toggle;
}

void ToggleButton::loadStatePictures()
{
    if (toggle)
        loadTextures(normalImage, normalImageDisabled, normalImageDisabled, textureResType);
    else
        loadTextures(selectedImage, selectedImageDisabled, selectedImageDisabled, textureResType);
}

void ToggleButton::setToggle(bool newToggle)
{
    if (newToggle == toggle)
        return;
    toggle = newToggle;
    loadStatePictures();
}

bool ToggleButton::revertToggle()
{
    toggle = !toggle;
    loadStatePictures();
    return toggle;
}

void ToggleButton::setHighlighted(bool highlighted)
{
    if (highlighted == highlighted_)
        return;
    highlighted_ = highlighted;
    setBrightStyle(highlighted ? BrightStyle::HIGHLIGHT : BrightStyle::NORMAL);
}

void ToggleButton::setEnabled(bool enabled)
{
    if (enabled == isEnabled())
        return;
    // The picture is loaded before the engine button switches, so it is in place when the disabled
    // look appears.
    if (!enabled)
        loadTextureDisabled(toggle ? selectedImageDisabled : normalImageDisabled, textureResType);
    Button::setEnabled(enabled);
}

void ToggleButton::onTouchEnded(engine::Touch* touch, engine::Event*)
{
    engine::RefPtr<ToggleButton> self(this); // a click listener may remove the button
    propagateTouchEvent(TouchEventType::ENDED, touch);
    // The highlight tells whether the finger is still on the button, so it must be read before it
    // is cleared below. From state true, a tap stores false, loads the selected pictures, and the
    // listener then gets false from isToggle().
    if (isHighlighted())
    {
        revertToggle();
        releaseUpEvent();
    }
    else
    {
        cancelUpEvent();
    }
    // Checked again because the click listener may already have cleared the highlight.
    if (isHighlighted())
    {
        setHighlighted(false);
        setBrightStyle(BrightStyle::NORMAL);
    }
}

void ToggleButton::onTouchCancelled(engine::Touch* touch, engine::Event*)
{
    engine::RefPtr<ToggleButton> self(this);
    propagateTouchEvent(TouchEventType::CANCELED, touch);
    // The state stays: the system cancels a touch when the app pauses or the button leaves the
    // scene, and a flip nobody clicked would leave the toggle showing what its owner never set.
    cancelUpEvent();
    // Without this the button would keep its pressed look until the next touch.
    setHighlighted(false);
}
