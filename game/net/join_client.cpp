/*
 * Takes a client from the server's answer to a running game. The answer is checked for version,
 * result and map before the map is loaded and the game started; player messages then fill the
 * slots one at a time, and the one carrying this client's token becomes its own player.
 * AwaitingGameState is set by the answer and cleared by that player's arrival. Refusals by the
 * server, the version check or the map search go through RefuseJoin, which shows the reason and
 * ends the game.
 */
#include "game/net/join_client.h"

#include "game/console/end_game.h"
#include "game/frame/camera.h"
#include "game/frame/frame_state.h"
#include "game/frame/local_player.h"
#include "game/net/item_cells.h"
#include "game/net/lobby_client.h"
#include "game/net/membership.h"
#include "game/net/message_dispatch.h"
#include "game/net/net_state.h"
#include "game/protocol/protocol.h"
#include "game/protocol/wire_values.h"
#include "game/world/map/map_grid.h"
#include "game/world/map/map_loading.h"
#include "game/world/map/map_search.h"
#include "game/world/match/match_start.h"
#include "game/world/players/spawning.h"
#include "game/world/ports/console_print.h"
#include "game/world/ports/player_io.h"
#include "game/world/ports/world_services.h"
#include "game/world/state/game_vars.h"
#include "game/world/state/match_state.h"

namespace vrl {

namespace {

void OnJoinAnswer(const JoinAnswerMsg& msg, const Sender& from) {
  auto& net = Net();
  // The port is not compared, as the one to use is learned from this answer. ConnectPending is
  // cleared once the answer is accepted, so a second copy of it stops here.
  if (from.address != net.ServerAddress || !net.ConnectPending) return;
  const std::string version = msg.version.Str();
  // Comes first, so a server of another version is refused whatever result it sent.
  if (version != kProtocolVersion) {
    RefuseJoin("Incorrect VRL version", "Server vrl version version differs from your",
               "Server version is: " + version);
    return;
  }
  // A result not listed here counts as accepted and goes on to the map.
  switch (msg.result) {
    case kJoinMatchRunning:
      RefuseJoin(kDisconnected, "You cannot join this server during match,", "try to join at the warmup time.");
      return;
    case kJoinServerFull:
      RefuseJoin(kDisconnected, "Server is full", "");
      return;
    case kJoinBanned:
      RefuseJoin(kDisconnected, "Your are banned at this server", "");
      return;
    default:
      break;
  }
  const std::string name = msg.map.Str();
  if (!FindServerMapOrLeave(name + ".mapa", msg.map_crc, name)) return;
  // From here on the server is the answer's sender: the messages that
  // follow it come from that port.
  net.ServerPort = from.port;
  net.LastServerAddress = net.ServerAddress;
  net.ConnectPending = 0;
  // A successful join ends the lobby connection.
  LobbyClose();
  Net().LobbyState = 0;
  Vars().gametype = msg.gametype;
  Vars().sv_dedicated = 0;
  if (!LoadMap(MapSearch().FoundMapPath)) return;  // the loader reports and disconnects
  // Has to follow LoadMap, since it marks the cells of the map just loaded.
  MarkItemsAbsent();
  ControlFrame().AwaitingGameState = 1;
  if (!StartGame()) return;
  // The lobby connection, which a joined client closes, is not built.
  FitViewToMap();
  ScheduleRModeCheck();
}

bool InfoInsideMap(uint16_t x, uint16_t y) {
  const auto& g = Grid();
  // Positions are in pixels and a cell is 32 by 16, so a map 20 cells wide takes x from 0 to 639.
  // This also keeps the spawn cell worked out from the position inside the map.
  return x < g.bricks_x * 32 && y < g.bricks_y * 16;
}

void OnPlayerInfo(const PlayerInfoMsg& msg, const Sender& from) {
  if (NetworkRole() != NetRole::kClient) return;
  if (!InfoInsideMap(msg.x, msg.y)) {
    TraceDrop(from.address, from.port, "player position outside the map");
    return;
  }
  // The server's own players (0.0.0.0) are all at the server's address and
  // port; every other player's address and port are its own.
  const bool servers_own = msg.address.Str() == "0.0.0.0";
  const std::string ip = servers_own ? Net().ServerAddress : msg.address.Str();
  // A player already known by id, or by address and port, is left as it is. The address test is
  // skipped for the server's own players, who share one address and would otherwise shut each
  // other out.
  if (SlotOfPlayerId(msg.player) >= 0 || (!servers_own && IsPlayerAddress(ip, msg.port))) return;
  // A zero token matches nobody, even while clientid is itself 0.
  const bool own = msg.token != 0 && msg.token == Net().clientid;
  Tplayer t;
  t.objname = "player";
  t.name = msg.name.View();
  t.model = own ? Vars().model.View() : msg.model.View();
  t.ip = ip;
  t.port = msg.port;
  t.health = 125;
  t.control = own ? 0 : 255;
  t.keyset = own ? 1 : 0;
  // Together with `health`, this is what lets EventPlayer find the own player under Whose::Own and
  // the others under Whose::RemoteOne.
  t.remote = own ? 0 : 1;
  t.heard = own ? 1 : 0;
  t.dxid = msg.player;
  t.team = msg.team;
  auto& flow = MatchFlow();
  if (own) {
    // Looks for the first empty slot, so it must run before RegisterPlayer puts the player into
    // one.
    for (int slot = 0; slot < kMaxPlayers; ++slot)
      if (Player(slot) == nullptr) {
        flow.FollowedPlayer = static_cast<uint8_t>(slot);
        break;
      }
    if (IsTeamGameType(Vars().gametype) && msg.team <= 1) ControlFrame().TeamMenuShown = 0;
  } else {
    ConsolePrint(t.name.Str() + (flow.GameSeconds < 1 ? " ^7^nalready in the game." : " ^7^nconnected"));
  }
  // The pixel position as a cell: x 100 and y 50 give column 3, row 3.
  Spawns().SpawnCellX = static_cast<uint8_t>(msg.x / 32);
  Spawns().SpawnCellY = static_cast<uint8_t>(msg.y / 16);
  Tplayer* p = Player(RegisterPlayer(t));
  // Without a slot the player is dropped here, and if it was the own one, AwaitingGameState stays
  // set.
  if (p == nullptr) return;
  ResetPlayerForSpawn(*p);
  RespawnPlayer(*p, true);
  // Written after RespawnPlayer so that the server's exact pixels stand, whatever position the
  // respawn chose.
  p->x = msg.x;
  p->y = msg.y;
  // Half the map's width in pixels: 30 columns give 480, while 20 or fewer use 320. A player at or
  // beyond it starts with dir 2, one before it with dir 3.
  const int middle = Grid().bricks_x > 20 ? Grid().bricks_x * 16 : 320;
  p->dir = msg.x >= middle ? 2 : 3;
  RecordNewPlayer(*p);
  ResetAimAngle(*p);
  WorldToSound().AssignPlayerModel(*p);
  if (own) ControlFrame().AwaitingGameState = 0;
}

void OnSpectatorRefused(const SpectatorRefusedMsg& msg, const Sender&) {
  RefuseJoin(kDisconnected,
             msg.reason == kTooManySpectators ? "Too many spectators already." : "Server does not allow spectators.",
             "");
}

}  // namespace

// The game has ended by the time this returns, so a caller should leave its handler without
// touching the match.
void RefuseJoin(const char* title, const std::string& line1, const std::string& line2) {
  // Also on the console window, so a program without its menus (a
  // headless client) still says why it left.
  ConsoleWindowLine(std::string("box: ") + title + " | " + line1 + " | " + line2);
  ShowMessageBox(title, line1, line2);
  EndGameQuietly();
}

// On false the refusal has already been shown and the game ended; the caller only has to return.
bool FindServerMapOrLeave(const std::string& file, uint32_t crc, const std::string& shown) {
  switch (FindMapByNameAndCrc(file, crc)) {
    case MAPSEARCH_FOUND:
      return true;
    case MAPSEARCH_BADCRC:
      RefuseJoin(kDisconnected, "Can not join. Your map differs", "from server map (" + shown + ")");
      return false;
    default:
      RefuseJoin(kDisconnected, "Can not join. Map not found", "(" + shown + ")");
      return false;
  }
}

void RegisterJoinClientHandlers() {
  RegisterMessageHandler(OnJoinAnswer);
  RegisterMessageHandler(OnPlayerInfo);
  RegisterMessageHandler(OnSpectatorRefused);
}

}  // namespace vrl
