/*
 * Holds the console's shared records as single objects reached through accessor functions, and
 * puts them back to their start values together in ResetConsoleState.
 */
#include "game/console/console_state.h"

#include "game/console/console_paths.h"
#include "game/console/console_services.h"
#include "game/console/key_binds.h"
#include "game/frame/frame_state.h"

namespace vrl {

ConsoleState& Console() {
  static ConsoleState state;
  return state;
}

namespace {
ConsoleToMenuTable to_menu;
}  // namespace

ConsoleToMenuTable& ConsoleToMenu() { return to_menu; }

void ResetConsoleServices() { to_menu = ConsoleToMenuTable{}; }

ConsolePaths& Paths() {
  static ConsolePaths paths;
  return paths;
}

void SetBaseDir(const std::string& dir) { Paths().BaseDir = dir; }

void SetGameDir(const std::string& full_path, const std::string& name) {
  Paths().GameDir = full_path;
  Paths().GameDirName = name;
}

bool InMenu() { return Frame().InMenu != 0; }

uint32_t ConsoleFrameTime() { return Frame().FrameTime; }

void ResetConsoleState() {
  // A fresh record also restores the single empty entry 0 of CommandHistory, which history
  // position 0 shows as an empty line.
  Console() = ConsoleState{};
  ResetConsoleServices();
  Paths() = ConsolePaths{};
  ResetKeyBinds();
}

}  // namespace vrl
