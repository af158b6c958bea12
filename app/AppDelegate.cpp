#include "app/AppDelegate.h"

#include "app/BuildSettings.h"
#include "app/LayerMainMenu.h"
#include "app/SceneMainMenu.h"
#include "app/SoundManager.h"
#include "app/UserDataOld.h"
#include "core/ResolutionManager.h"
#include "engine/audio/AudioEngine.h"
#include "engine/base/Log.h"
#include "engine/events/EventDispatcher.h"
#include "engine/host/LateResources.h"
#include "engine/io/FileUtils.h"
#include "engine/io/KeyValueStore.h"
#include "engine/render/SpriteFrameCache.h"
#include "engine/runtime/Director.h"
#include "engine/widgets/FocusNavigator.h"
#include "gameplay/SceneGameplay.h"
#include "promotion/SDKOrv.h"
#include "storage/UserDefaultEnc.h"

namespace
{

constexpr const char* TAG = "APP";

// Closing the store checkpoints its write-ahead log into settings.db, so that the file alone holds
// every setting while the game is hidden (and may be killed) or gone: a backup or a move of that one
// file keeps the player's data. A store that could not be used is left as it is: reopening it
// would only report the same trouble again.
void closeSettingsStore()
{
    engine::KeyValueStore& store = engine::KeyValueStore::getInstance();
    if (store.isUsable())
        store.close();
}

} // namespace

AppDelegate::~AppDelegate()
{
    terminate();
}

bool AppDelegate::applicationDidFinishLaunching()
{
    SDKOrv::init(GAME_TOKEN, false);

    engine::Director* director = engine::Director::getInstance();
    // The view was made by the platform layer before the start (desktop/GameMain: a window named
    // VIEW_NAME, or a headless surface); without one the game runs and draws nothing.
    if (director->getFrameDrawer() == nullptr)
        ENGINE_LOG_DEBUG(TAG, "no view: frames are not drawn");
    // The engine has no on-screen statistics display: there is nothing to switch off.
    director->setAnimationInterval(FRAME_INTERVAL);
    director->setDesignResolutionSize(DESIGN_WIDTH, DESIGN_HEIGHT);
    ResolutionManager::getInstance()->setStandarResolution(engine::Size(STANDARD_WIDTH, STANDARD_HEIGHT));
    engine::FileUtils::getInstance().setSearchPaths({SEARCH_PATH});
    for (const char* sheet : SPRITE_SHEETS)
        if (!engine::SpriteFrameCache::getInstance().addSpriteFramesWithFile(sheet))
            // The sprite-frame cache has named the missing sheet already (once).
            ENGINE_LOG_DEBUG(TAG, "sprite sheet %s is missing: its pictures are left out", sheet);
    SoundManager::getInstance()->playBackgroundMusic();
    // Where the music comes after the start (the browser's page), it starts when it has come, if it
    // should be playing and nothing plays it yet.
    director->getEventDispatcher()->addCustomEventListener(engine::host::MUSIC_ARRIVED_EVENT, [](engine::EventCustom*) {
        SoundManager* sound = SoundManager::getInstance();
        if (sound->getCanPlayBackgroundMusic() &&
            engine::AudioEngine::getState(sound->getMusicAudioId()) == engine::AudioState::ERROR)
            sound->playBackgroundMusic();
    });
    carryOverOldSave();

    LayerMainMenu::setGameplaySceneFactory([]() -> engine::Scene* { return SceneGameplay::create(); });
    // Tab, Shift+Tab and Enter reach the buttons of every screen and popup.
    engine::FocusNavigator::getInstance().install();
    SceneMainMenu* menu = SceneMainMenu::create();
    if (menu == nullptr)
    {
        ENGINE_LOG_ERROR(TAG, "the main menu cannot be made");
        return false;
    }
    director->runWithScene(menu);
    return true;
}

void AppDelegate::applicationDidEnterBackground()
{
    // The frame loop stops before anything else (the engine's own pause after this hook then
    // finds it stopped), so no frame runs between the write-out and the pause.
    engine::Director::getInstance()->pause();
    UserDefaultEnc::getInstance()->storingAllStringMap();
    closeSettingsStore();
    engine::AudioEngine::pauseAll();
}

void AppDelegate::applicationWillEnterForeground()
{
    // The engine has restarted the frame loop before this hook.
    engine::AudioEngine::resumeAll();
}

void AppDelegate::applicationWillTerminate()
{
    UserDefaultEnc::getInstance()->storingAllStringMap();
    closeSettingsStore();
}
