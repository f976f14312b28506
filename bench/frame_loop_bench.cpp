// The frame loop run with the fixed clock: one menu tick, and the whole
// game tick of a busy match (the largest map of the base data, its
// pictures and models loaded, eight bots running and firing every weapon)
// through the real frame routine, on the null back end with the object
// pool held half full and full, and drawn on the off-screen software
// surface at 640 x 480 and 1024 x 768. The frame's routines are wired as
// the program wires them.
#include <benchmark/benchmark.h>

#include <memory>

#include "bench/bench_budget.h"
#include "bench/bench_match.h"
#include "game/assets/vtdb.h"
#include "game/frame/effect_engines.h"
#include "game/frame/frame_loop.h"
#include "game/frame/frame_services.h"
#include "game/frame/frame_state.h"
#include "game/frame/program.h"
#include "game/frame/texture_upload.h"
#include "game/platform/power_timer.h"
#include "game/sound/models.h"
#include "game/sound/sound.h"
#include "game/wiring/install_game.h"
#include "game/world/game_vars.h"
#include "game/world/world_services.h"

namespace {

using namespace vrl;

std::unique_ptr<TVTDb> archives[2];

void InstallWiring() {
  ResetWorldServices();
  InstallGame();
}

// The pictures of both archives and the player models, as the start-up
// loads them.
bool LoadGraphics(const std::string& base) {
  GrafixSources src;
  for (int i = 0; i < 2; ++i) {
    archives[i] = std::make_unique<TVTDb>();
    archives[i]->FileName = base + (i == 0 ? "/system/graph.d" : "/system/graph2.d");
    archives[i]->OpenMode = TOpenModes::opReadOnly;
    if (archives[i]->Open() != 0) return false;
  }
  src.archive1 = archives[0].get();
  src.archive2 = archives[1].get();
  src.base_dir = base;
  LoadGrafix(Textures(), src);
  UploadAllTextures();
  Sound().BaseDir = base;
  return LoadModels();
}

bool Prepare(VideoBackend backend, int w, int h, bool in_menu, vrlbench::BusyMatch* match) {
  FinalizeAll();
  ResetFrameState();
  ResetFrameServices();
  ResetEffectEngines();
  UseFixedClock(true);
  InstallWiring();
  auto& f = Frame();
  f.PowerGraph.Width = w;
  f.PowerGraph.Height = h;
  if (!f.PowerGraph.Initialize(backend)) return false;
  const std::string base = vrlbench::BaseDir();
  if (!LoadGraphics(base)) return false;
  if (match != nullptr) {
    if (!match->Start(base)) return false;
    for (int s = 0; s < kMaxPlayers; ++s)
      if (Tplayer* p = Player(s)) AssignPlayerModel(*p);
  }
  f.InMenu = in_menu ? 1 : 0;
  f.DXTimer.SetFixedClock(true);
  f.DXTimer.MayProcess = true;
  f.DXTimer.Start(0);
  return true;
}

void Tick(void*) { DXTimerTimer(); }

void Finish() {
  FinalizeAll();
  ResetEffectEngines();
  ResetFrameState();
  UseFixedClock(false);
}

void BM_MenuTickNull(benchmark::State& state) {
  if (!Prepare(VideoBackend::Null, 640, 480, true, nullptr)) {
    state.SkipWithError("base data not found (set VRL_HOME)");
    return;
  }
  for (auto _ : state) Frame().DXTimer.Pass(0, 1, Tick, nullptr);
  vrlbench::Budget(state, 0);
  Finish();
}
BENCHMARK(BM_MenuTickNull)->Unit(benchmark::kMicrosecond);

// Runs the busy match's game ticks; the pool is topped up between ticks,
// outside the measured time.
void RunMatchTicks(benchmark::State& state, vrlbench::BusyMatch& match, int64_t pool_percent) {
  const int target = vrlbench::PoolTarget(pool_percent);
  auto step = [&](int64_t tick) {
    match.Steer(tick);
    if (pool_percent > 0) match.HoldPool(target);
  };
  // Play first until the effects are as many as they stay: the wall marks
  // live r_markstime seconds, so the frames measured meet as many sprites
  // however many of them the run takes.
  const int64_t warm_up = 50 * static_cast<int64_t>(Vars().r_markstime) + 100;
  int64_t tick = 0;
  for (; tick < warm_up; ++tick) {
    step(tick);
    Frame().DXTimer.Pass(0, 1, Tick, nullptr);
  }
  int64_t in_use = 0;
  for (auto _ : state) {
    state.PauseTiming();
    step(tick++);
    in_use += vrlbench::ObjectsInUse();
    state.ResumeTiming();
    Frame().DXTimer.Pass(0, 1, Tick, nullptr);
  }
  state.counters["objects"] = static_cast<double>(in_use) / static_cast<double>(state.iterations());
  state.counters["sprites"] = PartEngine().Count();
}

// state.range(0): share of the pool held live, in percent.
void BM_GameTickNull(benchmark::State& state) {
  vrlbench::BusyMatch match;
  if (!Prepare(VideoBackend::Null, 640, 480, false, &match)) {
    state.SkipWithError("base data not found (set VRL_HOME)");
    return;
  }
  RunMatchTicks(state, match, state.range(0));
  vrlbench::Budget(state, state.range(0) == 100 ? 100 : state.range(0) == 50 ? 50 : 0);
  Finish();
}
BENCHMARK(BM_GameTickNull)->ArgName("pool")->Arg(50)->Arg(100)->Unit(benchmark::kMicrosecond);

// state.range(0), (1): the surface size; state.range(2): r_massacre. The
// pool holds what the bots' own fire leaves in it.
void BM_GameTickSoft(benchmark::State& state) {
  vrlbench::BusyMatch match;
  if (!Prepare(VideoBackend::Soft, static_cast<int>(state.range(0)), static_cast<int>(state.range(1)), false, &match)) {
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
  Finish();
}
BENCHMARK(BM_GameTickSoft)
    ->ArgNames({"w", "h", "massacre"})
    ->Args({640, 480, 0})
    ->Args({640, 480, 3})
    ->Args({1024, 768, 0})
    ->Unit(benchmark::kMillisecond);

}  // namespace
