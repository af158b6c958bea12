#pragma once
// Fixture for the popup tests: a clean headless director running a plain scene, the game's real
// resources and sprite sheets, a temporary writable folder (settings store), fresh managers, and
// one ordered log of what the popups asked for: native calls ("googleTracking|UX|...|1",
// "rateApp"), the host's calls ("host:replaceGame(false)") and whatever a test adds.

#include "app/SoundManager.h"
#include "app/ThemeManager.h"
#include "core/ResolutionManager.h"
#include "engine/audio/AudioEngine.h"
#include "engine/base/Log.h"
#include "engine/base/Ref.h"
#include "engine/io/FileUtils.h"
#include "engine/io/KeyValueStore.h"
#include "engine/render/SpriteFrameCache.h"
#include "engine/render/TextureCache.h"
#include "engine/runtime/Application.h"
#include "engine/runtime/Director.h"
#include "engine/scene/Scene.h"
#include "engine/scene/Sprite.h"
#include "platform/NativeUtils.h"
#include "popups/BasePopup.h"
#include "popups/PopupHost.h"
#include "popups/PopupManager.h"
#include "promotion/PromoteManager.h"
#include "storage/UserDefaultEnc.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <string>
#include <unistd.h>
#include <vector>

namespace popuptest
{

// The application object: only its link opener is used (headless, it records the link).
class TestApplication : public engine::Application
{
  public:
    bool applicationDidFinishLaunching() override
    {
        return true;
    }
};

// A screen that records what the popups ask of it.
class RecordingHost : public PopupHost
{
  public:
    explicit RecordingHost(std::vector<std::string>& log) : log_(log)
    {
    }
    void gotoMainMenuScene() override
    {
        log_.push_back("host:gotoMainMenuScene");
    }
    void replaceGame(bool resume) override
    {
        log_.push_back(resume ? "host:replaceGame(true)" : "host:replaceGame(false)");
    }

  private:
    std::vector<std::string>& log_;
};

class PopupTest : public ::testing::Test
{
  protected:
    static constexpr float FRAME = engine::Director::DEFAULT_ANIMATION_INTERVAL;

    void SetUp() override
    {
        engine::setLogLevel(engine::LogLevel::Silent);
        std::string pattern = (std::filesystem::temp_directory_path() / "tilvane-popups-XXXXXX").string();
        ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
        dir = pattern;
        engine::FileUtils::getInstance().setWritablePath(dir.string());
        engine::FileUtils::getInstance().setResourceRoot(TILVANE_RESOURCE_DIR);
        director()->reset();
        director()->setHeadless(true);
        engine::AudioEngine::end();
        restartManagers();
        PopupManager::resetForTests();
        ResolutionManager::getInstance()->setStandarResolution(engine::Size(640.0f, 1137.7778f));
        for (const char* sheet : {"iphone/1000_0.plist", "iphone/1000_1.plist"})
            ASSERT_TRUE(engine::SpriteFrameCache::getInstance().addSpriteFramesWithFile(sheet)) << sheet;
        NativeUtils::setCallObserver([this](const char* method, const std::vector<std::string>& args) {
            std::string line = method;
            for (const std::string& arg : args)
                line += "|" + arg;
            log.push_back(line);
        });
        scene = engine::Scene::create();
        director()->runWithScene(scene);
    }
    void TearDown() override
    {
        NativeUtils::setCallObserver(nullptr);
        PopupManager::resetForTests();
        SDKOrv::PromoteManager::resetForTests();
        director()->reset();
        engine::AudioEngine::end();
        engine::AutoreleasePool::getInstance().clear();
        engine::SpriteFrameCache::getInstance().removeSpriteFrames();
        engine::TextureCache::getInstance().removeAllTextures();
        engine::KeyValueStore::getInstance().close();
        UserDefaultEnc::resetForTests();
        ThemeManager::resetForTests();
        SoundManager::resetForTests();
        engine::FileUtils::getInstance().setWritablePath("");
        engine::FileUtils::getInstance().setResourceRoot("");
        std::error_code ignored;
        std::filesystem::remove_all(dir, ignored);
    }

    // What a new run of the process would see: the settings written out, the caches and the
    // managers read again from the store.
    static void restart()
    {
        UserDefaultEnc::getInstance()->storingAllStringMap();
        restartManagers();
    }
    static void restartManagers()
    {
        UserDefaultEnc::resetForTests();
        ThemeManager::resetForTests();
        SoundManager::resetForTests();
    }

    static engine::Director* director()
    {
        return engine::Director::getInstance();
    }
    static void frames(int count)
    {
        for (int i = 0; i < count; ++i)
            director()->mainLoop(FRAME);
    }
    // Frames until `seconds` of game time have passed (the virtual clock is exact).
    static void wait(float seconds)
    {
        frames(static_cast<int>(std::lround(seconds / FRAME)));
    }
    // The world position of a node's centre.
    static engine::Vec2 centreOf(const engine::Node* node)
    {
        const engine::Size& size = node->getContentSize();
        return node->convertToWorldSpace(engine::Vec2(size.width / 2.0f, size.height / 2.0f));
    }
    static void tap(const engine::Vec2& at)
    {
        director()->injectTouchBegan(at);
        director()->injectTouchEnded(at);
    }
    static void tap(const engine::Node* node)
    {
        tap(centreOf(node));
    }
    // A corner of the screen where the game's popups have no button.
    static engine::Vec2 emptySpot()
    {
        return engine::Vec2(20.0f, 20.0f);
    }
    // The name of the sheet frame a sprite shows, or "" for none.
    static std::string frameName(const engine::Sprite* sprite)
    {
        if (sprite == nullptr)
            return "";
        engine::SpriteFrameCache& cache = engine::SpriteFrameCache::getInstance();
        for (const char* sheet : {"iphone/1000_0.plist", "iphone/1000_1.plist"})
            for (const std::string& name : cache.getSpriteFrameNamesOfFile(sheet))
                if (cache.getSpriteFrameByName(name) == sprite->getSpriteFrame())
                    return name;
        return "";
    }
    // Sounds started since the previous call: audio ids grow by one per sound started, so a
    // probe sound (started and stopped at once) brackets them.
    int soundsStartedSinceLastProbe()
    {
        const int id = engine::AudioEngine::play2d("sounds/buttonclick.mp3");
        engine::AudioEngine::stop(id);
        const int started = lastProbe < 0 ? 0 : id - lastProbe - 1;
        lastProbe = id;
        return started;
    }

    std::filesystem::path dir;
    engine::Scene* scene = nullptr;
    std::vector<std::string> log;
    RecordingHost host{log};
    int lastProbe = -1;
};

} // namespace popuptest
