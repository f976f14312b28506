// What the world test fixtures share: an open map with a solid border,
// living players registered at a spot, the objects of the pool by kind,
// and readers for the words and reals of recorded messages.
#pragma once
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "game/world/map/map_grid.h"
#include "game/world/objects/game_objects.h"
#include "game/world/players/players.h"
#include "game/world/ports/console_print.h"
#include "game/world/ports/demo_port.h"
#include "game/world/ports/net_port.h"
#include "game/world/ports/world_services.h"

namespace openmap {

// A message or demo record as a recorder keeps it.
struct Bytes {
  uint8_t kind;  // record kind, or the message's first byte
  std::vector<uint8_t> data;
  bool acknowledged = false;
};

// What the world sent out through its ports: the sounds by id, the
// messages to all and to the host, the demo records and the reasons
// recordings were stopped with; `recording` is what the demo port answers.
struct PortLog {
  std::vector<int> sounds;
  std::vector<Bytes> to_all, to_host, records;
  std::vector<uint8_t> end_reasons;
  bool recording = false;
};

// Points the sound, network and demo ports at the log `Log()` returns (a
// PortLog or a log that extends it).
template <class L, L& (*Log)()>
void InstallPortLog() {
  vrl::WorldToSound().PlaySoundAt = [](int id, double, double) { Log().sounds.push_back(id); };
  vrl::NetPort().SendToAll = [](const uint8_t* m, size_t n, bool ack) {
    Log().to_all.push_back({m[0], {m, m + n}, ack});
  };
  vrl::NetPort().SendToHost = [](const uint8_t* m, size_t n, bool ack) {
    Log().to_host.push_back({m[0], {m, m + n}, ack});
  };
  vrl::DemoPort().Recording = [] { return Log().recording; };
  vrl::DemoPort().WriteRecord = [](uint8_t kind, const uint8_t* b, size_t n) {
    Log().records.push_back({kind, {b, b + n}});
  };
  vrl::DemoPort().StopRecording = [](int reason) { Log().end_reasons.push_back(static_cast<uint8_t>(reason)); };
}

inline int Count(const std::vector<int>& ids, int id) {
  int n = 0;
  for (int s : ids) n += s == id;
  return n;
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

class OpenMapFixture : public ::testing::Test {
 protected:
  // An open map: walls (code 54) on the border, empty cells inside.
  static void BuildMap(int w, int h) {
    auto& g = vrl::Grid();
    g.bricks_x = static_cast<uint8_t>(w);
    g.bricks_y = static_cast<uint8_t>(h);
    for (int x = 0; x < w; ++x)
      for (int y = 0; y < h; ++y) {
        const bool border = x == 0 || y == 0 || x == w - 1 || y == h - 1;
        PlainCell(x, y, border ? 54 : 0, border ? 1 : 0);
      }
  }
  static vrl::TMapCell& PlainCell(int x, int y, uint8_t code, uint8_t solid) {
    auto& c = vrl::Grid().MapCells[x][y];
    c = vrl::TMapCell{};
    c.code = code;
    c.solid = solid;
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

  static std::string LastLine() { return vrl::ConsoleHistorySize() ? vrl::ConsoleHistoryLine(0) : std::string(); }
};

}  // namespace openmap
