#include "app/SceneMainMenu.h"

#include "app/LayerMainMenu.h"
#include "app/SoundManager.h"
#include "app/ThemeManager.h"
#include "engine/events/Event.h"
#include "engine/events/EventDispatcher.h"
#include "engine/events/EventListenerKeyboard.h"
#include "engine/runtime/Director.h"
#include "platform/GAManager.h"
#include "platform/NativeUtils.h"
#include "popups/PopupConfirmQuit.h"

namespace
{

constexpr int QUIT_POPUP_Z_ORDER = 10;

} // namespace

SceneMainMenu* SceneMainMenu::create()
{
    auto* scene = new SceneMainMenu();
    return engine::autoreleaseIfInit(scene, scene->init());
}

bool SceneMainMenu::init()
{
    if (!engine::Scene::init())
        return false;
    GAManager::getInstance()->trackingScreen("Main Screen");
    NativeUtils::hideInHouseAd();
    NativeUtils::showAd();

    layerMainMenu = LayerMainMenu::create(ThemeManager::getInstance()->getColorOrCurrentTheme());
    if (layerMainMenu == nullptr)
        return false;
    addChild(layerMainMenu);
    // Should the window be resized while the menu shows, the menu keeps its layout and shows
    // whole, centred, with bands of its background colour.
    setLayoutBox(engine::Rect(engine::Vec2::zero(), getContentSize()));
    const engine::Color4B background = ThemeManager::getInstance()->getColorOrCurrentTheme();
    setLetterboxColor(engine::Color4B(background.r, background.g, background.b, 255));

    createPopupQuit();

    engine::EventListenerKeyboard* keys = engine::EventListenerKeyboard::create();
    keys->onKeyPressed = [this](int keyCode, engine::Event* event) { testOnKeyReleased(keyCode, event); };
    engine::Director::getInstance()->getEventDispatcher()->addEventListenerWithSceneGraphPriority(keys, this);
    return true;
}

void SceneMainMenu::testOnKeyReleased(int keyCode, engine::Event* /*event*/)
{
    if (keyCode != static_cast<int>(engine::KeyCode::BACK))
        return;
    SoundManager::getInstance()->playSoundEffectBtnClick();
    showPopupQuit();
}

void SceneMainMenu::createPopupQuit()
{
    // Without its pictures the popup still makes itself (its elements are left out); only a
    // failure of the layer itself leaves the menu without one, and the back key then only clicks.
    popupQuit = PopupConfirmQuit::create();
    if (popupQuit != nullptr)
        addChild(popupQuit, QUIT_POPUP_Z_ORDER);
}

void SceneMainMenu::showPopupQuit()
{
    // The popup's own visibility serves as the "open" flag, so there is no second state to keep in
    // step.
    if (popupQuit == nullptr || popupQuit->isVisible())
        return;
    popupQuit->prepareAndShow();
}
