// Votes on a server and a client: which lines may be voted on, the calls
// refused before anything is sent, the server's tally once a second, the
// marks of its own players and bots, and the calls and votes it refuses
// from a sender that names another player.
#include "game/net/votes.h"

#include <string>
#include <vector>

#include "game/world/state/vote_state.h"
#include "tests/net/net_fixture.h"

namespace vrltest {
namespace {

using Lines = std::vector<std::string>;

class VoteTest : public NetTest {
 protected:
  void SetUp() override {
    NetTest::SetUp();
    vrl::RegisterVotes();
    vrl::SetNetworkRole(vrl::NetRole::kServer);
    vrl::Vars().sv_vote_percent = 60;
  }
  // A player in the lowest free slot with this id, name and control.
  static vrl::Tplayer* AddPlayer(uint16_t dxid, const char* name, uint8_t control, bool remote,
                                 const std::string& address = "", uint16_t port = 0) {
    vrl::Tplayer p;
    p.objname = "player";
    p.dxid = dxid;
    p.name = name;
    p.control = control;
    p.remote = remote ? 1 : 0;
    p.ip = address;
    p.port = port;
    return vrl::Player(vrl::RegisterPlayer(p));
  }
  // A message reaches the dispatcher from address:port; the lines printed.
  Lines Receive(std::vector<uint8_t> bytes, const std::string& address, uint16_t port) {
    const uint64_t before = vrl::ConsoleLinesPrinted();
    vrl::BNET_VRL_ReceiveData(bytes.data(), address, bytes.size(), port);
    return PrintedSince(before);
  }
  static std::vector<uint8_t> VoteBytes(uint8_t answer, uint16_t dxid) {
    return {0x4F, answer, static_cast<uint8_t>(dxid), static_cast<uint8_t>(dxid >> 8)};
  }
  static std::vector<uint8_t> CallBytes(uint16_t dxid, const std::string& line) {
    std::vector<uint8_t> m = {0x50, static_cast<uint8_t>(dxid), static_cast<uint8_t>(dxid >> 8),
                              static_cast<uint8_t>(line.size())};
    for (size_t i = 0; i < 40; ++i) m.push_back(i < line.size() ? static_cast<uint8_t>(line[i]) : 0);
    return m;
  }
};

TEST_F(VoteTest, WhichLinesMayBeVotedOn) {
  const struct {
    const char* line;
    bool allowed;
  } cases[] = {
      {"restart", true},        {"ready", true},      {"map dm2", true},           {"map", false},
      {"fraglimit 7", true},    {"fraglimit", false}, {"sv_allow_r_mode 1", true}, {"quit", false},
      {"exec evil.cfg", false}, {"", false},          {"sv_maxplayers 8", true},
  };
  for (const auto& c : cases) EXPECT_EQ(vrl::IsVoteAllowedName(c.line), c.allowed) << c.line;
}

TEST_F(VoteTest, CallsRefusedBeforeAnythingIsSent) {
  const struct {
    vrl::NetRole role;
    bool with_player;
    const char* line;
    uint16_t caller;
    Lines printed;
  } cases[] = {
      {vrl::NetRole::kLocal, true, "restart", 1, {"^5VOTE ^7aborted: voting ability only for multiplayer."}},
      {vrl::NetRole::kServer, false, "restart", 1, {"^5VOTE ^7aborted: Not enough players for voting."}},
      {vrl::NetRole::kServer,
       true,
       "quit",
       1,
       {"^5VOTE ^7aborted: ^5quit ^7is not a valid vote.", "Available ^5VOTES^7:",
        "^5restart, ready, map, fraglimit, timelimit, capturelimit, domlimit, warmup, sv_powerup,",
        "^5warmuparmor, forcerespawn, sync, sv_teamdamage, net_predict, sv_maxplayers."}},
      {vrl::NetRole::kClient, true, "restart", 0, {"^5VOTE ^7aborted: You can't call a vote"}},
  };
  for (const auto& c : cases) {
    vrl::ResetWorld();
    vrl::SetNetworkRole(c.role);
    if (c.with_player) AddPlayer(1, "own", 0, false);
    const uint64_t before = vrl::ConsoleLinesPrinted();
    vrl::CallVote(c.line, c.caller);
    EXPECT_EQ(PrintedSince(before), c.printed) << c.line;
    EXPECT_FALSE(vrl::VoteRunning()) << c.line;
  }
}

// n players, `yes` of them for and `no` against: the count once a second.
TEST_F(VoteTest, TheTallyPassesCancelsOrGoesOn) {
  const struct {
    int players, yes, no, percent;
    const char* outcome;
  } cases[] = {
      {3, 2, 0, 60, "passed"}, {4, 0, 2, 60, "cancelled"}, {4, 1, 1, 60, "runs"},   {5, 3, 0, 60, "passed"},
      {5, 2, 0, 60, "runs"},   {3, 1, 2, 60, "cancelled"}, {2, 1, 0, 50, "passed"}, {2, 1, 0, 51, "runs"},
  };
  for (const auto& c : cases) {
    vrl::ResetWorld();
    vrl::SetNetworkRole(vrl::NetRole::kServer);
    vrl::Vars().fraglimit = 10;
    for (int i = 0; i < c.players; ++i) {
      vrl::Tplayer* p = AddPlayer(static_cast<uint16_t>(100 + i), "p", 255, true, "10.0.0.9", 2000 + i);
      p->VoteMark = i < c.yes ? 1 : i < c.yes + c.no ? 2 : 0;
    }
    vrl::VoteState& v = vrl::Vote();
    v.VoteActive = 1;
    v.VoteText = "fraglimit 7";
    v.VotePercent = static_cast<uint8_t>(c.percent);
    const uint64_t before = vrl::ConsoleLinesPrinted();
    vrl::VoteFrame();
    const Lines printed = PrintedSince(before);
    const std::string outcome = c.outcome;
    SCOPED_TRACE(std::to_string(c.players) + " players, " + std::to_string(c.yes) + " yes, " + std::to_string(c.no) +
                 " no");
    EXPECT_EQ(vrl::VoteRunning(), outcome == "runs");
    EXPECT_EQ(vrl::Vars().fraglimit, outcome == "passed" ? 7 : 10);
    const Lines expected = outcome == "passed"      ? Lines{"^5VOTE ^7Passed (^5fraglimit 7^7)"}
                           : outcome == "cancelled" ? Lines{"^5VOTE ^7Cancelled..."}
                                                    : Lines{};
    ASSERT_GE(printed.size(), expected.size());
    EXPECT_EQ(Lines(printed.begin(), printed.begin() + static_cast<long>(expected.size())), expected);
  }
}

TEST_F(VoteTest, TheServersOwnCallCountsItsBotsAndKeepsTheWholeLine) {
  AddPlayer(1, "host", 0, false);
  vrl::Tplayer* bot = AddPlayer(2, "bot", 2, false);
  vrl::Tplayer* client = AddPlayer(3, "client", 255, true, "10.0.0.9", 2000);
  const std::string line = "map " + std::string(40, 'x');
  vrl::CallVote(line, 1);
  ASSERT_TRUE(vrl::VoteRunning());
  EXPECT_EQ(vrl::Vote().VoteText.Str(), line);
  EXPECT_EQ(vrl::Vote().VoteCast, 1);
  EXPECT_EQ(vrl::Player(0)->VoteMark, 1);
  EXPECT_EQ(bot->VoteMark, 1);
  EXPECT_EQ(client->VoteMark, 0);
  // The clients are sent the line cut to 40 characters.
  Flush();
  ASSERT_FALSE(Sent().empty());
  const std::string sent(Sent().back().bytes.begin(), Sent().back().bytes.end());
  EXPECT_NE(sent.find(line.substr(0, 40)), std::string::npos);
  EXPECT_EQ(sent.find(line.substr(0, 41)), std::string::npos);
  // Voting again is refused on this side.
  EXPECT_EQ(Say("vote yes"), Lines{"You already voted.."});
}

TEST_F(VoteTest, TheServerTakesOneVoteFromEachPlayerInItsOwnName) {
  AddPlayer(1, "host", 0, false);
  vrl::Tplayer* a = AddPlayer(3, "alice", 255, true, "10.0.0.9", 2000);
  vrl::Tplayer* b = AddPlayer(4, "bob", 255, true, "10.0.0.8", 2000);
  // Before any vote runs, a vote is not taken.
  EXPECT_EQ(Receive(VoteBytes(1, 3), "10.0.0.9", 2000), Lines{});
  vrl::CallVote("restart", 1);
  // A vote naming another player is not taken.
  EXPECT_EQ(Receive(VoteBytes(2, 4), "10.0.0.9", 2000), Lines{});
  EXPECT_EQ(b->VoteMark, 0);
  EXPECT_EQ(Receive(VoteBytes(2, 3), "10.0.0.9", 2000), Lines{"alice ^7^nvoted ^5NO"});
  EXPECT_EQ(a->VoteMark, 2);
  // A second vote from the same player changes nothing.
  EXPECT_EQ(Receive(VoteBytes(1, 3), "10.0.0.9", 2000), Lines{});
  EXPECT_EQ(a->VoteMark, 2);
}

TEST_F(VoteTest, TheServerChecksAClientsCall) {
  AddPlayer(1, "host", 0, false);
  AddPlayer(3, "alice", 255, true, "10.0.0.9", 2000);
  // In another player's name: dropped.
  EXPECT_EQ(Receive(CallBytes(1, "restart"), "10.0.0.9", 2000), Lines{});
  EXPECT_FALSE(vrl::VoteRunning());
  // A switched-off kind, a map that does not exist, a line that is no vote:
  // refused, nothing starts.
  vrl::Vars().sv_allowvote_fraglimit = 0;
  for (const char* line : {"fraglimit 7", "map nosuchmap", "quit", "FRAGLIMIT 7"}) {
    EXPECT_EQ(Receive(CallBytes(3, line), "10.0.0.9", 2000), Lines{}) << line;
    EXPECT_FALSE(vrl::VoteRunning()) << line;
  }
  vrl::Vars().sv_allowvote = 0;
  EXPECT_EQ(Receive(CallBytes(3, "restart"), "10.0.0.9", 2000), Lines{});
  EXPECT_FALSE(vrl::VoteRunning());
  vrl::Vars().sv_allowvote = 1;
  EXPECT_EQ(Receive(CallBytes(3, "restart"), "10.0.0.9", 2000), Lines{"alice ^7^ncalled a ^5VOTE^7: ^5restart"});
  EXPECT_TRUE(vrl::VoteRunning());
  EXPECT_EQ(vrl::Player(1)->VoteMark, 1);
  // One vote at a time.
  EXPECT_EQ(Receive(CallBytes(3, "ready"), "10.0.0.9", 2000), Lines{});
  EXPECT_EQ(vrl::Vote().VoteText.Str(), "restart");
}

}  // namespace
}  // namespace vrltest
