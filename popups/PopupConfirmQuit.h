#pragma once
// The quit confirmation: "ARE YOU SURE YOU WANT TO / LEAVE THIS GAME?" with YES and NO, sliding up
// from the bottom. YES writes the settings store out and ends the application; NO hides the
// in-house advertisement and closes the popup. The box is as wide as the ten-cell board plus 20,
// centred on half the visible size.
//
// Made once by the main menu and reused; main thread only.

#include "popups/BasePopupShowFomBtm.h"

namespace engine
{
class Label;
}
class ButtonOpacity;

class PopupConfirmQuit : public BasePopupShowFomBtm
{
  public:
    static constexpr const char* QUESTION = "ARE YOU SURE YOU WANT TO\nLEAVE THIS GAME?";
    // The box's own size, before it is scaled to the board's width.
    static constexpr float BOX_WIDTH = 570.0f;
    static constexpr float BOX_HEIGHT = 350.0f;

    // A picture or the font that cannot be loaded leaves its element out (its getter gives nullptr).
    static PopupConfirmQuit* create();
    bool init() override;

    void prepareAndShow();
    // YES: the settings are written before the application is asked to end.
    void onOKClick(engine::Ref* sender);
    // NO.
    void onClosePopupClick(engine::Ref* sender);

    engine::Node* getContentBox() const
    {
        return contentBox;
    }
    engine::Label* getQuestionLabel() const
    {
        return questionLabel;
    }
    ButtonOpacity* getYesButton() const
    {
        return yesButton;
    }
    ButtonOpacity* getNoButton() const
    {
        return noButton;
    }

  protected:
    PopupConfirmQuit() = default;

  private:
    engine::Node* contentBox = nullptr; // child
    engine::Label* questionLabel = nullptr;
    ButtonOpacity* yesButton = nullptr;
    ButtonOpacity* noButton = nullptr;
};
