// The score label of the game's head-up display at 405 × 720 output pixels: the TrueType font at
// size 60, right-aligned in a shrinking box, its text counting up by one every frame. Only the
// label's own work is timed (new text, layout, drawing, SDL's flush); the frame's clear and
// present are the frame benchmark's.

#include "engine/base/Log.h"
#include "engine/render/Renderer.h"
#include "engine/runtime/Director.h"
#include "engine/text/FontTTF.h"
#include "engine/text/Label.h"

#include <SDL.h>
#include <benchmark/benchmark.h>

#include <memory>
#include <string>

namespace
{

constexpr int OUTPUT_W = 405;
constexpr int OUTPUT_H = 720;

struct ScoreLabel
{
    std::unique_ptr<engine::Renderer> renderer;
    engine::RefPtr<engine::Label> label;

    ScoreLabel()
    {
        engine::setLogLevel(engine::LogLevel::Error);
        engine::Director::getInstance()->reset();
        renderer = engine::Renderer::createHeadless(OUTPUT_W, OUTPUT_H);
        label = engine::Label::createWithTTF("0", std::string(TILVANE_RESOURCE_DIR) + "/fonts/HelveticaNeue-Light.ttf",
                                             60.0f, engine::Size(200.0f, 150.0f), engine::TextHAlignment::RIGHT,
                                             engine::TextVAlignment::CENTER);
        label->setTextColor(engine::Color4B(43, 148, 246, 255));
        label->setOverflow(engine::Label::Overflow::SHRINK);
        label->setPosition(engine::Vec2(260.0f, 1000.0f));
        renderer->beginFrame();
    }
    ~ScoreLabel()
    {
        renderer->endFrame();
        label = engine::RefPtr<engine::Label>();
        engine::Director::getInstance()->reset();
        engine::FontTTF::clearCache();
        renderer.reset();
    }
    void draw()
    {
        label->visit(*renderer, engine::AffineTransform::identity());
        SDL_RenderFlush(renderer->getSdlRenderer());
    }
};

void BM_Label_CountingScore(benchmark::State& state)
{
    ScoreLabel score;
    long value = state.range(0);
    for (auto _ : state)
    {
        score.label->setString(std::to_string(++value));
        score.draw();
    }
    state.counters["renders"] = static_cast<double>(score.label->getTextureRenderCount());
}

// The same label while its text stays: the floor the counting label is measured against.
void BM_Label_StaticScore(benchmark::State& state)
{
    ScoreLabel score;
    score.label->setString("12345");
    for (auto _ : state)
        score.draw();
}

} // namespace

// From 0 (texts that fit), and from 10^8 (nine digits and more: each text shrinks to fit its box).
BENCHMARK(BM_Label_CountingScore)->Arg(0)->Arg(100000000)->Unit(benchmark::kMicrosecond)->Repetitions(5)->ReportAggregatesOnly(true);
BENCHMARK(BM_Label_StaticScore)->Unit(benchmark::kMicrosecond)->Repetitions(5)->ReportAggregatesOnly(true);
