// A small known world for the item and map-object tests: an open map with a
// solid border, empty slots and pool, a running match clock, and recorders
// for sounds, messages, demo records and drawing calls.
#pragma once
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "common/game_math.h"
#include "common/map_file.h"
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

namespace itemtest {

struct Bytes {
  uint8_t kind;  // record kind, or the message's first byte
  std::vector<uint8_t> data;
  bool acknowledged = false;
};

struct Recorded {
  std::vector<int> sounds;
  std::vector<Bytes> to_all, to_host, to_address, rebroadcast, records;
  std::vector<vrl::WorldDrawCall> draws;
  std::vector<int> bar_flashes;
  std::vector<uint8_t> end_reasons;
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

inline std::vector<const Bytes*> All(const std::vector<Bytes>& list, uint8_t kind) {
  std::vector<const Bytes*> out;
  for (const auto& b : list)
    if (b.kind == kind) out.push_back(&b);
  return out;
}

inline uint16_t Word(const std::vector<uint8_t>& d, size_t at) {
  return static_cast<uint16_t>(d.at(at) | (d.at(at + 1) << 8));
}

inline float Real(const std::vector<uint8_t>& d, size_t at) {
  const uint32_t u =
      d.at(at) | (d.at(at + 1) << 8) | (d.at(at + 2) << 16) | (static_cast<uint32_t>(d.at(at + 3)) << 24);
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

class ItemTest : public ::testing::Test {
 protected:
  void SetUp() override {
    vrl::ResetWorld();
    vrl::SetRandomSeed(99);
    Rec() = Recorded{};
    vrl::WorldToSound().PlaySoundAt = [](int id, double, double) { Rec().sounds.push_back(id); };
    vrl::WorldToFrame().DrawWorldImage = [](const vrl::WorldDrawCall& c) { Rec().draws.push_back(c); };
    auto& net = vrl::WorldToNet();
    net.SendToAll = [](const uint8_t* m, size_t n, bool ack) { Rec().to_all.push_back({m[0], {m, m + n}, ack}); };
    net.SendToHost = [](const uint8_t* m, size_t n, bool ack) { Rec().to_host.push_back({m[0], {m, m + n}, ack}); };
    net.SendToAddress = [](const std::string&, uint16_t, const uint8_t* m, size_t n, bool ack) {
      Rec().to_address.push_back({m[0], {m, m + n}, ack});
    };
    net.ScheduleRebroadcast = [](const uint8_t* m, size_t n) { Rec().rebroadcast.push_back({m[0], {m, m + n}}); };
    vrl::WorldToDemo().Recording = [] { return Rec().recording; };
    vrl::WorldToDemo().WriteRecord = [](uint8_t kind, const uint8_t* b, size_t n) {
      Rec().records.push_back({kind, {b, b + n}});
    };
    vrl::WorldToFrame().StartBarFlash = [](int which) { Rec().bar_flashes.push_back(which); };
    // The match end is the real one; its last step ends the recording with
    // the reason, which is where the tests read it.
    vrl::WorldToDemo().StopRecording = [](int reason) { Rec().end_reasons.push_back(static_cast<uint8_t>(reason)); };
    // Past the first frames of the match, when pick-ups begin.
    vrl::MatchFlow().GameSeconds = 1;
    BuildMap(20, 15);
  }
  void TearDown() override { vrl::ResetWorld(); }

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
  static vrl::TMapCell& SetCell(int x, int y, uint8_t code, uint8_t solid = 0) {
    auto& c = vrl::Grid().MapCells[x][y];
    c = vrl::TMapCell{};
    c.code = code;
    c.solid = solid;
    c.itemcell = code >= 1 && code <= 30 ? 1 : 0;
    return c;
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

  // A special object in the next slot of the table; the map then has objects.
  static vrl::TSpecialObject& AddObject(uint8_t type, uint16_t x, uint16_t y) {
    auto& so = vrl::SpecialObjs();
    int slot = 0;
    while (slot < vrl::kSpecialObjectSlots && so.SpecialObjects[slot].active == 1) ++slot;
    vrl::TSpecialObject& o = so.SpecialObjects[slot];
    o = vrl::TSpecialObject{};
    o.active = 1;
    o.objtype = type;
    o.x = x;
    o.y = y;
    so.SpecialObjectMax = static_cast<uint8_t>(slot);
    so.NoSpecialObjects = 0;
    return o;
  }

  static std::string LastLine() { return vrl::ConsoleHistorySize() ? vrl::ConsoleHistoryLine(0) : std::string(); }
};

}  // namespace itemtest
