/*
 * Keeps one Mersenne Twister and the seed it started from, both reached through shared(), which
 * seeds on its first call, so even a query such as hasFixedSeed() draws a seed.
 */
#include "engine/base/Random.h"

namespace engine::random
{

namespace
{

struct SharedGenerator
{
    std::mt19937 engine;
    uint32_t seed = 0;
    bool seeded = false;
    bool fixed = false;
};

SharedGenerator& shared()
{
    static SharedGenerator generator;
    if (!generator.seeded)
    {
        std::random_device device;
        generator.seed = device();
        generator.engine.seed(generator.seed);
        generator.seeded = true;
    }
    return generator;
}

} // namespace

std::mt19937& getEngine()
{
    return shared().engine;
}

void setSeed(uint32_t seed)
{
    // shared() has set `seeded` by now, so no later call replaces this seed with a random one.
    SharedGenerator& generator = shared();
    generator.seed = seed;
    generator.engine.seed(seed);
    generator.fixed = true;
}

bool hasFixedSeed()
{
    return shared().fixed;
}

uint32_t getSeed()
{
    return shared().seed;
}

int uniformInt(int lo, int hi)
{
    // The distribution requires lo <= hi.
    if (hi < lo)
        return lo;
    std::uniform_int_distribution<int> distribution(lo, hi);
    return distribution(getEngine());
}

} // namespace engine::random
