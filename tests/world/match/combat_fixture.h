// A small known world for the combat tests: an open map of 20 x 15 cells
// with a solid border, empty slots and pool, fresh match state, and
// recorders for sounds, messages, demo records and console lines.
#pragma once
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "common/game_math.h"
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

namespace combattest {

using openmap::Bytes;
using openmap::CountObjects;
using openmap::FirstObject;
using openmap::Real;
using openmap::Word;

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

inline int CountSound(int id) { return openmap::Count(Rec().sounds, id); }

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

class CombatTest : public openmap::OpenMapFixture {
 protected:
  void SetUp() override {
    vrl::ResetWorld();
    vrl::SetRandomSeed(1234);
    Rec() = Recorded{};
    vrl::ResetWorldServices();
    vrl::WorldToSound().PlaySoundAt = [](int id, double, double) { Rec().sounds.push_back(id); };
    vrl::NetPort().SendToPlayer = [](const vrl::Tplayer&, const uint8_t* m, size_t n, bool ack) {
      Rec().to_player.push_back({m[0], {m, m + n}, ack});
    };
    vrl::WorldToFrame().DrawWorldImage = [](const vrl::WorldDrawCall&) { ++Rec().draws; };
    vrl::WorldToFrame().FxWallMark = [](uint32_t, double, double) { ++Rec().wall_marks; };
    vrl::WorldToFrame().FxSprite = [](int, uint32_t, double, double, int, int, uint32_t) { ++Rec().sprites; };
    vrl::WorldToFrame().FxParticle = [](int, double, double, double, double) { ++Rec().particles; };
    vrl::WorldToFrame().FxRings = [](double, double) { ++Rec().rings; };
    vrl::WorldToFrame().FxCorpseGibs = [](double, double) { ++Rec().corpse_gibs; };
    vrl::NetPort().SendToAll = [](const uint8_t* m, size_t n, bool ack) {
      Rec().to_all.push_back({m[0], {m, m + n}, ack});
    };
    vrl::NetPort().SendToHost = [](const uint8_t* m, size_t n, bool ack) {
      Rec().to_host.push_back({m[0], {m, m + n}, ack});
    };
    vrl::DemoPort().Recording = [] { return Rec().recording; };
    vrl::DemoPort().WriteRecord = [](uint8_t kind, const uint8_t* b, size_t n) {
      Rec().records.push_back({kind, {b, b + n}});
    };
    // The match end is the real one; its last step ends the recording with
    // the reason, which is where the tests read it.
    vrl::DemoPort().StopRecording = [](int reason) { Rec().end_reasons.push_back(static_cast<uint8_t>(reason)); };
    vrl::Vars().r_fx_smoke = 0;
    vrl::Vars().corpsetime = 10;
    BuildMap(20, 15);
  }
  void TearDown() override { vrl::ResetWorld(); }

  static void SetCell(int x, int y, uint8_t code, uint8_t solid) { PlainCell(x, y, code, solid); }

  // A door trigger of one cell's strip at the cell, aimed at doors named 7,
  // and a closed door named 7 of one cell at (5, 10).
  static vrl::TSpecialObject DoorTriggerRecord(uint16_t x, uint16_t y) {
    vrl::TSpecialObject t;
    t.active = 1;
    t.objtype = vrl::SOBJ_DOORTRIGGER;
    t.x = x;
    t.y = y;
    t.lenght = 1;
    t.target = 7;
    return t;
  }
  static vrl::TSpecialObject ClosedDoorRecord() {
    vrl::TSpecialObject d = DoorTriggerRecord(5, 10);
    d.objtype = vrl::SOBJ_DOOR;
    d.targetname = 7;
    d.target = 1;  // closed
    d.wait = 100;
    return d;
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

  // Whether the line was printed at all (the match end prints its report
  // after the line that ended it).
  static bool Printed(const std::string& line) {
    for (size_t i = 0; i < vrl::ConsoleHistorySize(); ++i)
      if (vrl::ConsoleHistoryLine(i) == line) return true;
    return false;
  }
};

}  // namespace combattest
