// When a client counts as cut off from its server, and the team scores a
// joining client is sent.
#include "game/net/connection_watch.h"

#include "game/world/match/match_start.h"
#include "game/world/ports/player_io.h"
#include "game/world/state/game_vars.h"
#include "tests/net/sync_fixture.h"

namespace vrltest {
namespace {

class ConnectionWatch : public SyncTest {};

// Each row after the first two breaks one condition at a ping far over the limit, so a wrong
// result points to the role, the remote player or the empty slot.
TEST_F(ConnectionWatch, AClientIsInterruptedWhenItsOwnFollowedPlayersPingReaches500) {
  struct Case {
    const char* what;
    vrl::NetRole role;
    bool occupied, remote;
    uint16_t ping;
    bool interrupted;
  };
  const Case cases[] = {
      {"a client at 500 ms", vrl::NetRole::kClient, true, false, 500, true},
      {"a client at 499 ms", vrl::NetRole::kClient, true, false, 499, false},
      {"a client far above", vrl::NetRole::kClient, true, false, 9000, true},
      {"a server, whatever the ping", vrl::NetRole::kServer, true, false, 9000, false},
      {"a local game", vrl::NetRole::kLocal, true, false, 9000, false},
      {"a client following a remote player", vrl::NetRole::kClient, true, true, 9000, false},
      {"a client whose followed slot is empty", vrl::NetRole::kClient, false, false, 9000, false},
  };
  for (const Case& c : cases) {
    // Without this, the player of the row before would still fill the slot that the last row needs
    // empty.
    vrl::ResetPlayers();
    vrl::SetNetworkRole(c.role);
    vrl::MatchFlow().FollowedPlayer = 0;
    if (c.occupied) {
      vrl::Tplayer& p = *vrl::Player(c.remote ? AddRemote(3, "10.0.0.20", 29991) : AddLocalPlayer(3));
      p.ping = c.ping;
    }
    EXPECT_EQ(vrl::ConnectionInterrupted(), c.interrupted) << c.what;
    // The flag is not reset between rows, so the 499 ms row, coming after one that set it to 1,
    // also proves that it is cleared again.
    vrl::WatchConnection();
    EXPECT_EQ(vrl::ControlFrame().ConnectionInterrupted, c.interrupted ? 1 : 0) << c.what;
  }
}

TEST_F(ConnectionWatch, TeamScoresGoToOneAddressInTheKindOfTheGameType) {
  vrl::SetNetworkRole(vrl::NetRole::kServer);
  struct Case {
    uint8_t gametype;
    int16_t red, blue;
    Bytes sent;  // empty: nothing
  };
  // After the kind byte come red and blue, each 16 bits with the low byte first: 300 is 0x012C,
  // sent as 0x2C, 1. Game type 7 sends a third of each score, rounded down: 7 gives 2, 300 gives
  // 100, and 2 and 1 both give 0.
  const Case cases[] = {
      {3, 4, 2, {0x3B, 4, 0, 2, 0}},
      {3, 300, 0, {0x3B, 0x2C, 1, 0, 0}},
      {7, 2, 1, {0x3E, 0, 0, 0, 0}},
      {7, 7, 300, {0x3E, 2, 0, 100, 0}},
      {0, 5, 5, {}},
      {2, 5, 5, {}},
  };
  for (const Case& c : cases) {
    vrl::Vars().gametype = c.gametype;
    vrl::MatchFlow().TeamScores[0] = c.red;
    vrl::MatchFlow().TeamScores[1] = c.blue;
    Sent().clear();
    vrl::SendTeamScoresTo("10.0.0.40", 30001);
    Flush();
    const auto sent = SentMessages();
    if (c.sent.empty()) {
      EXPECT_TRUE(sent.empty()) << int{c.gametype};
      continue;
    }
    // Stops the test here unless exactly one message went out, since the checks below index the
    // first.
    ASSERT_EQ(sent.size(), 1u) << int{c.gametype};
    EXPECT_EQ(sent[0].bytes, c.sent) << int{c.gametype};
    EXPECT_EQ(sent[0].address, "10.0.0.40");
    EXPECT_EQ(sent[0].port, 30001);
    // Sent() holds the raw datagram with its bundle marker in front, while SentMessages() gives
    // the message carried inside it.
    EXPECT_EQ(Sent()[0].bytes[0], vrl::kReliableBundle) << "acknowledged";
  }
}

}  // namespace
}  // namespace vrltest
