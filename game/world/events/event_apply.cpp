/*
 * Turns small event messages into changes of a player or of the shared match state, with demo
 * records and sounds where the event has them. Player events find their target by id and leave the
 * players alone when there is none; the team score events write straight to the match state.
 */
#include "game/world/events/event_apply.h"

#include "game/protocol/record_twins.h"
#include "game/protocol/sounds.h"
#include "game/world/match/ctf.h"
#include "game/world/match/match_start.h"
#include "game/world/objects/combat.h"
#include "game/world/players/players.h"
#include "game/world/ports/event_out.h"
#include "game/world/ports/player_io.h"
#include "game/world/weapons/damage.h"

namespace vrl {

namespace {

// Scores travel unsigned but are kept signed, so 65534 becomes -2.
void SetTeamScores(uint16_t red, uint16_t blue) {
  MatchFlow().TeamScores[0] = static_cast<int16_t>(red);
  MatchFlow().TeamScores[1] = static_cast<int16_t>(blue);
}

// The sound a player sound kind plays at the player; 0 for none.
int PlayerSoundOf(uint8_t kind, const Tplayer& p) {
  switch (kind) {
    case kPlayerSoundJump:
      return p.jumpsound;
    case kPlayerSoundFlight:
      return SND_FLIGHT;
    case kPlayerSoundJumpPad:
      return SND_JUMPPAD;
    case kPlayerSoundQuadFire:
      return SND_DAMAGE3;
    case kPlayerSoundNoAmmo:
      return SND_NOAMMO;
    default:
      return 0;
  }
}

}  // namespace

void ApplyPlayerSound(const PlayerSoundMsg& msg) {
  // Recorded ahead of the lookup, so an unknown id or a silent kind still reaches the record,
  // unlike in ApplyCeaseFire.
  WriteDemoRecord(RecordOf(msg));
  const Tplayer* p = PlayerById(msg.player);
  if (p == nullptr) return;
  if (const int sound = PlayerSoundOf(msg.sound, *p)) PlaySoundAtPlayer(sound, *p);
}

void ApplyCeaseFire(const CeaseFireMsg& msg) {
  Tplayer* p = PlayerById(msg.player);
  if (p == nullptr) return;
  p->shafting = 0;
  WriteDemoRecord(CeaseFireRecord{msg});
}

void ApplyFlagCarrier(const FlagCarrierMsg& msg) {
  // Only ever sets the mark; this event cannot clear it.
  if (Tplayer* p = PlayerById(msg.player)) p->flagcarrier = 1;
}

void ApplyCtfScore(const CtfScoreMsg& msg) {
  SetTeamScores(msg.red_score, msg.blue_score);
  BroadcastTeamScores();
}

void ApplyCtfState(const CtfStateMsg& msg) {
  // Any nonzero byte counts as home. The scores below are stored without the broadcast
  // ApplyCtfScore makes.
  SetFlag40State(msg.flag40_home != 0);
  SetFlag41State(msg.flag41_home != 0);
  SetTeamScores(msg.red_score, msg.blue_score);
}

void ApplyRewardEvent(const RewardMsg& msg) {
  Tplayer* p = PlayerById(msg.player);
  if (p == nullptr) return;
  WriteDemoRecord(RewardRecord{.player = p->dxid, .reward = msg.reward});
  ApplyReward(*p, msg.reward);
}

void ApplyPing(const PingMsg& msg) {
  if (Tplayer* p = PlayerById(msg.player)) p->ping = msg.ping;
}

}  // namespace vrl
