// A small known world for the combat tests: an open map of 20 x 15 cells
// with a solid border, empty slots and pool, fresh match state, and
// recorders for sounds, messages, demo records and console lines.
#pragma once
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "common/game_math.h"
#include "game/world/combat.h"
#include "game/world/console_print.h"
#include "game/world/game_objects.h"
#include "game/world/game_vars.h"
#include "game/world/map_grid.h"
#include "game/world/match_start.h"
#include "game/world/match_state.h"
#include "game/world/player_io.h"
#include "game/world/players.h"
#include "game/world/world_reset.h"
#include "game/world/world_services.h"

namespace combattest {

struct Bytes {
  uint8_t kind;  // record kind, or the message's first byte
  std::vector<uint8_t> data;
  bool acknowledged = false;
};

struct Recorded {
  std::vector<int> sounds;
  std::vector<Bytes> to_all, to_host, to_player, records;
  std::vector<uint8_t> end_reasons;
  int draws = 0;
  int wall_marks = 0, sprites = 0, particles = 0, rings = 0, corpse_gibs = 0;
  bool recording = false;
};

inline Recorded& Rec() {
  static Recorded r;
  return r;
}

inline int CountSound(int id) {
  int n = 0;
  for (int s : Rec().sounds) n += s == id;
  return n;
}

inline const Bytes* FindRecord(uint8_t kind) {
  for (const auto& r : Rec().records)
    if (r.kind == kind) return &r;
  return nullptr;
}

inline const Bytes* FindMessage(const std::vector<Bytes>& list, uint8_t kind) {
  for (const auto& m : list)
    if (m.kind == kind) return &m;
  return nullptr;
}

inline uint16_t Word(const std::vector<uint8_t>& d, size_t at) {
  return static_cast<uint16_t>(d.at(at) | (d.at(at + 1) << 8));
}

inline float Real(const std::vector<uint8_t>& d, size_t at) {
  uint32_t u = d.at(at) | (d.at(at + 1) << 8) | (d.at(at + 2) << 16) | (static_cast<uint32_t>(d.at(at + 3)) << 24);
  float f;
  std::memcpy(&f, &u, 4);
  return f;
}

inline int CountObjects(const char* kind) {
  int n = 0;
  for (int i = 0; i < vrl::kMaxObjects; ++i) {
    const auto* o = vrl::GameObject(i);
    if (o->dead != vrl::kObjFree && o->objname == kind) ++n;
  }
  return n;
}

inline vrl::TMonoSprite* FirstObject(const char* kind) {
  for (int i = 0; i < vrl::kMaxObjects; ++i) {
    auto* o = vrl::GameObject(i);
    if (o->dead != vrl::kObjFree && o->objname == kind) return o;
  }
  return nullptr;
}

class CombatTest : public ::testing::Test {
 protected:
  void SetUp() override {
    vrl::ResetWorld();
    vrl::SetRandomSeed(1234);
    Rec() = Recorded{};
    vrl::ResetWorldServices();
    vrl::WorldToSound().PlaySoundAt = [](int id, double, double) { Rec().sounds.push_back(id); };
    vrl::WorldToNet().SendToPlayer = [](const vrl::Tplayer&, const uint8_t* m, size_t n, bool ack) {
      Rec().to_player.push_back({m[0], {m, m + n}, ack});
    };
    vrl::WorldToFrame().DrawWorldImage = [](const vrl::WorldDrawCall&) { ++Rec().draws; };
    vrl::WorldToFrame().FxWallMark = [](uint32_t, double, double) { ++Rec().wall_marks; };
    vrl::WorldToFrame().FxSprite = [](int, uint32_t, double, double, int, int, uint32_t) { ++Rec().sprites; };
    vrl::WorldToFrame().FxParticle = [](int, double, double, double, double) { ++Rec().particles; };
    vrl::WorldToFrame().FxRings = [](double, double) { ++Rec().rings; };
    vrl::WorldToFrame().FxCorpseGibs = [](double, double) { ++Rec().corpse_gibs; };
    vrl::WorldToNet().SendToAll = [](const uint8_t* m, size_t n, bool ack) {
      Rec().to_all.push_back({m[0], {m, m + n}, ack});
    };
    vrl::WorldToNet().SendToHost = [](const uint8_t* m, size_t n, bool ack) {
      Rec().to_host.push_back({m[0], {m, m + n}, ack});
    };
    vrl::WorldToDemo().Recording = [] { return Rec().recording; };
    vrl::WorldToDemo().WriteRecord = [](uint8_t kind, const uint8_t* b, size_t n) {
      Rec().records.push_back({kind, {b, b + n}});
    };
    // The match end is the real one; its last step ends the recording with
    // the reason, which is where the tests read it.
    vrl::WorldToDemo().StopRecording = [](int reason) { Rec().end_reasons.push_back(static_cast<uint8_t>(reason)); };
    vrl::Vars().r_fx_smoke = 0;
    vrl::Vars().corpsetime = 10;
    BuildMap(20, 15);
  }
  void TearDown() override {
    vrl::ResetWorldServices();
    vrl::ResetPlayerIo();
  }

  // An open map: walls (code 54) on the border, empty cells inside.
  static void BuildMap(int w, int h) {
    auto& g = vrl::Grid();
    g.bricks_x = static_cast<uint8_t>(w);
    g.bricks_y = static_cast<uint8_t>(h);
    for (int x = 0; x < w; ++x)
      for (int y = 0; y < h; ++y) {
        const bool border = x == 0 || y == 0 || x == w - 1 || y == h - 1;
        SetCell(x, y, border ? 54 : 0, border ? 1 : 0);
      }
  }
  static void SetCell(int x, int y, uint8_t code, uint8_t solid) {
    auto& c = vrl::Grid().MapCells[x][y];
    c = vrl::TMapCell{};
    c.code = code;
    c.solid = solid;
  }

  // Registers a living player at (x, y) and returns it.
  static vrl::Tplayer& AddPlayer(const char* name, double x, double y, uint16_t dxid) {
    vrl::Tplayer p;
    p.objname = "player";
    p.name = name;
    p.x = x;
    p.y = y;
    p.health = 100;
    p.dxid = dxid;
    p.dir = 3;
    p.team = 2;
    const int slot = vrl::RegisterPlayer(p);
    EXPECT_GE(slot, 0);
    return *vrl::Player(slot);
  }

  // A game object owned by the player (or none), as a shot of that kind.
  static vrl::TMonoSprite& Shot(const char* kind, vrl::Tplayer* owner, double x = 0, double y = 0,
                                uint8_t subkind = 0) {
    vrl::TMonoSprite* o = vrl::FindFreeObject();
    EXPECT_NE(o, nullptr);
    *o = vrl::TMonoSprite{};
    o->objname = kind;
    o->owner = vrl::PlayerHandle::Of(owner);
    o->subkind = subkind;
    o->x = x;
    o->y = y;
    o->layer = 1;
    return *o;
  }

  static std::string LastLine() { return vrl::ConsoleHistorySize() ? vrl::ConsoleHistoryLine(0) : std::string(); }
  // Whether the line was printed at all (the match end prints its report
  // after the line that ended it).
  static bool Printed(const std::string& line) {
    for (size_t i = 0; i < vrl::ConsoleHistorySize(); ++i)
      if (vrl::ConsoleHistoryLine(i) == line) return true;
    return false;
  }
};

}  // namespace combattest
