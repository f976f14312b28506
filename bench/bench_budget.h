// The budget a benchmark is held to, printed next to its figure. The
// figure is the benchmark's time per iteration unless it sets the counter
// "figure" itself (milliseconds per frame, megabytes), with its unit as the
// label; "budget" is in the same unit, 0 for none. bench/run.sh reads both
// and prints the ratio.
#pragma once
#include <benchmark/benchmark.h>

namespace vrlbench {

inline void Budget(benchmark::State& state, double budget) { state.counters["budget"] = budget; }

inline void Figure(benchmark::State& state, double figure, double budget, const char* unit) {
  state.counters["figure"] = figure;
  state.SetLabel(unit);
  Budget(state, budget);
}

}  // namespace vrlbench
