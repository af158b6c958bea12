/*
 * Checks how the ResolutionManager singleton turns a standard size and a window size into two
 * height-to-width ratios, a scale and a cell size. The window size is either passed in or, when
 * left out, taken from the engine's Director. The manager keeps its last set-up between tests, so
 * each test here sets it again before reading, except the last one, which needs it untouched and
 * runs in a process of its own.
 */
#include "core/ResolutionManager.h"

#include "engine/runtime/Director.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace
{

const engine::Size STANDARD(640.0f, 1137.7778f);

TEST(ResolutionManagerTest, ScaleShrinksOnlyNarrowWindows)
{
    struct Case
    {
        float windowWidth;
        float currentRatio;
        float scale;
        float cellSize;
    };
    // In the first row 639 / 640 is 0.9984, which the 1e-4 tolerance would reject, so the scale
    // must stay at 1 for any ratio up to the standard one. In the second, 524.3 / 640 = 0.8192 and
    // 56 * 0.8192 = 45.9, expected as the whole number 46.
    const Case cases[] = {
        {639.0f, 1.7777778f, 1.0f, 56.0f}, // 16:9, a hair below the standard ratio
        {524.3f, 2.1667f, 0.8192f, 46.0f}, // 1080 x 2340
        {852.0f, 1.3333333f, 1.0f, 56.0f}, // 3:4
        {640.0f, 1.775f, 1.0f, 56.0f},
    };
    ResolutionManager* metrics = ResolutionManager::getInstance();
    for (const Case& c : cases)
    {
        metrics->setStandarResolution(STANDARD, engine::Size(c.windowWidth, 1136.0f));
        EXPECT_NEAR(metrics->getStandardScreenRatio(), 1.7777779f, 1e-6f);
        EXPECT_NEAR(metrics->getCurrentScreenRatio(), c.currentRatio, 1e-4f) << c.windowWidth;
        EXPECT_NEAR(metrics->getScaleRatio(), c.scale, 1e-4f) << c.windowWidth;
        EXPECT_EQ(metrics->getCellSize(), c.cellSize) << c.windowWidth;
        EXPECT_EQ(metrics->getWinSize(), engine::Size(c.windowWidth, 1136.0f));
    }
    // The cell ratio comes from the rounded cell, 46 / 56 = 0.8214, and not from the scale of
    // 0.8192.
    metrics->setStandarResolution(STANDARD, engine::Size(524.3f, 1136.0f));
    EXPECT_NEAR(metrics->getScaleCellRatio(), 46.0f / 56.0f, 1e-6f);
}

TEST(ResolutionManagerTest, ReadsTheWindowFromTheDirector)
{
    engine::Director* director = engine::Director::getInstance();
    // The Director is shared by the whole process, so its frame size is kept here and put back at
    // the end.
    const engine::Size frame = director->getFrameSize();
    director->setFrameSize(1080.0f, 2340.0f);
    ResolutionManager::getInstance()->setStandarResolution(STANDARD);
    EXPECT_NEAR(ResolutionManager::getInstance()->getWinSize().width, 1136.0f * 1080.0f / 2340.0f, 1e-3f);
    EXPECT_EQ(ResolutionManager::getInstance()->getCellSize(), 46.0f);
    director->setFrameSize(frame.width, frame.height);
}

TEST(ResolutionManagerTest, DegenerateSizesKeepTheDesignScale)
{
    ResolutionManager::getInstance()->setStandarResolution(engine::Size(0.0f, 0.0f), engine::Size(0.0f, 0.0f));
    EXPECT_EQ(ResolutionManager::getInstance()->getScaleRatio(), 1.0f);
    EXPECT_EQ(ResolutionManager::getInstance()->getCellSize(), 56.0f);
}

// The singleton lives for the whole process, so its state before any set-up is looked at in a fresh
// run of this test binary.
TEST(ResolutionManagerDeathTest, EverythingIsZeroBeforeTheStandardSize)
{
    // The threadsafe style starts the binary again for the child; a plain fork would inherit a
    // singleton already set up by earlier tests.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            const ResolutionManager* m = ResolutionManager::getInstance();
            const bool zero = m->getStandardScreenRatio() == 0.0f && m->getCurrentScreenRatio() == 0.0f &&
                              m->getScaleRatio() == 0.0f && m->getCellSize() == 0.0f &&
                              m->getScaleCellRatio() == 0.0f && m->getWinSize() == engine::Size();
            std::_Exit(zero ? 0 : 1);
        },
        ::testing::ExitedWithCode(0), "");
}

} // namespace
