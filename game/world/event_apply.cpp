/*
 * Applies event messages to players and to the match state they share. An event that names a
 * player is looked up by id and dropped, unrecorded, when nobody bears that id; the team score
 * events need no player.
 */
#include "game/world/event_apply.h"

#include "game/protocol/sounds.h"
#include "game/world/combat.h"
#include "game/world/ctf.h"
#include "game/world/damage.h"
#include "game/world/event_out.h"
#include "game/world/match_start.h"

namespace vrl {

namespace {

constexpr uint8_t kBattleSoundWait = 50;

// The casts let a negative score pass through the unsigned message fields: 65535 is stored as -1.
void SetTeamScores(uint16_t red, uint16_t blue) {
  MatchFlow().TeamScores[0] = static_cast<int16_t>(red);
  MatchFlow().TeamScores[1] = static_cast<int16_t>(blue);
}

}  // namespace

void ApplyCeaseFire(const CeaseFireMsg& msg) {
  Tplayer* p = PlayerById(msg.player);
  if (p == nullptr) return;
  p->shafting = 0;
  WriteDemoRecord(CeaseFireRecord{msg});
}

void ApplyFlagCarrier(const FlagCarrierMsg& msg) {
  if (Tplayer* p = PlayerById(msg.player)) p->flagcarrier = 1;
}

void ApplyCtfScore(const CtfScoreMsg& msg) {
  SetTeamScores(msg.red_score, msg.blue_score);
  BroadcastTeamScores();
}

void ApplyCtfState(const CtfStateMsg& msg) {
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

// A nonzero timer mutes the sound, so calls in quick succession play it once; playing it sets the
// timer to 50 again.
void BattleSuitSound(Tplayer& wearer) {
  if (wearer.battlesoundtimer != 0) return;
  PlaySoundAtPlayer(SND_PROTECT3, wearer);
  wearer.battlesoundtimer = kBattleSoundWait;
}

}  // namespace vrl
