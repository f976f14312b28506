// A server's membership rules as messages from other hosts meet them: who
// may add a player or a spectator (bans, slot and spectator limits, one
// player or spectator per address and port: a player's join ends the
// spectator there), who may speak for a player, the answers a sender can
// draw, and the frags kept for a returning player.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "game/net/join_guard.h"
#include "game/net/join_handlers.h"
#include "game/net/lobby_client.h"
#include "game/net/membership.h"
#include "game/net/net_state.h"
#include "game/platform/power_timer.h"
#include "game/protocol/protocol.h"
#include "game/world/match/match_start.h"
#include "game/world/ports/demo_port.h"
#include "game/world/ports/net_port.h"
#include "game/world/state/game_vars.h"
#include "game/world/state/match_state.h"
#include "tests/net/net_fixture.h"
#include "tests/net/scripted_stream.h"

namespace vrltest {
namespace {

using Bytes = std::vector<uint8_t>;

Bytes NewPlayer(const std::string& name, const std::string& model = "dovav+default", uint16_t token = 77) {
  vrl::NewPlayerMsg m{.magic = 0xBEFA, .client_id = token};
  m.name.Assign(name);
  m.model.Assign(model);
  return Encode(m);
}

Bytes SpectatorJoin(const std::string& name) {
  vrl::SpectatorJoinMsg m;
  m.name.Assign(name);
  return Encode(m);
}

vrl::SpectatorJoinMsg SpectatorJoinMsgNamed(const std::string& name) {
  vrl::SpectatorJoinMsg m;
  m.name.Assign(name);
  return m;
}

class JoinServer : public NetTest {
 protected:
  void SetUp() override {
    NetTest::SetUp();
    vrl::RegisterJoinHandlers();
    vrl::SetNetworkRole(vrl::NetRole::kServer);
    vrl::Frame().InMenu = 0;
    vrl::Vars().sv_maxplayers = 4;
    vrl::Vars().sv_allowspectators = 1;
    vrl::Vars().sv_maxspectators = 4;
  }
  void Receive(const Bytes& m, const std::string& address, uint16_t port) {
    vrl::BNET_VRL_ReceiveData(m.data(), address, m.size(), port);
  }
  // The kinds queued for address:port, in order.
  static std::vector<int> QueuedKinds(const std::string& address, uint16_t port) {
    std::vector<int> kinds;
    for (const vrl::TOutgoingMessage& m : vrl::OutgoingQueue())
      if (m.address == address && m.port == port && m.length > 0) kinds.push_back(m.data[0]);
    return kinds;
  }
};

TEST_F(JoinServer, EveryMessageThatAddsAPlayerOrSpectatorKeepsTheLimits) {
  const struct {
    const char* name;
    bool busy;  // the server's own player and a remote one at 10.0.0.2:2
    void (*setup)();
    Bytes message;
    const char* from;
    uint16_t port;
    uint8_t players, spectators;
  } cases[] = {
      {"a player joins", false, [] {}, NewPlayer("newbie"), "10.0.0.5", 5, 1, 0},
      {"a banned address adds no player", false, [] { vrl::AddBan("10.0.0.5"); }, NewPlayer("newbie"), "10.0.0.5", 5, 0,
       0},
      {"a banned address adds no spectator", false, [] { vrl::AddBan("10.0.0.5"); }, SpectatorJoin("eye"), "10.0.0.5",
       5, 0, 0},
      {"a full server adds no player", true, [] { vrl::Vars().sv_maxplayers = 2; }, NewPlayer("newbie"), "10.0.0.5", 5,
       2, 0},
      {"a running match closed to joiners adds no player", true,
       [] {
         vrl::Vars().sv_allowjoinmatch = 0;
         vrl::Match().warmupleft = 0;
       },
       NewPlayer("newbie"), "10.0.0.5", 5, 2, 0},
      {"another player's join from a player's address and port replaces it", true, [] {}, NewPlayer("second"),
       "10.0.0.2", 2, 2, 0},
      {"the same address on another port is another host", true, [] {}, NewPlayer("second"), "10.0.0.2", 3, 3, 0},
      {"a player's address and port adds no spectator", true, [] {}, SpectatorJoin("eye"), "10.0.0.2", 2, 2, 0},
      {"a player's join where a spectator watches ends the spectator", false,
       [] {
         vrl::Net().Spectators.push_back(vrl::TSpectator{"eye", "10.0.0.6", 6});
       },
       NewPlayer("back"), "10.0.0.6", 6, 1, 0},
      {"a banned spectator's address ends no spectator", false,
       [] {
         vrl::Net().Spectators.push_back(vrl::TSpectator{"eye", "10.0.0.6", 6});
         vrl::AddBan("10.0.0.6");
       },
       NewPlayer("back"), "10.0.0.6", 6, 0, 1},
      {"the spectator's address on another port adds a player", false,
       [] {
         vrl::Net().Spectators.push_back(vrl::TSpectator{"eye", "10.0.0.6", 6});
       },
       NewPlayer("newbie"), "10.0.0.6", 7, 1, 1},
      {"spectators not allowed", false, [] { vrl::Vars().sv_allowspectators = 0; }, SpectatorJoin("eye"), "10.0.0.5", 5,
       0, 0},
      {"a spectator joins", false, [] {}, SpectatorJoin("eye"), "10.0.0.5", 5, 0, 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    vrl::ResetPlayers();
    vrl::Net().Spectators.clear();
    vrl::Net().BanList.clear();
    vrl::ClearJoinGuard();
    vrl::Vars().sv_maxplayers = 4;
    vrl::Vars().sv_allowjoinmatch = 1;
    vrl::Vars().sv_allowspectators = 1;
    if (c.busy) {
      vrl::Tplayer own;
      own.objname = "player";
      own.name = "host";
      vrl::RegisterPlayer(own);
      AddRemotePlayer("10.0.0.2", 2);
    }
    c.setup();
    Receive(c.message, c.from, c.port);
    EXPECT_EQ(vrl::OccupiedSlotCount(), c.players);
    EXPECT_EQ(vrl::Net().Spectators.size(), c.spectators);
    vrl::OutgoingQueue().clear();
  }
}

TEST_F(JoinServer, TheSpectatorLimitAdmitsExactlyTheLimit) {
  vrl::Vars().sv_maxspectators = 2;
  for (uint16_t port = 1; port <= 3; ++port) Receive(SpectatorJoin("eye"), "10.0.0." + std::to_string(port + 4), port);
  EXPECT_EQ(vrl::Net().Spectators.size(), 2u);
  // The third is refused: too many spectators (reason 0).
  const std::vector<int> refused = QueuedKinds("10.0.0.7", 3);
  ASSERT_EQ(refused, std::vector<int>{vrl::MMP_SPECTATORREFUSED});
  for (const vrl::TOutgoingMessage& m : vrl::OutgoingQueue()) {
    if (m.address == "10.0.0.7") {
      EXPECT_EQ(m.data[1], 0);
    }
  }
  // A known spectator coming again takes its new name and is not counted twice.
  Receive(SpectatorJoin("renamed"), "10.0.0.5", 1);
  ASSERT_EQ(vrl::Net().Spectators.size(), 2u);
  EXPECT_EQ(vrl::Net().Spectators[0].name, "renamed");
}

TEST_F(JoinServer, AJoinRequestIsAnsweredWithTheServersStateAndLimitedPerAddress) {
  const Bytes request = Encode(vrl::JoinRequestMsg{.magic = 0xBEFA, .spectator = 0});
  const std::vector<int> state = {vrl::MMP_JOINANSWER, vrl::MMP_MATCHSETTINGS, vrl::MMP_SERVEROPTIONS,
                                  vrl::MMP_GAMETIME};
  Receive(request, "10.0.0.5", 5);
  EXPECT_EQ(QueuedKinds("10.0.0.5", 5), state);
  // Without the magic word: nothing.
  vrl::OutgoingQueue().clear();
  Bytes no_magic = request;
  no_magic[1] = 0;
  Receive(no_magic, "10.0.0.6", 6);
  EXPECT_TRUE(QueuedKinds("10.0.0.6", 6).empty());
  // A forged sender gets a bounded number of answers per window, whatever
  // port it names.
  int answers = 0;
  for (uint16_t port = 100; port < 140; ++port) {
    vrl::OutgoingQueue().clear();
    Receive(request, "10.0.0.9", port);
    if (!QueuedKinds("10.0.0.9", port).empty()) ++answers;
  }
  EXPECT_EQ(answers, vrl::kJoinAnswersPerWindow);
  // A full server answers 2 and sends nothing more; a banned address 3.
  // The slot of the player at the requester's own address and port counts
  // as free: the request comes from the program that replaces that player
  // (started again after it was killed).
  vrl::Vars().sv_maxplayers = 2;
  AddRemotePlayer("10.0.0.2", 2);
  AddRemotePlayer("10.0.0.3", 3);
  const std::vector<int> answered_only = {vrl::MMP_JOINANSWER};
  const struct {
    const char* name;
    const char* address;
    uint16_t port;
    void (*setup)();
    int result;
    const std::vector<int>& told;
  } full[] = {
      {"a stranger", "10.0.0.11", 1, [] {}, 2, answered_only},
      {"a banned stranger", "10.0.0.12", 1, [] { vrl::AddBan("10.0.0.12"); }, 3, answered_only},
      {"a player's own address and port", "10.0.0.2", 2, [] {}, 0, state},
      {"a player's address on another port", "10.0.0.2", 9, [] {}, 2, answered_only},
      {"a player's own address and port, banned", "10.0.0.3", 3, [] { vrl::AddBan("10.0.0.3"); }, 3, answered_only},
      {"a player's own address and port, the match closed to joiners", "10.0.0.2", 2,
       [] {
         vrl::Vars().sv_allowjoinmatch = 0;
         vrl::Match().warmupleft = 0;
       },
       1, state},
  };
  for (const auto& c : full) {
    SCOPED_TRACE(c.name);
    vrl::ClearJoinGuard();
    c.setup();
    vrl::OutgoingQueue().clear();
    Receive(request, c.address, c.port);
    ASSERT_EQ(QueuedKinds(c.address, c.port), c.told);
    EXPECT_EQ(vrl::OutgoingQueue().front().data[2], c.result);
    EXPECT_EQ(vrl::OccupiedSlotCount(), 2);
  }
}

TEST_F(JoinServer, AJoinerOfATeamGameHearsTheTeamScoresOutsideTheWarmup) {
  const Bytes request = Encode(vrl::JoinRequestMsg{.magic = 0xBEFA, .spectator = 0});
  const std::vector<int> state = {vrl::MMP_JOINANSWER, vrl::MMP_MATCHSETTINGS, vrl::MMP_SERVEROPTIONS,
                                  vrl::MMP_GAMETIME};
  const struct {
    uint8_t gametype;
    int32_t warmupleft;
    int scores;  // the score message after the clock, 0 for none
  } cases[] = {
      {vrl::GT_CTF, 0, vrl::MMP_CTFSCORE},
      {vrl::GT_DOMINATION, 0, vrl::MMP_DOMSCORE},
      {vrl::GT_CTF, 500, 0},
      {vrl::GT_DOMINATION, 500, 0},
      {vrl::GT_TEAMPLAY, 0, 0},
      {vrl::GT_DEATHMATCH, 0, 0},
  };
  uint16_t port = 10;
  for (const auto& c : cases) {
    vrl::Vars().gametype = c.gametype;
    vrl::Match().warmupleft = c.warmupleft;
    vrl::OutgoingQueue().clear();
    Receive(request, "10.0.0.5", ++port);
    std::vector<int> expected = state;
    if (c.scores != 0) expected.push_back(c.scores);
    EXPECT_EQ(QueuedKinds("10.0.0.5", port), expected) << int(c.gametype) << " warm-up " << c.warmupleft;
    vrl::ClearJoinGuard();
  }
}

TEST_F(JoinServer, OnlyAPlayersOwnAddressAndPortSpeakForIt) {
  const int a = AddRemotePlayer("10.0.0.2", 2);
  const int b = AddRemotePlayer("10.0.0.3", 3);
  vrl::Player(a)->dxid = 11;
  vrl::Player(a)->ping = 40;
  vrl::Player(b)->dxid = 22;
  // A ping and a leave naming player a from b's host, or from a's address
  // on another port: nothing changes.
  for (const auto& [address, port] : {std::pair{"10.0.0.3", 3}, std::pair{"10.0.0.2", 9}}) {
    Receive(Encode(vrl::PingMsg{.ping = 999, .player = 11}), address, static_cast<uint16_t>(port));
    Receive(Encode(vrl::PlayerLeftMsg{.player = 11}), address, static_cast<uint16_t>(port));
    ASSERT_NE(vrl::Player(a), nullptr) << address << ":" << port;
    EXPECT_EQ(vrl::Player(a)->ping, 40);
  }
  // From its own address and port the ping is taken and answered, and the
  // leave removes it.
  vrl::OutgoingQueue().clear();
  Receive(Encode(vrl::PingMsg{.ping = 120, .player = 11}), "10.0.0.2", 2);
  EXPECT_EQ(vrl::Player(a)->ping, 120);
  EXPECT_EQ(QueuedKinds("10.0.0.2", 2), std::vector<int>{vrl::MMP_PONG});
  EXPECT_EQ(QueuedKinds("10.0.0.3", 3), std::vector<int>{vrl::MMP_PING});
  vrl::Player(a)->name = "leaver";
  const uint64_t before = vrl::ConsoleLinesPrinted();
  Receive(Encode(vrl::PlayerLeftMsg{.player = 11}), "10.0.0.2", 2);
  EXPECT_EQ(vrl::Player(a), nullptr);
  EXPECT_EQ(PrintedSince(before), std::vector<std::string>{"leaver ^7^nhas left the game."});
}

TEST_F(JoinServer, AReturningPlayerGetsItsFragsBackOnce) {
  vrl::RememberDroppedPlayer("zero", "dovav+default", 0);  // nothing to keep
  vrl::RememberDroppedPlayer("back", "dovav+default", 12);
  EXPECT_EQ(vrl::Net().DroppedPlayers.size(), 1u);
  const struct {
    const char* name;
    const char* model;
    const char* from;
    int32_t frags;
  } joins[] = {
      {"back", "kestrel+default", "10.0.0.5", 0},  // another model: another player
      {"back", "dovav+default", "10.0.0.6", 12},
      {"back", "dovav+default", "10.0.0.7", 0},  // given once
  };
  for (const auto& j : joins) {
    Receive(NewPlayer(j.name, j.model), j.from, 1);
    const int slot = vrl::SlotOfSender(j.from, 1);
    ASSERT_GE(slot, 0) << j.from;
    EXPECT_EQ(vrl::Player(slot)->frags, j.frags) << j.from;
  }
  // A new game forgets the list; a client keeps none.
  vrl::RememberDroppedPlayer("again", "dovav+default", 3);
  vrl::ClearDroppedPlayers();
  EXPECT_TRUE(vrl::Net().DroppedPlayers.empty());
  vrl::SetNetworkRole(vrl::NetRole::kClient);
  vrl::RememberDroppedPlayer("again", "dovav+default", 3);
  EXPECT_TRUE(vrl::Net().DroppedPlayers.empty());
}

// A join from the address and port of a player: with that player's token
// a resend, ignored whatever name and model it carries (the record holds
// the model in lower case, and a rename in play changes it); with another
// token the player's program was started again, so the old player is
// dropped for all (its frags kept for the return) and the newcomer joins,
// on a full server too.
TEST_F(JoinServer, AJoinWithAnotherTokenFromAPlayersAddressReplacesThePlayer) {
  const struct {
    const char* name;
    const char* comer;  // the name the second join carries
    const char* model;  // and its model
    uint16_t token;
    uint8_t maxplayers;
    bool replaced;
  } cases[] = {
      {"the same token: a resend", "back", "dovav+default", 77, 4, false},
      {"the same token after a rename in play: a resend", "oldname", "dovav+default", 77, 4, false},
      {"the same token, the model in other letters: a resend", "back", "Dovav+Default", 77, 4, false},
      {"the same token, another skin: a resend", "back", "dovav+green", 77, 4, false},
      {"another token: the program started again", "back", "dovav+default", 78, 4, true},
      {"another name and token: started again under another name", "renamed", "dovav+default", 78, 4, true},
      {"another token on a full server: the program started again", "back", "dovav+default", 78, 2, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    vrl::ResetPlayers();
    vrl::Net().DroppedPlayers.clear();
    vrl::ClearJoinGuard();
    vrl::Vars().sv_maxplayers = c.maxplayers;
    Receive(NewPlayer("back", "dovav+default", 77), "10.0.0.2", 2);
    const int old_slot = vrl::SlotOfSender("10.0.0.2", 2);
    ASSERT_GE(old_slot, 0);
    vrl::Player(old_slot)->frags = 5;
    const uint16_t old_id = vrl::Player(old_slot)->dxid;
    AddRemotePlayer("10.0.0.3", 3);
    vrl::OutgoingQueue().clear();
    const uint64_t before = vrl::ConsoleLinesPrinted();
    Receive(NewPlayer(c.comer, c.model, c.token), "10.0.0.2", 2);
    EXPECT_EQ(vrl::OccupiedSlotCount(), 2);
    const bool kept = !c.replaced || std::string(c.comer) == "back";
    const int slot = vrl::SlotOfSender("10.0.0.2", 2);
    ASSERT_GE(slot, 0);
    const vrl::Tplayer& p = *vrl::Player(slot);
    EXPECT_EQ(p.dxid != old_id, c.replaced);
    EXPECT_EQ(p.name.Str(), c.replaced ? c.comer : "back");
    // The frags come back under the same name; under another they wait.
    EXPECT_EQ(p.frags, kept ? 5 : 0);
    EXPECT_EQ(vrl::Net().DroppedPlayers.empty(), kept);
    const std::vector<int> told = QueuedKinds("10.0.0.3", 3);
    if (!c.replaced) {
      EXPECT_TRUE(told.empty());
      EXPECT_TRUE(PrintedSince(before).empty());
      EXPECT_EQ(p.model.Str(), "dovav+default");
      continue;
    }
    EXPECT_EQ(PrintedSince(before),
              (std::vector<std::string>{"back ^7^ndropped by timeout.", std::string(c.comer) + " ^7^njoin the game"}));
    ASSERT_FALSE(told.empty());
    EXPECT_EQ(told[0], vrl::MMP_DROPPED);
    EXPECT_NE(std::find(told.begin(), told.end(), vrl::MMP_PLAYERINFO), told.end());
    // The new program's own token describes it, and a resend of that join
    // is ignored in turn.
    EXPECT_EQ(p.jointoken, c.token);
    const uint16_t new_id = p.dxid;
    Receive(NewPlayer(c.comer, "dovav+default", c.token), "10.0.0.2", 2);
    ASSERT_GE(vrl::SlotOfSender("10.0.0.2", 2), 0);
    EXPECT_EQ(vrl::Player(vrl::SlotOfSender("10.0.0.2", 2))->dxid, new_id);
  }
}

TEST_F(JoinServer, APlayerSilentTooLongIsDroppedForAllAndKeepsItsFrags) {
  // The world's broadcasts (the dropped flag) go out as the program sends them.
  vrl::NetPort().SendToAll = &vrl::BNETSendData2All;
  // The lobby hears the new player count over its connection.
  Stream() = StreamScript{};
  vrl::UseLobbyStreamForTests([] { return std::make_unique<ScriptedStream>(); });
  vrl::Net().LobbyAddress = "10.0.0.9";
  vrl::LobbyConnect();
  vrl::PollLobby(vrl::GetTickCount());
  ASSERT_TRUE(vrl::LobbyConnected());
  const struct {
    const char* name;
    uint8_t gametype;
    uint8_t carrier;
    std::vector<int> told;  // what the other player hears, in order
  } cases[] = {
      {"deathmatch", vrl::GT_DEATHMATCH, 0, {vrl::MMP_DROPPED}},
      {"a flag carrier drops the flag first", vrl::GT_CTF, 1, {vrl::MMP_FLAGDROP, vrl::MMP_DROPPED}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    vrl::Vars().gametype = c.gametype;
    vrl::Net().DroppedPlayers.clear();
    Stream().written.clear();
    const int quiet = AddRemotePlayer("10.0.0.2", 2);
    const int other = AddRemotePlayer("10.0.0.3", 3);
    vrl::Tplayer* p = vrl::Player(quiet);
    p->name = "quiet";
    p->model = "dovav+default";
    p->frags = 4;
    p->dxid = 11;
    p->team = 1;
    p->flagcarrier = c.carrier;
    vrl::OutgoingQueue().clear();
    const uint64_t before = vrl::ConsoleLinesPrinted();
    vrl::DropPlayerByTimeout(quiet);
    EXPECT_EQ(vrl::Player(quiet), nullptr);
    const auto printed = PrintedSince(before);
    ASSERT_FALSE(printed.empty());
    EXPECT_EQ(printed.back(), "quiet ^7^ndropped by timeout.");
    EXPECT_EQ(QueuedKinds("10.0.0.3", 3), c.told);
    ASSERT_EQ(vrl::Net().DroppedPlayers.size(), 1u);
    EXPECT_EQ(vrl::Net().DroppedPlayers[0].name, "quiet");
    EXPECT_EQ(vrl::Net().DroppedPlayers[0].frags, 4);
    EXPECT_EQ(Stream().written, "?C1\r\n");
    vrl::RemovePlayer(other);
  }
  vrl::UseLobbyStreamForTests(nullptr);
}

std::vector<int>& RecordedKinds() {
  static std::vector<int> kinds;
  return kinds;
}

TEST_F(JoinServer, ArrivalsAndLeavesAreRecordedWhileADemoIsRecorded) {
  RecordedKinds().clear();
  vrl::DemoPort().Recording = [] { return true; };
  vrl::DemoPort().WriteRecord = [](uint8_t kind, const uint8_t*, size_t) { RecordedKinds().push_back(kind); };
  Receive(NewPlayer("newbie"), "10.0.0.5", 5);
  Receive(SpectatorJoin("eye"), "10.0.0.6", 6);
  Receive(SpectatorJoin("eye"), "10.0.0.6", 6);  // renamed: recorded again
  Receive(Encode(vrl::SpectatorLeaveMsg{SpectatorJoinMsgNamed("eye")}), "10.0.0.6", 6);
  const int player = vrl::SlotOfSender("10.0.0.5", 5);
  ASSERT_GE(player, 0);
  Receive(Encode(vrl::PlayerLeftMsg{.player = vrl::Player(player)->dxid}), "10.0.0.5", 5);
  std::vector<int> membership;
  for (int k : RecordedKinds())
    if (k == vrl::DDEMO_ADDPLAYER || k == vrl::DDEMO_SPECTATORJOIN || k == vrl::DDEMO_SPECTATORLEAVE ||
        k == vrl::DDEMO_PLAYERLEFT)
      membership.push_back(k);
  EXPECT_EQ(membership, (std::vector<int>{vrl::DDEMO_ADDPLAYER, vrl::DDEMO_SPECTATORJOIN, vrl::DDEMO_SPECTATORJOIN,
                                          vrl::DDEMO_SPECTATORLEAVE, vrl::DDEMO_PLAYERLEFT}));
}

}  // namespace
}  // namespace vrltest
