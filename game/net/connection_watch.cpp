#include "game/net/connection_watch.h"

#include "game/net/send_operations.h"
#include "game/protocol/protocol.h"
#include "game/world/game_vars.h"
#include "game/world/match_start.h"
#include "game/world/match_state.h"
#include "game/world/player_io.h"
#include "game/world/players.h"

namespace vrl {

namespace {

constexpr uint16_t kInterruptedPing = 500;  // ms, inclusive
constexpr uint8_t kCaptureTheFlag = 3, kDomination = 7;

template <class M>
void SendAcknowledged(const M& m, const std::string& address, uint16_t port) {
  uint8_t buf[kMaxMessageBytes];
  const size_t n = EncodeMessage(m, buf);
  if (n != 0) BNETSendData2IP_(address, port, buf, n, true);
}

}  // namespace

bool ConnectionInterrupted() {
  if (NetworkRole() != 2) return false;
  const Tplayer* p = Player(MatchFlow().FollowedPlayer);
  return p != nullptr && p->remote == 0 && p->ping >= kInterruptedPing;
}

void WatchConnection() { ControlFrame().ConnectionInterrupted = ConnectionInterrupted() ? 1 : 0; }

void SendTeamScoresTo(const std::string& address, uint16_t port) {
  const int16_t* scores = MatchFlow().TeamScores;  // red first
  const uint8_t type = Vars().gametype;
  if (type == kCaptureTheFlag) {
    CtfScoreMsg m;
    m.red_score = static_cast<uint16_t>(scores[0]);
    m.blue_score = static_cast<uint16_t>(scores[1]);
    SendAcknowledged(m, address, port);
  } else if (type == kDomination) {
    DomScoreMsg m;
    m.red_points = static_cast<uint16_t>(static_cast<uint16_t>(scores[0]) / 3);
    m.blue_points = static_cast<uint16_t>(static_cast<uint16_t>(scores[1]) / 3);
    SendAcknowledged(m, address, port);
  }
}

}  // namespace vrl
