#include "popups/PopupPause.h"

#include "app/BuildSettings.h"
#include "app/SoundManager.h"
#include "app/ThemeManager.h"
#include "core/rules/GameEvents.h"
#include "engine/events/EventDispatcher.h"
#include "engine/runtime/Application.h"
#include "engine/runtime/Director.h"
#include "engine/scene/Sprite.h"
#include "platform/GAManager.h"
#include "platform/NativeUtils.h"
#include "promotion/PromoteManager.h"
#include "storage/UserDefaultEnc.h"
#include "ui/ButtonOpacity.h"
#include "ui/ToggleButton.h"
#include "ui/Util.h"

namespace
{

// The picture set of the theme button per theme: normal, then pressed and disabled.
struct ThemeButtonPictures
{
    const char* normal;
    const char* pressed;
};
constexpr ThemeButtonPictures LIGHT_THEME_BUTTON{"btn_lightmode_0.png", "btn_lightmode_1.png"};
constexpr ThemeButtonPictures DARK_THEME_BUTTON{"btn_nightmode_0.png", "btn_nightmode_1.png"};

// The content sits this far above the visible centre.
constexpr float CONTENT_RAISE = 40.0f;
// Gap between the four corner buttons, and from the resume button down to the banner.
constexpr float BUTTON_GAP = 5.0f;
constexpr float BANNER_DROP = 200.0f;
// The size of the sound buttons' art.
constexpr engine::Size CORNER_BUTTON_ART{160.0f, 160.0f};

void trackUx(const char* action)
{
    GAManager::getInstance()->trackingEvent("UX", action, 1.0);
}

} // namespace

PopupPause* PopupPause::create()
{
    auto* popup = new PopupPause();
    return engine::autoreleaseIfInit(popup, popup->init());
}

bool PopupPause::init()
{
    if (!BasePopup::init())
        return false;
    engine::Node* content = engine::Node::create();
    content->setCascadeOpacityEnabled(true);
    content->setPosition(visibleOrigin + engine::Vec2(visibleSize.width / 2.0f, visibleSize.height / 2.0f) +
                         engine::Vec2(0.0f, CONTENT_RAISE));
    addChild(content);

    // The corner buttons are laid out on the size of the sound picture (the art's size when that
    // picture is missing, so the other buttons still sit apart).
    engine::Sprite* measure = Util::createSprite("btn_sound_off.png", engine::Vec2());
    const engine::Size corner = measure != nullptr ? measure->getContentSize() : CORNER_BUTTON_ART;
    const float dx = corner.width / 2.0f + BUTTON_GAP;
    const float dy = corner.height / 2.0f + BUTTON_GAP;

    // A picture that cannot be loaded leaves its button out; the popup still opens and closes.
    rateButton = Util::createButton("bt_rate__new.png", "", "", engine::Vec2(-dx, dy), 0.5f,
                                    [this](engine::Ref* sender) { onRateClick(sender); });
    themeButton = ButtonOpacity::create("", "", "");
    soundToggle =
        ToggleButton::create("btn_sound_on.png", "btn_sound_off.png", "btn_sound_on_1.png", "btn_sound_off_1.png");
    resumeButton = Util::createButton("btn_playon_0.png", "btn_playon_1.png", "", engine::Vec2(dx, -dy), 1.0f,
                                      [this](engine::Ref* sender) { onResumeClick(sender); });
    bannerButton = Util::createButton("320x90_new.png", "", "", engine::Vec2(0.0f, -dy - BANNER_DROP), 1.0f,
                                      [this](engine::Ref* sender) { onBannerVarnowPuzzleClicked(sender); });

    if (themeButton != nullptr)
    {
        // The theme button gets its pictures at each opening; until then it has none.
        themeButton->setZoomScale(0.0f);
        themeButton->setCascadeOpacityEnabled(true);
        themeButton->setPosition(engine::Vec2(dx, dy));
        themeButton->addClickEventListener([this](engine::Ref* sender) { onChangeThemeClicked(sender); });
    }
    if (soundToggle != nullptr)
    {
        soundToggle->setPosition(engine::Vec2(-dx, -dy));
        soundToggle->setCascadeOpacityEnabled(true);
        soundToggle->addTouchEventListener(
            [this](engine::Ref* sender, engine::ui::TouchEventType type) { onSoundToggleClick(sender, type); });
    }
    for (engine::Node* button : {static_cast<engine::Node*>(rateButton), static_cast<engine::Node*>(themeButton),
                                 static_cast<engine::Node*>(soundToggle), static_cast<engine::Node*>(resumeButton),
                                 static_cast<engine::Node*>(bannerButton)})
    {
        if (button != nullptr)
            content->addChild(button);
    }
    return true;
}

void PopupPause::prepareAndShow(PopupHost* openingScene, int /*mode*/)
{
    show();
    scene = openingScene;
    if (soundToggle != nullptr)
        soundToggle->setToggle(SoundManager::getInstance()->getCanPlaySoundEffect());
    if (bannerButton != nullptr && UserDefaultEnc::getInstance()->getBoolForKey(STORING_KEY_IS_CLICKED_BANNER, false))
        bannerButton->setVisible(false);
    checkAndReloadBtnChangeThemeSpr();
}

void PopupPause::checkAndReloadBtnChangeThemeSpr()
{
    if (themeButton == nullptr)
        return;
    const ThemeButtonPictures& pictures =
        ThemeManager::getInstance()->getCurrentTheme() == ThemeType::Light ? LIGHT_THEME_BUTTON : DARK_THEME_BUTTON;
    themeButton->loadTextures(pictures.normal, pictures.pressed, pictures.pressed,
                              Util::getTextureResType(pictures.normal));
}

void PopupPause::onResumeClick(engine::Ref*)
{
    trackUx("Pause_Btn_Resume");
    SoundManager::getInstance()->playSoundEffectBtnClick();
    SDKOrv::PromoteManager::onPauseResume();
    hide();
}

void PopupPause::onRateClick(engine::Ref*)
{
    trackUx("Pause_Btn_Rate");
    SoundManager::getInstance()->playSoundEffectBtnClick();
    NativeUtils::rateApp();
}

void PopupPause::onChangeThemeClicked(engine::Ref*)
{
    trackUx("Pause_Btn_ChangeTheme");
    SoundManager::getInstance()->playSoundEffectBtnClick();
    ThemeManager::getInstance()->swapDarkLightTheme();
    checkAndReloadBtnChangeThemeSpr();
    engine::Director::getInstance()->getEventDispatcher()->dispatchCustomEvent(EVENT_CHANGE_THEME);
}

void PopupPause::onSoundToggleClick(engine::Ref*, engine::ui::TouchEventType type)
{
    if (type == engine::ui::TouchEventType::ENDED || type == engine::ui::TouchEventType::CANCELED)
    {
        // The switch flipped when the touch began. A finger lifted off the button, or a touch the
        // system cancelled (a phone pausing the game, a minimised window), leaves the toggle's own
        // state as it was; the picture must still show the switch, or it lies until the next opening.
        if (soundToggle != nullptr)
            soundToggle->setToggle(SoundManager::getInstance()->getCanPlaySoundEffect());
        return;
    }
    if (type != engine::ui::TouchEventType::BEGAN)
        return;
    trackUx("Pause_Toggle_Sound");
    SoundManager* sound = SoundManager::getInstance();
    // The click first, while the old setting still decides whether it is heard.
    sound->playSoundEffectBtnClick();
    sound->setCanPlaySoundEffect(!sound->getCanPlaySoundEffect());
    if (!sound->getCanPlaySoundEffect())
        sound->stopAllSoundEffect();
}

void PopupPause::onBannerVarnowPuzzleClicked(engine::Ref*)
{
    SoundManager::getInstance()->playSoundEffectBtnClick();
    if (engine::Application* application = engine::Application::getInstance())
        application->openURL(SISTER_GAME_LINK);
    // Marked whether or not the link could be opened; the banner stays until the next opening.
    UserDefaultEnc::getInstance()->setBoolForKey(STORING_KEY_IS_CLICKED_BANNER, true);
}
