// Shared fixture of the map tests: a clean world, recording services and a
// temporary folder for map files.
#pragma once
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "game/protocol/protocol.h"
#include "game/world/map/map_grid.h"
#include "game/world/map/map_loading.h"
#include "game/world/map/map_search.h"
#include "game/world/match/world_reset.h"
#include "game/world/ports/console_print.h"
#include "game/world/ports/demo_port.h"
#include "game/world/ports/net_port.h"
#include "game/world/ports/world_services.h"
#include "game/world/state/game_vars.h"
#include "game/world/state/match_state.h"
#include "tests/common/test_dir.h"
#include "tests/world/map/map_builder.h"

namespace vrltest {

// Swaps the world's outside services for lambdas that write into one shared log, so a map test can
// load a map from a temporary folder and then read what the world asked for. The log is a function
// static because the lambdas capture nothing and need a fixed place to write to. SetUp resets the
// world, replaces the log with a fresh one and then installs the lambdas; TearDown resets the
// services. Write puts a built map into the test's folder, and Load also passes that file through
// vrl::LoadMap.
struct ServiceLog {
  std::vector<std::string> quiet_lines;
  int games_ended = 0;  // the console's EndGame
  std::vector<int> sounds;
  std::vector<std::string> events;  // "itemrespawn x y", "demo-item x y code", ...
  int brick_starts = 0, brick_resets = 0, palette_reloads = 0, stats_hidden = 0;
  // Stays at -1 until SetViewOffset is called, which tells "not called" from an offset of 0.
  int view_x = -1, view_y = -1;
  // Input rather than record: RenderSurfaceSize hands these to the world, so a test that needs
  // another size sets it after SetUp and before the call under test.
  int surface_w = 640, surface_h = 480;
};

inline ServiceLog& Log() {
  static ServiceLog log;
  return log;
}

// "name v1 v2 ...": the event's fields in wire order, spare bytes left out.
template <class Event>
void LogEvent(const char* name, const Event& event) {
  std::string line = name;
  auto add = [&line](const auto& value, auto type, const char*) {
    // The type argument is only a tag whose static kCheck picks the branch at compile time, so
    // spare fields add nothing to the line. The unary plus promotes a byte to int, which prints it
    // as a number.
    if constexpr (decltype(type)::kCheck != vrl::field::Check::Spare) line += " " + std::to_string(+value);
  };
  Event::VisitFields(event, add);
  Log().events.push_back(line);
}

class MapTest : public ::testing::Test {
 protected:
  void SetUp() override {
    vrl::ResetWorld();
    Log() = ServiceLog{};
    vrl::WorldToConsole().ExecuteQuiet = [](const std::string& l) { Log().quiet_lines.push_back(l); };
    vrl::WorldToConsole().EndGame = [] { ++Log().games_ended; };
    vrl::WorldToSound().PlaySoundAt = [](int s, double, double) { Log().sounds.push_back(s); };
    vrl::WorldToFrame().RenderSurfaceSize = [](int& w, int& h) {
      w = Log().surface_w;
      h = Log().surface_h;
    };
    vrl::WorldToFrame().SetViewOffset = [](int x, int y) {
      Log().view_x = x;
      Log().view_y = y;
    };
    vrl::WorldToFrame().HideStatsPage = [] { ++Log().stats_hidden; };
    vrl::WorldToFrame().StartBrickEffect = [] { ++Log().brick_starts; };
    vrl::WorldToFrame().ResetBrickEffect = [] { ++Log().brick_resets; };
    vrl::WorldToFrame().ReloadPaletteTexture = [] { ++Log().palette_reloads; };
    vrl::NetPort().SendToAll = [](const uint8_t* msg, size_t n, bool) {
      vrl::ItemRespawnMsg item;
      vrl::PowerupSoonMsg soon;
      // Tried only when the bytes did not decode as an item respawn; a message that is neither is
      // logged by name alone, without its contents.
      if (vrl::DecodeMessage(msg, n, item)) LogEvent("net-item", item);
      else if (vrl::DecodeMessage(msg, n, soon)) LogEvent("net-soon", soon);
      else Log().events.push_back("net-other");
    };
    vrl::DemoPort().WriteItemRespawn = [](const vrl::ItemRespawnRecord& r) { LogEvent("demo-item", r); };
    vrl::DemoPort().WritePowerupSoon = [](const vrl::PowerupSoonRecord& r) { LogEvent("demo-soon", r); };
  }
  void TearDown() override { vrl::ResetWorldServices(); }

  std::string Write(const TestMap& m, const std::string& name) { return m.WriteTo(dir_ / name); }
  bool Load(const TestMap& m, const std::string& name = "test.mapa") { return vrl::LoadMap(Write(m, name)); }
  static const vrl::TMapCell& Cell(int x, int y) { return vrl::Grid().MapCells[x][y]; }
  static std::string LastLine() { return vrl::ConsoleHistoryLine(0); }

  TempDir dir_;
};

}  // namespace vrltest
