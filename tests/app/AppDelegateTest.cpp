// The application object: the start hook's steps and the life cycle's write-outs, with the real
// menu scene it starts.

#include "app/AppDelegate.h"

#include "ScreenTestSupport.h"

#include "app/BuildSettings.h"
#include "app/LayerMainMenu.h"
#include "app/SceneMainMenu.h"
#include "engine/audio/AudioEngine.h"
#include "engine/events/EventDispatcher.h"
#include "engine/host/LateResources.h"
#include "engine/text/Label.h"
#include "promotion/LocalConfigManager.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <fstream>
#include <memory>
#include <string>
#include <vector>

namespace
{

class AppDelegateTest : public screentest::ScreenTest
{
  protected:
    void SetUp() override
    {
        ScreenTest::SetUp();
        // What the start hook itself must set up.
        engine::SpriteFrameCache::getInstance().removeSpriteFrames();
        engine::FileUtils::getInstance().setSearchPaths({});
        director()->setAnimationInterval(0.5f);
        director()->setDesignResolutionSize(100.0f, 100.0f);
    }
    void TearDown() override
    {
        app.reset();
        LayerMainMenu::setGameplaySceneFactory({});
        ScreenTest::TearDown();
    }
    void start()
    {
        app = std::make_unique<AppDelegate>();
        ASSERT_TRUE(app->start());
        frames(1);
    }
    static SceneMainMenu* menu()
    {
        return dynamic_cast<SceneMainMenu*>(director()->getRunningScene());
    }
    void writeOldSave(const std::string& bytes) const
    {
        std::ofstream(dir / "data.sav", std::ios::binary) << bytes;
    }
    // The engine store's text for `key`, decoded; "(none)" when it holds nothing.
    static std::string onDisk(const std::string& key)
    {
        engine::KeyValueStore& store = engine::KeyValueStore::getInstance();
        return store.hasKey(key) ? UserDefaultEnc::base64_decode(store.getStringForKey(key)) : "(none)";
    }

    // The decoded value of `key` in a copy of settings.db alone (what a backup of that one file
    // would give back), "(none)" when the copy holds nothing under it.
    std::string inMainFileAlone(const std::string& key) const
    {
        const std::filesystem::path copy = dir / "copy";
        std::filesystem::remove_all(copy);
        std::filesystem::create_directories(copy);
        std::filesystem::copy_file(dir / "settings.db", copy / "settings.db");
        sqlite3* db = nullptr;
        std::string value = "(none)";
        if (sqlite3_open_v2((copy / "settings.db").c_str(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK)
        {
            sqlite3_stmt* select = nullptr;
            if (sqlite3_prepare_v2(db, "SELECT value FROM kv WHERE key = ?1", -1, &select, nullptr) == SQLITE_OK)
            {
                sqlite3_bind_text(select, 1, key.c_str(), -1, SQLITE_TRANSIENT);
                if (sqlite3_step(select) == SQLITE_ROW)
                    value =
                        UserDefaultEnc::base64_decode(reinterpret_cast<const char*>(sqlite3_column_text(select, 0)));
            }
            sqlite3_finalize(select);
        }
        sqlite3_close(db);
        return value;
    }

    std::unique_ptr<AppDelegate> app;
};

TEST_F(AppDelegateTest, StartConfiguresTheViewLoadsTheSheetsStartsTheMusicAndRunsTheMenu)
{
    start();
    ASSERT_NE(menu(), nullptr);
    EXPECT_FLOAT_EQ(director()->getAnimationInterval(), 1.0f / 60.0f);
    EXPECT_EQ(director()->getDesignResolutionSize().width, 640.0f);
    EXPECT_EQ(director()->getDesignResolutionSize().height, 1136.0f);
    EXPECT_EQ(engine::FileUtils::getInstance().getSearchPaths().size(), 1u);
    EXPECT_NE(engine::FileUtils::getInstance().getSearchPaths().front().find("iphone"), std::string::npos);
    // A frame of each sheet.
    EXPECT_NE(engine::SpriteFrameCache::getInstance().getSpriteFrameByName("title.png"), nullptr);
    EXPECT_NE(engine::SpriteFrameCache::getInstance().getSpriteFrameByName("btn_pause_0.png"), nullptr);
    EXPECT_GE(SoundManager::getInstance()->getMusicAudioId(), 0);
    EXPECT_EQ(SDKOrv::LocalConfigManager::getInstance()->getGameToken(), GAME_TOKEN);
    // A fresh installation: the carry-over stores the old save's defaults and deletes the file it
    // has just written.
    EXPECT_EQ(onDisk("hs"), "0");
    EXPECT_EQ(onDisk("storing_key_current_theme"), "1");
    EXPECT_EQ(menu()->getLayerMainMenu()->getHighestScoreLabel()->getString(), "0");
    EXPECT_FALSE(std::filesystem::exists(dir / "data.sav"));
}

// Where the music comes after the start (the browser's page fetches it after the menu), its arrival
// starts it only when it is switched on and nothing plays it already.
TEST_F(AppDelegateTest, MusicThatArrivesLateStartsOnlyWhenOnAndNotPlaying)
{
    start();
    SoundManager* sound = SoundManager::getInstance();
    engine::EventDispatcher* events = director()->getEventDispatcher();
    const int playing = sound->getMusicAudioId();
    ASSERT_EQ(engine::AudioEngine::getState(playing), engine::AudioState::PLAYING);
    events->dispatchCustomEvent(engine::host::MUSIC_ARRIVED_EVENT);
    EXPECT_EQ(sound->getMusicAudioId(), playing); // not started twice

    sound->stopBackgroundMusic(); // as if the file had been missing at the start
    sound->setCanPlayBackgroundMusic(false);
    events->dispatchCustomEvent(engine::host::MUSIC_ARRIVED_EVENT);
    EXPECT_EQ(engine::AudioEngine::getState(sound->getMusicAudioId()), engine::AudioState::ERROR);

    sound->setCanPlayBackgroundMusic(true);
    events->dispatchCustomEvent(engine::host::MUSIC_ARRIVED_EVENT);
    EXPECT_EQ(engine::AudioEngine::getState(sound->getMusicAudioId()), engine::AudioState::PLAYING);
}

TEST_F(AppDelegateTest, StartCarriesAnOldSaveOverBeforeTheMenuShowsIt)
{
    // Best score 321, effects off, dark theme.
    writeOldSave(std::string("\x41\x01\x00\x00\x00\x01\x01\x00", 8));
    start();
    ASSERT_NE(menu(), nullptr);
    EXPECT_EQ(onDisk("hs"), "321");
    EXPECT_EQ(menu()->getLayerMainMenu()->getHighestScoreLabel()->getString(), "321");
    EXPECT_EQ(ThemeManager::getInstance()->getCurrentTheme(), ThemeType::Dark);
    EXPECT_FALSE(SoundManager::getInstance()->getCanPlaySoundEffect());
    EXPECT_FALSE(std::filesystem::exists(dir / "data.sav"));
}

TEST_F(AppDelegateTest, BackgroundStopsTheLoopWritesEverySettingAndPausesAudioForegroundReadsNothing)
{
    start();
    UserDefaultEnc::getInstance()->setStringForKey("hs", "42");
    ASSERT_EQ(onDisk("hs"), "0");
    const int music = SoundManager::getInstance()->getMusicAudioId();
    ASSERT_EQ(engine::AudioEngine::getState(music), engine::AudioState::PLAYING);

    app->enterBackground();
    EXPECT_TRUE(director()->isPaused());
    EXPECT_EQ(onDisk("hs"), "42");
    EXPECT_EQ(engine::AudioEngine::getState(music), engine::AudioState::PAUSED);
    const double time = director()->getGameTime();
    frames(10);
    EXPECT_EQ(director()->getGameTime(), time);

    // The store changed behind the game's back: coming back reads nothing of it.
    engine::KeyValueStore::getInstance().setStringForKey("hs", UserDefaultEnc::base64_encode("7"));
    app->enterForeground();
    EXPECT_FALSE(director()->isPaused());
    EXPECT_EQ(engine::AudioEngine::getState(music), engine::AudioState::PLAYING);
    EXPECT_EQ(UserDefaultEnc::getInstance()->getStringForKey("hs", ""), "42");
    frames(1);
    EXPECT_GT(director()->getGameTime(), time);

    // Nothing changed since the last write-out: the next one writes everything again.
    app->enterBackground();
    EXPECT_EQ(onDisk("hs"), "42");
    app->enterForeground();
}

// The store keeps a write-ahead log; a player who backs up or moves settings.db alone must find
// everything in it once the game is in the background or has ended.
TEST_F(AppDelegateTest, BackgroundAndTheEndLeaveEverySettingInSettingsDbAlone)
{
    start();
    UserDefaultEnc::getInstance()->setStringForKey("hs", "42");
    app->enterBackground();
    EXPECT_EQ(inMainFileAlone("hs"), "42");
    EXPECT_FALSE(std::filesystem::exists(dir / "settings.db-wal"));
    app->enterForeground();

    UserDefaultEnc::getInstance()->setStringForKey("hs", "43");
    UserDefaultEnc::getInstance()->storingAllStringMapInBackground(); // a move's write-out
    UserDefaultEnc::getInstance()->setStringForKey("key_current_score", "7");
    app->terminate();
    EXPECT_EQ(inMainFileAlone("hs"), "43");
    EXPECT_EQ(inMainFileAlone("key_current_score"), "7");
    EXPECT_FALSE(std::filesystem::exists(dir / "settings.db-wal"));
}

TEST_F(AppDelegateTest, DestroyWritesTheSettingsOutOnce)
{
    start();
    UserDefaultEnc::getInstance()->setStringForKey("hs", "9");
    app->terminate();
    EXPECT_EQ(onDisk("hs"), "9");

    // An object destroyed without terminate() still writes out.
    UserDefaultEnc::getInstance()->setStringForKey("hs", "10");
    app.reset();
    EXPECT_EQ(onDisk("hs"), "9") << "terminate() had run: the destructor adds nothing";
    app = std::make_unique<AppDelegate>();
    UserDefaultEnc::getInstance()->setStringForKey("hs", "11");
    app.reset();
    EXPECT_EQ(onDisk("hs"), "11");
}

} // namespace
