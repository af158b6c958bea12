#pragma once
// The cross-promotion popup: a full-screen picture advertising the maker's other game, with a
// red-outlined "X" near its top-right corner. It slides in from the left and out to the right.
// A tap on the picture opens the advertised game (the Java side knows the address) and marks the
// popup as used ("storing_key_is_clicked_cross_banner"): it stays open then, and never opens
// again, also after restarts. The "X" closes it.
//
// Made once by the gameplay scene and reused; main thread only.

#include "popups/BasePopupShowFomBtm.h"

namespace engine
{
class MenuItemLabel;
namespace ui
{
class Button;
}
} // namespace engine

class PopupCrossPromote : public BasePopupShowFomBtm
{
  public:
    static constexpr const char* STORING_KEY_IS_CLICKED_CROSS_BANNER = "storing_key_is_clicked_cross_banner";
    static constexpr const char* AD_PICTURE = "full-ads2.png";

    // Without its picture or the X's font the popup never opens: nothing to show, or no way out.
    static PopupCrossPromote* create();
    bool init() override;

    // Opens the popup unless its picture has been tapped before.
    void prepareAndShow();
    void onBannerClick(engine::Ref* sender);
    void onClosePopupClick(engine::Ref* sender);

    std::vector<engine::FiniteTimeAction*> animationShowPopup() override;
    std::vector<engine::FiniteTimeAction*> animationHidePopup() override;

    engine::ui::Button* getAdButton() const
    {
        return adButton;
    }
    engine::MenuItemLabel* getCloseItem() const
    {
        return closeItem;
    }

  protected:
    PopupCrossPromote() = default;

  private:
    engine::ui::Button* adButton = nullptr; // child
    engine::MenuItemLabel* closeItem = nullptr;
};
