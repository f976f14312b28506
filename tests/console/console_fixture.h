// A known console for each test: settings, flags, binds, players and the
// match state at their start values, the console's routines installed, and
// the printed lines collected in order.
#pragma once
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "game/console/config_files.h"
#include "game/console/console_exec.h"
#include "game/console/console_paths.h"
#include "game/console/console_reset.h"
#include "game/console/console_services.h"
#include "game/console/console_state.h"
#include "game/console/end_game.h"
#include "game/console/game_commands.h"
#include "game/console/key_binds.h"
#include "game/frame/frame_reset.h"
#include "game/frame/frame_state.h"
#include "game/sound/music.h"
#include "game/world/map/map_grid.h"
#include "game/world/match/world_reset.h"
#include "game/world/players/players.h"
#include "game/world/ports/console_print.h"
#include "game/world/ports/world_services.h"
#include "game/world/state/game_vars.h"
#include "game/world/state/match_state.h"

namespace vrltest {

class ConsoleTest : public ::testing::Test {
 protected:
  void SetUp() override {
    vrl::ResetWorld();
    vrl::ResetFrame();
    vrl::ResetConsole();
    window_lines().clear();
    vrl::WorldToFrame().ConsoleWindowLine = [](const std::string& l) { window_lines().push_back(l); };
    // Lines the world runs reach this console.
    vrl::WorldToConsole().Execute = vrl::ConsoleExecuteLine;
    vrl::WorldToConsole().ExecuteQuiet = vrl::ConsoleExecuteLineQuiet;
    vrl::WorldToConsole().EndGame = vrl::EndGameQuietly;
    vrl::WorldToConsole().RestartMatch = vrl::RestartMatchQuietly;
    vrl::ClearConsoleCommands();
    vrl::RegisterConsoleCommands();
    // The frame below the console: a game is shown, not the menu.
    vrl::Frame().InMenu = 0;
    // A map of exactly one screen.
    vrl::Grid().bricks_x = 20;
    vrl::Grid().bricks_y = 30;
  }
  void TearDown() override {
    vrl::ResetConsole();
    vrl::ResetFrame();
    vrl::ResetWorld();
  }

  // Runs one line and returns the lines it printed, oldest first.
  std::vector<std::string> Run(const std::string& line) {
    const uint64_t before = vrl::ConsoleLinesPrinted();
    vrl::ConsoleExecuteLine(line);
    return PrintedSince(before);
  }
  std::vector<std::string> RunQuiet(const std::string& line) {
    const uint64_t before = vrl::ConsoleLinesPrinted();
    vrl::ConsoleExecuteLineQuiet(line);
    return PrintedSince(before);
  }
  // Runs a line with echo off and returns what it printed.
  std::vector<std::string> Say(const std::string& line) {
    vrl::Console().NoEcho = 1;
    auto out = Run(line);
    vrl::Console().NoEcho = 0;
    return out;
  }
  static std::vector<std::string> PrintedSince(uint64_t before) {
    std::vector<std::string> out;
    const uint64_t n = vrl::ConsoleLinesPrinted() - before;
    for (uint64_t i = n; i-- > 0;) out.push_back(vrl::ConsoleHistoryLine(static_cast<size_t>(i)));
    return out;
  }
  static std::vector<std::string>& window_lines() {
    static std::vector<std::string> lines;
    return lines;
  }
};

using Lines = std::vector<std::string>;

}  // namespace vrltest
