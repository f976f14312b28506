// The real frame loop made ready for a benchmark or a measuring tool: the
// program's wiring, the base data's pictures and models loaded, the fixed
// clock, and optionally the busy match with its bots given their models.
#pragma once
#include <cstdlib>
#include <memory>
#include <string>

#include "bench/bench_match.h"
#include "game/app/frame_timer.h"
#include "game/app/program.h"
#include "game/assets/vtdb.h"
#include "game/frame/effect_engines.h"
#include "game/frame/frame_loop.h"
#include "game/frame/frame_reset.h"
#include "game/frame/frame_state.h"
#include "game/frame/texture_upload.h"
#include "game/platform/allocation.h"
#include "game/platform/power_timer.h"
#include "game/sound/models.h"
#include "game/sound/sound.h"
#include "game/wiring/install_game.h"
#include "game/world/ports/world_services.h"
#include "game/world/state/game_vars.h"

namespace vrlbench {

// Memory as the program's own main sets it up, before any thread starts:
// every thread allocates from the one main arena.
inline const bool kOneAllocationArena = (vrl::UseOneAllocationArena(), true);

// The pictures of both archives and the player models, as the start-up
// loads them; the archives stay open while the frame loop runs.
inline bool LoadGraphics(const std::string& base) {
  static std::unique_ptr<vrl::TVTDb> archives[2];
  vrl::GrafixSources src;
  for (int i = 0; i < 2; ++i) {
    archives[i] = std::make_unique<vrl::TVTDb>();
    archives[i]->FileName = base + (i == 0 ? "/system/graph.d" : "/system/graph2.d");
    archives[i]->OpenMode = vrl::TOpenModes::opReadOnly;
    if (archives[i]->Open() != 0) return false;
  }
  src.archive1 = archives[0].get();
  src.archive2 = archives[1].get();
  src.base_dir = base;
  // As the start-up does: the renderer's copy of each picture is the one
  // drawn, so the table frees its own once uploaded.
  vrl::SetReleaseTexelsAfterUpload(true);
  vrl::LoadGrafix(vrl::Textures(), src);
  vrl::UploadAllTextures();
  vrl::Sound().BaseDir = base;
  return vrl::LoadModels();
}

// The frame loop on `backend` at w x h, in the menu or (with a match) in
// play; a window is made w x h on the desktop, not stretched over the
// screen. False when the back end or the base data is missing.
inline bool PrepareFrameLoop(vrl::VideoBackend backend, int w, int h, bool in_menu, BusyMatch* match) {
  vrl::ResetFrame();
  vrl::UseFixedClock(true);
  vrl::ResetWorldServices();
  vrl::InstallGame();
  auto& f = vrl::Frame();
  f.PowerGraph.Width = w;
  f.PowerGraph.Height = h;
  f.PowerGraph.Windowed = backend == vrl::VideoBackend::Window;
  // Who draws a window's picture, as the program reads it (VRL_RASTER).
  f.PowerGraph.Raster = vrl::WindowRasterFromText(std::getenv("VRL_RASTER"));
  if (!f.PowerGraph.Initialize(backend)) return false;
  const std::string base = BaseDir();
  if (!LoadGraphics(base)) return false;
  if (match != nullptr) {
    if (!match->Start(base)) return false;
    for (int s = 0; s < vrl::kMaxPlayers; ++s)
      if (vrl::Tplayer* p = vrl::Player(s)) vrl::AssignPlayerModel(*p);
  }
  f.InMenu = in_menu ? 1 : 0;
  f.DXTimer.SetFixedClock(true);
  f.DXTimer.MayProcess = true;
  f.DXTimer.Start(0);
  return true;
}

// One pass of the timer: one frame of the loop.
inline void RunFrame() {
  vrl::Frame().DXTimer.Pass(
      0, 1, [](void*) { vrl::DXTimerTimer(); }, nullptr);
}

// The busy match's bots steered for `tick` and the pool topped up to
// `pool_percent` (0: as the bots' own fire leaves it), before a frame.
inline void SteerMatch(BusyMatch& match, int64_t tick, int64_t pool_percent) {
  match.Steer(tick);
  if (pool_percent > 0) match.HoldPool(PoolTarget(pool_percent));
}

// Frames enough for the effects to be as many as they stay: the wall marks
// live r_markstime seconds.
inline int64_t WarmUpFrames() { return 50 * static_cast<int64_t>(vrl::Vars().r_markstime) + 100; }

inline void FinishFrameLoop() {
  vrl::ResetFrame();
  vrl::UseFixedClock(false);
}

}  // namespace vrlbench
