// Events about one player that a client is told by its server and a
// playback reads from the demo: a new name, model or team, a respawn at the
// server's cell, and a chat line.
#include <string>

#include "game/protocol/sounds.h"
#include "game/world/events/event_apply.h"
#include "game/world/objects/combat.h"
#include "game/world/players/players.h"
#include "game/world/players/spawning.h"
#include "game/world/ports/bot_port.h"
#include "game/world/ports/console_print.h"
#include "game/world/ports/event_out.h"
#include "game/world/ports/world_services.h"
#include "game/world/state/match_state.h"

namespace vrl {

void ApplyRename(const RenameMsg& msg) {
  Tplayer* p = PlayerById(msg.player);
  if (p == nullptr) return;
  ConsolePrint(p->name.Str() + " ^7^nrenamed to " + std::string(msg.text.View()));
  p->name = msg.text.View();
  WriteDemoRecord(RenameRecord{msg});
}

void ApplyModelChange(const ModelChangeMsg& msg) {
  Tplayer* p = PlayerById(msg.player);
  if (p == nullptr) return;
  ConsolePrint(p->name.Str() + " ^7^nchanged his model to " + std::string(msg.text.View()));
  p->model = msg.text.View();
  WriteDemoRecord(ModelChangeRecord{msg});
  WorldToSound().AssignPlayerModel(*p);
}

void ApplyTeamChange(const TeamChangeMsg& msg) {
  Tplayer* p = PlayerById(msg.player);
  if (p == nullptr) return;
  WriteDemoRecord(TeamChangeRecord{.player = p->dxid, .team = msg.team});
  ConsolePrint(p->name.Str() + (msg.team == 1 ? " ^7^njoined ^1RED ^7team" : " ^7^njoined ^4BLUE ^7team"));
  p->team = msg.team;
  WorldToSound().AssignPlayerModel(*p);
}

void ApplyRespawn(const RespawnMsg& msg) {
  Tplayer* p = PlayerById(msg.player);
  if (p == nullptr) return;
  BeginNewLife(*p);
  Spawns().SpawnCellX = msg.column;
  Spawns().SpawnCellY = msg.row;
  RespawnPlayer(*p, true);
  StandAfterSpawn(*p);
  if (p->remote == 0) WorldToFrame().CenterCamera();
  SpawnFlash(32.0 * msg.column, 16.0 * msg.row);
  PlaySoundAtPlayer(SND_RESPAWN, *p);
}

void RecordSay(uint16_t player, std::string_view text) {
  SayRecord rec;
  rec.player = player;
  rec.text.Assign(text);
  WriteDemoRecord(rec);
}

void ApplySay(uint16_t player, std::string_view text, EventFrom from) {
  PlaySoundAt(SND_TALK, 0, 0);
  const std::string line(text);
  if (player == 0) {
    ConsolePrint("^%Dedicated^7: ^5" + line);
    RecordSay(0, line);
    return;
  }
  Tplayer* p = PlayerById(player);
  if (p == nullptr) return;
  ConsolePrint(p->name.Str() + "^7^n: ^5" + line);
  // A client hears the speaker and tells the bot plug-in; a playback only
  // shows the line (no plug-in runs while a demo plays). A server hears a
  // remote player only by its proof of receiving, not by a line anyone
  // could send in its name.
  if (from == EventFrom::kServer) {
    if (NetworkRole() != NetRole::kServer) MarkHeard(*p);
    if (BotDllActive()) BotPort().ChatReceived(player, line);
  }
  RecordSay(player, line);
}

}  // namespace vrl
