#pragma once
// The pause popup: slides up from the bottom with four buttons around the centre (rate the app,
// switch the colour theme, switch sound effects, resume) and, under them, a banner for the
// sister puzzle game that is hidden at every opening once it has been tapped.
//
// Stored settings (UserDefaultEnc): "storing_key_is_clicked_banner_varnow_puzzle" (set by a tap
// on the banner); the sound switch and the theme through SoundManager and ThemeManager.
// Every button plays the click sound; every one but the banner sends a "UX" analytics event.
// Resume also hides the in-house banner over the running scene (SDKOrv::PromoteManager).
//
// Made once by the gameplay scene and reused; the opener may add a popup listener after
// prepareAndShow, which hears that opening only. Main thread only.

#include "engine/widgets/Button.h"
#include "popups/BasePopupShowFomBtm.h"

class ButtonOpacity;
class PopupHost;
class ToggleButton;

class PopupPause : public BasePopupShowFomBtm
{
  public:
    static constexpr const char* STORING_KEY_IS_CLICKED_BANNER = "storing_key_is_clicked_banner_varnow_puzzle";

    // A picture that cannot be loaded leaves its button out (its getter gives nullptr).
    static PopupPause* create();
    bool init() override;

    // Opens the popup for `scene` (not owned; may be null) and shows the sound switch, the banner
    // and the theme button as they are now. `mode` is not used (callers pass 3).
    void prepareAndShow(PopupHost* scene, int mode);
    // The theme button's pictures for the current theme: light-mode in Light, night-mode otherwise.
    void checkAndReloadBtnChangeThemeSpr();

    // The button actions.
    void onResumeClick(engine::Ref* sender);
    void onRateClick(engine::Ref* sender);
    void onChangeThemeClicked(engine::Ref* sender);
    // The switch flips when the finger goes down (the touch-began report); when the touch ends,
    // however it ends (lifted on or off the button, cancelled), the toggle is set to the switch,
    // so its picture always shows the setting.
    void onSoundToggleClick(engine::Ref* sender, engine::ui::TouchEventType type);
    void onBannerVarnowPuzzleClicked(engine::Ref* sender);

    PopupHost* getScene() const
    {
        return scene;
    }
    ToggleButton* getSoundToggle() const
    {
        return soundToggle;
    }
    ButtonOpacity* getThemeButton() const
    {
        return themeButton;
    }
    ButtonOpacity* getBannerButton() const
    {
        return bannerButton;
    }
    ButtonOpacity* getRateButton() const
    {
        return rateButton;
    }
    ButtonOpacity* getResumeButton() const
    {
        return resumeButton;
    }

  protected:
    PopupPause() = default;

  private:
    PopupHost* scene = nullptr;           // not owned
    ToggleButton* soundToggle = nullptr;  // descendant
    ButtonOpacity* themeButton = nullptr; // descendant
    ButtonOpacity* bannerButton = nullptr;
    ButtonOpacity* rateButton = nullptr;
    ButtonOpacity* resumeButton = nullptr;
};
