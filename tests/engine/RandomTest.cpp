/*
 * Checks that the shared random engine repeats its draws for a given seed, keeps them inside the
 * bounds, and produces the standard generator's sequence.
 */
#include "engine/base/Random.h"

#include <gtest/gtest.h>

#include <vector>

namespace
{

std::vector<int> draws(int n)
{
    std::vector<int> out;
    for (int i = 0; i < n; ++i)
        out.push_back(engine::random::uniformInt(0, 9));
    return out;
}

TEST(RandomTest, SeedReplaysTheSameDrawsWithinBounds)
{
    engine::random::setSeed(1234);
    const std::vector<int> first = draws(200);
    // Seeding again restarts the sequence from its beginning.
    engine::random::setSeed(1234);
    EXPECT_EQ(draws(200), first);
    EXPECT_TRUE(engine::random::hasFixedSeed());
    EXPECT_EQ(engine::random::getSeed(), 1234u);
    for (int v : first)
    {
        EXPECT_GE(v, 0);
        EXPECT_LE(v, 9);
    }
    engine::random::setSeed(1235);
    EXPECT_NE(draws(200), first);
    EXPECT_EQ(engine::random::uniformInt(5, 5), 5);
    // Reversed bounds return the first argument; std::uniform_int_distribution itself does not
    // allow them.
    EXPECT_EQ(engine::random::uniformInt(5, 2), 5);
}

TEST(RandomTest, DrawsFollowTheStandardMersenneTwister)
{
    // The shared engine is the standard MT19937: its 10000th output from the default seed is fixed.
    engine::random::setSeed(5489u);
    std::mt19937& generator = engine::random::getEngine();
    // Skips 9999 outputs, so the call below returns the 10000th.
    generator.discard(9999);
    EXPECT_EQ(generator(), 4123659995u);
}

} // namespace
