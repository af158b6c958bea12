#pragma once
// A popup that slides up from below the screen and back down, instead of zooming. Every opening
// starts from full opacity and scale 1, one visible height below its place; it reaches its place
// in 0.2 s, and the closing moves it one visible height down in 0.2 s.

#include "popups/BasePopup.h"

class BasePopupShowFomBtm : public BasePopup
{
  public:
    static BasePopupShowFomBtm* create();

    std::vector<engine::FiniteTimeAction*> animationShowPopup() override;
    std::vector<engine::FiniteTimeAction*> animationHidePopup() override;

    // Seconds the slide takes either way.
    static constexpr float SLIDE_DURATION = 0.2f;

  protected:
    BasePopupShowFomBtm() = default;
};
