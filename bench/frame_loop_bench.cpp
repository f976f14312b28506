// The frame loop run headless with the fixed clock: how many ticks a second
// the loop itself manages, and the cost of one tick, for a menu tick and a
// game tick over the null renderer and the off-screen software surface.
#include <benchmark/benchmark.h>

#include "game/frame/frame_loop.h"
#include "game/frame/frame_services.h"
#include "game/frame/frame_state.h"
#include "game/platform/power_timer.h"

namespace {

using namespace vrl;

void Prepare(VideoBackend backend, bool in_menu) {
  ResetFrameState();
  ResetFrameServices();
  UseFixedClock(true);
  auto& f = Frame();
  f.PowerGraph.Width = 640;
  f.PowerGraph.Height = 480;
  f.PowerGraph.Initialize(backend);
  f.InMenu = in_menu ? 1 : 0;
  f.DXTimer.SetFixedClock(true);
  f.DXTimer.MayProcess = true;
  f.DXTimer.Start(0);
}

void Tick(void*) { DXTimerTimer(); }

void RunTicks(benchmark::State& state) {
  auto& f = Frame();
  for (auto _ : state) f.DXTimer.Pass(0, 1, Tick, nullptr);
  state.SetItemsProcessed(state.iterations());  // items = ticks
  state.counters["ticks_per_second"] = benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
  ResetFrameState();
  UseFixedClock(false);
}

void BM_MenuTickNull(benchmark::State& state) {
  Prepare(VideoBackend::Null, true);
  RunTicks(state);
}
BENCHMARK(BM_MenuTickNull);

void BM_GameTickNull(benchmark::State& state) {
  Prepare(VideoBackend::Null, false);
  RunTicks(state);
}
BENCHMARK(BM_GameTickNull);

void BM_GameTickSoft(benchmark::State& state) {
  Prepare(VideoBackend::Soft, false);
  RunTicks(state);
}
BENCHMARK(BM_GameTickSoft);

}  // namespace
