/*
 * Builds a picture button that carries a small menu with the "X", and slides it across the screen
 * horizontally instead of vertically. init() succeeds even when a part is missing and leaves the
 * matching pointer null; prepareAndShow() reads those pointers to decide whether opening is
 * possible. The handlers share one stored flag with it: a tap on the picture sets the flag, and
 * later calls of prepareAndShow() then do nothing. Calling show() directly would bypass both
 * checks.
 */
#include "popups/PopupCrossPromote.h"

#include "app/SoundManager.h"
#include "engine/actions/ActionInterval.h"
#include "engine/text/Label.h"
#include "engine/widgets/Button.h"
#include "engine/widgets/Menu.h"
#include "engine/widgets/MenuItemLabel.h"
#include "platform/GAManager.h"
#include "platform/NativeUtils.h"
#include "storage/UserDefaultEnc.h"

namespace
{

constexpr const char* CLOSE_FONT = "fonts/arial.ttf";
constexpr float CLOSE_FONT_SIZE = 50.0f;
// The "X" sits this far in from the picture's top-right corner.
constexpr float CLOSE_INSET = 80.0f;

} // namespace

PopupCrossPromote* PopupCrossPromote::create()
{
    auto* popup = new PopupCrossPromote();
    return engine::autoreleaseIfInit(popup, popup->init());
}

bool PopupCrossPromote::init()
{
    if (!BasePopup::init())
        return false;
    // Without the picture there is nothing to advertise, without the X no way out: prepareAndShow
    // then opens nothing.
    adButton = engine::ui::Button::create(AD_PICTURE, "", "", engine::ui::TextureResType::LOCAL);
    // Returning true still hands the caller a usable object; closeItem is null here as well, as it
    // is created further down.
    if (adButton == nullptr)
        return true;
    // A zoom of zero keeps the picture from growing while it is pressed.
    adButton->setZoomScale(0.0f);
    adButton->setPosition(engine::Vec2(visibleSize.width / 2.0f, visibleSize.height / 2.0f));
    adButton->addClickEventListener([this](engine::Ref* sender) { onBannerClick(sender); });
    addChild(adButton);

    engine::Label* x = engine::Label::createWithTTF(engine::TTFConfig(CLOSE_FONT, CLOSE_FONT_SIZE, 1), "X");
    if (x == nullptr)
        return true;
    x->enableOutline(engine::Color4B(255, 0, 0, 255), 1);
    closeItem = engine::MenuItemLabel::create(x, [this](engine::Ref* sender) { onClosePopupClick(sender); });
    const engine::Size& picture = adButton->getContentSize();
    // Measured from the picture's lower-left corner: on a 640 x 960 picture the "X" is placed at
    // (560, 880).
    closeItem->setPosition(engine::Vec2(picture.width - CLOSE_INSET, picture.height - CLOSE_INSET));
    engine::Menu* menu = engine::Menu::create(closeItem);
    // A menu's own position is added to that of its items, and by default it is not zero; without
    // this the "X" would be shifted away from the corner.
    menu->setPosition(engine::Vec2());
    adButton->addChild(menu);
    return true;
}

void PopupCrossPromote::prepareAndShow()
{
    // The flag defaults to false, so the popup can open until the first tap is recorded.
    if (adButton != nullptr && closeItem != nullptr &&
        !UserDefaultEnc::getInstance()->getBoolForKey(STORING_KEY_IS_CLICKED_CROSS_BANNER, false))
        show();
}

void PopupCrossPromote::onBannerClick(engine::Ref*)
{
    GAManager::getInstance()->trackingEvent("UX", "CrossProPopup_Btn_Banner", 1.0);
    SoundManager::getInstance()->playSoundEffectBtnClick();
    NativeUtils::openURL();
    // Marked whether or not the platform could open the address; the popup stays open.
    UserDefaultEnc::getInstance()->setBoolForKey(STORING_KEY_IS_CLICKED_CROSS_BANNER, true);
}

void PopupCrossPromote::onClosePopupClick(engine::Ref*)
{
    GAManager::getInstance()->trackingEvent("UX", "CrossProPopup_Btn_Cancel", 1.0);
    SoundManager::getInstance()->playSoundEffectBtnClick();
    hide();
}

std::vector<engine::FiniteTimeAction*> PopupCrossPromote::animationShowPopup()
{
    // The base's reset() leaves the opacity at 0 and this opening has no fade, so full opacity is
    // set directly.
    setOpacity(255);
    setScale(1.0f);
    // With a visible width of 640 the popup runs from x = -640 to 0, and the closing takes it on
    // to 640. The next opening therefore has to put it back on the left first.
    setPosition(engine::Vec2(-visibleSize.width, 0.0f));
    return {engine::MoveTo::create(SLIDE_DURATION, engine::Vec2(0.0f, 0.0f))};
}

std::vector<engine::FiniteTimeAction*> PopupCrossPromote::animationHidePopup()
{
    return {engine::MoveBy::create(SLIDE_DURATION, engine::Vec2(visibleSize.width, 0.0f))};
}
