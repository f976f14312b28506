// A known world for the match-rule tests (end of match, flags, domination
// points): a small map grid set cell by cell, players in slots, and
// recorders for the sounds, messages and demo records the rules send.
#pragma once
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "common/map_file.h"
#include "game/world/map/map_grid.h"
#include "game/world/match/match_start.h"
#include "game/world/match/world_reset.h"
#include "game/world/players/players.h"
#include "game/world/ports/console_print.h"
#include "game/world/ports/demo_port.h"
#include "game/world/ports/net_port.h"
#include "game/world/ports/world_services.h"
#include "game/world/state/game_vars.h"
#include "game/world/state/match_state.h"

namespace vrltest {

struct RuleLog {
  std::vector<int> sounds;
  std::vector<std::vector<uint8_t>> sent;  // messages to all, kind byte first
  std::vector<bool> acknowledged;
  std::vector<std::vector<uint8_t>> records;  // demo records, kind byte first
  bool recording = false;
  int stats_pages = 0;
};

inline RuleLog& RuleRec() {
  static RuleLog log;
  return log;
}

class MatchRulesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    vrl::ResetWorld();
    RuleRec() = RuleLog{};
    vrl::WorldToSound().PlaySoundAt = [](int id, double, double) { RuleRec().sounds.push_back(id); };
    vrl::NetPort().SendToAll = [](const uint8_t* m, size_t n, bool ack) {
      RuleRec().sent.emplace_back(m, m + n);
      RuleRec().acknowledged.push_back(ack);
    };
    vrl::DemoPort().Recording = [] { return RuleRec().recording; };
    vrl::DemoPort().WriteRecord = [](uint8_t kind, const uint8_t* b, size_t n) {
      std::vector<uint8_t> r{kind};
      r.insert(r.end(), b, b + n);
      RuleRec().records.push_back(r);
    };
    vrl::WorldToFrame().ShowStatsPage = [] { ++RuleRec().stats_pages; };
    vrl::Match().warmupleft = 0;
  }
  void TearDown() override { vrl::ResetWorld(); }

  // A map of the rows given, in the grid characters of the map builder
  // that these rules need: '#' wall, 'b' blue flag base (40), 'r' red flag
  // base (41), 'O' domination point, '.' empty.
  static void SetGrid(const std::vector<std::string>& rows) {
    auto& g = vrl::Grid();
    g.bricks_y = static_cast<uint8_t>(rows.size());
    g.bricks_x = static_cast<uint8_t>(rows[0].size());
    for (size_t y = 0; y < rows.size(); ++y)
      for (size_t x = 0; x < rows[y].size(); ++x) {
        uint8_t code = 0;
        switch (rows[y][x]) {
          case '#':
            code = 54;
            break;
          case 'b':
            code = vrl::BRICK_BLUE_FLAG;
            break;
          case 'r':
            code = vrl::BRICK_RED_FLAG;
            break;
          case 'O':
            code = vrl::BRICK_DOMINATION_POINT;
            break;
          default:
            break;
        }
        g.MapCells[x][y] = vrl::TMapCell{};
        g.MapCells[x][y].code = code;
        g.MapCells[x][y].solid = code >= 54 ? 1 : 0;
      }
  }
  static vrl::TMapCell& Cell(int x, int y) { return vrl::Grid().MapCells[x][y]; }

  // A player in the next free slot: name, team, frags, id.
  static vrl::Tplayer* AddPlayer(const std::string& name, uint8_t team, int32_t frags = 0, uint16_t id = 0,
                                 uint8_t control = 255, uint8_t remote = 1) {
    vrl::Tplayer t;
    t.name = name;
    t.team = team;
    t.frags = frags;
    t.dxid = id;
    t.control = control;
    t.remote = remote;
    t.health = 100;
    return vrl::Player(vrl::RegisterPlayer(t));
  }

  static std::vector<std::string> Printed() {
    std::vector<std::string> lines;
    for (size_t i = vrl::ConsoleHistorySize(); i > 0; --i) lines.push_back(vrl::ConsoleHistoryLine(i - 1));
    return lines;
  }
  static bool WasPrinted(const std::string& line) {
    for (const auto& l : Printed())
      if (l == line) return true;
    return false;
  }
  static int Count(const std::vector<int>& v, int x) {
    int n = 0;
    for (int e : v) n += e == x ? 1 : 0;
    return n;
  }
  static const std::vector<uint8_t>* SentOfKind(uint8_t kind) {
    for (const auto& m : RuleRec().sent)
      if (!m.empty() && m[0] == kind) return &m;
    return nullptr;
  }
  static const std::vector<uint8_t>* RecordOfKind(uint8_t kind) {
    for (const auto& r : RuleRec().records)
      if (!r.empty() && r[0] == kind) return &r;
    return nullptr;
  }
};

}  // namespace vrltest
