// The frame loop run with the fixed clock: one menu tick, and the whole
// game tick of a busy match (the largest map of the base data, its
// pictures and models loaded, eight bots running and firing every weapon)
// through the real frame routine, on the null back end with the object
// pool held half full and full, and drawn on the off-screen software
// surface at 640 x 480 and 1024 x 768. The frame's routines are wired as
// the program wires them.
#include <benchmark/benchmark.h>

#include "bench/bench_budget.h"
#include "bench/frame_setup.h"

namespace {

using namespace vrl;

void BM_MenuTickNull(benchmark::State& state) {
  if (!vrlbench::PrepareFrameLoop(VideoBackend::Null, 640, 480, true, nullptr)) {
    state.SkipWithError("base data not found (set VRL_HOME)");
    return;
  }
  for (auto _ : state) vrlbench::RunFrame();
  vrlbench::Budget(state, 0);
  vrlbench::FinishFrameLoop();
}
BENCHMARK(BM_MenuTickNull)->Unit(benchmark::kMicrosecond);

// Runs the busy match's game ticks; the pool is topped up between ticks,
// outside the measured time.
void RunMatchTicks(benchmark::State& state, vrlbench::BusyMatch& match, int64_t pool_percent) {
  // Play first until the effects are as many as they stay, so the frames
  // measured meet as many sprites however many of them the run takes.
  const int64_t warm_up = vrlbench::WarmUpFrames();
  int64_t tick = 0;
  for (; tick < warm_up; ++tick) {
    vrlbench::SteerMatch(match, tick, pool_percent);
    vrlbench::RunFrame();
  }
  int64_t in_use = 0;
  for (auto _ : state) {
    state.PauseTiming();
    vrlbench::SteerMatch(match, tick++, pool_percent);
    in_use += vrlbench::ObjectsInUse();
    state.ResumeTiming();
    vrlbench::RunFrame();
  }
  state.counters["objects"] = static_cast<double>(in_use) / static_cast<double>(state.iterations());
  state.counters["sprites"] = PartEngine().Count();
}

// state.range(0): share of the pool held live, in percent.
void BM_GameTickNull(benchmark::State& state) {
  vrlbench::BusyMatch match;
  if (!vrlbench::PrepareFrameLoop(VideoBackend::Null, 640, 480, false, &match)) {
    state.SkipWithError("base data not found (set VRL_HOME)");
    return;
  }
  RunMatchTicks(state, match, state.range(0));
  vrlbench::Budget(state, state.range(0) == 100 ? 100 : state.range(0) == 50 ? 50 : 0);
  vrlbench::FinishFrameLoop();
}
BENCHMARK(BM_GameTickNull)->ArgName("pool")->Arg(50)->Arg(100)->Unit(benchmark::kMicrosecond);

// state.range(0), (1): the surface size; state.range(2): r_massacre. The
// pool holds what the bots' own fire leaves in it.
void BM_GameTickSoft(benchmark::State& state) {
  vrlbench::BusyMatch match;
  if (!vrlbench::PrepareFrameLoop(VideoBackend::Soft, static_cast<int>(state.range(0)),
                                  static_cast<int>(state.range(1)), false, &match)) {
    state.SkipWithError("base data not found (set VRL_HOME)");
    return;
  }
  Vars().r_massacre = static_cast<uint8_t>(state.range(2));
  RunMatchTicks(state, match, 0);
  // A busy frame at 640 x 480 may take a quarter of the 20 ms tick, or the
  // whole tick with r_massacre 3.
  double budget = 0;
  if (state.range(0) == 640) budget = state.range(2) == 0 ? 5 : 20;
  vrlbench::Budget(state, budget);
  vrlbench::FinishFrameLoop();
}
BENCHMARK(BM_GameTickSoft)
    ->ArgNames({"w", "h", "massacre"})
    ->Args({640, 480, 0})
    ->Args({640, 480, 3})
    ->Args({1024, 768, 0})
    ->Unit(benchmark::kMillisecond);

}  // namespace
