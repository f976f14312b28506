#include "game/net/combat_handlers.h"

#include <algorithm>
#include <cmath>

#include "game/frame/frame_state.h"
#include "game/net/event_checks.h"
#include "game/net/message_dispatch.h"
#include "game/protocol/sounds.h"
#include "game/sound/models.h"
#include "game/world/events/event_apply.h"
#include "game/world/map/map_grid.h"
#include "game/world/match/match_start.h"
#include "game/world/objects/combat.h"
#include "game/world/objects/effects.h"
#include "game/world/objects/game_objects.h"
#include "game/world/players/spawning.h"
#include "game/world/ports/console_print.h"
#include "game/world/ports/event_out.h"
#include "game/world/state/game_vars.h"
#include "game/world/state/match_state.h"
#include "game/world/weapons/damage.h"
#include "game/world/weapons/obituaries.h"

namespace vrl {

namespace {

// A dead player may ask to respawn once this many frames of its wait have
// run on the server (holding fire cuts the wait to about a second).
constexpr int kLeastRespawnWait = 50;

void OnPlayerVitals(const PlayerVitalsMsg& msg, const Sender&) {
  if (Frame().InMenu) return;
  if (Tplayer* p = EventPlayer(msg.player, Whose::RemoteOne)) {
    p->frags = msg.frags;
    p->health = msg.health;
    for (int w = 1; w <= 8; ++w) p->ammo[w] = msg.ammo;
    p->armor = msg.armor;
  }
  if (Tplayer* p = EventPlayer(msg.player, Whose::OwnOne)) {
    // A message sent before a death never brings this machine's player back.
    p->frags = msg.frags;
    if (msg.health >= 1) {
      p->health = msg.health;
      p->armor = msg.armor;
    }
  }
}

// A server's event that a client shows while no menu is up.
template <class M, void (*Apply)(const M&)>
void WhenShown(const M& msg, const Sender&) {
  if (!Frame().InMenu) Apply(msg);
}

void OnDamage(const DamageMsg& msg, const Sender&) {
  if (!Frame().InMenu) ApplyDamage(msg, EventFrom::kServer);
}

void OnRespawnRequest(const RespawnRequestMsg& msg, const Sender& from) {
  if (!SenderSpeaksFor(msg.player, from.address, from.port)) return;
  Tplayer* p = EventPlayer(msg.player);
  if (p == nullptr) return;
  // Only a dead player whose wait has run, once (a resent request finds
  // the player alive).
  const int waited = Vars().forcerespawn * 50 - p->respawntimer;
  if (p->dead == 0 || p->health > 0) return void(DropEvent(from.address, from.port, "respawn of a living player"));
  if (waited < kLeastRespawnWait) return void(DropEvent(from.address, from.port, "respawn before the wait has run"));
  // The request, which anyone can send in the player's name, proves
  // nothing of its receiving: its silence goes on (spectator_watch.h).
  const uint16_t silent = p->silentframes;
  const uint8_t heard = p->heard;
  BeginNewLife(*p);
  p->silentframes = silent;
  p->heard = heard;
  p->pickupblock = 5;
  RespawnPlayer(*p, false);
  const uint8_t column = Spawns().SpawnCellX, row = Spawns().SpawnCellY;
  SendToAll(RespawnMsg{.column = column, .row = row, .player = p->dxid});
  StandAfterSpawn(*p);
  ResetAimAngle(*p);
  // RespawnPlayer flashes and sounds only for this machine's players.
  if (p->remote) PlaySoundAt(SND_RESPAWN, 32.0 * column, 16.0 * row);
}

// The push is added to this machine's living player only; a value that is
// not a finite number is refused before the clamp could hide it.
void OnKnockback(const KnockbackMsg& msg, const Sender& from) {
  const double push_x = msg.push_x / 6553.5 - 5, push_y = msg.push_y / 6553.5 - 5;
  if (!std::isfinite(push_x) || !std::isfinite(push_y))
    return void(DropEvent(from.address, from.port, "push not a number"));
  Tplayer* p = EventPlayer(msg.player, Whose::Own);
  if (p == nullptr) return;
  p->dx = std::clamp(p->dx + push_x, -5.0, 5.0);
  p->dy = std::clamp(p->dy + push_y, -5.0, 5.0);
}

void OnReward(const RewardMsg& msg, const Sender&) { ApplyRewardEvent(msg); }

// Names, models and teams: a server takes them only for the sender's own
// player and passes them on to the others before it applies them.
template <class M>
bool ChangedPlayer(const M& msg, const Sender& from) {
  if (!PeerSpeaksFor(msg.player, from.address, from.port) || EventPlayer(msg.player) == nullptr) return false;
  if (NetworkRole() == NetRole::kServer) RelayToOthers(from.address, from.port, msg);
  return true;
}

void OnRename(const RenameMsg& msg, const Sender& from) {
  if (ChangedPlayer(msg, from)) ApplyRename(msg);
}

void OnModelChange(const ModelChangeMsg& msg, const Sender& from) {
  if (ChangedPlayer(msg, from)) ApplyModelChange(msg);
}

void OnTeamChange(const TeamChangeMsg& msg, const Sender& from) {
  if (ChangedPlayer(msg, from)) ApplyTeamChange(msg);
}

}  // namespace

void RegisterCombatHandlers() {
  RegisterMessageHandler(OnPlayerVitals);
  RegisterMessageHandler(OnDamage);
  RegisterMessageHandler(OnRespawnRequest);
  RegisterMessageHandler(OnKnockback);
  RegisterMessageHandler(WhenShown<RespawnMsg, ApplyRespawn>);
  RegisterMessageHandler(OnReward);
  RegisterMessageHandler(OnRename);
  RegisterMessageHandler(OnModelChange);
  RegisterMessageHandler(OnTeamChange);
}

}  // namespace vrl
