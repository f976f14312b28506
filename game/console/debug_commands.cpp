/*
 * Small console handlers that print a line or change shared state held elsewhere: the match flow
 * and its FunModes flags, the frame state, the game variables and the players. A handler keeps no
 * state of its own, so what a fun word does shows where its flag is read, not here. The words
 * exist only after the two Register functions have put them into the console's table, the fun ones
 * with kLocalGameOnly.
 */
#include "game/console/debug_commands.h"

#include <string>

#include "game/console/console_exec.h"
#include "game/frame/frame_state.h"
#include "game/world/map/map_grid.h"
#include "game/world/match/match_start.h"
#include "game/world/objects/effects.h"
#include "game/world/players/players.h"
#include "game/world/ports/console_print.h"
#include "game/world/state/game_vars.h"
#include "game/world/state/match_state.h"

namespace vrl {

// A const at namespace scope is private to its file by default; the extern declaration in the
// included header is what lets other files link to it.
const char* const kLolWord = "shit";

namespace {

// ---- debugging aids --------------------------------------------------------

void CmdDee(const ConsoleLine&) { ConsolePrint("M:" + MapInfo().MapFileName.Str()); }

// The movement values of the followed player stay on screen for the run.
void CmdDsj(const ConsoleLine&) { Frame().DebugMoveDisplay = 1; }

void CmdHideP2StatusBar(const ConsoleLine&) { MatchFlow().StatusBar2Shown = 0; }

void CmdSndRestart(const ConsoleLine&) { ConsolePrint("this command useless..."); }

// ---- local-game group ------------------------------------------------------

void Toggle(uint8_t& flag) { flag = flag ? 0 : 1; }

// Empty slots come back as null from Player and are skipped.
void CmdGottaGo(const ConsoleLine&) {
  for (int slot = 0; slot < kMaxPlayers; ++slot)
    if (Tplayer* p = Player(slot)) p->animdelay = 1;
}

// Blood appears in the middle of each cell that is not solid. A cell is 32 by 16 pixels, so cell
// (2, 3) gets it at 2 * 32 + 16 = 80, 3 * 16 + 8 = 56.
void CmdGoreHunger(const ConsoleLine&) {
  const auto& g = Grid();
  for (int x = 0; x < g.bricks_x; ++x)
    for (int y = 0; y < g.bricks_y; ++y)
      if (g.MapCells[x][y].solid == 0) SpawnBloodAt(x * 32 + 16, y * 16 + 8);
}

void CmdAlienBlaster(const ConsoleLine&) {
  // The handler also checks for itself that no demo plays and the game is local, and returns
  // without a message otherwise.
  if (Match().DemoPlaying || NetworkRole() != NetRole::kLocal) return;
  auto& flag = MatchFlow().FunModes.alienblaster;
  Toggle(flag);
  if (flag) ConsolePrint("aliens rewards you");
}

// The fun modes that only toggle their flag.
template <uint8_t FunModeFlags::*Flag>
void CmdToggleFunMode(const ConsoleLine&) {
  // The flag is a template argument, so each mode gets its own plain function with the signature
  // the handler table takes.
  Toggle(MatchFlow().FunModes.*Flag);
}

void CmdPsyhodelia(const ConsoleLine&) { Toggle(Vars().psyhodelia); }

void CmdSlowGame(const ConsoleLine&) {
  auto& timer = Frame().DXTimer;
  // Any rate other than 25 drops to 25, and 25 goes back to 50, the rate EndGame also sets.
  timer.SetFPS(timer.FPS() == 25 ? 50 : 25);
}

// Unlike the toggles, this sets an explicit value: the bare word reports it, "1" and "0" set it,
// and any other word, such as "2", changes and prints nothing.
void CmdGod(const ConsoleLine& line) {
  auto& god = MatchFlow().FunModes.god;
  if (line.word1.empty()) {
    ConsolePrint(std::string("\"god\" is \"") + (god ? "1" : "0") + "\". Default is \"0\". Possible range is 0-1.");
  } else if (line.word1 == "1") {
    ConsolePrint("\"god\" is set to \"1\"");
    god = 1;
  } else if (line.word1 == "0") {
    ConsolePrint("\"god\" is set to \"0\"");
    god = 0;
  }
}

void CmdLol(const ConsoleLine&) { ConsolePrint("lol"); }

}  // namespace

void RegisterDebugCommands() {
  RegisterConsoleCommand("dee", CmdDee);
  RegisterConsoleCommand("dsj", CmdDsj);
  RegisterConsoleCommand("hidep2statusbar", CmdHideP2StatusBar);
  RegisterConsoleCommand("sndrestart", CmdSndRestart);
}

void RegisterFunCommands() {
  RegisterConsoleCommand("gottago", CmdGottaGo, kLocalGameOnly);
  RegisterConsoleCommand("gorehunger", CmdGoreHunger, kLocalGameOnly);
  RegisterConsoleCommand("alienblaster", CmdAlienBlaster, kLocalGameOnly);
  RegisterConsoleCommand("starbloom", CmdToggleFunMode<&FunModeFlags::starbloom>, kLocalGameOnly);
  RegisterConsoleCommand("comeonlady", CmdToggleFunMode<&FunModeFlags::comeonlady>, kLocalGameOnly);
  RegisterConsoleCommand("lolgrenade", CmdToggleFunMode<&FunModeFlags::lolgrenade>, kLocalGameOnly);
  RegisterConsoleCommand("bloodrain", CmdToggleFunMode<&FunModeFlags::bloodrain>, kLocalGameOnly);
  RegisterConsoleCommand("bloodmonitor", CmdToggleFunMode<&FunModeFlags::bloodmonitor>, kLocalGameOnly);
  RegisterConsoleCommand("bloodpunk", CmdToggleFunMode<&FunModeFlags::bloodpunk>, kLocalGameOnly);
  RegisterConsoleCommand("magiclevel", CmdToggleFunMode<&FunModeFlags::magiclevel>, kLocalGameOnly);
  RegisterConsoleCommand("drunkrocket", CmdToggleFunMode<&FunModeFlags::drunkrocket>, kLocalGameOnly);
  RegisterConsoleCommand("psyhodelia", CmdPsyhodelia, kLocalGameOnly);
  RegisterConsoleCommand("moon", CmdToggleFunMode<&FunModeFlags::moon>, kLocalGameOnly);
  RegisterConsoleCommand("starwars", CmdToggleFunMode<&FunModeFlags::starwars>, kLocalGameOnly);
  RegisterConsoleCommand("slowgame", CmdSlowGame, kLocalGameOnly);
  RegisterConsoleCommand("god", CmdGod, kLocalGameOnly);
  // Registered without kLocalGameOnly, unlike the words above.
  RegisterConsoleCommand(kLolWord, CmdLol);
}

}  // namespace vrl
