/*
 * Lays out the menu in one pass, then waits for taps. Positions hang from the centre of the
 * visible area, each element placed relative to the one above it, and a picture that cannot be
 * made leaves its member nullptr without moving the others. Each button's handler reports the tap
 * to analytics and plays the click sound before doing its work. The play path ends in a scene
 * built by a factory that must be registered before the first tap, while a theme change recolours
 * the running layer and its parent scene in place.
 */
#include "app/LayerMainMenu.h"

#include "app/BuildSettings.h"
#include "app/SoundManager.h"
#include "app/ThemeManager.h"
#include "core/ResolutionManager.h"
#include "core/rules/GameManager.h"
#include "engine/base/Log.h"
#include "engine/io/KeyValueStore.h"
#include "engine/runtime/Director.h"
#include "engine/scene/Scene.h"
#include "engine/scene/Sprite.h"
#include "engine/scene/TransitionFade.h"
#include "engine/text/Label.h"
#include "platform/GAManager.h"
#include "platform/NativeUtils.h"
#include "promotion/CrossPromotion.h"
#include "storage/UserDefaultEnc.h"
#include "ui/ButtonOpacity.h"
#include "ui/Util.h"

#include <climits>
#include <cstdlib>
#include <string>
#include <utility>

using engine::Vec2;

namespace
{

constexpr const char* TAG = "MENU";
// The same key that carryOverOldSave reads and writes: changed in one place only, the menu would
// no longer show a carried-over score.
constexpr const char* KEY_HIGH_SCORE = "hs";
constexpr float SCENE_FADE_SECONDS = 0.3f;
const engine::Color4B BEST_SCORE_COLOR{92, 190, 228, 255};
constexpr const char* THEME_PICTURE_LIGHT = "btn_light_main2_0.png";
constexpr const char* THEME_PICTURE_DARK = "btn_moon_main2_0.png";

// A function-local static is built on first use, so the factory can be registered at any point of
// the start. The reference lets the setter and the play path share one object, which is empty
// until something is registered.
LayerMainMenu::GameplaySceneFactory& gameplaySceneFactory()
{
    static LayerMainMenu::GameplaySceneFactory factory;
    return factory;
}

} // namespace

// A later call replaces the earlier factory; an empty function makes play stay in the menu.
void LayerMainMenu::setGameplaySceneFactory(GameplaySceneFactory factory)
{
    gameplaySceneFactory() = std::move(factory);
}

LayerMainMenu* LayerMainMenu::create(const engine::Color4B& color)
{
    auto* layer = new LayerMainMenu();
    return engine::autoreleaseIfInit(layer, layer->initWithColor(color));
}

bool LayerMainMenu::initWithColor(const engine::Color4B& color)
{
    if (!engine::LayerColor::initWithColor(color))
        return false;
    engine::Director* director = engine::Director::getInstance();
    visibleSize = director->getVisibleSize();
    // The visible area need not begin at (0, 0), so the origin goes into the centre. With origin 0
    // and a size of 640 x 1136 the centre is (320, 568), which puts the title at y 988, the cup at
    // 788, the score at 658, the play button at 478 and the row at 258.
    visibleOrigin = director->getVisibleOrigin();
    const float r = ResolutionManager::getInstance()->getScaleRatio();
    const Vec2 centre(visibleOrigin.x + 0.5f * visibleSize.width, visibleOrigin.y + 0.5f * visibleSize.height);

    const Vec2 titlePosition = centre + Vec2(0.0f, 420.0f);
    titleSprite = Util::createSprite("title.png", titlePosition);
    if (titleSprite != nullptr)
    {
        titleSprite->setScale(1.3f);
        addChild(titleSprite);
    }

    // Measured from the title's position, not from its sprite, which may be nullptr here.
    const Vec2 cupPosition = titlePosition + Vec2(0.0f, -200.0f);
    cupSprite = Util::createSprite("cup_highscore.png", cupPosition);
    if (cupSprite != nullptr)
        addChild(cupSprite);

    // The number the game plays against: a stored text that is not a plain number shows as the
    // number the game reads from it (atol), not as the raw text.
    const long best = std::atol(UserDefaultEnc::getInstance()->getStringForKey(KEY_HIGH_SCORE, "0").c_str());
    const Vec2 labelPosition = cupPosition + Vec2(0.0f, -130.0f);
    highestScoreLabel = Util::createLabel(labelPosition, FONT, std::to_string(best), 78.0f);
    if (highestScoreLabel != nullptr)
    {
        highestScoreLabel->setTextColor(BEST_SCORE_COLOR);
        addChild(highestScoreLabel);
    }

    const Vec2 playPosition = labelPosition + Vec2(0.0f, -180.0f);
    playButton = Util::createButton("btn_play_0.png", "btn_play_1.png", "", playPosition, 1.0f,
                                    [this](engine::Ref* sender) { playClassicGameClicked(sender); });
    if (playButton != nullptr)
        addChild(playButton);

    // Four buttons 150 r apart, centred under the play button.
    struct RowButton
    {
        // Points at the layer's member, so the loop can fill the field that the getters and the
        // theme switch read later.
        ButtonOpacity** field;
        const char* normal;
        const char* pressed;
        float offset; // times r
        void (LayerMainMenu::*action)(engine::Ref*);
    };
    const RowButton row[] = {
        {&themeButton, THEME_PICTURE_LIGHT, "", -225.0f, &LayerMainMenu::onChangeTheme},
        {&leaderboardButton, "btn_leaderboard_0.png", "btn_leaderboard_1.png", -75.0f,
         &LayerMainMenu::onHighscoreClick},
        {&rateButton, "btn_rate_0.png", "btn_rate_1.png", 75.0f, &LayerMainMenu::onRateClick},
        {&shareButton, "btn_share_0.png", "btn_share_1.png", 225.0f, &LayerMainMenu::onShareClick},
    };
    for (const RowButton& b : row)
    {
        // Copied because the callback outlives this table: a reference to the row entry would
        // dangle once the method returns.
        const auto action = b.action;
        *b.field = Util::createButton(b.normal, b.pressed, "", playPosition + Vec2(b.offset * r, -220.0f), 0.8f * r,
                                      [this, action](engine::Ref* sender) { (this->*action)(sender); });
        if (*b.field != nullptr)
            addChild(*b.field);
    }

    initPromotionSlot();
    return true;
}

void LayerMainMenu::initPromotionSlot()
{
    // The holder shows (and pulses) once the cross-promotion client has put a promoted game's icon
    // on its button; without a promoted game it stays hidden.
    promotionHolder = SDKOrv::CrossPromotion::createPromotionSlot();
    // Both promotion members then stay nullptr, and the menu works without the slot.
    if (promotionHolder == nullptr)
        return;
    addChild(promotionHolder);
    // Asked for only after createPromotionSlot, which puts the button on the holder.
    promotionButton = SDKOrv::CrossPromotion::getRegisteredButton();
}

// Reads the theme manager's current theme, so it must run after a switch, not before. Any value
// other than Light gets the moon, in step with the dark background such a value is drawn with.
void LayerMainMenu::checkAndReloadBtnChangeThemeSpr()
{
    if (themeButton == nullptr)
        return;
    const bool light = ThemeManager::getInstance()->getCurrentTheme() == ThemeType::Light;
    themeButton->loadTextureNormal(light ? THEME_PICTURE_LIGHT : THEME_PICTURE_DARK, engine::ui::TextureResType::PLIST);
}

void LayerMainMenu::playClassicGameClicked(engine::Ref* /*sender*/)
{
    GAManager::getInstance()->trackingEvent("UX", "MenuScene_Btn_Classic", 1);
    engine::KeyValueStore& store = engine::KeyValueStore::getInstance();
    const int played = store.getIntegerForKey(KEY_PLAYED_TIMES, 0);
    // The count stops at the largest int instead of wrapping to a negative one.
    const int playedNow = played == INT_MAX ? INT_MAX : played + 1;
    store.setIntegerForKey(KEY_PLAYED_TIMES, playedNow);
    // A stored 9 becomes 10 and is reported; 10 becomes 11 and is not. The test on the old value
    // keeps a damaged negative count out of the reports: -1 would become 0, which also divides by
    // ten.
    if (played >= 0 && played != INT_MAX && playedNow % 10 == 0)
        GAManager::getInstance()->trackingEvent("Played_Times", "", playedNow);
    SoundManager::getInstance()->playSoundEffectBtnClick();
    // Set before the scene is made, so that code running while it is built already finds the
    // classic mode.
    GameManager::getInstance()->setCurrentGameMode(GameMode::Classic);
    gotoGameplayClassicScene();
}

void LayerMainMenu::gotoGameplayClassicScene()
{
    SoundManager::getInstance()->playSoundEffectBtnClick();
    // Calling an empty std::function throws, hence the test first. The factory itself may also
    // answer nullptr, and both cases end in the check below.
    engine::Scene* gameplay = gameplaySceneFactory() ? gameplaySceneFactory()() : nullptr;
    if (gameplay == nullptr)
    {
        ENGINE_LOG_WARN(TAG, "no gameplay scene to start; the menu stays");
        return;
    }
    // The director is given the fade, which carries the gameplay scene; if no fade can be made,
    // the menu keeps running.
    if (engine::Scene* fade = engine::TransitionFade::create(SCENE_FADE_SECONDS, gameplay))
        engine::Director::getInstance()->replaceScene(fade);
}

void LayerMainMenu::onChangeTheme(engine::Ref* /*sender*/)
{
    SoundManager::getInstance()->playSoundEffectBtnClick();
    GAManager::getInstance()->trackingEvent("UX", "MenuScene_Btn_ChangeTheme", 1);
    ThemeManager* themes = ThemeManager::getInstance();
    // Comes first: the button picture and the colour below are both taken from the new theme.
    themes->swapDarkLightTheme();
    checkAndReloadBtnChangeThemeSpr();
    const engine::Color4B color = themes->getColorOrCurrentTheme();
    // Takes only red, green and blue, so the layer's opacity is not touched here.
    setColor(engine::Color3B{color.r, color.g, color.b});
    // The bands beside the menu after a resize are the menu's background too.
    if (auto* scene = dynamic_cast<engine::Scene*>(getParent()))
        scene->setLetterboxColor(engine::Color4B(color.r, color.g, color.b, 255));
}

void LayerMainMenu::onHighscoreClick(engine::Ref* /*sender*/)
{
    GAManager::getInstance()->trackingEvent("UX", "MenuScene_Btn_Leaderboard", 1);
    SoundManager::getInstance()->playSoundEffectBtnClick();
    // A signed-out player's tap only starts the sign-in; the leaderboard opens on a later tap,
    // once signed in.
    if (NativeUtils::isSignedIn())
        NativeUtils::showLeaderboard(LEADERBOARD_ID);
    else
        NativeUtils::signIn();
}

void LayerMainMenu::onRateClick(engine::Ref* /*sender*/)
{
    GAManager::getInstance()->trackingEvent("UX", "MenuScene_Btn_Rate", 1);
    SoundManager::getInstance()->playSoundEffectBtnClick();
    NativeUtils::rateApp();
}

void LayerMainMenu::onShareClick(engine::Ref* /*sender*/)
{
    SoundManager::getInstance()->playSoundEffectBtnClick();
    GAManager::getInstance()->trackingEvent("UX", "MenuScene_Btn_Share", 1);
    NativeUtils::showShareDialog(SHARE_TITLE, SHARE_TEXT);
}
