// A busy match for the benchmarks: the largest map of the base data, eight
// bots running, jumping and firing every weapon, and the object pool held
// at a chosen share of live objects. The pool is topped up with real shots
// (rockets, plasma balls and grenades fired by the players' own weapon
// routines from open cells of the map), so every object counted is owned,
// flying and inside the map.
#pragma once
#include <unistd.h>

#include <climits>
#include <cstdlib>
#include <string>
#include <utility>
#include <vector>

#include "common/file_paths.h"
#include "common/game_math.h"
#include "game/world/map/map_grid.h"
#include "game/world/map/map_loading.h"
#include "game/world/match/match_start.h"
#include "game/world/objects/game_objects.h"
#include "game/world/players/players.h"
#include "game/world/players/spawning.h"
#include "game/world/ports/player_io.h"
#include "game/world/state/game_vars.h"
#include "game/world/state/match_state.h"
#include "game/world/steps/player_think.h"
#include "game/world/weapons/weapons.h"

namespace vrlbench {

// The base data: VRL_HOME, or the build's basevrl beside the benchmarks'
// folder.
inline std::string BaseDir() {
  if (const char* home = std::getenv("VRL_HOME")) return home;
  char exe[PATH_MAX] = {};
  const ssize_t n = readlink("/proc/self/exe", exe, sizeof exe - 1);
  std::string dir = n > 0 ? std::string(exe, static_cast<size_t>(n)) : std::string();
  dir = dir.substr(0, dir.find_last_of('/'));
  return dir + "/../basevrl";
}

// The path of the map with the most cells in the base data; empty when
// there is none. Loads every map on the way (the last one loaded stays).
inline std::string LargestMap(const std::string& base) {
  std::string largest;
  int cells = 0;
  for (const std::string& name : vrl::ListDirectorySorted(base + "/maps")) {
    if (!vrl::LoadMap(base + "/maps/" + name)) continue;
    const int n = vrl::Grid().bricks_x * vrl::Grid().bricks_y;
    if (n > cells) {
      cells = n;
      largest = base + "/maps/" + name;
    }
  }
  return largest;
}

// The live objects of the pool (live or dying: slots in use).
inline int ObjectsInUse() {
  int n = 0;
  for (int i = 0; i < vrl::kMaxObjects; ++i)
    if (vrl::GameObject(i)->dead < vrl::kObjFree) ++n;
  return n;
}

class BusyMatch {
 public:
  // Mortal bots keep the health the game gives them, so the fight kills
  // and gibs them and they respawn: the gore (gibs, blood particles and
  // their drips) runs as in a real fight. Set before Start. Otherwise every
  // bot lives through the run.
  bool mortal = false;

  // Loads the largest map, starts the match and registers eight bots with
  // every weapon on respawn points. The player hooks stay as the caller
  // installed them. False when the base data is missing.
  bool Start(const std::string& base) {
    vrl::ResetPlayers();
    vrl::ResetGameObjects();
    vrl::ResetMatchState();
    vrl::ResetMatchFlow();
    vrl::PlayerInput() = vrl::PlayerInputState{};
    vrl::ControlFrame() = vrl::ControlFrameState{};
    vrl::ResetSpawns();
    vrl::SetRandomSeed(7);
    const std::string map = LargestMap(base);
    if (map.empty() || !vrl::LoadMap(map)) return false;
    if (!vrl::StartGame()) return false;
    vrl::ResetPlayers();
    for (int i = 0; i < vrl::kMaxPlayers; ++i) {
      vrl::Tplayer t;
      t.objname = "player";
      t.name = "bot";
      t.model = "kestrel+default";
      t.control = 2;
      t.keyset = 255;
      t.team = 2;
      t.dxid = static_cast<uint16_t>(1000 + i);
      const int slot = vrl::RegisterPlayer(t);
      if (slot < 0) return false;
      vrl::Tplayer& p = *vrl::Player(slot);
      vrl::ResetPlayerForSpawn(p);
      vrl::RespawnPlayer(p, false);
      Arm(p, mortal);
    }
    vrl::Match().warmupleft = 0;
    open_cells_.clear();
    const auto& g = vrl::Grid();
    for (int x = 1; x + 1 < g.bricks_x; ++x)
      for (int y = 1; y + 1 < g.bricks_y; ++y)
        if (!g.MapCells[x][y].solid && !g.MapCells[x][y - 1].solid && !g.MapCells[x][y + 1].solid)
          open_cells_.emplace_back(x, y);
    return !open_cells_.empty();
  }

  // Every weapon, full ammunition, and unless mortal health enough to live
  // through the run (the shots still hit and hurt).
  static void Arm(vrl::Tplayer& p, bool mortal) {
    p.has_mg = p.has_sg = p.has_gl = p.has_rl = p.has_sh = p.has_rg = p.has_pg = p.has_bfg = 1;
    for (int w = 1; w <= 8; ++w) p.ammo[w] = 100;
    if (mortal) return;
    p.health = 100000;
    p.armor = 0;
  }

  // The bots' keys for this tick: running, jumping, crouching now and then,
  // always firing, each on another weapon that changes every second.
  void Steer(int64_t tick) {
    for (int s = 0; s < vrl::kMaxPlayers; ++s) {
      vrl::Tplayer* p = vrl::Player(s);
      if (p == nullptr) continue;
      uint16_t keys = static_cast<uint16_t>(vrl::Random(32) & (vrl::kBotRight | vrl::kBotLeft | vrl::kBotJump));
      if (vrl::Random(8) == 0) keys |= vrl::kBotCrouch;
      keys |= vrl::kBotFire;
      p->keys = keys;
      p->weapon = p->nextweapon = static_cast<uint8_t>((tick / 50 + s) % 9);
      p->botangle = static_cast<double>((tick * 7 + s * 45) % 360);
      Arm(*p, mortal);
    }
  }

  // Tops the pool up to `target` slots in use with shots fired from open
  // cells in random directions (the players' state is kept as it was).
  void HoldPool(int target) {
    int in_use = ObjectsInUse();
    int tries = 0;
    while (in_use < target && tries++ < 4 * vrl::kMaxObjects) {
      vrl::Tplayer* p = vrl::Player(vrl::Random(vrl::kMaxPlayers));
      if (p == nullptr) continue;
      const vrl::Tplayer saved = *p;
      const auto [cx, cy] = open_cells_[static_cast<size_t>(vrl::Random(static_cast<int32_t>(open_cells_.size())))];
      const double x = cx * vrl::kCellWidth + 16, y = cy * vrl::kCellHeight + 8;
      const double angle = vrl::Random(360);
      switch (vrl::Random(3)) {
        case 0:
          vrl::FireRocket(*p, x, y, angle);
          break;
        case 1:
          vrl::FirePlasma(*p, x, y, angle);
          break;
        default: {
          // Grenades leave from the player's place: it stands in the cell.
          p->x = x;
          p->y = y;
          p->botangle = angle;
          vrl::FireGrenade(*p, 0, 0, 0);
          break;
        }
      }
      *p = saved;
      in_use = ObjectsInUse();
    }
  }

 private:
  std::vector<std::pair<int, int>> open_cells_;
};

// The pool share of a benchmark argument in percent, as slots in use.
inline int PoolTarget(int64_t percent) { return static_cast<int>(vrl::kMaxObjects * percent / 100); }

}  // namespace vrlbench
