// A server's team lines: to the team's remote players, acknowledged or
// plain as the kind's row says; the relay of a line passes over its
// speaker; a client sends none this way.
#include "game/world/players/team_send.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "game/world/players/players.h"
#include "game/world/ports/world_services.h"
#include "game/world/state/match_state.h"

namespace vrl {
namespace {

std::vector<std::string>& Copies() {
  static std::vector<std::string> c;
  return c;
}

class TeamSend : public ::testing::Test {
 protected:
  void SetUp() override {
    ResetWorldServices();
    ResetPlayers();
    Copies().clear();
    NetPort().SendToPlayer = [](const Tplayer& p, const uint8_t* m, size_t, bool a) {
      Copies().push_back(p.name.Str() + " " + std::to_string(m[0]) + (a ? " acknowledged" : " plain"));
    };
  }
  void TearDown() override {
    ResetWorldServices();
    ResetPlayers();
    SetNetworkRole(NetRole::kLocal);
  }
};

TEST_F(TeamSend, TeamLinesReachTheTeamsRemotePlayersButTheSpeaker) {
  const auto add = [](const char* name, uint8_t team, uint8_t remote) {
    Tplayer p;
    p.objname = "player";
    p.name = name;
    p.team = team;
    p.remote = remote;
    return Player(RegisterPlayer(p));
  };
  add("local", 1, 0);
  Tplayer* speaker = add("speaker", 1, 1);
  add("mate", 1, 1);
  add("foe", 0, 1);
  for (const NetRole role : {NetRole::kClient, NetRole::kServer}) {
    SetNetworkRole(role);
    SendToTeam(1, SayTeamMsg{});
    RelayToTeam(1, SayTeamMsg{}, *speaker);
  }
  const std::string kind = std::to_string(MMP_SAYTEAM);
  EXPECT_EQ(Copies(), (std::vector<std::string>{"speaker " + kind + " acknowledged", "mate " + kind + " acknowledged",
                                                "mate " + kind + " plain"}));
}

}  // namespace
}  // namespace vrl
