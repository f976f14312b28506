// AddBot and BD_RemoveBot: a bot enters a free slot and leaves it again,
// told to the plug-in, the demo, the clients and the lobby like any
// player's arrival and leave.
#include <algorithm>
#include <string>

#include "common/game_math.h"
#include "game/botapi/bot_events.h"
#include "game/botapi/bot_routines.h"
#include "game/net/join_server.h"
#include "game/net/lobby_client.h"
#include "game/net/membership.h"
#include "game/world/match/ctf.h"
#include "game/world/match/match_start.h"
#include "game/world/objects/combat.h"
#include "game/world/players/spawning.h"
#include "game/world/ports/console_print.h"
#include "game/world/ports/event_out.h"
#include "game/world/ports/player_io.h"
#include "game/world/ports/world_services.h"
#include "game/world/state/game_vars.h"
#include "game/world/state/match_state.h"

namespace vrl {

namespace {

constexpr size_t kNameField = 30;

bool Field(const char* what, PluginBytes in, std::string& out) {
  if (!ReadPluginText(in, out)) {
    BotFault("AddBot", std::string("a ") + what + " shorter than its length byte");
    return false;
  }
  // A longer name or model is cut to its field, as every player's is.
  if (out.size() > kNameField) out.resize(kNameField);
  return true;
}

std::string MadeUpAddress() {
  std::string ip;
  for (int i = 0; i < 4; ++i) ip += (i ? "." : "") + std::to_string(Random(255));
  return ip;
}

// Team games keep the team asked for; 2 or more asks for the smaller team.
uint8_t TeamFor(uint8_t asked) {
  if (!IsTeamGame()) return 0;
  if (asked < 2) return asked;
  const int red = CountRedPlayers(), blue = CountBluePlayers();
  if (red != blue) return red > blue ? 0 : 1;
  return static_cast<uint8_t>(Random(2));
}

Tplayer NewBot(const std::string& name, const std::string& model, uint8_t team) {
  Tplayer t;
  t.objname = "player";
  t.control = 2;
  t.keyset = 255;
  t.health = 125;
  t.armor = 0;
  t.x = 320.0;
  t.y = 200.0;
  t.name = name;
  t.model = model;
  t.dxid = NewObjectId();
  t.railcolor = static_cast<uint8_t>(1 + Random(7));
  t.ip = MadeUpAddress();
  t.port = static_cast<uint16_t>(Random(65535));
  // The test player counts as a network player at a local address.
  if (name == "debug_") {
    t.ip = "127.0.0." + std::to_string(1 + Random(253));
    t.port = 29991;
    t.remote = 1;
  }
  t.team = TeamFor(team);
  return t;
}

void TellLobby() {
  if (NetworkRole() == NetRole::kServer) LobbyPlayerCount();
}

}  // namespace

int FindBot(uint16_t dxid) {
  for (int slot = 0; slot < kMaxPlayers; ++slot) {
    const Tplayer* p = Player(slot);
    if (p != nullptr && p->control == 2 && p->dxid == dxid) return slot;
  }
  return -1;
}

uint16_t AddBot(PluginBytes name_in, PluginBytes model_in, uint8_t team) {
  std::string name, model;
  if (!Field("name", name_in, name) || !Field("model", model_in, model)) return 0;
  if (NetworkRole() == NetRole::kClient) return 0;
  if (OccupiedSlotCount() >= Vars().sv_maxplayers) {
    ConsolePrint("^3Cannot addbot, ^5sv_maxplayers ^3reached.");
    return 0;
  }
  const Tplayer bot = NewBot(name, model, team);
  const uint16_t dxid = bot.dxid;
  if (RegisterPlayer(bot) < 0) return 0;
  // Registering told the plug-in, which may have removed the bot again or
  // ended the game: the bot is looked up after every such call.
  int slot = FindBot(dxid);
  if (slot < 0) return 0;
  ResetPlayerForSpawn(*Player(slot));
  ClearPlayerStats(*Player(slot));
  RecordNewPlayer(*Player(slot));
  if (NetworkRole() == NetRole::kServer) {
    PlayerInfoMsg info = PlayerInfoOf(*Player(slot), 0);
    info.address.Assign("0.0.0.0");
    SendToAll(info);
  }
  ConsolePrint((name + " ^7^njoin the game").substr(0, 48));
  if ((slot = FindBot(dxid)) < 0) return 0;
  WorldToSound().AssignPlayerModel(*Player(slot));
  RespawnPlayer(*Player(slot), false);
  TellLobby();
  return dxid;
}

void BD_RemoveBot(uint16_t dxid) {
  if (NetworkRole() == NetRole::kClient) return;
  int slot = FindBot(dxid);
  if (slot >= 0) {
    const Tplayer& p = *Player(slot);
    ConsolePrint((p.name.Str() + " ^7^nhas left the game.").substr(0, 53));
    if ((slot = FindBot(dxid)) >= 0) SpawnFlash(Player(slot)->x - 16, Player(slot)->y);
    if (slot >= 0 && BotDllActive()) BotRemovePlayer(dxid);
    if ((slot = FindBot(dxid)) >= 0) {
      Tplayer* bot = Player(slot);
      if (Vars().gametype == GT_CTF && bot->flagcarrier && bot->dead == 0) {
        DropCarriedFlag(bot);
        bot->team = 2;
      }
      WriteDemoRecord(PlayerLeftRecord{.player = dxid});
      if (NetworkRole() == NetRole::kServer) SendToAll(PlayerLeftMsg{.player = dxid});
      RemovePlayer(slot);
    }
  }
  TellLobby();
}

}  // namespace vrl
