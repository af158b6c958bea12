#pragma once
// A two-state button (sound on/off...): state true shows the normal pictures, false the selected
// ones. A completed tap flips the state before the click listener runs, so the listener reads the
// new state; sliding off the button before lifting, or a touch cancelled by the system (the app
// paused, the button taken off the scene), changes nothing and reports CANCELED.
//
// Pictures per state (all with one source kind: sheet frames when the normal image is a frame of
// the sprite-frame cache at init, else picture files):
//   true:  normal = normal image,   pressed = disabled = normal image disabled
//   false: normal = selected image, pressed = disabled = selected image disabled
// Reference counted like every node; main thread only.

#include "engine/widgets/Button.h"

#include <string>

class ToggleButton : public engine::ui::Button
{
  public:
    // nullptr when init fails (the normal picture does not load).
    static ToggleButton* create(const std::string& normalImage, const std::string& selectedImage,
                                const std::string& normalImageDisabled = "",
                                const std::string& selectedImageDisabled = "");

    using Button::init;
    virtual bool init(const std::string& normalImage, const std::string& selectedImage,
                      const std::string& normalImageDisabled, const std::string& selectedImageDisabled);

    // Replace the stored names; the pictures shown change at the next state change.
    void setNormalImageDisabled(const std::string& name);
    void setSelectedImageDisabled(const std::string& name);

    bool isToggle() const;
    // A different state is stored and its pictures loaded; the same state does nothing.
    void setToggle(bool toggle);
    // Flips the state, loads its pictures and returns the new state.
    bool revertToggle();

    // Highlighted = the pressed look, normal otherwise; unlike the engine button it never shows
    // the disabled look.
    void setHighlighted(bool highlighted) override;
    // Disabling first loads, as disabled picture, the OTHER state's disabled image.
    void setEnabled(bool enabled) override;

  protected:
    ToggleButton() = default;

    // Began and moved are the engine button's own (hit test, highlight, reports).
    void onTouchEnded(engine::Touch* touch, engine::Event* event) override;
    void onTouchCancelled(engine::Touch* touch, engine::Event* event) override;

  private:
    void loadStatePictures();

    bool toggle = true;
    std::string normalImage;
    std::string selectedImage;
    std::string normalImageDisabled;
    std::string selectedImageDisabled;
    engine::ui::TextureResType textureResType = engine::ui::TextureResType::LOCAL;
};
