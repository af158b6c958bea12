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

// The quit confirmation comes from popups/, which is being built alongside the menu: until it is
// there the menu has no popup and the back key only clicks.
void SceneMainMenu::createPopupQuit()
{
    (void)QUIT_POPUP_Z_ORDER;
}

void SceneMainMenu::showPopupQuit()
{
}
