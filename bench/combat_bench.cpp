// One world tick of a busy match: eight bots on the largest map running,
// jumping and firing every weapon, the player step of every slot and the
// three object passes, with the object pool held at a share of live shots
// (0: whatever the players' own fire leaves in it). Budgets: 50 us with
// the pool half full and 100 us with it full (a tick is 20 ms, so that is
// 200 times real time); 90 % sits on the line between the two.
#include <benchmark/benchmark.h>

#include "bench/bench_budget.h"
#include "bench/bench_match.h"
#include "game/world/objects/combat.h"
#include "game/world/ports/player_io.h"
#include "game/world/ports/world_services.h"

namespace {

using namespace vrl;

double PoolBudget(int64_t percent) { return percent == 0 ? 0.0 : 100.0 * static_cast<double>(percent) / 100.0; }

void BM_EightPlayersFiring(benchmark::State& state) {
  const int64_t percent = state.range(0);
  ResetWorldServices();
  vrlbench::BusyMatch match;
  if (!match.Start(vrlbench::BaseDir())) {
    state.SkipWithError("base data not found (set VRL_HOME)");
    return;
  }
  const int target = vrlbench::PoolTarget(percent);
  int64_t tick = 0;
  // Two seconds of play first, so the bots' own shots are in the air.
  for (; tick < 100; ++tick) {
    match.Steer(tick);
    if (percent > 0) match.HoldPool(target);
    ControlFrame().FrameTime += 20;
    PlayerThinkAll();
    for (int layer = 0; layer < 3; ++layer) ObjectSweep(layer);
  }
  int64_t in_use = 0;
  for (auto _ : state) {
    state.PauseTiming();
    match.Steer(tick);
    if (percent > 0) match.HoldPool(target);
    in_use += vrlbench::ObjectsInUse();
    state.ResumeTiming();
    ControlFrame().FrameTime += 20;
    PlayerThinkAll();
    for (int layer = 0; layer < 3; ++layer) ObjectSweep(layer);
    ++tick;
  }
  state.counters["objects"] = static_cast<double>(in_use) / static_cast<double>(state.iterations());
  vrlbench::Budget(state, PoolBudget(percent));
}
BENCHMARK(BM_EightPlayersFiring)->ArgName("pool")->Arg(0)->Arg(50)->Arg(90)->Arg(100)->Unit(benchmark::kMicrosecond);

}  // namespace
