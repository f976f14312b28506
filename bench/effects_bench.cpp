// Effect engines under load: a full sprite pool spawned, aged and drawn per
// frame on the null back end, and fight frames (eight players with markers
// and HUD, smoke, marks, rings, blood particles and drips) on the software
// back end at 640 x 480, each reported as a fraction of the 20 ms tick.
#include <benchmark/benchmark.h>

#include <chrono>

#include "bench/bench_budget.h"
#include "common/game_math.h"
#include "game/frame/effect_engines.h"
#include "game/frame/frame_reset.h"
#include "game/frame/frame_state.h"
#include "game/frame/hud.h"
#include "game/frame/particles.h"
#include "game/frame/player_markers.h"
#include "game/frame/texture_upload.h"
#include "game/world/map/map_grid.h"
#include "game/world/match/match_start.h"
#include "game/world/match/world_reset.h"
#include "game/world/players/players.h"
#include "game/world/ports/player_io.h"
#include "game/world/state/game_vars.h"

namespace {

using namespace vrl;

void StartRenderer(VideoBackend backend) {
  ResetFrame();
  auto& g = Frame().PowerGraph;
  g.Width = 640;
  g.Height = 480;
  g.Initialize(backend);
}

// Blank images of the slots the effects and the HUD draw.
void MakeImages() {
  const struct {
    int slot, pw, ph, patterns;
  } images[] = {{IMG_8X8, 8, 8, 3},        {IMG_SMOKE32B, 32, 32, 1},  {IMG_RAILHIT, 16, 16, 1},
                {IMG_BULLET_MRK, 8, 8, 1}, {kPuffSlot, 32, 32, 1},     {IMG_NUMBERS, 32, 64, 10},
                {IMG_ICONS2, 32, 32, 12},  {IMG_CROSSHAIR, 16, 16, 9}, {IMG_24X24, 24, 24, 6},
                {IMG_GLOW, 64, 64, 1},     {IMG_STATUSBAR, 37, 53, 6}, {IMG_WEAPBAR, 16, 16, 11},
                {IMG_POWERUP, 16, 16, 6}};
  for (const auto& i : images) {
    TAGFImage& img = Textures().Images[static_cast<size_t>(i.slot)];
    img.Finalize();
    img.Initialize(i.pw * i.patterns, i.ph, 1, i.pw, i.ph, FMT_A8R8G8B8);
  }
  UploadAllTextures();
}

void MakeFight() {
  ResetPlayers();
  ResetLoadedMap();
  auto& grid = Grid();
  grid.bricks_x = 20;
  grid.bricks_y = 30;
  for (int x = 0; x < 20; ++x) grid.MapCells[x][28].solid = 1;
  Vars().r_massacre = 3;
  for (int i = 0; i < 8; ++i) {
    Tplayer t;
    t.x = 60 + 70 * i;
    t.y = 400;
    t.aimx = t.x + 40;
    t.aimy = t.y - 20;
    t.health = 100;
    t.armor = 50;
    t.weapon = 4;
    t.ammo[4] = 10;
    t.has_rl = t.has_mg = 1;
    t.quad = i % 2 ? 5 : 0;
    t.control = i == 0 ? 0 : 2;
    t.rewardtimer = 20;
    t.rewardkind = 1;
    t.name = "fighter";
    RegisterPlayer(t);
  }
  MatchFlow().SecondStatusBar = 0;
  ControlFrame().WeaponBarTime1 = 50;
}

// One frame of effects of a fight. Every player fires every `every`
// frames, leaving smoke, a wall mark and four blood particles; plasma rings
// every frame. every = 1 is a storm no match reaches; 5 is a busy fight of
// eight players (the machine gun fires every 5th frame).
void SpawnFightEffects(int64_t frame, int every) {
  for (int i = 0; i < 8; ++i) {
    if ((frame + i) % every != 0) continue;
    const double x = 60 + 70 * i, y = 380;
    PartEngine().AddRisingSmoke(x, y);
    PartEngine().AddSprite(IMG_BULLET_MRK, 30000, x + Random(40), y - Random(40), 87, 0, 0);
    for (int k = 0; k < 4; ++k) ParticleEngine().Add(1, x, y, (Random(6) - 3) / 5.0, (Random(6) - 3) / 5.0);
  }
  PartEngine().AddRings(320, 200);
}

void BM_FullSpritePoolNull(benchmark::State& state) {
  StartRenderer(VideoBackend::Null);
  ResetEffectEngines();
  uint32_t now = 1000;
  for (auto _ : state) {
    Frame().FrameTime = now;
    now += 20;
    // Keep 16,384 sprites running, half of them marks (more than a busy
    // match holds): what the frame removed is spawned again.
    while (PartEngine().Count() < kMovingSpriteCap)
      PartEngine().AddSprite(IMG_BULLET_MRK, 1000 + Random(2000), Random(640), Random(480), 87, Random(2), 0);
    PartEngine().Update();
    PartEngine().Draw(0);
    PartEngine().Draw(1);
  }
  state.counters["sprites"] = PartEngine().Count();
  vrlbench::Budget(state, 0);
  ResetEffectEngines();
}
BENCHMARK(BM_FullSpritePoolNull)->Unit(benchmark::kMicrosecond);

void BM_FullParticlePoolNull(benchmark::State& state) {
  StartRenderer(VideoBackend::Null);
  ResetEffectEngines();
  MakeFight();
  Vars().r_massacre = 5;
  for (auto _ : state) {
    while (ParticleEngine().Count() < kParticleCap)
      ParticleEngine().Add(1, Random(640), Random(400), (Random(6) - 3) / 5.0, -Random(3));
    ParticlesFrame();
    ElementEngine().Draw();
  }
  state.counters["particles"] = ParticleEngine().Count();
  state.counters["drips"] = ElementEngine().Count();
  vrlbench::Budget(state, 0);
  ResetEffectEngines();
}
BENCHMARK(BM_FullParticlePoolNull)->Unit(benchmark::kMicrosecond);

// state.range(0): frames between shots of each player; state.range(1):
// r_massacre (0, the default, hides the drips).
void BM_FightFrameSoft(benchmark::State& state) {
  const int every = static_cast<int>(state.range(0));
  StartRenderer(VideoBackend::Soft);
  MakeImages();
  ResetEffectEngines();
  MakeFight();
  Vars().r_massacre = static_cast<uint8_t>(state.range(1));
  uint32_t now = 1000;
  int64_t frame = 0;
  // Warm up: let the effects build up for two seconds.
  for (int i = 0; i < 100; ++i, ++frame) {
    Frame().FrameTime = now += 20;
    SpawnFightEffects(frame, every);
    PartEngine().Update();
    ParticleEngine().Update();
    ElementEngine().Draw();
  }
  double total_ms = 0;
  int64_t frames = 0;
  for (auto _ : state) {
    const auto t0 = std::chrono::steady_clock::now();
    Frame().FrameTime = now += 20;
    auto& g = Frame().PowerGraph;
    g.Clear(0xFF000000u);
    g.BeginScene();
    SpawnFightEffects(frame++, every);
    PartEngine().Update();
    EffectLayer0();
    ParticlesFrame();
    DrawPlayerLabels();
    DrawPlayerGlows();
    DrawCrosshairs();
    DrawStatusBars();
    DrawHud();
    g.EndScene();
    total_ms += std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
    ++frames;
  }
  const double per_frame = frames > 0 ? total_ms / static_cast<double>(frames) : 0;
  state.counters["sprites"] = PartEngine().Count();
  state.counters["particles"] = ParticleEngine().Count();
  state.counters["drips"] = ElementEngine().Count();
  state.counters["ms_per_frame"] = per_frame;
  state.counters["fraction_of_20ms_tick"] = per_frame / 20.0;
  // A busy fight (every = 5) may take a quarter of the tick, or the whole
  // tick with r_massacre 3; the storm (every = 1) has no budget.
  const double budget = every == 5 ? (state.range(1) == 0 ? 5.0 : state.range(1) == 3 ? 20.0 : 0.0) : 0.0;
  vrlbench::Figure(state, per_frame, budget, "ms");
  ResetFrame();
  ResetWorld();
}
BENCHMARK(BM_FightFrameSoft)
    ->Args({5, 0})
    ->Args({5, 3})
    ->Args({1, 3})
    ->ArgNames({"every", "massacre"})
    ->Unit(benchmark::kMillisecond);

}  // namespace
