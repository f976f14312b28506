/*
 * Tells whether a client's connection has stalled, judged by the ping of the player it follows,
 * and sends the team scores to a single address. WatchConnection stores its answer afresh on each
 * call, so the flag clears by itself once the ping falls.
 */
#include "game/net/connection_watch.h"

#include "game/protocol/game_type.h"
#include "game/world/match/match_start.h"
#include "game/world/players/players.h"
#include "game/world/ports/event_out.h"
#include "game/world/ports/player_io.h"
#include "game/world/state/game_vars.h"
#include "game/world/state/match_state.h"

namespace vrl {

namespace {

constexpr uint16_t kInterruptedPing = 500;  // ms, inclusive

}  // namespace

bool ConnectionInterrupted() {
  if (NetworkRole() != NetRole::kClient) return false;
  const Tplayer* p = Player(MatchFlow().FollowedPlayer);
  // Following nobody or a remote player never counts as interrupted; a ping of 499 does not
  // either, while 500 does.
  return p != nullptr && p->remote == 0 && p->ping >= kInterruptedPing;
}

void WatchConnection() { ControlFrame().ConnectionInterrupted = ConnectionInterrupted() ? 1 : 0; }

void SendTeamScoresTo(const std::string& address, uint16_t port) {
  const int16_t* scores = MatchFlow().TeamScores;  // red first
  // Game types other than these two send nothing.
  const uint8_t type = Vars().gametype;
  if (type == GT_CTF) {
    CtfScoreMsg m;
    m.red_score = static_cast<uint16_t>(scores[0]);
    m.blue_score = static_cast<uint16_t>(scores[1]);
    SendToAddress(address, port, m);
  } else if (type == GT_DOMINATION) {
    DomScoreMsg m;
    // The message carries a third of the score with the remainder dropped: 100 goes out as 33.
    m.red_points = static_cast<uint16_t>(static_cast<uint16_t>(scores[0]) / 3);
    m.blue_points = static_cast<uint16_t>(static_cast<uint16_t>(scores[1]) / 3);
    SendToAddress(address, port, m);
  }
}

}  // namespace vrl
