#pragma once
// The process's one shared random generator: a 32-bit Mersenne Twister (MT19937), seeded once
// from std::random_device on first use unless setSeed() came first (the desktop's --seed).
// Every draw of the game goes through std::uniform_int_distribution on this engine, so a seed
// replays a whole run. Main thread only.

#include <cstdint>
#include <random>

namespace engine::random
{

// The shared generator (seeded on first use).
std::mt19937& getEngine();
// Re-seeds the shared generator; every later draw follows from `seed`.
void setSeed(uint32_t seed);
// Whether setSeed() has been called (a traced run reports the seed, or null).
bool hasFixedSeed();
// The seed in use (the one given, or the one drawn from std::random_device).
uint32_t getSeed();
// A uniform integer in [lo, hi] (both included); lo when hi < lo.
int uniformInt(int lo, int hi);

} // namespace engine::random
