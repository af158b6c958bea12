#pragma once
// Fixture for tests of the game's screens: the game's own resources (built into build/resources)
// with the sprite sheets loaded as the start hook loads them, a temporary data folder with a fresh
// settings store, a clean headless director of the 640 x 1136 design size on the virtual clock,
// silent audio, a cross-promotion client whose service refuses every connection (the main menu
// asks it for a promoted game), and a record of every native-services call (analytics,
// advertisements, ...). Shared by tests/app and tests/gameplay.

#include "app/SoundManager.h"
#include "app/ThemeManager.h"
#include "app/UserDataOld.h"
#include "core/ResolutionManager.h"
#include "engine/audio/AudioEngine.h"
#include "engine/base/Log.h"
#include "engine/base/Ref.h"
#include "engine/io/FileUtils.h"
#include "engine/io/KeyValueStore.h"
#include "engine/network/HttpClient.h"
#include "engine/render/SpriteFrameCache.h"
#include "engine/render/TextureCache.h"
#include "engine/runtime/Director.h"
#include "engine/scene/Node.h"
#include "platform/NativeUtils.h"
#include "promotion/CrossPromotion.h"
#include "promotion/CrossPromotionData.h"
#include "promotion/DownloadImageManager.h"
#include "promotion/NetworkManager.h"
#include "storage/UserDefaultEnc.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <unistd.h>
#include <vector>

namespace screentest
{

struct NativeCall
{
    std::string method;
    std::vector<std::string> args;
};

class ScreenTest : public ::testing::Test
{
  protected:
    void SetUp() override
    {
        engine::setLogLevel(engine::LogLevel::Silent);
        std::string pattern = (std::filesystem::temp_directory_path() / "tilvane-screen-XXXXXX").string();
        ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
        dir = pattern;
        engine::FileUtils& files = engine::FileUtils::getInstance();
        files.setWritablePath(dir.string());
        files.setResourceRoot(TILVANE_RESOURCE_DIR);
        files.setSearchPaths({"iphone"});
        director()->reset();
        director()->setHeadless(true);
        engine::AudioEngine::end();
        ASSERT_TRUE(engine::SpriteFrameCache::getInstance().addSpriteFramesWithFile("1000_0.plist"));
        ASSERT_TRUE(engine::SpriteFrameCache::getInstance().addSpriteFramesWithFile("1000_1.plist"));
        ResolutionManager::getInstance()->setStandarResolution(engine::Size(640.0f, 1137.7778f));
        restartSettings();
        resetPromotionClient();
        // Port 9 (discard) is closed on 127.0.0.1: every request fails at once, quietly.
        SDKOrv::NetworkManager::getInstance()->setServiceBaseUrl("http://127.0.0.1:9/web-service");
        NativeUtils::setCallObserver([this](const char* method, const std::vector<std::string>& args) {
            nativeCalls.push_back({method, args});
        });
    }
    void TearDown() override
    {
        NativeUtils::setCallObserver({});
        engine::HttpClient::getInstance()->cancelAll();
        resetPromotionClient();
        director()->reset();
        engine::AudioEngine::end();
        engine::AutoreleasePool::getInstance().clear();
        engine::SpriteFrameCache::getInstance().removeSpriteFrames();
        engine::TextureCache::getInstance().removeAllTextures();
        engine::KeyValueStore::getInstance().close();
        UserDefaultEnc::resetForTests();
        ThemeManager::resetForTests();
        SoundManager::resetForTests();
        engine::FileUtils& files = engine::FileUtils::getInstance();
        files.setSearchPaths({});
        files.setResourceRoot("");
        files.setWritablePath("");
        std::error_code ignored;
        std::filesystem::remove_all(dir, ignored);
        engine::setLogLevel(engine::LogLevel::Warning);
    }

    // A new run of the process over what the store holds on disk.
    static void restartSettings()
    {
        engine::KeyValueStore::getInstance().close();
        UserDefaultEnc::resetForTests();
        ThemeManager::resetForTests();
        SoundManager::resetForTests();
        UserDataOld::resetForTests();
    }

    static void resetPromotionClient()
    {
        SDKOrv::CrossPromotion::resetForTests();
        SDKOrv::NetworkManager::resetForTests();
        SDKOrv::CrossPromotionData::resetForTests();
        SDKOrv::DownloadImageManager::resetForTests();
    }

    static engine::Director* director()
    {
        return engine::Director::getInstance();
    }
    static void frames(int count)
    {
        for (int i = 0; i < count; ++i)
            director()->mainLoop(engine::Director::DEFAULT_ANIMATION_INTERVAL);
    }
    // Frames for `seconds` of game time (rounded up to whole frames).
    static void seconds(float s)
    {
        frames(static_cast<int>(s * 60.0f + 0.999f));
    }
    // A finger down and, one frame later, up at the same world point.
    static void tap(const engine::Vec2& world)
    {
        director()->injectTouchBegan(world);
        frames(1);
        director()->injectTouchEnded(world);
        frames(1);
    }
    static void tapNode(const engine::Node* node)
    {
        const engine::Size& size = node->getContentSize();
        tap(node->convertToWorldSpace(engine::Vec2(size.width * 0.5f, size.height * 0.5f)));
    }
    static void backKey()
    {
        director()->injectKeyPressed(6);
        director()->injectKeyReleased(6);
        frames(1);
    }

    // Native calls of one method, in order.
    std::vector<NativeCall> callsOf(const std::string& method) const
    {
        std::vector<NativeCall> found;
        for (const NativeCall& call : nativeCalls)
            if (call.method == method)
                found.push_back(call);
        return found;
    }
    // The analytics events sent, as "category/action/value".
    std::vector<std::string> events() const
    {
        std::vector<std::string> found;
        for (const NativeCall& call : callsOf("googleTracking"))
            found.push_back(call.args.size() == 3 ? call.args[0] + "/" + call.args[1] + "/" + call.args[2] : "?");
        return found;
    }

    std::filesystem::path dir;
    std::vector<NativeCall> nativeCalls;
};

} // namespace screentest
