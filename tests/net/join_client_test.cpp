// A client's side of joining: the connect line and what it sends, the
// server's answer and its refusals, the players the server tells about,
// and the match settings it takes from the server only.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "game/frame/camera.h"
#include "game/frame/match_clock.h"
#include "game/net/connect.h"
#include "game/net/join_handlers.h"
#include "game/net/join_words.h"
#include "game/net/leave_game.h"
#include "game/net/membership.h"
#include "game/platform/power_timer.h"
#include "game/protocol/protocol.h"
#include "game/world/map/map_grid.h"
#include "game/world/match/match_start.h"
#include "game/world/ports/net_port.h"
#include "game/world/ports/player_io.h"
#include "game/world/state/game_vars.h"
#include "game/world/state/match_state.h"
#include "tests/net/net_fixture.h"

namespace vrltest {
namespace {

using Bytes = std::vector<uint8_t>;
using Lines = std::vector<std::string>;

class JoinClient : public NetTest {
 protected:
  void SetUp() override {
    NetTest::SetUp();
    vrl::RegisterJoinHandlers();
    vrl::RegisterJoinWords();
    // As the program wires them: a refusal's disconnect reaches them.
    vrl::NetPort().EndNetwork = &vrl::EndNetwork;
    vrl::NetPort().LeaveGame = &vrl::LeaveGame;
  }
  // A client waiting for the answer of 10.0.0.9:29991.
  static void Connecting() {
    vrl::SetNetworkRole(vrl::NetRole::kClient);
    vrl::Net().ServerAddress = "10.0.0.9";
    vrl::Net().ServerPort = 29991;
    vrl::Net().ConnectPort = 29991;
    vrl::Net().ConnectPending = 1;
  }
  // A client in a game on a 20 x 30 map.
  static void Joined() {
    Connecting();
    vrl::Net().ConnectPending = 0;
    vrl::Frame().InMenu = 0;
    vrl::Grid().bricks_x = 20;
    vrl::Grid().bricks_y = 30;
  }
  static std::vector<std::string> QueuedTo() {
    std::vector<std::string> out;
    for (const vrl::TOutgoingMessage& m : vrl::OutgoingQueue())
      out.push_back(m.address + ":" + std::to_string(m.port) + " " + std::to_string(m.data[0]));
    return out;
  }
};

TEST_F(JoinClient, TheConnectLineChecksTheAddressAndAsksToJoin) {
  EXPECT_EQ(Say("connect"), Lines{"connect <ipaddress_or_hostname>"});
  // This host itself, and the loopback address: nothing at all.
  for (const char* self : {"connect 127.0.0.1", "connect 10.0.0.1"}) {
    EXPECT_EQ(Say(self), Lines{}) << self;
    EXPECT_EQ(vrl::NetworkRole(), vrl::NetRole::kLocal) << self;
  }
  EXPECT_EQ(Say("connect server.example"), Lines{"server.example is not valid IP adress."});
  EXPECT_EQ(vrl::NetworkRole(), vrl::NetRole::kLocal);

  // A port of its own: the request goes to the server's known port and to
  // the one named, each with its number (kind 0), between two rounds of
  // probes to both.
  EXPECT_EQ(Say("connect 10.0.0.9:4000"), Lines{});
  EXPECT_EQ(vrl::NetworkRole(), vrl::NetRole::kClient);
  EXPECT_EQ(vrl::Net().ConnectPending, 1);
  EXPECT_EQ(vrl::Net().ConnectPort, 4000);
  EXPECT_EQ(QueuedTo(),
            (std::vector<std::string>{"10.0.0.9:29991 33", "10.0.0.9:29991 0", "10.0.0.9:4000 33", "10.0.0.9:4000 0"}));
  ASSERT_EQ(Sent().size(), 4u);
  for (const Datagram& d : Sent()) EXPECT_EQ(d.bytes, (std::vector<uint8_t>{4, 0, 2}));
  // While it is pending, another connect does nothing.
  vrl::OutgoingQueue().clear();
  EXPECT_EQ(Say("connect 10.0.0.8"), Lines{});
  EXPECT_EQ(vrl::Net().ServerAddress, "10.0.0.9");
  EXPECT_TRUE(vrl::OutgoingQueue().empty());
}

// A server keeps a mark of every acknowledged datagram it delivered for a
// few seconds and drops an equal one from the same sender as a resend. A
// client that connects again at once sends a request the server answers.
TEST_F(JoinClient, AConnectSoonAfterAnotherIsANewRequest) {
  // A spectator's join (the name only), made twice alike, differs too.
  std::vector<Bytes> joins;
  for (int attempt = 0; attempt < 2; ++attempt) {
    Sent().clear();
    Joined();
    vrl::Vars().spectator = 1;
    vrl::AskToJoin();
    Flush();
    ASSERT_EQ(Sent().size(), 1u);
    joins.push_back(Sent().front().bytes);
    Say("disconnect");
  }
  ASSERT_GT(joins[0].size(), 4u);
  EXPECT_EQ(joins[0][4], vrl::MMP_SPECTATORJOIN);
  EXPECT_NE(joins[0], joins[1]);
  vrl::Vars().spectator = 0;

  std::vector<Bytes> requests;
  for (int attempt = 0; attempt < 2; ++attempt) {
    Sent().clear();
    EXPECT_EQ(Say("connect 10.0.0.9"), Lines{});
    Flush();
    for (const Datagram& d : Sent())
      if (d.bytes[0] != 4) requests.push_back(d.bytes);
    Say("disconnect");
  }
  ASSERT_EQ(requests.size(), 2u);
  EXPECT_NE(requests[0], requests[1]);

  // The same two datagrams reach a server from one address and port.
  vrl::ResetNetwork();
  vrl::SetProofsRequired(false);
  vrl::UseSocketForTests(std::make_unique<ScriptedSocket>());
  vrl::RegisterJoinHandlers();
  vrl::SetNetworkRole(vrl::NetRole::kServer);
  vrl::Frame().InMenu = 0;
  for (const Bytes& request : requests) {
    const Lines printed = Arrive(request, "10.0.0.5", 29991);
    EXPECT_EQ(std::count(printed.begin(), printed.end(), "^3Connection attempt from 10.0.0.5"), 1) << printed.size();
  }
  // A resend of the second is still taken for one.
  const Lines again = Arrive(requests[1], "10.0.0.5", 29991);
  EXPECT_EQ(std::count(again.begin(), again.end(), "^3Connection attempt from 10.0.0.5"), 0);
}

TEST_F(JoinClient, EveryRefusalEndsTheConnectQuietly) {
  const struct {
    const char* name;
    uint8_t result;
    const char* version;
    const char* map;
    const char* box;
  } cases[] = {
      {"another version", 0, "074", "dm2",
       "box: Incorrect VRL version | Server vrl version version differs from your | Server version is: 074"},
      {"match running", 1, "075", "dm2",
       "box: Disconnected from server | You cannot join this server during match, | try to join at the warmup "
       "time."},
      {"server full", 2, "075", "dm2", "box: Disconnected from server | Server is full | "},
      {"banned", 3, "075", "dm2", "box: Disconnected from server | Your are banned at this server | "},
      {"map not found", 0, "075", "nosuchmap",
       "box: Disconnected from server | Can not join. Map not found | (nosuchmap)"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Connecting();
    vrl::JoinAnswerMsg answer{.gametype = 0, .result = c.result, .map_crc = 1};
    answer.version.Assign(c.version);
    answer.map.Assign(c.map);
    window_lines().clear();
    Receive(Encode(answer));
    EXPECT_NE(std::find(window_lines().begin(), window_lines().end(), c.box), window_lines().end());
    EXPECT_EQ(vrl::NetworkRole(), vrl::NetRole::kLocal);
    EXPECT_EQ(vrl::Net().ConnectPending, 0);
    EXPECT_EQ(vrl::Net().LastServerAddress, "");
  }
}

TEST_F(JoinClient, AnAnswerComesOnlyFromTheServerWhileAConnectIsPending) {
  vrl::JoinAnswerMsg answer{.gametype = 0, .result = 2, .map_crc = 1};
  answer.version.Assign("075");
  const struct {
    const char* name;
    const char* address;
    uint16_t port;
    bool pending;
  } cases[] = {
      {"another address", "10.0.0.8", 29991, true},
      {"another port than the server's or the connect's", "10.0.0.9", 5000, true},
      {"no connect pending", "10.0.0.9", 29991, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Connecting();
    vrl::Net().ConnectPending = c.pending ? 1 : 0;
    Receive(Encode(answer), c.address, c.port);
    EXPECT_EQ(vrl::NetworkRole(), vrl::NetRole::kClient);  // not refused: not taken at all
  }
  // The port the connect named is the server's until its answer says so.
  Connecting();
  vrl::Net().ConnectPort = 4000;
  Receive(Encode(answer), "10.0.0.9", 4000);
  EXPECT_EQ(vrl::NetworkRole(), vrl::NetRole::kLocal);
}

TEST_F(JoinClient, PlayersToldByTheServerStandOnTheMapAndTheOwnOneIsSteeredHere) {
  Joined();
  vrl::Net().clientid = 4242;
  vrl::ControlFrame().AwaitingGameState = 1;
  auto info = [](uint16_t id, uint16_t token, uint16_t x, const char* name, const char* address) {
    vrl::PlayerInfoMsg m{.team = 2, .x = x, .y = 100, .player = id, .token = token, .port = 7};
    m.name.Assign(name);
    m.model.Assign("kestrel+default");
    m.address.Assign(address);
    return Encode(m);
  };
  // Off the map: dropped whole.
  EXPECT_EQ(Receive(info(1, 0, 20 * 32, "far", "10.0.0.3")), Lines{});
  EXPECT_EQ(vrl::OccupiedSlotCount(), 0);
  // The server's own player: at the server's address.
  EXPECT_EQ(Receive(info(2, 0, 100, "host", "0.0.0.0")), Lines{"host ^7^nalready in the game."});
  const int host = vrl::SlotOfPlayerId(2);
  ASSERT_GE(host, 0);
  EXPECT_EQ(vrl::Player(host)->ip.Str(), "10.0.0.9");
  EXPECT_EQ(vrl::Player(host)->remote, 1);
  EXPECT_EQ(vrl::ControlFrame().AwaitingGameState, 1);
  // Told again: ignored.
  EXPECT_EQ(Receive(info(2, 0, 100, "host", "0.0.0.0")), Lines{});
  // Its own token: this program's player, steered here; the wait ends.
  EXPECT_EQ(Receive(info(3, 4242, 400, "me", "10.0.0.1")), Lines{});
  const int own = vrl::SlotOfPlayerId(3);
  ASSERT_GE(own, 0);
  EXPECT_EQ(vrl::Player(own)->remote, 0);
  EXPECT_EQ(vrl::Player(own)->control, 0);
  EXPECT_EQ(vrl::Player(own)->dir, 2);  // right of the middle: looks left
  EXPECT_EQ(vrl::ControlFrame().AwaitingGameState, 0);
  EXPECT_EQ(vrl::LocalPlayerId(), 3);
}

// The server's own players (a second one for tests) all stand at its
// address and port; any other player needs an address and port of its own.
TEST_F(JoinClient, TheServersPlayersShareItsAddressButPeersMayNot) {
  Joined();
  const struct {
    const char* what;
    uint16_t id;
    const char* address;
    bool taken;
  } cases[] = {
      // in order: each row meets the players the rows above added
      {"the server's first player", 2, "0.0.0.0", true},
      {"the server's second player", 5, "0.0.0.0", true},
      {"the second one told again", 5, "0.0.0.0", false},
      {"a peer claiming the server's address and port", 6, "10.0.0.9", false},
      {"a peer", 7, "10.0.0.3", true},
      {"another peer at that peer's address and port", 8, "10.0.0.3", false},
  };
  int players = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    vrl::PlayerInfoMsg m{.team = 2, .x = 100, .y = 100, .player = c.id, .port = 7};
    m.name.Assign(std::string("p") + std::to_string(c.id));
    m.model.Assign("kestrel+default");
    m.address.Assign(c.address);
    const bool known_before = vrl::SlotOfPlayerId(c.id) >= 0;
    Receive(Encode(m));
    players += c.taken ? 1 : 0;
    EXPECT_EQ(vrl::OccupiedSlotCount(), players);
    EXPECT_EQ(vrl::SlotOfPlayerId(c.id) >= 0, c.taken || known_before);
  }
  for (uint16_t id : {2, 5}) EXPECT_EQ(vrl::Player(vrl::SlotOfPlayerId(id))->ip.Str(), "10.0.0.9") << id;
}

TEST_F(JoinClient, MatchSettingsAreAnnouncedOnlyOnceTheMatchClockRuns) {
  Joined();
  auto& v = vrl::Vars();
  v.gametype = vrl::GT_DEATHMATCH;
  v.fraglimit = 10;
  v.timelimit = 10;
  v.capturelimit = 5;
  vrl::MatchSettingsMsg m{.forcerespawn = static_cast<uint8_t>(v.forcerespawn),
                          .sync = v.sync,
                          .sv_overtime = v.sv_overtime,
                          .capturelimit = 8,       // not a capture-the-flag game: ignored
                          .railarenainstagib = 7,  // anything but 1 is off
                          .sv_teamdamage = v.sv_teamdamage,
                          .fraglimit = 30,
                          .timelimit = 10,
                          .warmup = 99,
                          .warmuparmor = v.warmuparmor,
                          .domlimit = v.domlimit};
  v.railarenainstagib = 1;
  vrl::MatchFlow().GameSeconds = 0;
  EXPECT_EQ(Receive(Encode(m)), Lines{});
  EXPECT_EQ(v.fraglimit, 30);
  EXPECT_EQ(v.railarenainstagib, 0);
  EXPECT_EQ(v.capturelimit, 5);
  v.fraglimit = 10;
  v.railarenainstagib = 1;
  vrl::MatchFlow().GameSeconds = 5;
  EXPECT_EQ(Receive(Encode(m)),
            (Lines{"Server changes \"fraglimit\" to \"30\"", "Server changes \"railarenainstagib\" to \"0\""}));
  EXPECT_NE(v.warmup, 99);
  // From anyone but the server: not taken.
  v.fraglimit = 10;
  EXPECT_EQ(Receive(Encode(m), "10.0.0.8", 29991), Lines{});
  EXPECT_EQ(v.fraglimit, 10);
}

TEST_F(JoinClient, TheServersDisplayModeRuleReachesTheModeCheck) {
  Joined();
  vrl::Frame().FrameTime = 100000;
  vrl::ServerOptionsMsg options{.sv_maxplayers = 4, .net_predict = 1, .sv_allow_r_mode = 1, .sv_powerup = 1};
  vrl::ServerOptionsMsg closed = options;
  closed.sv_allow_r_mode = 0;
  closed.sv_powerup = 0;
  const struct {
    const char* name;
    Bytes message;
    uint8_t allowed;  // the mode check's copy afterwards
    Lines printed;
  } cases[] = {
      {"options allowing",
       Encode(options),
       1,
       {"Server's maxplayers is: 4", "^5r_mode ^7is ^2ALLOWED ^7on this server."}},
      {"change to forbidden",
       Encode(vrl::ServerOptionChangeMsg{.option = 1, .value = 0}),
       0,
       {"Server changes ^5sv_allow_r_mode^7 to ^50"}},
      {"the same again", Encode(vrl::ServerOptionChangeMsg{.option = 1, .value = 0}), 0, {}},
      {"powerups changed",
       Encode(vrl::ServerOptionChangeMsg{.option = 0, .value = 1}),
       0,
       {"Server changes ^5sv_powerup^7 to ^51"}},
      {"change to allowed",
       Encode(vrl::ServerOptionChangeMsg{.option = 1, .value = 2}),
       1,
       {"Server changes ^5sv_allow_r_mode^7 to ^52"}},
      {"options forbidding",
       Encode(closed),
       0,
       {"Server's maxplayers is: 4", "^5Powerups ^7are ^1DISABLED ^7on this server."}},
  };
  for (const auto& c : cases) {
    vrl::Camera().NextRModeCheck = 0;
    EXPECT_EQ(Receive(c.message), c.printed) << c.name;
    EXPECT_EQ(vrl::Camera().ServerAllowsRMode, c.allowed) << c.name;
    // Each brings the next check of the display mode 5 s near.
    EXPECT_EQ(vrl::Camera().NextRModeCheck, 105000u) << c.name;
  }
}

TEST_F(JoinClient, KickAndBanAreAServersWords) {
  const struct {
    vrl::NetRole role;
    bool in_menu;
    const char* line;
    Lines printed;
  } cases[] = {
      {vrl::NetRole::kLocal, true, "kickplayer 1", {"Use this command in the match."}},
      {vrl::NetRole::kLocal, false, "kickplayer 1", {"This command for multiplayer only."}},
      {vrl::NetRole::kClient, false, "kickplayer 1", {"Serverside command."}},
      {vrl::NetRole::kClient, false, "banplayer 1", {"Serverside command."}},
      {vrl::NetRole::kServer, false, "kickplayer x", {"Invalid value x"}},
      {vrl::NetRole::kServer, false, "kickplayer 5", {"no such player with playerid=5"}},
      {vrl::NetRole::kServer, false, "banplayer 0", {"Cannot ban local players."}},
  };
  vrl::Tplayer own;
  own.objname = "player";
  vrl::RegisterPlayer(own);
  for (const auto& c : cases) {
    vrl::SetNetworkRole(c.role);
    vrl::Frame().InMenu = c.in_menu ? 1 : 0;
    EXPECT_EQ(Say(c.line), c.printed) << c.line << " role " << int(c.role);
  }
}

TEST_F(JoinClient, AConnectWithoutAnswerIsGivenUpAtItsDeadline) {
  vrl::UseFixedClock(true);
  vrl::Frame().InMenu = 1;
  Say("connect 10.0.0.9");
  ASSERT_EQ(vrl::Net().ConnectPending, 1);
  vrl::AdvanceFixedClock(vrl::kConnectTimeoutMs - 20);
  vrl::NetworkFrame();
  EXPECT_EQ(vrl::Net().ConnectPending, 1);
  vrl::AdvanceFixedClock(20);
  vrl::NetworkFrame();
  EXPECT_EQ(vrl::Net().ConnectPending, 0);
  EXPECT_EQ(vrl::NetworkRole(), vrl::NetRole::kLocal);
  vrl::UseFixedClock(false);
}

TEST_F(JoinClient, ReconnectNeedsTheAddressOfAnAcceptedJoin) {
  vrl::Frame().InMenu = 1;
  EXPECT_EQ(Say("reconnect"), Lines{"invalid ip address stored in reconnect command, you cant connect."});
  EXPECT_EQ(vrl::NetworkRole(), vrl::NetRole::kLocal);
  vrl::Net().LastServerAddress = "10.0.0.9";
  EXPECT_EQ(Say("reconnect"), Lines{});
  EXPECT_EQ(vrl::NetworkRole(), vrl::NetRole::kClient);
  EXPECT_EQ(vrl::Net().ServerAddress, "10.0.0.9");
  EXPECT_EQ(vrl::Net().ConnectPending, 1);
}

TEST_F(JoinClient, APongGivesHalfTheRoundTripOrNineHundredNinetyNine) {
  Joined();
  vrl::Tplayer own;
  own.objname = "player";
  vrl::RegisterPlayer(own);
  const struct {
    uint32_t waited;
    uint16_t ping;
  } cases[] = {{80, 40}, {9998, 4999}, {10000, 999}, {12000, 999}};
  for (const auto& c : cases) {
    vrl::MatchClock().PingSentTime = 50000;
    vrl::Frame().FrameTime = 50000 + c.waited;
    Receive(Encode(vrl::PongMsg{}));
    EXPECT_EQ(vrl::Player(0)->ping, c.ping) << c.waited;
    EXPECT_EQ(vrl::MatchClock().PingReplyTime, 50000 + c.waited);
  }
}

}  // namespace
}  // namespace vrltest
