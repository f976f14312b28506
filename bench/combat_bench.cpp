// Eight players firing every weapon continuously on an open map while the
// object pool is nearly full: the cost of one game frame of firing and of
// the three object passes that fly, trace and explode the shots.
#include <benchmark/benchmark.h>

#include "common/game_math.h"
#include "game/world/combat.h"
#include "game/world/game_objects.h"
#include "game/world/map_grid.h"
#include "game/world/match_state.h"
#include "game/world/players.h"
#include "game/world/weapons.h"

namespace {

using namespace vrl;

void BuildArena() {
  auto& g = Grid();
  g.bricks_x = 60;
  g.bricks_y = 40;
  for (int x = 0; x < 60; ++x)
    for (int y = 0; y < 40; ++y) {
      auto& c = g.MapCells[x][y];
      c = TMapCell{};
      const bool wall = x == 0 || y == 0 || x == 59 || y == 39 || (x % 12 == 6 && y % 8 < 3);
      c.code = wall ? 54 : 0;
      c.solid = wall ? 1 : 0;
    }
}

// Fills the pool with inert objects up to `keep_free` free slots.
void FillPool(int keep_free) {
  for (int i = 0; i < kMaxObjects - keep_free; ++i) {
    TMonoSprite* o = GameObject(i);
    o->dead = kObjLive;
    o->objname = "corpse";
    o->layer = 0;
  }
}

void BM_EightPlayersFiring(benchmark::State& state) {
  ResetPlayers();
  ResetGameObjects();
  ResetMatchState();
  SetRandomSeed(7);
  BuildArena();
  FillPool(static_cast<int>(state.range(0)));
  for (int i = 0; i < 8; ++i) {
    Tplayer p;
    p.name = "bot";
    p.x = 100 + 200.0 * i;
    p.y = 100 + 60.0 * (i % 4);
    p.health = 100000;
    p.dxid = static_cast<uint16_t>(i + 1);
    p.dir = i % 2 ? 1 : 2;
    p.control = 2;
    p.botangle = 45.0 * i;
    p.has_mg = p.has_sg = p.has_gl = p.has_rl = p.has_sh = p.has_rg = p.has_pg = p.has_bfg = 1;
    RegisterPlayer(p);
  }
  uint64_t frame = 0;
  for (auto _ : state) {
    for (int s = 0; s < 8; ++s) {
      Tplayer& p = *Player(s);
      p.weapon = static_cast<uint8_t>((frame / 50 + s) % 9);
      for (int w = 1; w <= 8; ++w) p.ammo[w] = 100;
      p.health = 100000;
      if (p.refire > 0) --p.refire;
      FireWeapon(p);
    }
    for (int layer = 0; layer < 3; ++layer) ObjectSweep(layer);
    ++frame;
  }
  state.SetItemsProcessed(state.iterations());  // items = frames
}
BENCHMARK(BM_EightPlayersFiring)->Arg(40)->Arg(200);

}  // namespace
