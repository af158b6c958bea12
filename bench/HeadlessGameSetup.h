#pragma once
// The start-up steps a gameplay benchmark shares with the game: a headless director drawing into
// an off-screen renderer of the given size, the design resolution the game uses and its two sprite
// sheets. Resources come from the build tree; the writable path is left to the caller.

#include "core/ResolutionManager.h"
#include "engine/io/FileUtils.h"
#include "engine/render/Renderer.h"
#include "engine/render/SpriteFrameCache.h"
#include "engine/runtime/Director.h"

#include <memory>

namespace benchsetup
{

inline std::unique_ptr<engine::Renderer> startHeadlessGame(int width, int height)
{
    engine::FileUtils& files = engine::FileUtils::getInstance();
    files.setResourceRoot(TILVANE_RESOURCE_DIR);
    files.setSearchPaths({"iphone"});
    engine::Director* director = engine::Director::getInstance();
    director->reset();
    director->setHeadless(true);
    std::unique_ptr<engine::Renderer> renderer = engine::Renderer::createHeadless(width, height);
    director->setFrameSize(width, height);
    renderer->setDesignHeight(director->getDesignResolutionSize().height);
    director->setFrameDrawer(renderer.get());
    ResolutionManager::getInstance()->setStandarResolution(engine::Size(640.0f, 1137.7778f));
    engine::SpriteFrameCache::getInstance().addSpriteFramesWithFile("1000_0.plist");
    engine::SpriteFrameCache::getInstance().addSpriteFramesWithFile("1000_1.plist");
    return renderer;
}

} // namespace benchsetup
