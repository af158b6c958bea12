#pragma once
// Fixture for the widget tests: a quiet log, a clean headless director running an empty scene, a
// temporary folder for pictures and fonts, and empty picture caches before and after.

#include "engine/runtime/Director.h"
#include "engine/base/Log.h"
#include "engine/base/Ref.h"
#include "engine/scene/Scene.h"
#include "engine/render/SpriteFrame.h"
#include "engine/render/SpriteFrameCache.h"
#include "engine/render/TextureCache.h"

#include <SDL.h>
#include <SDL_image.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>

namespace uitest
{

class UiTest : public ::testing::Test
{
  protected:
    void SetUp() override
    {
        engine::setLogLevel(engine::LogLevel::Silent);
        char pattern[] = "/tmp/tilvane-ui-XXXXXX";
        ASSERT_NE(::mkdtemp(pattern), nullptr);
        dir = pattern;
        director()->reset();
        director()->setHeadless(true);
        scene = engine::Scene::create();
        director()->runWithScene(scene);
    }
    void TearDown() override
    {
        director()->reset();
        engine::AutoreleasePool::getInstance().clear();
        engine::SpriteFrameCache::getInstance().removeSpriteFrames();
        engine::TextureCache::getInstance().removeAllTextures();
        std::error_code ignored;
        std::filesystem::remove_all(dir, ignored);
    }
    static engine::Director* director()
    {
        return engine::Director::getInstance();
    }
    std::string file(const std::string& name) const
    {
        return (dir / name).string();
    }
    // A width × height PNG of one opaque colour; returns its path.
    std::string picture(const std::string& name, int width, int height, uint32_t argb = 0xffffffffu)
    {
        SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormat(0, width, height, 32, SDL_PIXELFORMAT_ARGB8888);
        EXPECT_NE(surface, nullptr);
        SDL_FillRect(surface, nullptr, argb);
        EXPECT_EQ(IMG_SavePNG(surface, file(name).c_str()), 0) << IMG_GetError();
        SDL_FreeSurface(surface);
        return file(name);
    }
    // Registers the whole picture `path` as the sheet frame `frameName`.
    static void addFrame(const std::string& path, const std::string& frameName, float width, float height)
    {
        engine::SpriteFrameCache::getInstance().addSpriteFrame(
            engine::SpriteFrame::create(path, engine::Rect(0.0f, 0.0f, width, height)), frameName);
    }
    static void frames(int count)
    {
        for (int i = 0; i < count; ++i)
            director()->mainLoop(engine::Director::DEFAULT_ANIMATION_INTERVAL);
    }

    std::filesystem::path dir;
    engine::Scene* scene = nullptr;
};

} // namespace uitest
