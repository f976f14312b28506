#include "game/world/weapons/damage.h"

#include <algorithm>
#include <cmath>

#include "common/game_math.h"
#include "game/protocol/game_type.h"
#include "game/protocol/sounds.h"
#include "game/world/items/dropped_items.h"
#include "game/world/map/map_grid.h"
#include "game/world/match/ctf.h"
#include "game/world/match/match_end.h"
#include "game/world/objects/combat.h"
#include "game/world/objects/effects.h"
#include "game/world/objects/game_objects.h"
#include "game/world/players/player_effects.h"
#include "game/world/players/player_physics.h"
#include "game/world/players/players.h"
#include "game/world/ports/bot_port.h"
#include "game/world/ports/console_print.h"
#include "game/world/ports/event_out.h"
#include "game/world/ports/world_services.h"
#include "game/world/state/game_vars.h"
#include "game/world/state/match_state.h"
#include "game/world/weapons/obituaries.h"

namespace vrl {
namespace {

bool ScoresTied() { return IsScoreTied(); }

bool SuddenDeathOn() { return MatchFlow().SuddenDeath != 0; }

// The attacker is the player shown by the first status bar, or by the
// second while it is drawn.
bool ShownOnStatusBar(const Tplayer& p) {
  const auto& flow = MatchFlow();
  const int slot = PlayerSlot(&p);
  return slot == flow.FollowedPlayer || (flow.SecondStatusBar && slot == flow.SecondFollowedPlayer);
}

void EndMatchWith(uint8_t reason, const char* line) {
  ConsolePrint(line);
  EndMatch(reason);
}

// A 16-bit signed field of a message: values beyond its range are held at
// its ends rather than wrapped.
int16_t Clamp16(int32_t v) { return static_cast<int16_t>(std::clamp<int32_t>(v, -32768, 32767)); }
uint8_t ClampByte(int32_t v) { return static_cast<uint8_t>(std::clamp<int32_t>(v, 0, 255)); }
uint16_t AddU16(uint16_t a, int32_t b) { return static_cast<uint16_t>(a + b); }

// Frames between two sounds of one battle suit.
constexpr uint8_t kBattleSoundWait = 50;

// The announcer's line of a reward kind; 0 for a kind that has none.
int RewardSound(uint8_t kind) {
  static constexpr int kSounds[4] = {0, SND_IMPRESSIVE, SND_EXCELLENT, SND_HUMILIATION};
  return kind >= kRewardImpressive && kind <= kRewardHumiliation ? kSounds[kind] : 0;
}

// A reward of the attacker: kind 1 impressive, 2 excellent, 3 humiliation.
void GiveReward(Tplayer& a, uint8_t kind, int quiet_above) {
  a.rewardkind = kind;
  if (a.rewardtimer <= quiet_above) PlaySoundAtPlayer(RewardSound(kind), a);
  a.rewardtimer = 200;
  if (NetworkRole() == NetRole::kServer) {
    RewardMsg m;
    m.reward = kind;
    m.player = a.dxid;
    SendToAll(m);
  }
  RewardRecord rec;
  rec.player = a.dxid;
  rec.reward = kind;
  WriteDemoRecord(rec);
}

bool IsSuddenDeathEnd() { return !IsTeamGame() && !Match().DemoPlaying && SuddenDeathOn() && !ScoresTied(); }

// The cause byte of reports: self-inflicted weapon damage names its kind.
uint8_t ReportedCause(uint8_t cause, bool self, const TMonoSprite& obj) {
  if (cause != DIE_WEAPON || !self) return cause;
  if (obj.objname == "plasma") return DIE_OWNPLASMA;
  if (obj.objname == "rocket") return obj.subkind == 1 ? DIE_OWNGRENADE : DIE_OWNROCKET;
  return cause;
}

// One hit being dealt: who takes it, from what, and how the two stand.
struct Hit {
  Tplayer& victim;
  TMonoSprite& obj;
  uint8_t cause;
  bool weapon_cause;
  Tplayer* attacker;  // weapon hits only; none when the shooter has left the game
  bool self;
  bool same_team;
  bool opponents;
  bool rocket;
};

Hit MakeHit(Tplayer& victim, TMonoSprite& obj, uint8_t cause) {
  const bool weapon_cause = cause == DIE_WEAPON;
  Tplayer* attacker = weapon_cause ? obj.owner.Get() : nullptr;
  const bool same_team = attacker && attacker->team == victim.team;
  return Hit{victim,
             obj,
             cause,
             weapon_cause,
             attacker,
             attacker == &victim,
             same_team,
             attacker && (!IsTeamGame() || !same_team),
             obj.objname == "rocket"};
}

// Grenade cap, own rocket, quad damage, battle suit, team damage.
int32_t ScaledDamage(const Hit& h, int32_t d) {
  if (!h.weapon_cause) return d;
  if (h.rocket && h.obj.subkind == 1 && d > GrenadeDamageCap) d = GrenadeDamageCap;
  if (h.self && h.rocket) d = d / 2;
  if (h.attacker && h.attacker->quad > 0) d *= 3;
  if (h.victim.battle > 0) {
    d = d / 2;
    BattleSuitSound(h.victim);
  }
  if (IsTeamGame() && h.attacker && !h.self && h.same_team && Vars().sv_teamdamage == 0) d = 0;
  return d;
}

// Armour takes two thirds, health the rest.
void AbsorbDamage(Tplayer& victim, int32_t d) {
  int32_t a = static_cast<int32_t>(Round(0.67 * d));
  if (victim.armor < a) {
    a -= victim.armor;
    victim.armor = 0;
  } else {
    victim.armor -= a;
    a = 0;
  }
  victim.health = static_cast<int32_t>(Round(victim.health - a - 0.33 * d));
}

// A dying player drops the weapon, the powerups and a carried flag.
void DropBelongings(Tplayer& victim) {
  DropPlayerWeapon(&victim);
  for (int i = 0; i < 6; ++i) DropPlayerPowerup(&victim);
  DropCarriedFlag(&victim);
}

// The hit sound, for an attacker shown on a status bar.
void PlayHitSound(const Hit& h) {
  if (!h.weapon_cause || !Vars().hitsound || !h.attacker || h.self || h.attacker->hittimer != 0) return;
  if (ShownOnStatusBar(*h.attacker) && !(IsTeamGame() && h.same_team)) {
    PlaySoundAtPlayer(SND_HIT, *h.attacker);
    h.attacker->hittimer = 5;
  }
}

// Hits, damage, kills and deaths of the match statistics.
void CountHitStatistics(const Hit& h, int32_t d) {
  Tplayer& victim = h.victim;
  Tplayer* attacker = h.attacker;
  const auto& n = h.obj.objname;
  const int subkind = h.obj.subkind;
  if (h.opponents) {
    if (n == "gauntlet") attacker->gauntlet_hits = AddU16(attacker->gauntlet_hits, 1);
    else if (n == "machine") attacker->mg_hits = AddU16(attacker->mg_hits, 1);
    else if (n == "shotgun") attacker->sg_hits = AddU16(attacker->sg_hits, 1);
  }
  if (h.self) {
    if (victim.health < 0) {
      victim.damagetaken += victim.health;
      victim.suicides = AddU16(victim.suicides, 1);
    }
    victim.damagetaken += d;
  } else if (h.opponents) {
    if (victim.health < 1) attacker->kills = AddU16(attacker->kills, 1);
    if (h.rocket && subkind == 1) attacker->gl_hits = AddU16(attacker->gl_hits, 1);
    else if (h.rocket && subkind == 0) attacker->rl_hits = AddU16(attacker->rl_hits, 1);
    else if (h.rocket && subkind == 2) attacker->bfg_hits = AddU16(attacker->bfg_hits, 1);
  }
  if (h.opponents) {
    if (n == "shaft" || n == "shaft2") attacker->sh_hits = AddU16(attacker->sh_hits, 1);
    else if (n == "rail") attacker->rg_hits = AddU16(attacker->rg_hits, 1);
    else if (n == "plasma") attacker->pg_hits = AddU16(attacker->pg_hits, 1);
  }
  if (!h.self) {
    victim.damagetaken += d;
    if (h.opponents) attacker->damagegiven += d;
  }
  if (victim.health < 1) {
    victim.damagetaken += victim.health;
    if (h.opponents && !h.self) attacker->damagegiven += victim.health;
    victim.deaths = AddU16(victim.deaths, 1);
  }
}

// Impressive: two rail hits in a row.
void CountRailStreak(const Hit& h) {
  if (!h.weapon_cause || !h.opponents || h.obj.objname != "rail") return;
  Tplayer& a = *h.attacker;
  if (a.railstreak > 1) {
    a.railstreak = 0;
    GiveReward(a, kRewardImpressive, 199);
    if (Match().warmupleft == 0) a.impressive = AddU16(a.impressive, 1);
  } else {
    ++a.railstreak;
  }
}

// The demo record, the pain sound and, on a server, the damage message.
void ReportDamage(const Hit& h) {
  Tplayer& victim = h.victim;
  const auto& n = h.obj.objname;
  const int weapon = h.weapon_cause ? std::max(0, WeaponOfObject(h.obj)) : 0;
  const uint8_t reported_cause = ReportedCause(h.cause, h.self, h.obj);
  {
    DamageRecord rec;
    rec.victim = victim.dxid;
    rec.attacker = h.weapon_cause && h.attacker && !h.self ? h.attacker->dxid : victim.dxid;
    rec.weapon = static_cast<uint8_t>(weapon);
    rec.armor = ClampByte(victim.armor);
    rec.health = Clamp16(victim.health);
    rec.cause = reported_cause;
    WriteDemoRecord(rec);
  }
  PlayPainSound(victim);
  if (NetworkRole() != NetRole::kServer) return;
  // With sync 3, a living player's shaft hits on one frame of three and
  // machine gun hits on every other frame go unsent.
  const uint8_t frames = CurrentGameFrames();
  const bool skip = victim.health > 0 && Vars().sync == 3 &&
                    ((n == "shaft2" && frames % 3 == 1) || (n == "machine" && frames % 2 == 1));
  if (skip) return;
  DamageMsg m;
  m.weapon = static_cast<uint8_t>(weapon);
  m.cause = reported_cause;
  m.armor = ClampByte(victim.armor);
  m.victim = victim.dxid;
  m.attacker = h.weapon_cause && h.attacker ? h.attacker->dxid : 0;
  m.health = Clamp16(victim.health);
  m.x = static_cast<float>(h.obj.x);
  m.y = static_cast<float>(h.obj.y);
  SendToAll(m);
  victim.reportedarmor = ClampByte(victim.armor);
  victim.reportedhealth = Clamp16(victim.health);
}

// A corpse unless the body is gibbed, and bubbles under liquid.
void LeaveRemains(Tplayer& victim) {
  if (victim.health >= -39) {
    CorpseRecord rec;
    rec.player = victim.dxid;
    WriteDemoRecord(rec);
    if (Vars().corpsetime != 0) SpawnCorpse(victim);
  }
  if (HeadUnderLiquid(victim))
    for (int i = 0; i < 3; ++i) SpawnBubble(&victim);
  victim.rewardtimer = 0;
}

// A death by lava, a fall or another world cause: a frag lost.
void ScoreWorldDeath(const Hit& h) {
  Tplayer& victim = h.victim;
  if (Match().warmupleft == 0) {
    victim.frags -= 1;
    victim.suicides = AddU16(victim.suicides, 1);
    victim.deaths = AddU16(victim.deaths, 1);
  }
  PrintObituary(victim, h.obj, h.cause);
  if (IsSuddenDeathEnd()) EndMatchWith(END_SUDDENDEATH, "sudden death hit.");
}

// A death by a weapon: the frags, the rewards and the frag limit.
void ScoreWeaponDeath(const Hit& h, uint8_t carried_flag) {
  Tplayer& victim = h.victim;
  const bool warmup = Match().warmupleft != 0;
  if (h.self) {
    if (!warmup) victim.frags -= 1;
    PrintObituary(victim, h.obj, OBIT_SUICIDE);
    if (IsSuddenDeathEnd()) EndMatchWith(END_SUDDENDEATH, "sudden death hit.");
    return;
  }
  if (!h.attacker) {
    // The shooter left while the shot was under way: the death is told,
    // but nobody scores.
    PrintObituary(victim, h.obj, OBIT_KILL);
    return;
  }
  Tplayer& attacker = *h.attacker;
  if (!warmup) {
    if (IsTeamGame() && h.same_team) attacker.frags -= 2;
    attacker.frags += 1;
    if (Vars().gametype == GT_CTF && h.opponents && carried_flag) attacker.frags += 1;
  }
  PrintObituary(victim, h.obj, OBIT_KILL);
  if (h.opponents && h.obj.objname == "gauntlet") {
    GiveReward(attacker, kRewardHumiliation, 175);
    attacker.humiliation = AddU16(attacker.humiliation, 1);
  }
  if (h.opponents && attacker.excellenttimer > 0) {
    GiveReward(attacker, kRewardExcellent, 175);
    attacker.excellent = AddU16(attacker.excellent, 1);
  }
  attacker.excellenttimer = 250;
  if (Vars().gametype == GT_DOMINATION || Match().DemoPlaying || ScoresTied()) return;
  // A kill that brings the frags to the limit or past it ends the match,
  // also when one kill adds more than one frag.
  const int32_t fraglimit = Vars().fraglimit;
  if (fraglimit > 0 && attacker.frags >= fraglimit) {
    EndMatchWith(END_FRAGLIMIT, "fraglimit hit.");
  } else if (SuddenDeathOn()) {
    EndMatchWith(END_SUDDENDEATH, "sudden death hit.");
  }
}

}  // namespace

void ApplyReward(Tplayer& p, uint8_t kind) {
  p.rewardkind = kind;
  if (const int sound = RewardSound(kind); sound != 0 && p.rewardtimer <= 170) PlaySoundAtPlayer(sound, p);
  p.rewardtimer = 200;
}

void DamagePlayer(Tplayer& victim, int32_t d, TMonoSprite& obj, uint8_t cause) {
  if (MatchFlow().FunModes.god && victim.control != 2) return;
  if (Match().DemoPlaying || MatchIsOver() || victim.health < 0 || NetworkRole() == NetRole::kClient) return;

  const Hit h = MakeHit(victim, obj, cause);
  d = ScaledDamage(h, d);
  if (BotDllActive()) BotPort().DamageReceived(victim.dxid, h.attacker ? h.attacker->dxid : 0, d);
  AbsorbDamage(victim, d);
  const uint8_t carried_flag = victim.flagcarrier;
  if (victim.health < 1) DropBelongings(victim);
  PlayHitSound(h);
  if (h.weapon_cause && Match().warmupleft == 0) CountHitStatistics(h, d);
  CountRailStreak(h);
  ReportDamage(h);

  if (victim.health > 0) return;
  LeaveRemains(victim);
  if (h.weapon_cause) ScoreWeaponDeath(h, carried_flag);
  else ScoreWorldDeath(h);
}

void SplashCorpses(TMonoSprite& obj, double damage, double radius) {
  // In most explosions no slot holds a corpse or a gib at all.
  if (!PoolHasCorpsesOrGibs()) return;
  const double life_limit = Vars().corpsetime * 50.0 - 10;
  // Most slots hold neither a corpse nor a gib: their kind number, kept by
  // the pool in one small table, rules them out without reading them.
  const ObjKind* kinds = PoolKinds();
  for (int i = 0; i < kMaxObjects; ++i) {
    const ObjKind kind = kinds[i];
    if (kind != ObjKind::Corpse && kind != ObjKind::Gib) continue;
    TMonoSprite& o = *GameObject(i);
    if (o.dead >= kObjFree) continue;
    if (kind == ObjKind::Corpse) {
      const double h = std::hypot(o.x - obj.x, o.y + 12 - obj.y);
      if (!(h < 48) || o.endx > life_limit) continue;
      o.counter = static_cast<int16_t>(std::clamp<int64_t>(Round(o.counter - damage), -32768, 32767));
      if (o.counter > 0) continue;
      for (int g = 0; g < 3; ++g) {
        const double gx = o.x + 3 - Random(6), gy = o.y + 12;
        WorldToFrame().FxCorpseGibs(gx, gy);
      }
      for (int b = 0; b < 7; ++b) {
        const double px = o.x + 10 - Random(20);
        const double py = o.y + 23 - Random(12);
        const double vx = (Random(6) - 3) / 5.0;
        const double vy = (Random(6) - 3) / 5.0;
        WorldToFrame().FxParticle(0, px, py, vx, vy);
      }
      o.dead = kObjFree;
    } else if (o.counter >= 50) {
      if (!(std::hypot(o.x - obj.x, o.y - obj.y) < radius)) continue;
      if (o.x > obj.x) o.dx += damage / 50;
      else if (o.x < obj.x) o.dx -= damage / 50;
      if (o.y > obj.y) o.dy += damage / 60;
      else if (o.y < obj.y) o.dy -= damage / 60;
      o.dx = std::clamp(o.dx, -5.0, 5.0);
      o.dy = std::clamp(o.dy, -5.0, 5.0);
    }
  }
}

void SplashDamage(TMonoSprite& obj, double damage, double radius, double cy, double cx) {
  SplashCorpses(obj, damage, radius);
  for (int s = 0; s < kMaxPlayers; ++s) {
    Tplayer* p = Player(s);
    if (!p || p->health <= 0 || p->dead != 0) continue;
    // The distance is at least the longer leg: a player a pixel or more
    // beyond the radius along either axis is out of reach without the
    // library call (the pixel keeps the answer clear of the call's last bit).
    const double ax = p->x - cx, ay = p->y - cy;
    if (!(std::fabs(ax) < radius + 1 && std::fabs(ay) < radius + 1)) continue;
    const double h = std::hypot(ax, ay);
    if (!(h < radius)) continue;
    const double full = h == 0 ? damage : std::min(damage, damage * radius / h / 3.5);
    DamagePlayer(*p, static_cast<int32_t>(Trunc(full)), obj, DIE_WEAPON);
    for (int b = 0; b < 4; ++b) SpawnBlood(p);
    const Tplayer* owner = obj.owner.Get();
    const double push = owner && owner->quad > 0 ? static_cast<double>(Round(2 * damage)) : damage;
    ApplyKnockback(*p, obj, static_cast<int32_t>(Round(push)));
  }
}

void PlasmaSelfSplash(TMonoSprite& ball) {
  Tplayer* owner = ball.owner.Get();
  if (!owner || owner->health < 1) return;
  if (!CellSolid(Div(Round32(ball.x), kCellWidth), Div(Round32(ball.y), kCellHeight))) return;
  const double h = std::hypot(owner->x - ball.x, owner->y - ball.y);
  if (!(h < 30)) return;
  const double dmg = h == 0 ? 9.0 : std::min(9.0, 270.0 / h / 3.5);
  DamagePlayer(*owner, static_cast<int32_t>(Trunc(dmg)), ball, DIE_WEAPON);
  SpawnBlood(owner);
  ApplyKnockback(*owner, ball, owner->quad > 0 ? 28 : 14);
}

void BattleSuitSound(Tplayer& wearer) {
  if (wearer.battlesoundtimer != 0) return;
  PlaySoundAtPlayer(SND_PROTECT3, wearer);
  wearer.battlesoundtimer = kBattleSoundWait;
}

void PlayPainSound(Tplayer& p) {
  if (p.health > 0 || (p.health < -39 && Vars().meatlevel)) {
    if (p.paintimer != 0) return;
    if (HeadUnderLiquid(p)) SpawnBubble(&p);
    int sound = 0;
    if (p.health >= 76) sound = p.painsounds[0];
    else if (p.health >= 51) sound = p.painsounds[1];
    else if (p.health >= 26) sound = p.painsounds[2];
    else if (p.health >= 1) sound = p.painsounds[3];
    if (sound != 0) PlaySoundAtPlayer(sound, p);
    p.paintimer = 25;
  } else {
    PlaySoundAtPlayer(p.deathsounds[Random(3)], p);
  }
}

int16_t PointDistance(float x1, float y1, float x2, float y2) {
  const double d = std::hypot(double{x1} - x2, double{y1} - y2);
  return static_cast<int16_t>(std::clamp<int64_t>(Round(d), -32768, 32767));
}

namespace {

Tplayer* ShotVictim(const TMonoSprite& obj) {
  // The first living player other than the shooter whose box holds the
  // shot. Every shot in the air asks this each frame and most are far from
  // everyone, so the box is tested first (even before whether the slot is
  // taken) and the shooter only on a hit. Unrolled: the eight tests are
  // little more than the loop's own counting.
#pragma GCC unroll 8
  for (int s = 0; s < kMaxPlayers; ++s) {
    Tplayer& p = SlotStorage(s);
    if (!(p.x - 12 < obj.x && obj.x < p.x + 12) || !SlotTaken(s)) continue;
    const double top = p.crouch ? p.y - 8 : p.y - 24;
    if (!(top < obj.y && obj.y < p.y + 22) || p.dead != 0) continue;
    if (&p == obj.owner.Get()) continue;
    return &p;
  }
  return nullptr;
}

}  // namespace

bool ShotHitsPlayer(const TMonoSprite& obj) { return ShotVictim(obj) != nullptr; }

bool ShotHitDamage(TMonoSprite& obj) {
  Tplayer* p = ShotVictim(obj);
  if (!p) return false;
  DamagePlayer(*p, 14, obj, DIE_WEAPON);
  for (int i = 0; i < 3; ++i) SpawnBlood(p);
  const Tplayer* owner = obj.owner.Get();
  ApplyKnockback(*p, obj, owner && owner->quad > 0 ? 70 : 28);
  obj.dead = kObjFree;
  return true;
}

}  // namespace vrl
