/*
 * Gathers the picture, the question and both buttons under one box node, so that a single scale
 * fits them all to the board's width. The tree is built once in init() and reused;
 * prepareAndShow() merely opens it through the base's show(). Each button's callback captures the
 * popup and ends in hide(), after its own tracking, sound and side effects.
 */
#include "popups/PopupConfirmQuit.h"

#include "app/SoundManager.h"
#include "core/ResolutionManager.h"
#include "engine/runtime/Director.h"
#include "engine/scene/Sprite.h"
#include "engine/text/Label.h"
#include "platform/GAManager.h"
#include "platform/NativeUtils.h"
#include "storage/UserDefaultEnc.h"
#include "ui/ButtonOpacity.h"
#include "ui/Util.h"

namespace
{

constexpr const char* FONT = "fonts/HelveticaNeue-Light.ttf";
constexpr float QUESTION_FONT_SIZE = 36.0f;
// These offsets are in the box's unscaled units, from the box's origin; with a box scale of about
// 1.09, YES lands some 120 units to the right rather than 110.
constexpr engine::Vec2 QUESTION_POSITION{0.0f, 60.0f};
constexpr engine::Vec2 YES_POSITION{110.0f, -100.0f};
constexpr engine::Vec2 NO_POSITION{-110.0f, -100.0f};
// The box spans the board's ten cells and 10 units on either side.
constexpr float BOARD_CELLS = 10.0f;
constexpr float BOARD_MARGIN = 20.0f;

} // namespace

PopupConfirmQuit* PopupConfirmQuit::create()
{
    auto* popup = new PopupConfirmQuit();
    return engine::autoreleaseIfInit(popup, popup->init());
}

bool PopupConfirmQuit::init()
{
    if (!BasePopup::init())
        return false;
    contentBox = engine::Node::create();
    // Half the visible size, not the visible centre: the box ignores the visible origin.
    contentBox->setPosition(engine::Vec2(visibleSize.width / 2.0f, visibleSize.height / 2.0f));
    contentBox->setContentSize(engine::Size(BOX_WIDTH, BOX_HEIGHT));
    // For a cell size of 60 this gives (10 * 60 + 20) / 570, about 1.09, so the box becomes 620
    // wide and about 381 high. The cell size is read only here, so a later change of it does not
    // resize the box.
    contentBox->setScale((BOARD_CELLS * ResolutionManager::getInstance()->getCellSize() + BOARD_MARGIN) / BOX_WIDTH);
    addChild(contentBox);

    // A picture or the font that cannot be loaded leaves its element out.
    if (engine::Sprite* background = Util::createSprite("box_quit.png", engine::Vec2()))
    {
        const engine::Size& picture = background->getContentSize();
        // Width and height are stretched separately, so a 1140 x 350 picture gets scales 0.5 and
        // 1. An empty picture keeps its own scale, which avoids a division by zero.
        if (picture.width > 0.0f && picture.height > 0.0f)
            background->setScale(BOX_WIDTH / picture.width, BOX_HEIGHT / picture.height);
        // Added before the label and the buttons, so at equal z-order it is drawn beneath them.
        contentBox->addChild(background, 0, -1);
    }
    questionLabel = Util::createLabel(QUESTION_POSITION, FONT, QUESTION, QUESTION_FONT_SIZE);
    if (questionLabel != nullptr)
    {
        questionLabel->setTextColor(engine::Color4B(0, 0, 0, 255));
        contentBox->addChild(questionLabel);
    }
    yesButton = Util::createButton("btn_YES.png", "", "", YES_POSITION, 1.0f,
                                   [this](engine::Ref* sender) { onOKClick(sender); });
    noButton = Util::createButton("btn_NO.png", "", "", NO_POSITION, 1.0f,
                                  [this](engine::Ref* sender) { onClosePopupClick(sender); });
    for (ButtonOpacity* button : {yesButton, noButton})
    {
        if (button != nullptr)
            contentBox->addChild(button);
    }
    return true;
}

void PopupConfirmQuit::prepareAndShow()
{
    show();
}

void PopupConfirmQuit::onOKClick(engine::Ref*)
{
    GAManager::getInstance()->trackingEvent("UX", "QuitPopup_Btn_Yes", 1.0);
    UserDefaultEnc::getInstance()->storingAllStringMap();
    SoundManager::getInstance()->playSoundEffectBtnClick();
    // This only starts the closing slide; the next line asks the application to end without
    // waiting for it.
    hide();
    engine::Director::getInstance()->end();
}

void PopupConfirmQuit::onClosePopupClick(engine::Ref*)
{
    NativeUtils::hideInHouseAd();
    GAManager::getInstance()->trackingEvent("UX", "QuitPopup_Btn_No", 1.0);
    SoundManager::getInstance()->playSoundEffectBtnClick();
    hide();
}
