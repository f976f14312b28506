// The frame loop run with the fixed clock: one menu tick, and the whole
// game tick of a busy match (the largest map of the base data, its
// pictures and models loaded, eight bots running and firing every weapon)
// through the real frame routine, on the null back end with the object
// pool held half full and full, and drawn on the off-screen software
// surface at 640 x 480 and 1024 x 768, and with the gore shown
// (r_massacre 3) while the bots die and gib. The frame's routines are
// wired as the program wires them. Beside each figure, the instructions of
// a tick (instruction_count.h).
#include <benchmark/benchmark.h>

#include "bench/bench_budget.h"
#include "bench/frame_setup.h"
#include "bench/instruction_count.h"
#include "game/frame/particles.h"

namespace {

using namespace vrl;

void BM_MenuTickNull(benchmark::State& state) {
  if (!vrlbench::PrepareFrameLoop(VideoBackend::Null, 640, 480, true, nullptr)) {
    state.SkipWithError("base data not found (set VRL_HOME)");
    return;
  }
  vrlbench::InstructionCount instructions;
  for (auto _ : state) {
    instructions.Start();
    vrlbench::RunFrame();
    instructions.Stop();
  }
  instructions.Report(state);
  vrlbench::Budget(state, 0);
  vrlbench::FinishFrameLoop();
}
BENCHMARK(BM_MenuTickNull)->Unit(benchmark::kMicrosecond)->Apply(vrlbench::IterationsWhenAsked);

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
  int64_t in_use = 0, particles = 0, drips = 0;
  vrlbench::InstructionCount instructions;
  const uint64_t quads = Frame().PowerGraph.Counts().textured;
  for (auto _ : state) {
    state.PauseTiming();
    vrlbench::SteerMatch(match, tick++, pool_percent);
    in_use += vrlbench::ObjectsInUse();
    particles += ParticleEngine().Count();
    drips += ElementEngine().Count();
    state.ResumeTiming();
    instructions.Start();
    vrlbench::RunFrame();
    instructions.Stop();
  }
  instructions.Report(state);
  const auto per_frame = [&](int64_t n) { return static_cast<double>(n) / static_cast<double>(state.iterations()); };
  state.counters["objects"] = per_frame(in_use);
  state.counters["sprites"] = PartEngine().Count();
  state.counters["quads"] = per_frame(static_cast<int64_t>(Frame().PowerGraph.Counts().textured - quads));
  // The gore: blood particles and the drips they leave.
  state.counters["particles"] = per_frame(particles);
  state.counters["drips"] = per_frame(drips);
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
BENCHMARK(BM_GameTickNull)
    ->ArgName("pool")
    ->Arg(50)
    ->Arg(100)
    ->Unit(benchmark::kMicrosecond)
    ->Apply(vrlbench::IterationsWhenAsked);

// state.range(0), (1): the surface size; state.range(2): r_massacre. The
// pool holds what the bots' own fire leaves in it. With the gore shown the
// bots are mortal: they die, leave corpses and gib in the fight and
// respawn, so there is blood to draw. (Bots that never die bleed only
// where they are hit; and as the drips draw from the game's random
// numbers, the match with the gore shown soon plays out otherwise than the
// one without, which with such bots left less on screen, not more.)
void BM_GameTickSoft(benchmark::State& state) {
  vrlbench::BusyMatch match;
  match.mortal = state.range(2) != 0;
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
    ->Unit(benchmark::kMillisecond)
    ->Apply(vrlbench::IterationsWhenAsked);

}  // namespace
