// Playback of the records about players: arrivals and departures, their
// movement, vitals, statistics, hits and deaths, and what they say.
#include "game/demo/demo_apply.h"
#include "game/net/membership.h"
#include "game/net/player_sync_codec.h"
#include "game/protocol/net_role.h"
#include "game/protocol/record_twins.h"
#include "game/protocol/sounds.h"
#include "game/sound/models.h"
#include "game/world/events/event_apply.h"
#include "game/world/map/map_grid.h"
#include "game/world/match/match_start.h"
#include "game/world/objects/effects.h"
#include "game/world/players/player_effects.h"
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

// The common form of the two arrival records. Model and name are views into the record's own text,
// so an Arrival must not outlive the record it was made from.
struct Arrival {
  uint16_t id;
  int16_t x, y;
  uint8_t dir, dead, team, animframe;
  std::string_view model, name;
};

// Inside the map's pixels (a damaged record may carry any finite value).
bool OnMap(double x, double y) {
  const auto& g = Grid();
  // The far edges count as inside, so x may equal the map's full width. The products are computed
  // in double, which rules out integer overflow on the way.
  return x >= 0 && y >= 0 && x <= g.bricks_x * double{kCellWidth} && y <= g.bricks_y * double{kCellHeight};
}

void AddRecordedPlayer(const Arrival& a) {
  // An id already in play is ignored, so a repeated arrival record neither adds a second player
  // nor resets the first.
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
  // From here on the work is done on the player in the slot, not on the local p. If the slot holds
  // nobody, the arrival ends without a sound or a message.
  if (q == nullptr) return;
  ResetPlayerForSpawn(*q);
  ClearPlayerStats(*q);
  // State, weapon and place are written again after ResetPlayerForSpawn, so the recorded values
  // stand whatever the reset put there. A player recorded as dead therefore arrives dead.
  q->dead = a.dead;
  q->weapon = 1;
  q->x = q->drawx = a.x;
  q->y = q->drawy = a.y;
  PlaySoundAt(SND_RESPAWN, q->x, q->y);
  // The join line is left out for demos of a local game. DemoRecordedRole is set by the
  // RecordInfoRecord applier, so the answer depends on that record having been applied earlier.
  if (MatchFlow().DemoRecordedRole != RoleByte(NetRole::kLocal)) ConsolePrint(q->name.Str() + " ^7^njoin the game");
  AssignPlayerModel(*q);
  // The camera is chosen last because DemoPickCamera counts the occupied slots, and the new player
  // must be among them.
  DemoPickCamera();
}

}  // namespace

void ApplyRecord(const AddPlayerRecord& rec) {
  // This layout passes no animation frame, so 0 stands in its place; the older one below passes
  // its frame but 0 for the team.
  AddRecordedPlayer({rec.player, rec.x, rec.y, rec.dir, rec.dead, rec.team, 0, rec.model.View(), rec.name.View()});
}

void ApplyRecord(const AddPlayerOldRecord& rec) {
  AddRecordedPlayer({rec.player, rec.x, rec.y, rec.dir, rec.dead, 0, rec.frame, rec.model.View(), rec.name.View()});
}

void ApplyRecord(const PlayerLeftRecord& rec) {
  Tplayer* p = PlayerById(rec.player);
  if (p == nullptr) return;
  // The message comes before the removal because it reads the name through p, which should not be
  // used once the player is gone.
  ConsolePrint(p->name.Str() + " ^7^nhas left the game.");
  RemovePlayer(PlayerSlot(p));
}

void ApplyRecord(const PlayerStateRecord& rec) {
  Tplayer* p = PlayerById(rec.player);
  // A position off the map drops the whole record, so speed, state and ammunition also keep their
  // old values.
  if (p == nullptr || !OnMap(rec.x, rec.y)) return;
  p->x = rec.x;
  p->y = rec.y;
  p->dx = rec.dx;
  p->dy = rec.dy;
  ApplyStateBits(*p, rec.state, rec.flags);
  uint8_t angle = rec.angle;
  // The direction is read after ApplyStateBits, so the angle is matched to the facing that holds
  // once this record's bits are in.
  const bool facing_right = p->dir == 1 || p->dir == 3;
  // Keeps the angle on the side the player faces: 0 to 127 for dir 1 or 3, 128 to 255 otherwise.
  // An angle on the wrong side is mirrored: 200 becomes 55 when facing right, and 40 becomes 215
  // when facing left.
  if (facing_right ? angle > 127 : angle <= 127) angle = static_cast<uint8_t>(255 - angle);
  p->fangle = angle;
  // The record has one ammunition value, so it is copied to weapons 1 to 8 and reads the same
  // whichever of them is held. Entry 0 is not touched.
  for (int w = 1; w <= 8; ++w) p->ammo[w] = rec.ammo;
}

void ApplyRecord(const PlayerVitalsRecord& rec) {
  Tplayer* p = PlayerById(rec.player);
  if (p == nullptr) return;
  // The values replace the old ones instead of being added, and no damage or death rule runs here.
  p->health = rec.health;
  p->armor = rec.armor;
  p->frags = rec.frags;
}

void ApplyRecord(const PlayerStatsRecord& rec) {
  if (Tplayer* p = PlayerById(rec.player)) TakePlayerStats(*p, rec);
}

void ApplyRecord(const PingRecord& rec) { ApplyPing(MessageOf(rec)); }

void ApplyRecord(const DamageRecord& rec) { ApplyDamage(MessageOf(rec), EventFrom::kDemo); }

void ApplyRecord(const CorpseRecord& rec) {
  if (Tplayer* p = PlayerById(rec.player)) SpawnCorpse(*p);
}

void ApplyRecord(const BubbleRecord& rec) {
  if (Tplayer* p = PlayerById(rec.player)) SpawnBubble(p);
}

void ApplyRecord(const SoundRecord& rec) {
  // Both the sound and the place come from the player as he stands now, not from the record, so an
  // earlier model change or movement record decides what is heard and where.
  if (Tplayer* p = PlayerById(rec.player)) PlaySoundAt(p->jumpsound, p->x, p->y);
}

void ApplyRecord(const ItemTakenRecord& rec) { ApplyPowerupSeconds(rec); }

void ApplyRecord(const RewardRecord& rec) { ApplyRewardEvent(MessageOf(rec)); }

void ApplyRecord(const CeaseFireRecord& rec) { ApplyCeaseFire(rec); }

void ApplyRecord(const SayRecord& rec) { ApplySay(rec.player, rec.text.View(), EventFrom::kDemo); }

void ApplyRecord(const FlagCarrierRecord& rec) { ApplyFlagCarrier(rec); }

// Joining and leaving share one announcement; the flag chooses between them. No player slot is
// looked up or changed here.
void ApplyRecord(const SpectatorJoinRecord& rec) { AnnounceSpectator(rec.name.Str(), true); }
void ApplyRecord(const SpectatorLeaveRecord& rec) { AnnounceSpectator(rec.name.Str(), false); }

void ApplyRecord(const RenameRecord& rec) { ApplyRename(rec); }
void ApplyRecord(const ModelChangeRecord& rec) { ApplyModelChange(rec); }
void ApplyRecord(const TeamChangeRecord& rec) { ApplyTeamChange(MessageOf(rec)); }

void ApplyRecord(const PlayerSoundRecord& rec) { ApplyPlayerSound(MessageOf(rec)); }

}  // namespace vrl
