#pragma once
// A clean, headless director with a running scene for every engine test, and frame stepping.

#include "engine/runtime/Director.h"
#include "engine/base/Log.h"
#include "engine/scene/Scene.h"

#include <gtest/gtest.h>

namespace enginetest
{

class EngineTest : public ::testing::Test
{
  public:
    void SetUp() override
    {
        engine::setLogLevel(engine::LogLevel::Silent);
        director()->reset();
        director()->setHeadless(true);
        scene = engine::Scene::create();
        director()->runWithScene(scene);
    }
    void TearDown() override
    {
        director()->reset();
        engine::setLogLevel(engine::LogLevel::Warning);
    }
    static engine::Director* director()
    {
        return engine::Director::getInstance();
    }
    // Runs n frames of 1/60 s.
    static void frames(int n)
    {
        for (int i = 0; i < n; ++i)
            director()->mainLoop(1.0f / 60.0f);
    }

    engine::Scene* scene = nullptr; // the running scene (owned by the director)
};

} // namespace enginetest
