#pragma once
// How every screen makes its sprites, labels and buttons. A picture name is looked up first
// among the frames of the sprite sheets loaded into the sprite-frame cache, and only then taken
// as a picture file (through the file search paths). Static operations; main thread only.
//
// Everything returned is a node already in the autorelease pool: it lives while a parent holds it.

#include "engine/widgets/Button.h"
#include "engine/text/Label.h"
#include "engine/base/Types.h"

#include <string>

namespace engine
{
class Sprite;
}
class ButtonOpacity;

class Util
{
  public:
    // nullptr for an empty name or a picture that is neither a frame nor a loadable file
    // (position then not set).
    static engine::Sprite* createSprite(const std::string& name, const engine::Vec2& position);
    // PLIST when the sprite-frame cache has a frame of exactly that name, else LOCAL.
    static engine::ui::TextureResType getTextureResType(const std::string& name);
    static engine::ui::TextureResType getDefaultTextureResType();
    // Shows the frame of that name, or else the picture file (unchanged when neither loads).
    static void changeTexture(engine::Sprite* sprite, const std::string& name);

    // The font kind comes from the path, case-insensitively: containing ".fnt" (tested first) a
    // bitmap font (size > 0 sets its size; 0 keeps the font's own), else containing ".ttf" a
    // TrueType font of `size`, else a system font of that name and `size`. nullptr when the label
    // cannot be made.
    static engine::Label* createLabel(const engine::Vec2& position, const std::string& fontPath,
                                      const std::string& text, float size,
                                      engine::TextHAlignment hAlignment = engine::TextHAlignment::CENTER,
                                      engine::TextVAlignment vAlignment = engine::TextVAlignment::CENTER);
    // Another font of the same kind (by the path, as createLabel), keeping the label's size.
    static void changeLabelFontPath(engine::Label* label, const std::string& fontPath);

    // A ButtonOpacity (sheet frames when `normal` is a frame), not zooming when pressed, at
    // `position`, clicking `callback`, cascading opacity and colour to its children. With a
    // non-empty `icon`: the icon sprite centred on it and the scale `iconScale` (replacing
    // `scale`). nullptr when the normal picture cannot be loaded.
    static ButtonOpacity* createButton(const std::string& normal, const std::string& pressed,
                                       const std::string& disabled, const engine::Vec2& position, float scale,
                                       engine::ui::Button::ccWidgetClickCallback callback, const std::string& icon = "",
                                       float iconScale = 1.0f);
    // Adds a sprite of `icon` at the button's centre; the button unchanged when `icon` is empty
    // or does not load. Returns `button`.
    static engine::ui::Button* addSpriteToButton(engine::ui::Button* button, const std::string& icon);

    // A square of the board cell size (ResolutionManager).
    static engine::Size getCellSize();
    // Six hex digits "rrggbb" (no '#'). Components that cannot be read are 0.
    static engine::Color3B colorWithHexString(const std::string& hex);
};
