/*
 * Builds and alters sprites, labels and buttons from plain names, choosing the engine call by what
 * the name is. Picture names are looked up in the sprite-frame cache: a hit is used as a sheet
 * frame, anything else as a file, so a sheet must be in the cache before its frames are asked for.
 * Font names are sorted by their extension. The functions that create objects return null on
 * failure, so callers must check.
 */
#include "ui/Util.h"

#include "core/ResolutionManager.h"
#include "engine/scene/Sprite.h"
#include "engine/render/SpriteFrameCache.h"
#include "ui/ButtonOpacity.h"
#include "ui/Helper4String.h"

#include <cstdio>
#include <utility>

using engine::ui::TextureResType;

namespace
{

enum class FontKind
{
    Bitmap,
    TrueType,
    System,
};

// Lower-casing first makes the match ignore case, and the extension may stand anywhere in the
// path: "Fonts/Main.TTF" gives TrueType, while a bare name such as "Arial" gives System.
FontKind fontKindOf(const std::string& fontPath)
{
    const std::string lower = Helper4String::upcaseOrLowcaseString(fontPath, 0);
    if (Helper4String::isStringContain(lower, ".fnt"))
        return FontKind::Bitmap;
    if (Helper4String::isStringContain(lower, ".ttf"))
        return FontKind::TrueType;
    return FontKind::System;
}

bool isFrame(const std::string& name)
{
    return engine::SpriteFrameCache::getInstance().hasSpriteFrame(name);
}

} // namespace

engine::Sprite* Util::createSprite(const std::string& name, const engine::Vec2& position)
{
    if (name.empty())
        return nullptr;
    engine::Sprite* sprite =
        isFrame(name) ? engine::Sprite::createWithSpriteFrameName(name) : engine::Sprite::create(name);
    if (sprite != nullptr)
        sprite->setPosition(position);
    return sprite;
}

TextureResType Util::getTextureResType(const std::string& name)
{
    return isFrame(name) ? TextureResType::PLIST : TextureResType::LOCAL;
}

TextureResType Util::getDefaultTextureResType()
{
    return TextureResType::LOCAL;
}

void Util::changeTexture(engine::Sprite* sprite, const std::string& name)
{
    if (sprite == nullptr)
        return;
    if (isFrame(name))
        sprite->setSpriteFrame(name);
    else
        sprite->setTexture(name);
}

engine::Label* Util::createLabel(const engine::Vec2& position, const std::string& fontPath, const std::string& text,
                                 float size, engine::TextHAlignment hAlignment, engine::TextVAlignment vAlignment)
{
    engine::Label* label = nullptr;
    switch (fontKindOf(fontPath))
    {
    case FontKind::Bitmap:
        // The left alignment here is provisional; the requested one is set below, as for the other
        // font kinds.
        label = engine::Label::createWithBMFont(fontPath, text, engine::TextHAlignment::LEFT, 0, engine::Vec2());
        if (label != nullptr && size > 0.0f)
            label->setBMFontSize(size);
        break;
    case FontKind::TrueType:
        label = engine::Label::createWithTTF(text, fontPath, size);
        break;
    case FontKind::System:
        label = engine::Label::createWithSystemFont(text, fontPath, size);
        break;
    }
    if (label == nullptr)
        return nullptr;
    label->setPosition(position);
    label->setHorizontalAlignment(hAlignment);
    label->setVerticalAlignment(vAlignment);
    return label;
}

void Util::changeLabelFontPath(engine::Label* label, const std::string& fontPath)
{
    if (label == nullptr)
        return;
    switch (fontKindOf(fontPath))
    {
    case FontKind::Bitmap: {
        // Read before the font changes and set again after, so the text keeps its size whatever
        // the change does to it.
        const float size = label->getBMFontSize();
        label->setBMFontFilePath(fontPath, engine::Vec2());
        label->setBMFontSize(size);
        break;
    }
    case FontKind::TrueType: {
        // Starting from the label's current configuration carries its other settings over to the
        // new font file.
        engine::TTFConfig config = label->getTTFConfig();
        config.fontFilePath = fontPath;
        label->setTTFConfig(config);
        break;
    }
    case FontKind::System: {
        const float size = label->getSystemFontSize();
        label->setSystemFontName(fontPath);
        label->setSystemFontSize(size);
        break;
    }
    }
}

ButtonOpacity* Util::createButton(const std::string& normal, const std::string& pressed, const std::string& disabled,
                                  const engine::Vec2& position, float scale,
                                  engine::ui::Button::ccWidgetClickCallback callback, const std::string& icon,
                                  float iconScale)
{
    // The source kind comes from the normal picture alone, so the pressed and disabled ones must
    // be of the same kind.
    ButtonOpacity* button = ButtonOpacity::create(normal, pressed, disabled, getTextureResType(normal));
    if (button == nullptr)
        return nullptr;
    button->setZoomScale(0.0f);
    button->setPosition(position);
    button->addClickEventListener(std::move(callback));
    button->setScale(scale);
    // Children follow the button's opacity and colour, so the icon dims with it when pressed.
    button->setCascadeOpacityEnabled(true);
    button->setCascadeColorEnabled(true);
    if (!icon.empty())
    {
        addSpriteToButton(button, icon);
        button->setScale(iconScale);
    }
    return button;
}

engine::ui::Button* Util::addSpriteToButton(engine::ui::Button* button, const std::string& icon)
{
    if (button == nullptr)
        return nullptr;
    engine::Sprite* sprite = createSprite(icon, engine::Vec2());
    if (sprite == nullptr)
        return button;
    // Half the button's size centres the icon: on a 120 by 80 button it sits at (60, 40).
    const engine::Size& size = button->getContentSize();
    sprite->setPosition(engine::Vec2(size.width * 0.5f, size.height * 0.5f));
    button->addChild(sprite);
    return button;
}

engine::Size Util::getCellSize()
{
    const float side = ResolutionManager::getInstance()->getCellSize();
    return engine::Size(side, side);
}

engine::Color3B Util::colorWithHexString(const std::string& hex)
{
    // A channel stays zero when the scan ends before reaching it: "FF8000" gives 255, 128, 0 and
    // the shorter "40FF" gives 64, 255, 0. A leading "#" stops the scan at once, which gives
    // black.
    unsigned red = 0;
    unsigned green = 0;
    unsigned blue = 0;
    std::sscanf(hex.c_str(), "%02x%02x%02x", &red, &green, &blue);
    engine::Color3B color;
    color.r = static_cast<uint8_t>(red);
    color.g = static_cast<uint8_t>(green);
    color.b = static_cast<uint8_t>(blue);
    return color;
}
