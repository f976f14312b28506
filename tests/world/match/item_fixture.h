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
#include "game/world/map/map_grid.h"
#include "game/world/match/match_start.h"
#include "game/world/match/world_reset.h"
#include "game/world/objects/combat.h"
#include "game/world/objects/game_objects.h"
#include "game/world/players/players.h"
#include "game/world/ports/console_print.h"
#include "game/world/ports/demo_port.h"
#include "game/world/ports/net_port.h"
#include "game/world/ports/player_io.h"
#include "game/world/ports/world_services.h"
#include "game/world/state/game_vars.h"
#include "game/world/state/match_state.h"
#include "tests/world/players/open_map_fixture.h"

namespace itemtest {

using openmap::Bytes;
using openmap::CountObjects;
using openmap::FirstObject;
using openmap::Real;
using openmap::Word;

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

inline int CountSound(int id) { return openmap::Count(Rec().sounds, id); }

inline std::vector<const Bytes*> All(const std::vector<Bytes>& list, uint8_t kind) {
  std::vector<const Bytes*> out;
  for (const auto& b : list)
    if (b.kind == kind) out.push_back(&b);
  return out;
}

class ItemTest : public openmap::OpenMapFixture {
 protected:
  void SetUp() override {
    vrl::ResetWorld();
    vrl::SetRandomSeed(99);
    Rec() = Recorded{};
    vrl::WorldToSound().PlaySoundAt = [](int id, double, double) { Rec().sounds.push_back(id); };
    vrl::WorldToFrame().DrawWorldImage = [](const vrl::WorldDrawCall& c) { Rec().draws.push_back(c); };
    auto& net = vrl::NetPort();
    net.SendToAll = [](const uint8_t* m, size_t n, bool ack) { Rec().to_all.push_back({m[0], {m, m + n}, ack}); };
    net.SendToHost = [](const uint8_t* m, size_t n, bool ack) { Rec().to_host.push_back({m[0], {m, m + n}, ack}); };
    net.SendToAddress = [](const std::string&, uint16_t, const uint8_t* m, size_t n, bool ack) {
      Rec().to_address.push_back({m[0], {m, m + n}, ack});
    };
    net.ScheduleRebroadcast = [](const uint8_t* m, size_t n) { Rec().rebroadcast.push_back({m[0], {m, m + n}}); };
    vrl::DemoPort().Recording = [] { return Rec().recording; };
    vrl::DemoPort().WriteRecord = [](uint8_t kind, const uint8_t* b, size_t n) {
      Rec().records.push_back({kind, {b, b + n}});
    };
    vrl::WorldToFrame().StartBarFlash = [](int which) { Rec().bar_flashes.push_back(which); };
    // The match end is the real one; its last step ends the recording with
    // the reason, which is where the tests read it.
    vrl::DemoPort().StopRecording = [](int reason) { Rec().end_reasons.push_back(static_cast<uint8_t>(reason)); };
    // Past the first frames of the match, when pick-ups begin.
    vrl::MatchFlow().GameSeconds = 1;
    BuildMap(20, 15);
  }
  void TearDown() override { vrl::ResetWorld(); }

  static vrl::TMapCell& SetCell(int x, int y, uint8_t code, uint8_t solid = 0) {
    auto& c = PlainCell(x, y, code, solid);
    c.itemcell = code >= 1 && code <= 30 ? 1 : 0;
    return c;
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
};

}  // namespace itemtest
