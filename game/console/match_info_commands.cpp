/*
 * Answers console questions about the match from the live map, role and player state, read anew at
 * each call. The handlers reply through ConsolePrint, and sv_lock also sets a flag in the shared
 * console state. RegisterMatchInfoCommands has to run before the words are known to the console.
 */
#include "game/console/match_info_commands.h"

#include <string>

#include "game/console/console_exec.h"
#include "game/console/console_state.h"
#include "game/frame/frame_state.h"
#include "game/world/map/map_grid.h"
#include "game/world/players/players.h"
#include "game/world/ports/console_print.h"
#include "game/world/state/match_state.h"

namespace vrl {

namespace {

void CmdMapPath(const ConsoleLine&) { ConsolePrint("^5" + MapInfo().MapPath); }

// The role is printed as the number RoleByte gives it, not as a name.
void CmdIsMultiplayer(const ConsoleLine&) { ConsolePrint(std::to_string(RoleByte(NetworkRole()))); }

// Server variables refuse changes until disconnect clears the lock.
void CmdServerLock(const ConsoleLine&) {
  // With any role but server the command ends here, before the flag is touched.
  if (NetworkRole() != NetRole::kServer) {
    ConsolePrint("server side multiplayer command.");
    return;
  }
  ConsolePrint("Server's commands now locked.");
  // The flag is set without looking at its old value, so a second sv_lock prints the same line and
  // changes nothing more.
  Console().ServerLocked = 1;
}

// The header, and without an argument one line per occupied slot.
void CmdGetPlayersId(const ConsoleLine& line) {
  if (Frame().InMenu) {
    ConsolePrint("Use this command in the match");
    return;
  }
  ConsolePrint("= ID = Name ============ ");
  // Any argument, whatever it says, stops the listing after the header.
  if (!line.word1.empty()) return;
  for (int slot = 0; slot < kMaxPlayers; ++slot) {
    const Tplayer* p = Player(slot);
    // Empty slots are skipped but not closed up: players in slots 0 and 3 are listed as 0 and 3.
    // The number is the slot index, not the player's dxid.
    if (p != nullptr) ConsolePrint("     " + std::to_string(slot) + "     " + p->name.Str());
  }
}

}  // namespace

void RegisterMatchInfoCommands() {
  RegisterConsoleCommand("mp?", CmdMapPath);
  RegisterConsoleCommand("ismultip", CmdIsMultiplayer);
  RegisterConsoleCommand("sv_lock", CmdServerLock);
  RegisterConsoleCommand("getplayersid", CmdGetPlayersId);
}

}  // namespace vrl
