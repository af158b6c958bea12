#pragma once
// A button that shows "pressed" by dimming itself when it has no pressed picture, and greys its
// icon children while disabled.
//
// Pressed without a pressed picture: the opacity at that moment is saved (255 when the button is
// running an action, which may be animating its opacity) and the button shows the saved opacity
// minus 80, wrapped to 8 bits (175 from 255); back to normal restores the saved opacity. With a
// pressed picture the opacity never changes. Disabled: every direct child that is a sprite (the
// icons; the button's own pictures are not direct children) gets the grey-scale program; enabled
// again: the standard one. Reference counted like every node; main thread only.

#include "engine/widgets/Button.h"

#include <cstdint>
#include <string>

class ButtonOpacity : public engine::ui::Button
{
  public:
    // nullptr when the engine button cannot be initialised (the normal picture does not load).
    // An empty pressed picture gives the dimming look.
    static ButtonOpacity* create(const std::string& normalImage, const std::string& pressedImage,
                                 const std::string& disabledImage,
                                 engine::ui::TextureResType sourceKind = engine::ui::TextureResType::LOCAL);

  protected:
    ButtonOpacity() = default;

    void onPressStateChangedToNormal() override;
    void onPressStateChangedToPressed() override;
    void onPressStateChangedToDisabled() override;

  private:
    // Grey-scale (true) or standard (false) program on every direct sprite child.
    void setIconsGrey(bool grey);

    int savedOpacity = 255;
};
