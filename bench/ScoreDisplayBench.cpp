// A gameplay-like frame at 405 x 720 output pixels (the theme background, 100 board tiles from the
// game's sheet and the score display) drawn through the director, with the score still, counting
// up (the digit pictures the display draws while it counts), and, for comparison, with the score
// label's text rewritten every frame (what a count through the label would cost).

#include "engine/base/Log.h"
#include "engine/base/Ref.h"
#include "engine/io/FileUtils.h"
#include "engine/render/Renderer.h"
#include "engine/render/SpriteFrameCache.h"
#include "engine/render/TextureCache.h"
#include "engine/runtime/Director.h"
#include "engine/scene/LayerColor.h"
#include "engine/scene/Scene.h"
#include "engine/scene/Sprite.h"
#include "engine/text/Label.h"
#include "gameplay/LayerGameplayUI.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <string>

namespace
{

struct GameplayFrame
{
    std::unique_ptr<engine::Renderer> renderer;
    LayerGameplayUI* ui = nullptr;

    GameplayFrame()
    {
        engine::setLogLevel(engine::LogLevel::Error);
        engine::FileUtils& files = engine::FileUtils::getInstance();
        files.setResourceRoot(TILVANE_RESOURCE_DIR);
        files.setSearchPaths({"iphone"});
        engine::SpriteFrameCache::getInstance().addSpriteFramesWithFile("1000_0.plist");
        engine::Director* director = engine::Director::getInstance();
        director->reset();
        director->setHeadless(true);
        renderer = engine::Renderer::createHeadless(405, 720);
        director->setFrameSize(405.0f, 720.0f);
        director->setFrameDrawer(renderer.get());
        engine::Scene* scene = engine::Scene::create();
        scene->addChild(engine::LayerColor::create(engine::Color4B{255, 255, 255, 255}), 0);
        for (int i = 0; i < 100; ++i)
            if (engine::Sprite* tile =
                    engine::Sprite::createWithSpriteFrameName("tile_" + std::to_string(1 + i % 10) + ".png"))
            {
                tile->setPosition(40.0f + 56.0f * static_cast<float>(i % 10),
                                  250.0f + 56.0f * static_cast<float>(i / 10));
                scene->addChild(tile, 2);
            }
        ui = LayerGameplayUI::create();
        scene->addChild(ui, 1);
        director->runWithScene(scene);
        ui->setHighestScore(5000);
        ui->setCurrentScore(1234);
        for (int i = 0; i < 3; ++i) // every texture made and every label rendered once
            director->mainLoop(engine::Director::DEFAULT_ANIMATION_INTERVAL);
    }
    ~GameplayFrame()
    {
        engine::Director* director = engine::Director::getInstance();
        director->setFrameDrawer(nullptr);
        director->reset();
        engine::AutoreleasePool::getInstance().clear();
        engine::SpriteFrameCache::getInstance().removeSpriteFrames();
        engine::TextureCache::getInstance().removeAllTextures();
        renderer.reset();
    }
    static void frame()
    {
        engine::Director::getInstance()->mainLoop(engine::Director::DEFAULT_ANIMATION_INTERVAL);
    }
};

void BM_GameplayFrameStillScore(benchmark::State& state)
{
    GameplayFrame f;
    for (auto _ : state)
        GameplayFrame::frame();
}
BENCHMARK(BM_GameplayFrameStillScore)->Unit(benchmark::kMicrosecond);

// A drop every 30 frames, each gain counting up for about 0.4 s: nearly every frame is counting.
void BM_GameplayFrameCountingScore(benchmark::State& state)
{
    GameplayFrame f;
    int frames = 0;
    long counted = 0;
    for (auto _ : state)
    {
        if (frames++ % 30 == 0)
            f.ui->increaseCurrentScore(37);
        counted += f.ui->isCountingUp() ? 1 : 0;
        GameplayFrame::frame();
    }
    state.counters["counting"] = benchmark::Counter(static_cast<double>(counted) / static_cast<double>(frames));
}
BENCHMARK(BM_GameplayFrameCountingScore)->Unit(benchmark::kMicrosecond);

// The design not taken: a new number in the label every frame renders a new texture each time.
void BM_GameplayFrameLabelRewrittenEachFrame(benchmark::State& state)
{
    GameplayFrame f;
    long score = 1234;
    for (auto _ : state)
    {
        f.ui->getCurrentScoreLabel()->setString(std::to_string(++score));
        GameplayFrame::frame();
    }
}
BENCHMARK(BM_GameplayFrameLabelRewrittenEachFrame)->Unit(benchmark::kMicrosecond);

} // namespace
