// Questions about the game type and the local player.
#include "game/frame/local_player.h"

#include "frame_fixture.h"
#include "game/world/match/match_start.h"
#include "game/world/objects/combat.h"

namespace {

using namespace vrl;

// Asks the local player functions about small sets of registered players. Add fills a player and
// registers it, and since slots are given out in order, the order of the calls decides who is the
// first player steered here. The answers also depend on the shared game type, playback flag and
// followed slot, so a test sets those before asking.
class LocalPlayer : public vrltest::FrameTest {
 protected:
  static int Add(uint16_t dxid, uint8_t team, const char* name, uint8_t remote, const char* ip = "0.0.0.0",
                 uint16_t port = 0, uint16_t ping = 0) {
    Tplayer p;
    p.dxid = dxid;
    p.team = team;
    p.name = name;
    p.remote = remote;
    p.ip = ip;
    p.port = port;
    p.ping = ping;
    return RegisterPlayer(p);
  }
};

TEST_F(LocalPlayer, TeamGames) {
  const struct {
    uint8_t gt;
    bool team;
  } cases[] = {{0, false}, {1, false}, {2, true}, {3, true}, {4, false}, {5, false}, {6, false}, {7, true}};
  for (const auto& c : cases) {
    Vars().gametype = c.gt;
    EXPECT_EQ(IsTeamGame(), c.team) << int(c.gt);
  }
}

TEST_F(LocalPlayer, NoPlayer) {
  EXPECT_EQ(LocalPlayerId(), 0);
  EXPECT_EQ(LocalPlayerTeam(), 2);
  EXPECT_EQ(LocalPlayerName(), "");
  EXPECT_EQ(LocalPlayerPing(), 0);
}

TEST_F(LocalPlayer, LowestSlotSteeredHere) {
  Add(11, 1, "^1bot", 1, "0.0.0.0", 0, 5);
  Add(22, 0, "^2me", 0, "0.0.0.0", 0, 40);
  Add(33, 1, "two", 0);
  // Slot 0 is remote and is passed over; slots 1 and 2 are both steered here, and the lower one
  // answers.
  EXPECT_EQ(LocalPlayerId(), 22);
  EXPECT_EQ(LocalPlayerTeam(), 0);
  EXPECT_EQ(LocalPlayerName(), "^2me");
  EXPECT_EQ(LocalPlayerPing(), 40);
}

TEST_F(LocalPlayer, DemoPlaybackFollowsTheViewedSlot) {
  Add(11, 1, "a", 1, "0.0.0.0", 0, 7);
  Add(22, 0, "b", 0, "0.0.0.0", 0, 9);
  Match().DemoPlaying = 1;
  MatchFlow().FollowedPlayer = 0;
  EXPECT_EQ(LocalPlayerId(), 11);
  EXPECT_EQ(LocalPlayerTeam(), 1);
  EXPECT_EQ(LocalPlayerPing(), 9);  // the ping always asks the second rule
  // An empty followed slot gives the same id, team and name as no players at all; there is no fall
  // back to player 22, who is steered here.
  MatchFlow().FollowedPlayer = 5;   // an empty slot
  EXPECT_EQ(LocalPlayerId(), 0);
  EXPECT_EQ(LocalPlayerTeam(), 2);
  EXPECT_EQ(LocalPlayerName(), "");
}

TEST_F(LocalPlayer, PlayerAddresses) {
  Add(1, 0, "a", 1, "127.0.0.1", 29991);
  Add(2, 0, "b", 1, "0.0.0.0", 29991);
  Add(3, 0, "c", 1, "10.1.2.3", 29992);
  EXPECT_FALSE(IsPlayerAddress("127.0.0.1", 29991));
  EXPECT_FALSE(IsPlayerAddress("0.0.0.0", 29991));
  EXPECT_TRUE(IsPlayerAddress("10.1.2.3", 29992));
  EXPECT_FALSE(IsPlayerAddress("10.1.2.3", 29991));
  EXPECT_FALSE(IsPlayerAddress("10.1.2.30", 29992));
}

}  // namespace
