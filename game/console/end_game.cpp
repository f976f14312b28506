#include "game/console/end_game.h"

#include "common/game_math.h"
#include "game/console/console_exec.h"
#include "game/console/console_services.h"
#include "game/console/console_state.h"
#include "game/frame/effect_engines.h"
#include "game/frame/frame_state.h"
#include "game/world/map/map_grid.h"
#include "game/world/match/match_start.h"
#include "game/world/objects/game_objects.h"
#include "game/world/players/players.h"
#include "game/world/ports/bot_port.h"
#include "game/world/ports/console_print.h"
#include "game/world/ports/demo_port.h"
#include "game/world/ports/net_port.h"
#include "game/world/ports/player_io.h"
#include "game/world/state/game_vars.h"
#include "game/world/state/match_state.h"

namespace vrl {

namespace {

void StopTheMatch() {
  MatchFlow().MatchOver = 0;
  Frame().DXTimer.SetFPS(50);
}

// The demos' part: playback ends (the stream rewound and emptied,
// "Finished playing demo."), a running recording is stopped and saved.
void EndDemoPart() { DemoPort().EndDemo(); }

// The bot plug-in's exclusive mode and its hold on the bots' respawn end
// with the game.
void ClearBotPatches() {
  BotHost().BotPatchUsed = 0;
  ControlFrame().BotNoRespawnTimer = 0;
}

// The plug-in forgets every player before the slots are emptied.
void TellBotAllPlayersGone() {
  if (BotDllActive()) BotPort().RemoveAllPlayers();
}

// The menu is shown again with the game menus closed, and no effect of
// the ended game stays in the engines; then the menu's own part.
void ShowTheMenu() {
  auto& f = Frame();
  f.InMenu = 1;
  f.GameMenuShown = 0;
  ControlFrame().TeamMenuShown = 0;
  ClearEffects();
  ConsoleToMenu().ReturnToMenu();
}

void RemoveAllPlayers() {
  for (int slot = 0; slot < kMaxPlayers; ++slot) RemovePlayer(slot);
}

void ClearTheGamesFlags() {
  auto& flow = MatchFlow();
  Console().ServerLocked = 0;
  Console().NoEcho = 0;
  Match().DemoPlaying = 0;
  ControlFrame().TeamMenuShown = 0;
  ControlFrame().GameMenuShown = 0;
  ControlFrame().ChatOpen = 0;
  flow.DemoRecordedRole = RoleByte(NetRole::kLocal);
  flow.overtime = 0;
}

// Every item is present again and every object slot free.
void ClearTheMap() {
  auto& g = Grid();
  for (int x = 0; x < g.bricks_x; ++x)
    for (int y = 0; y < g.bricks_y; ++y)
      if (g.MapCells[x][y].code != 0 && g.MapCells[x][y].countdown > 0) g.MapCells[x][y].countdown = 0;
  for (int i = 0; i < kMaxObjects; ++i) GameObject(i)->dead = kObjFree;
}

void ResetTheMatchClock() {
  auto& flow = MatchFlow();
  auto& v = Vars();
  flow.GameFrames = 0;
  flow.GameSeconds = 0;
  flow.gamesudden = flow.SuddenDeath = 0;
  ClearMessageLineTimes();
  flow.DrawOrderFlip = static_cast<uint8_t>(Random(2));
  if (v.gametype == GT_TRIXARENA) {
    v.gametype = GT_DEATHMATCH;
    v.noplayer = 0;
  }
  MapInfo().DemoVersion = 0;
}

// The network's parts: the leave message, while the players are still
// there, and a new join token; at the end the queue is sent, it and the
// lists of acknowledged delivery are emptied, and the spectators, a
// pending connect and the remembered frags are forgotten. The lobby and
// the vote come with their parts of the network.
void LeaveNetworkPart() { NetPort().LeaveGame(); }
void EndNetworkPart() { NetPort().EndNetwork(); }

}  // namespace

void EndGame() {
  StopTheMatch();
  EndDemoPart();
  ClearBotPatches();
  ShowTheMenu();
  LeaveNetworkPart();
  TellBotAllPlayersGone();
  RemoveAllPlayers();
  ClearTheGamesFlags();
  ClearTheMap();
  ResetTheMatchClock();
  EndNetworkPart();
  SetNetworkRole(NetRole::kLocal);
}

void EndGameQuietly() {
  QuietLineScope quiet;
  EndGame();
}

}  // namespace vrl
