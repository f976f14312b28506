// The console as a fresh program has it, for targets that run console
// lines: printing, console flags, binds, match state, settings and paths at
// their start values, and the handlers installed once.
#pragma once
#include "game/console/console_exec.h"
#include "game/console/console_paths.h"
#include "game/console/console_state.h"
#include "game/console/key_binds.h"
#include "game/world/ports/console_print.h"
#include "game/world/state/game_vars.h"
#include "game/world/state/match_state.h"

namespace vrlfuzz {

inline void FreshConsole() {
  static bool installed = false;
  if (!installed) {
    vrl::RegisterConsoleCommands();
    installed = true;
  }
  vrl::ResetConsolePrint();
  vrl::Console() = vrl::ConsoleState{};
  vrl::ResetKeyBinds();
  vrl::ResetMatchState();
  vrl::Vars() = vrl::GameVars{};
  vrl::Paths() = vrl::ConsolePaths{};
}

}  // namespace vrlfuzz
