/*
 * Counts frames into clock seconds and, as each second completes, runs one set of duties:
 * playback, client, server or local. Playback and client mostly show effects and run timers down,
 * while server and local also change health through regeneration, wear-off and drowning. On a
 * server, the sentvital fields of each player remember what was last broadcast and help decide
 * whether a new vitals message goes out. The client's ping request stamps PingSentTime, which the
 * frame step later compares with the reply time.
 */
#include "game/frame/match_clock.h"

#include "common/game_math.h"
#include "game/frame/frame_state.h"
#include "game/frame/hud.h"
#include "game/protocol/sounds.h"
#include "game/world/match/domination.h"
#include "game/world/match/match_end.h"
#include "game/world/match/match_start.h"
#include "game/world/objects/combat.h"
#include "game/world/objects/effects.h"
#include "game/world/objects/game_objects.h"
#include "game/world/players/player_effects.h"
#include "game/world/players/player_physics.h"
#include "game/world/players/players.h"
#include "game/world/players/spawning.h"
#include "game/world/ports/console_print.h"
#include "game/world/ports/event_out.h"
#include "game/world/ports/net_port.h"
#include "game/world/ports/player_io.h"
#include "game/world/ports/world_services.h"
#include "game/world/state/game_vars.h"
#include "game/world/state/match_state.h"
#include "game/world/steps/match_time.h"
#include "game/world/weapons/damage.h"

namespace vrl {

namespace {

template <typename Fn>
void ForEachLiving(Fn fn) {
  for (int slot = 0; slot < kMaxPlayers; ++slot)
    if (Tplayer* p = Player(slot); p != nullptr && p->dead == 0) fn(*p);
}

// Stops at zero, because an unsigned byte would wrap from 0 to 255 and hand out a long powerup.
void Dec(uint8_t& v) {
  if (v > 0) --v;
}

// The regeneration sound and glow that a client and a playback show.
void RegenerationGlow(Tplayer& p) {
  if (p.regen > 0 && p.health < 200) {
    PlaySoundAt(SND_REGEN, p.x, p.y);
    p.regenflash = 15;
  }
}

int16_t Word16(int32_t v) { return static_cast<int16_t>(v); }

void SendVitals(Tplayer& p) {
  // Ammunition is looked up only for weapons 1..8; any other weapon sends 0. The values are then
  // remembered in the sentvital fields for ServerSecond to compare.
  SendToAll(PlayerVitalsMsg{.armor = static_cast<uint8_t>(p.armor),
                            .ammo = p.weapon >= 1 && p.weapon <= 8 ? p.ammo[p.weapon] : uint8_t{0},
                            .player = p.dxid,
                            .health = Word16(p.health),
                            .frags = Word16(p.frags)});
  p.sentvitalarmor = Word16(p.armor);
  p.sentvitalhealth = Word16(p.health);
  p.sentvitalfrags = Word16(p.frags);
}

// A server drops the first remote player, in slot order, that has been
// silent for too long; one player per clock second at most. The network
// takes it out.
void DropSilentPlayer() {
  for (int slot = 0; slot < kMaxPlayers; ++slot) {
    const Tplayer* p = Player(slot);
    if (p == nullptr || !p->remote || p->silentframes <= kSilentDropFrames) continue;
    NetPort().DropPlayerByTimeout(slot);
    return;
  }
}

void PlaybackSecond() {
  ForEachLiving([](Tplayer& p) {
    // The glow comes before the countdown, so a player with regen at 1 still glows in that last
    // second.
    RegenerationGlow(p);
    for (uint8_t* v : {&p.quad, &p.regen, &p.fly, &p.invis, &p.battle, &p.haste}) Dec(*v);
  });
}

void ClientSecond() {
  MatchFlow().ClientSecondTime = Frame().FrameTime;
  ForEachLiving([](Tplayer& p) {
    RegenerationGlow(p);
    CountPowerups(p);
    if (PlayerInLiquidHead(p) && p.paintimer == 0) SpawnBubble(&p);
  });
  for (int slot = 0; slot < kMaxPlayers; ++slot) {
    const Tplayer* p = Player(slot);
    if (p == nullptr || p->remote) continue;
    SendToHost(PingMsg{.ping = p->ping, .player = p->dxid});
    MatchClock().PingSentTime = Frame().FrameTime;
    // Only the first player steered here reports a ping; the request time is stamped for the
    // time-out in MatchClockFrame.
    break;
  }
}

void ServerSecond() {
  const auto& flow = MatchFlow();
  if (Vars().gametype == GT_DOMINATION) DominationFrame();
  DropSilentPlayer();
  for (int slot = 0; slot < kMaxPlayers; ++slot) {
    Tplayer* p = Player(slot);
    if (p == nullptr || p->remote) continue;
    if (p->sentvitalstamp == p->vitalstamp && p->health == p->sentvitalhealth && p->frags == p->sentvitalfrags)
      continue;
    SendVitals(*p);
    // The complement never equals the stamp it is made from: 5 is stored as 65530. An unchanged
    // vitalstamp therefore does not hold back the next second's message.
    p->sentvitalstamp = static_cast<uint16_t>(~p->vitalstamp);
  }
  ForEachLiving([](Tplayer& p) {
    WearOff(p);
    Regenerate(p);
    CountPowerups(p);
    Drown(p);
  });
  // Remote players are compared after the effects above, so health or armour changed in this
  // second goes out at once, and unchanged players cost no message.
  for (int slot = 0; slot < kMaxPlayers; ++slot) {
    Tplayer* p = Player(slot);
    if (p == nullptr || !p->remote) continue;
    if (p->health != p->sentvitalhealth || p->armor != p->sentvitalarmor || p->frags != p->sentvitalfrags)
      SendVitals(*p);
  }
  // On 1: the warm-up seconds left; on 0: the match clock.
  const int32_t warm = Match().warmupleft;
  // Dividing after adding 50 gives one more than the whole seconds left: 100 frames send 3, 99
  // send 2. At 1 or below the match clock is sent instead.
  if (warm > 1) SendToAll(CountdownMsg{.on = 1, .value = static_cast<uint16_t>((warm + 50) / 50)});
  else SendToAll(CountdownMsg{.on = 0, .value = flow.GameSeconds});
}

void LocalSecond() {
  ForEachLiving([](Tplayer& p) {
    Regenerate(p);
    WearOff(p);
    CountPowerups(p);
    Drown(p);
  });
}

}  // namespace

MatchClockState& MatchClock() {
  static MatchClockState s;
  return s;
}

void ResetMatchClock() { MatchClock() = MatchClockState{}; }

void SecondDuties() {
  auto& hud = Hud();
  auto& v = Vars();
  // Tested before the countdown, so the labels go off once, as the timer passes from 1 to 0.
  // Without autoshownick, shownick is left as it is.
  if (hud.ShowNickTimer == 1 && v.autoshownick) v.shownick = 0;
  if (hud.ShowNickTimer > 0) --hud.ShowNickTimer;
  if (v.drawfragbar) UpdateLeadAnnouncer();
  // A playback leaves here whatever the network role, so it sends no vitals or ping and changes no
  // health.
  if (Match().DemoPlaying) {
    PlaybackSecond();
    return;
  }
  switch (NetworkRole()) {
    case NetRole::kClient:
      ClientSecond();
      break;
    case NetRole::kServer:
      ServerSecond();
      break;
    default:
      LocalSecond();
      break;
  }
}

void MatchClockFrame() {
  auto& flow = MatchFlow();
  if (flow.MatchOver) return;
  const auto& clock = MatchClock();
  // The unsigned difference is read as signed, so a reply newer than the last request gives a
  // negative number and no time-out, even across a wrap of the timer. A request at 10000 with the
  // last reply at 7400 gives 2600, above 2500, and the ping shows 999.
  if (NetworkRole() == NetRole::kClient &&
      static_cast<int32_t>(clock.PingSentTime - clock.PingReplyTime) > static_cast<int32_t>(kPingTimeoutMs))
    for (int slot = 0; slot < kMaxPlayers; ++slot)
      if (Tplayer* p = Player(slot); p != nullptr && p->remote == 0) p->ping = 999;
  if (flow.GameFrames < 50) {
    ++flow.GameFrames;
    return;
  }
  // The duties run before GameSeconds rises, so the clock a server sends is that of the second now
  // ending.
  SecondDuties();
  flow.GameFrames = 0;
  ++flow.GameSeconds;
  if (flow.MapInfoTimer > 0) --flow.MapInfoTimer;
}

}  // namespace vrl
