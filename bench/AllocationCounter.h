#pragma once
// Counts the heap allocations made through the global operator new of the bench binary (the
// counting replacement lives in AllocationCounter.cpp), so a benchmark can show what its loop
// allocates. Allocations by C libraries through malloc (SDL's own) are not counted.

#include <benchmark/benchmark.h>

#include <cstdint>

namespace benchalloc
{

// Allocations through operator new (every form) since the process started, on any thread.
uint64_t allocationCount();

// Reports the allocations made while it lives, per iteration of `state`, as the user counter
// `allocs_per_frame`. Start it right before the timed loop and call report() right after.
class FrameAllocations
{
  public:
    FrameAllocations() : start_(allocationCount())
    {
    }
    void report(benchmark::State& state) const
    {
        const auto total = static_cast<double>(allocationCount() - start_);
        state.counters["allocs_per_frame"] = benchmark::Counter(total, benchmark::Counter::kAvgIterations);
    }

  private:
    uint64_t start_;
};

} // namespace benchalloc
