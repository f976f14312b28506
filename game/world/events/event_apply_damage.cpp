// A player is hurt: the server's damage message on a client, and a demo's
// damage record in playback, through one routine.
#include "common/game_math.h"
#include "game/protocol/record_twins.h"
#include "game/protocol/sounds.h"
#include "game/world/events/event_apply.h"
#include "game/world/match/match_start.h"
#include "game/world/objects/combat.h"
#include "game/world/objects/effects.h"
#include "game/world/players/player_effects.h"
#include "game/world/players/player_physics.h"
#include "game/world/players/players.h"
#include "game/world/ports/event_out.h"
#include "game/world/ports/world_services.h"
#include "game/world/state/game_vars.h"
#include "game/world/weapons/damage.h"
#include "game/world/weapons/obituaries.h"

namespace vrl {

namespace {

constexpr int kGibbedHealth = -40;

void SpawnBloodTimes(Tplayer& p, int times) {
  for (int i = 0; i < times; ++i) SpawnBlood(&p);
}

// --- On a client --------------------------------------------------------

// Blood of a weapon hit by weapon number.
int ClientBloodOfWeapon(uint8_t weapon) {
  static constexpr int kBlood[9] = {4, 1, 4, 3, 3, 1, 4, 1, 0};
  return weapon < 9 ? kBlood[weapon] : 0;
}

void WorldHarm(Tplayer& victim, uint8_t cause) {
  switch (cause) {
    case DIE_LAVA:
      PlaySoundAtPlayer(SND_LAVA, victim);
      SpawnBloodTimes(victim, 1);
      break;
    case DIE_DEATHAREA:
      SpawnBloodTimes(victim, 6);
      break;
    case DIE_PAIN:
      SpawnBloodTimes(victim, 1);
      break;
    case DIE_DROWN:
      if (HeadUnderLiquid(victim))
        for (int i = 0; i < 3; ++i) SpawnBubble(&victim);
      break;
    default:
      break;
  }
}

// The hit sound for the followed player's own hits.
void FollowedHitSound(const DamageMsg& msg) {
  if (Vars().hitsound != 1 || msg.cause != DIE_WEAPON) return;
  Tplayer* followed = Player(MatchFlow().FollowedPlayer);
  if (followed == nullptr || followed->dxid != msg.attacker || followed->hittimer != 0) return;
  PlaySoundAtPlayer(SND_HIT, *followed);
  followed->hittimer = 5;
}

// A client shows the server's result: health and armour, pain, blood, the
// hit sound, and at a death the corpse and the obituary (the server's own
// messages tell the rest). The demo being recorded keeps the hit.
void ShowServersDamage(Tplayer& victim, const DamageMsg& msg) {
  victim.health = msg.health;
  victim.armor = msg.armor;
  PlayPainSound(victim);
  WriteDemoRecord(RecordOf(msg));
  FollowedHitSound(msg);
  if (victim.battle > 0) BattleSuitSound(victim);
  if (msg.cause == DIE_WEAPON) {
    if (msg.weapon == WPN_GAUNTLET) PlaySoundAtPlayer(SND_GAUNTL_A, victim);
    SpawnBloodTimes(victim, ClientBloodOfWeapon(msg.weapon));
  }
  WorldHarm(victim, msg.cause);
  if (msg.cause == DIE_WEAPON && msg.weapon == WPN_GAUNTLET) {
    Tplayer* attacker = PlayerById(msg.attacker);
    if (attacker != nullptr && attacker->quad > 0 && attacker->quadsoundtimer == 0) {
      PlaySoundAtPlayer(SND_DAMAGE3, *attacker);
      attacker->quadsoundtimer = 50;
    }
  }
  if (victim.health > 0) return;
  if (victim.health <= kGibbedHealth) {
    victim.rewardtimer = 0;
  } else {
    WriteDemoRecord(CorpseRecord{.player = victim.dxid});
    if (Vars().corpsetime != 0) SpawnCorpse(victim);
  }
  if (msg.cause != DIE_WEAPON) {
    PrintObituaryEvent(victim, "", 0, msg.cause);
    return;
  }
  if (const Tplayer* attacker = PlayerById(msg.attacker))
    PrintObituaryEvent(victim, attacker->name.View(), msg.weapon, DIE_WEAPON);
}

// --- In a demo's playback -----------------------------------------------

void ClearPowerups(Tplayer& p) { p.quad = p.regen = p.battle = p.fly = p.haste = p.invis = 0; }

// The hit of the followed player (or the second bar's) sounds for him.
void WatchedHitSound(Tplayer& attacker) {
  auto& flow = MatchFlow();
  if (Player(flow.FollowedPlayer) == nullptr) flow.FollowedPlayer = 0;
  const bool followed =
      Player(flow.FollowedPlayer) == &attacker || (flow.StatusBar2Shown && Player(flow.StatusBar2Player) == &attacker);
  if (!followed || attacker.hittimer != 0) return;
  PlaySoundAt(SND_HIT, attacker.x, attacker.y);
  attacker.hittimer = 5;
}

void CountHit(Tplayer& attacker, uint8_t weapon) {
  uint16_t* hits[9] = {nullptr,           &attacker.mg_hits, &attacker.sg_hits, &attacker.gl_hits, &attacker.rl_hits,
                       &attacker.sh_hits, &attacker.rg_hits, &attacker.pg_hits, &attacker.bfg_hits};
  if (weapon >= 1 && weapon <= 8) ++*hits[weapon];
}

void Gibs(Tplayer& victim, int count) {
  for (int i = 0; i < count; ++i) WorldToFrame().FxPlayerGibs(victim);
}

void Dies(Tplayer& victim, Tplayer* attacker, const DamageMsg& msg) {
  victim.gauntletframe = victim.gauntlettimer = 0;
  ++victim.deaths;
  if (msg.cause != 0) ++victim.suicides;
  ClearPowerups(victim);
  victim.flagcarrier = 0;
  if (msg.cause != 0) PrintObituaryEvent(victim, "", 0, msg.cause);
  else if (attacker != nullptr) PrintObituaryEvent(victim, attacker->name.View(), msg.weapon, 0);
}

void Bleeds(Tplayer& victim, uint8_t weapon) {
  // Blood by the weapon that hit: machine gun and shaft 1, plasma 2, the
  // others 4; the gauntlet also sounds its hit.
  static constexpr int kBlood[9] = {4, 1, 4, 4, 4, 1, 4, 2, 4};
  SpawnBloodTimes(victim, kBlood[weapon]);
  if (weapon == 0) PlaySoundAt(SND_GAUNTL_A, victim.x, victim.y);
}

void VictimSounds(Tplayer& victim, bool gibbed) {
  if (!gibbed && victim.health <= 0) {
    PlaySoundAt(victim.deathsounds[Random(3)], victim.x, victim.y);
    return;
  }
  PlayPainSound(victim);
}

// A playback has no server behind it: the record alone brings the gibs,
// the death with its counts and cleared powerups, the attacker's hit
// statistics and the victim's death sounds.
void PlayBackDamage(Tplayer& victim, const DamageMsg& msg) {
  Tplayer* attacker = PlayerById(msg.attacker);
  const auto& v = Vars();
  if (victim.battle > 0) BattleSuitSound(victim);
  victim.health = msg.health;
  victim.armor = msg.armor;
  const bool gibbed = victim.health <= kGibbedHealth;
  if (gibbed) {
    victim.rewardtimer = 0;
    if (v.meatlevel > 0) PlaySoundAt(Random(2) == 0 ? SND_GIB1 : SND_GIB2, victim.x, victim.y);
    if (v.meatlevel >= 2) Gibs(victim, 3);
    if (v.meatlevel >= 3) Gibs(victim, 4);
  }
  if (victim.health <= 0) Dies(victim, attacker, msg);
  if (msg.cause == 0) {
    Bleeds(victim, msg.weapon);
    if (attacker != nullptr) CountHit(*attacker, msg.weapon);
  }
  if (msg.cause == 5) SpawnBlood(&victim);
  if (v.hitsound == 1 && msg.cause == 0 && attacker != nullptr) WatchedHitSound(*attacker);
  VictimSounds(victim, gibbed && v.meatlevel > 0);
}

}  // namespace

void ApplyDamage(const DamageMsg& msg, EventFrom from) {
  Tplayer* victim = PlayerById(msg.victim);
  if (victim == nullptr) return;
  if (from == EventFrom::kDemo) PlayBackDamage(*victim, msg);
  else ShowServersDamage(*victim, msg);
}

}  // namespace vrl
