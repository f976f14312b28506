// Playback of the records about players: arrivals and departures, their
// movement, vitals, statistics, hits and deaths, and what they say.
#include "common/game_math.h"
#include "game/demo/demo_apply.h"
#include "game/frame/player_draw.h"
#include "game/net/chat_handlers.h"
#include "game/net/combat_handlers.h"
#include "game/net/membership.h"
#include "game/net/player_sync_codec.h"
#include "game/protocol/net_role.h"
#include "game/protocol/sounds.h"
#include "game/sound/models.h"
#include "game/world/events/event_apply.h"
#include "game/world/map/map_grid.h"
#include "game/world/match/match_start.h"
#include "game/world/objects/effects.h"
#include "game/world/players/player_stats.h"
#include "game/world/players/players.h"
#include "game/world/players/spawning.h"
#include "game/world/ports/console_print.h"
#include "game/world/ports/world_services.h"
#include "game/world/state/game_vars.h"
#include "game/world/weapons/damage.h"
#include "game/world/weapons/obituaries.h"

namespace vrl {

namespace {

struct Arrival {
  uint16_t id;
  int16_t x, y;
  uint8_t dir, dead, team, animframe;
  std::string_view model, name;
};

// Inside the map's pixels (a damaged record may carry any finite value).
bool OnMap(double x, double y) {
  const auto& g = Grid();
  return x >= 0 && y >= 0 && x <= g.bricks_x * double{kCellWidth} && y <= g.bricks_y * double{kCellHeight};
}

void AddRecordedPlayer(const Arrival& a) {
  if (PlayerById(a.id) != nullptr || !OnMap(a.x, a.y)) return;
  Tplayer p;
  p.x = p.drawx = a.x;
  p.y = p.drawy = a.y;
  p.objname = "player";
  p.control = 0;
  p.keyset = 0;
  p.remote = 1;
  p.name = a.name;
  p.model = a.model;
  p.savedmodel = a.model;
  p.animframe = a.animframe;
  p.dead = a.dead;
  p.weapon = 1;
  p.heard = 1;
  p.dir = a.dir;
  p.team = a.team;
  p.dxid = a.id;
  AssignPlayerModel(p);
  const int slot = RegisterPlayer(p);
  Tplayer* q = Player(slot);
  if (q == nullptr) return;
  ResetPlayerForSpawn(*q);
  ClearPlayerStats(*q);
  q->dead = a.dead;
  q->weapon = 1;
  q->x = q->drawx = a.x;
  q->y = q->drawy = a.y;
  PlaySoundAt(SND_RESPAWN, q->x, q->y);
  if (MatchFlow().DemoRecordedRole != RoleByte(NetRole::kLocal)) ConsolePrint(q->name.Str() + " ^7^njoin the game");
  AssignPlayerModel(*q);
  DemoPickCamera();
}

void ClearPowerups(Tplayer& p) { p.quad = p.regen = p.battle = p.fly = p.haste = p.invis = 0; }

// The hit of the followed player (or the second bar's) sounds for him.
void HitSound(Tplayer& attacker) {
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
  for (int i = 0; i < count; ++i) SpawnPlayerGibs(victim);
}

void Dies(Tplayer& victim, Tplayer* attacker, const DamageRecord& rec) {
  victim.gauntletframe = victim.gauntlettimer = 0;
  ++victim.deaths;
  if (rec.cause != 0) ++victim.suicides;
  ClearPowerups(victim);
  victim.flagcarrier = 0;
  if (rec.cause != 0) PrintObituaryEvent(victim, "", 0, rec.cause);
  else if (attacker != nullptr) PrintObituaryEvent(victim, attacker->name.View(), rec.weapon, 0);
}

void Bleeds(Tplayer& victim, uint8_t weapon) {
  // Blood by the weapon that hit: machine gun and shaft 1, plasma 2, the
  // others 4; the gauntlet also sounds its hit.
  static constexpr int kBlood[9] = {4, 1, 4, 4, 4, 1, 4, 2, 4};
  for (int i = 0; i < kBlood[weapon]; ++i) SpawnBlood(&victim);
  if (weapon == 0) PlaySoundAt(SND_GAUNTL_A, victim.x, victim.y);
}

void VictimSounds(Tplayer& victim, bool gibbed) {
  if (!gibbed && victim.health <= 0) {
    PlaySoundAt(victim.deathsounds[Random(3)], victim.x, victim.y);
    return;
  }
  PlayPainSound(victim);
}

}  // namespace

void ApplyRecord(const AddPlayerRecord& rec) {
  AddRecordedPlayer({rec.player, rec.x, rec.y, rec.dir, rec.dead, rec.team, 0, rec.model.View(), rec.name.View()});
}

void ApplyRecord(const AddPlayerOldRecord& rec) {
  AddRecordedPlayer({rec.player, rec.x, rec.y, rec.dir, rec.dead, 0, rec.frame, rec.model.View(), rec.name.View()});
}

void ApplyRecord(const PlayerLeftRecord& rec) {
  Tplayer* p = PlayerById(rec.player);
  if (p == nullptr) return;
  ConsolePrint(p->name.Str() + " ^7^nhas left the game.");
  RemovePlayer(PlayerSlot(p));
}

void ApplyRecord(const PlayerStateRecord& rec) {
  Tplayer* p = PlayerById(rec.player);
  if (p == nullptr || !OnMap(rec.x, rec.y)) return;
  p->x = rec.x;
  p->y = rec.y;
  p->dx = rec.dx;
  p->dy = rec.dy;
  ApplyStateBits(*p, rec.state, rec.flags);
  uint8_t angle = rec.angle;
  const bool facing_right = p->dir == 1 || p->dir == 3;
  if (facing_right ? angle > 127 : angle <= 127) angle = static_cast<uint8_t>(255 - angle);
  p->fangle = angle;
  for (int w = 1; w <= 8; ++w) p->ammo[w] = rec.ammo;
}

void ApplyRecord(const PlayerVitalsRecord& rec) {
  Tplayer* p = PlayerById(rec.player);
  if (p == nullptr) return;
  p->health = rec.health;
  p->armor = rec.armor;
  p->frags = rec.frags;
}

void ApplyRecord(const PlayerStatsRecord& rec) {
  if (Tplayer* p = PlayerById(rec.player)) TakePlayerStats(*p, rec);
}

void ApplyRecord(const PingRecord& rec) {
  if (Tplayer* p = PlayerById(rec.player)) p->ping = rec.ping;
}

void ApplyRecord(const DamageRecord& rec) {
  Tplayer* victim = PlayerById(rec.victim);
  if (victim == nullptr) return;
  Tplayer* attacker = PlayerById(rec.attacker);
  const auto& v = Vars();
  if (victim->battle > 0) BattleSuitSound(*victim);
  victim->health = rec.health;
  victim->armor = rec.armor;
  const bool gibbed = victim->health <= -40;
  if (gibbed) {
    victim->rewardtimer = 0;
    if (v.meatlevel > 0) PlaySoundAt(Random(2) == 0 ? SND_GIB1 : SND_GIB2, victim->x, victim->y);
    if (v.meatlevel >= 2) Gibs(*victim, 3);
    if (v.meatlevel >= 3) Gibs(*victim, 4);
  }
  if (victim->health <= 0) Dies(*victim, attacker, rec);
  if (rec.cause == 0) {
    Bleeds(*victim, rec.weapon);
    if (attacker != nullptr) CountHit(*attacker, rec.weapon);
  }
  if (rec.cause == 5) SpawnBlood(victim);
  if (v.hitsound == 1 && rec.cause == 0 && attacker != nullptr) HitSound(*attacker);
  VictimSounds(*victim, gibbed && v.meatlevel > 0);
}

void ApplyRecord(const CorpseRecord& rec) {
  if (Tplayer* p = PlayerById(rec.player)) SpawnCorpse(*p);
}

void ApplyRecord(const BubbleRecord& rec) {
  if (Tplayer* p = PlayerById(rec.player)) SpawnBubble(p);
}

void ApplyRecord(const SoundRecord& rec) {
  if (Tplayer* p = PlayerById(rec.player)) PlaySoundAt(p->jumpsound, p->x, p->y);
}

void ApplyRecord(const ItemTakenRecord& rec) {
  Tplayer* p = PlayerById(rec.player);
  if (p == nullptr) return;
  uint8_t* timers[7] = {nullptr, &p->regen, &p->fly, &p->battle, &p->haste, &p->quad, &p->invis};
  if (rec.powerup >= 1 && rec.powerup <= 6) *timers[rec.powerup] = rec.seconds;
}

void ApplyRecord(const RewardRecord& rec) {
  if (Tplayer* p = PlayerById(rec.player)) ApplyReward(*p, rec.reward);
}

void ApplyRecord(const CeaseFireRecord& rec) { ApplyCeaseFire(rec); }

void ApplyRecord(const SayRecord& rec) {
  PlaySoundAt(SND_TALK, 0, 0);
  const std::string text(rec.text.View());
  if (rec.player == 0) {
    ConsolePrint("^%Dedicated^7: ^5" + text);
    return;
  }
  if (const Tplayer* p = PlayerById(rec.player)) ConsolePrint(p->name.Str() + "^7^n: ^5" + text);
}

void ApplyRecord(const FlagCarrierRecord& rec) { ApplyFlagCarrier(rec); }

void ApplyRecord(const SpectatorJoinRecord& rec) { AnnounceSpectator(rec.name.Str(), true); }
void ApplyRecord(const SpectatorLeaveRecord& rec) { AnnounceSpectator(rec.name.Str(), false); }

void ApplyRecord(const RenameRecord& rec) {
  if (Tplayer* p = PlayerById(rec.player)) ApplyRename(*p, rec);
}

void ApplyRecord(const ModelChangeRecord& rec) {
  if (Tplayer* p = PlayerById(rec.player)) ApplyModelChange(*p, rec);
}

void ApplyRecord(const TeamChangeRecord& rec) {
  if (Tplayer* p = PlayerById(rec.player)) ApplyTeamChange(*p, rec.team);
}

void ApplyRecord(const PlayerSoundRecord& rec) {
  ApplyPlayerSound(PlayerSoundMsg{.sound = rec.sound, .player = rec.player});
}

}  // namespace vrl
