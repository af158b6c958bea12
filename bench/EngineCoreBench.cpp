// The engine core without drawing: a director frame stepping many actions, a tap through many
// touch listeners, and a faded scene replacement.

#include "bench/AllocationCounter.h"

#include "engine/actions/ActionInterval.h"
#include "engine/base/Log.h"
#include "engine/events/EventDispatcher.h"
#include "engine/events/EventListenerTouchOneByOne.h"
#include "engine/runtime/Director.h"
#include "engine/scene/Scene.h"
#include "engine/scene/TransitionFade.h"

#include <benchmark/benchmark.h>

namespace
{

engine::Scene* freshDirector()
{
    engine::setLogLevel(engine::LogLevel::Silent);
    engine::Director* director = engine::Director::getInstance();
    director->reset();
    director->setHeadless(true);
    engine::Scene* scene = engine::Scene::create();
    director->runWithScene(scene);
    return scene;
}

// One frame with `n` nodes, each running a looping two-move sequence.
void BM_FrameWithRunningActions(benchmark::State& state)
{
    engine::Scene* scene = freshDirector();
    for (int64_t i = 0; i < state.range(0); ++i)
    {
        engine::Node* node = engine::Node::create();
        scene->addChild(node);
        node->runAction(engine::RepeatForever::create(
            engine::Sequence::create(engine::MoveBy::create(0.5f, engine::Vec2(10.0f, 0.0f)),
                                     engine::MoveBy::create(0.5f, engine::Vec2(-10.0f, 0.0f)))));
    }
    engine::Director* director = engine::Director::getInstance();
    director->mainLoop(1.0f / 60.0f); // the first frame sizes the per-frame buffers
    const benchalloc::FrameAllocations allocations;
    for (auto _ : state)
        director->mainLoop(1.0f / 60.0f);
    allocations.report(state);
    state.SetItemsProcessed(state.iterations() * state.range(0));
    director->reset();
}
BENCHMARK(BM_FrameWithRunningActions)->Arg(100)->Arg(1000);

// A tap (began + ended) over `n` overlapping listeners of which only the lowest claims.
void BM_TapThroughListeners(benchmark::State& state)
{
    engine::Scene* scene = freshDirector();
    engine::EventDispatcher* dispatcher = engine::Director::getInstance()->getEventDispatcher();
    for (int64_t i = 0; i < state.range(0); ++i)
    {
        engine::Node* node = engine::Node::create();
        scene->addChild(node);
        auto* listener = engine::EventListenerTouchOneByOne::create();
        const bool claims = i == 0;
        listener->onTouchBegan = [claims](engine::Touch*, engine::Event*) { return claims; };
        listener->onTouchEnded = [](engine::Touch*, engine::Event*) {};
        dispatcher->addEventListenerWithSceneGraphPriority(listener, node);
    }
    engine::Director* director = engine::Director::getInstance();
    for (auto _ : state)
    {
        director->injectTouchBegan(engine::Vec2(100.0f, 100.0f));
        director->injectTouchEnded(engine::Vec2(100.0f, 100.0f));
    }
    director->reset();
}
BENCHMARK(BM_TapThroughListeners)->Arg(20)->Arg(200);

// A 0.1 s fade to a new scene of 100 nodes, run to its end (7 frames).
void BM_FadedSceneReplacement(benchmark::State& state)
{
    freshDirector();
    engine::Director* director = engine::Director::getInstance();
    for (auto _ : state)
    {
        engine::Scene* next = engine::Scene::create();
        for (int i = 0; i < 100; ++i)
            next->addChild(engine::Node::create());
        director->replaceScene(engine::TransitionFade::create(0.1f, next));
        for (int f = 0; f < 7; ++f)
            director->mainLoop(1.0f / 60.0f);
    }
    director->reset();
}
BENCHMARK(BM_FadedSceneReplacement);

} // namespace
