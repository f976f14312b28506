// One game frame of drawing on the off-screen software surface: the
// largest generated map with eight players, their weapons, the liquids and
// an open console, at 640 x 480 and 1024 x 768. Reports milliseconds per
// frame. The base data comes from VRL_HOME, or the build's basevrl beside
// the benchmark's folder.
#include <benchmark/benchmark.h>

#include <string>

#include "bench/bench_budget.h"
#include "bench/frame_setup.h"
#include "game/console/console_draw.h"
#include "game/frame/camera.h"
#include "game/frame/frame_reset.h"
#include "game/frame/frame_state.h"
#include "game/frame/player_draw.h"
#include "game/frame/texture_upload.h"
#include "game/frame/world_draw.h"
#include "game/sound/models.h"
#include "game/sound/sound_host.h"
#include "game/wiring/install_game.h"
#include "game/world/map/map_grid.h"
#include "game/world/map/map_loading.h"
#include "game/world/match/match_start.h"
#include "game/world/match/world_reset.h"
#include "game/world/players/players.h"
#include "game/world/ports/console_print.h"
#include "game/world/state/game_vars.h"

namespace {

using namespace vrl;

// The renderer, the generated pictures and models, the largest map and
// eight players spread over it; false when the base data is missing.
bool Prepare(int w, int h) {
  ResetWorld();
  ResetFrame();
  auto& g = Frame().PowerGraph;
  g.Width = w;
  g.Height = h;
  if (!g.Initialize(VideoBackend::Soft)) return false;
  FinalizeAll();
  InstallGame();
  const std::string base = vrlbench::BaseDir();
  if (!vrlbench::LoadGraphics(base)) return false;
  const std::string largest = vrlbench::LargestMap(base);
  if (largest.empty() || !LoadMap(largest)) return false;
  Vars().cameratype = 1;
  for (int i = 0; i < 8; ++i) {
    Tplayer p;
    p.model = "kestrel+default";
    p.health = 100;
    p.heard = 1;
    p.dir = static_cast<uint8_t>(i % 4);
    p.weapon = static_cast<uint8_t>(i + 1);
    p.team = 2;
    p.x = 200 + 60 * i;
    p.y = 200 + 20 * (i % 3);
    p.aimx = p.x + 100;
    p.aimy = p.y - 20 * i;
    p.quad = i == 2 ? 10 : 0;
    const int slot = RegisterPlayer(p);
    if (slot >= 0) AssignPlayerModel(*Player(slot));
  }
  MatchFlow().FollowedPlayer = 3;
  for (int i = 0; i < 40; ++i) ConsolePrint("^3console ^7line ^2" + std::to_string(i));
  return true;
}

void DrawFrame() {
  auto& f = Frame();
  auto& g = f.PowerGraph;
  f.FrameTime += 20;
  g.Clear(0xFF000000);
  g.BeginScene();
  g.Antialias = false;
  CameraFrameStep();
  DrawWorld();
  for (int slot = 7; slot >= 0; --slot) DrawPlayer(slot);
  for (int slot = 0; slot < 8; ++slot) DrawPlayerWeapon(slot);
  DrawLiquids();
  DrawConsole();
  g.EndScene();
  g.Present();
}

void BM_ScreenFrameSoft(benchmark::State& state) {
  if (!Prepare(static_cast<int>(state.range(0)), static_cast<int>(state.range(1)))) {
    state.SkipWithError("base data not found (set VRL_HOME)");
    return;
  }
  Frame().ConsoleOpen = 1;
  for (auto _ : state) DrawFrame();
  state.SetItemsProcessed(state.iterations());
  vrlbench::Budget(state, 0);
  ResetFrame();
}
BENCHMARK(BM_ScreenFrameSoft)->Args({640, 480})->Args({1024, 768})->Unit(benchmark::kMillisecond);

}  // namespace
