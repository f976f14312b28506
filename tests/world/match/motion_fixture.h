// A known world for the movement, spawning, match and command tests: empty
// slots and objects, default settings, an empty map, no hooks, and
// recorders for what the world sends, writes and runs. Maps are built with
// the map writer and loaded by the real loader.
#pragma once
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "common/game_math.h"
#include "game/world/map/map_grid.h"
#include "game/world/map/map_loading.h"
#include "game/world/map/map_search.h"
#include "game/world/match/match_start.h"
#include "game/world/match/world_reset.h"
#include "game/world/objects/game_objects.h"
#include "game/world/players/aim_input.h"
#include "game/world/players/players.h"
#include "game/world/players/spawning.h"
#include "game/world/ports/console_print.h"
#include "game/world/ports/demo_port.h"
#include "game/world/ports/net_port.h"
#include "game/world/ports/player_io.h"
#include "game/world/ports/world_services.h"
#include "game/world/state/game_vars.h"
#include "game/world/state/match_state.h"
#include "tests/world/map/map_builder.h"

namespace vrltest {

struct MotionRecord {
  std::vector<std::string> quiet_lines;                        // lines run through ConsoleExecuteQuiet
  int games_ended = 0, matches_restarted = 0;                  // the console's EndGame and RestartMatch
  std::vector<std::vector<uint8_t>> sent_all;                  // messages to all
  std::vector<std::vector<uint8_t>> sent_host;                 // messages to the host
  std::vector<std::vector<uint8_t>> rebroadcast;               // messages to all once more later
  std::vector<std::pair<uint8_t, std::vector<uint8_t>>> demo;  // demo records
  struct Sound {
    int id;
    double x, y;
  };
  std::vector<Sound> sounds;
  int join_requests = 0;
  bool recording = false;
};

inline MotionRecord& MRec() {
  static MotionRecord r;
  return r;
}

// Key codes the tests bind to the two players' actions.
constexpr int kP1Right = 39, kP1Left = 37, kP1Up = 38, kP1Down = 40, kP1Fire = 17;
constexpr int kP2Right = 68, kP2Left = 65, kP2Up = 87, kP2Down = 83, kP2Fire = 70;

inline int32_t* TestActionKeys() {
  static int32_t keys[vrl::kActionSlotCount];
  return keys;
}

class MotionTest : public ::testing::Test {
 protected:
  void SetUp() override {
    vrl::ResetWorld();
    vrl::SetRandomSeed(1234);
    MRec() = MotionRecord{};
    vrl::ResetWorldServices();
    vrl::WorldToConsole().ExecuteQuiet = [](const std::string& l) { MRec().quiet_lines.push_back(l); };
    vrl::WorldToConsole().EndGame = [] { ++MRec().games_ended; };
    vrl::WorldToConsole().RestartMatch = [] { ++MRec().matches_restarted; };
    vrl::WorldToSound().PlaySoundAt = [](int id, double x, double y) { MRec().sounds.push_back({id, x, y}); };
    vrl::NetPort().SendToAll = [](const uint8_t* d, size_t n, bool) { MRec().sent_all.emplace_back(d, d + n); };
    vrl::NetPort().SendToHost = [](const uint8_t* d, size_t n, bool) { MRec().sent_host.emplace_back(d, d + n); };
    vrl::NetPort().ScheduleRebroadcast = [](const uint8_t* d, size_t n) { MRec().rebroadcast.emplace_back(d, d + n); };
    vrl::DemoPort().Recording = [] { return MRec().recording; };
    vrl::DemoPort().WriteRecord = [](uint8_t kind, const uint8_t* d, size_t n) {
      MRec().demo.emplace_back(kind, std::vector<uint8_t>(d, d + n));
    };
    vrl::NetPort().SendJoinRequest = [] { ++MRec().join_requests; };
    int32_t* keys = TestActionKeys();
    for (int i = 0; i < vrl::kActionSlotCount; ++i) keys[i] = 0;
    keys[vrl::ACT_MOVERIGHT] = kP1Right;
    keys[vrl::ACT_MOVELEFT] = kP1Left;
    keys[vrl::ACT_MOVEUP] = kP1Up;
    keys[vrl::ACT_MOVEDOWN] = kP1Down;
    keys[vrl::ACT_FIRE] = kP1Fire;
    keys[vrl::ACT_P2 + vrl::ACT_MOVERIGHT] = kP2Right;
    keys[vrl::ACT_P2 + vrl::ACT_MOVELEFT] = kP2Left;
    keys[vrl::ACT_P2 + vrl::ACT_MOVEUP] = kP2Up;
    keys[vrl::ACT_P2 + vrl::ACT_MOVEDOWN] = kP2Down;
    keys[vrl::ACT_P2 + vrl::ACT_FIRE] = kP2Fire;
    vrl::PlayerInput().action_keys = keys;
  }
  void TearDown() override { vrl::ResetWorld(); }

  // Loads a map given as rows of text (see map_builder.h) through the real
  // loader.
  static void LoadRows(const std::vector<std::string>& rows, const std::string& name = "test.mapa") {
    LoadTestMap(TestMap(rows), name);
  }
  static void LoadTestMap(const TestMap& map, const std::string& name = "test.mapa") {
    const auto bytes = map.Bytes();
    ASSERT_TRUE(vrl::LoadMapFromBytes(bytes.data(), bytes.size(), name));
  }

  // A player registered in the next free slot; returns it.
  static vrl::Tplayer& AddPlayer(double x, double y, uint8_t control = 2, uint8_t keyset = 255) {
    vrl::Tplayer t;
    t.objname = "player";
    t.control = control;
    t.keyset = keyset;
    t.health = 125;
    t.x = x;
    t.y = y;
    t.dir = 3;
    t.dxid = static_cast<uint16_t>(100 + CountPlayers());
    t.name = "p" + std::to_string(CountPlayers());
    const int slot = vrl::RegisterPlayer(t);
    EXPECT_GE(slot, 0);
    return *vrl::Player(slot);
  }
  static int CountPlayers() {
    int n = 0;
    for (int s = 0; s < vrl::kMaxPlayers; ++s)
      if (vrl::Player(s)) ++n;
    return n;
  }
  static void Press(int code, bool down = true) { vrl::PlayerInput().keys[code] = down ? 1 : 0; }
  static void ReleaseAll() {
    for (auto& k : vrl::PlayerInput().keys) k = 0;
  }
  static std::vector<std::string> Printed() {
    std::vector<std::string> out;
    for (size_t i = vrl::ConsoleHistorySize(); i-- > 0;) out.push_back(vrl::ConsoleHistoryLine(i));
    return out;
  }
  static bool WasPrinted(const std::string& line) {
    for (const auto& l : Printed())
      if (l == line) return true;
    return false;
  }
};

}  // namespace vrltest
