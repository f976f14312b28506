#include "game/console/console_state.h"

#include "game/console/console_paths.h"
#include "game/console/key_binds.h"
#include "game/world/world_services.h"

namespace vrl {

ConsoleState& Console() {
  static ConsoleState state;
  return state;
}

ConsoleServices& ConsoleSvc() {
  static ConsoleServices services;
  return services;
}

ConsolePaths& Paths() {
  static ConsolePaths paths;
  return paths;
}

void SetBaseDir(const std::string& dir) { Paths().BaseDir = dir; }

void SetGameDir(const std::string& full_path, const std::string& name) {
  Paths().GameDir = full_path;
  Paths().GameDirName = name;
}

bool InMenu() {
  auto f = ConsoleSvc().InMenu;
  return f && f();
}

uint32_t ConsoleFrameTime() {
  auto f = Services().FrameTime;
  return f ? f() : 0;
}

void ResetConsoleState() {
  Console() = ConsoleState{};
  ConsoleSvc() = ConsoleServices{};
  Paths() = ConsolePaths{};
  ResetKeyBinds();
}

}  // namespace vrl
