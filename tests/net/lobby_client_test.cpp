// The lobby client over a scripted stream: the reply framing across reads,
// every reply's action and its checks, the requests and their order, the
// keep-alive timer on the fixed clock, and the connection's failures as
// the exception handler sees them.
#include "game/net/lobby_client.h"

#include <algorithm>
#include <cerrno>
#include <deque>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "common/text_words.h"
#include "game/net/lan_discovery.h"
#include "game/net/lobby_framing.h"
#include "game/net/net_menu_port.h"
#include "game/net/net_state.h"
#include "game/net/socket_errors.h"
#include "game/platform/power_timer.h"
#include "game/world/ports/console_print.h"
#include "game/world/ports/player_io.h"
#include "game/world/state/game_vars.h"
#include "game/world/state/match_state.h"
#include "tests/net/net_fixture.h"
#include "tests/net/scripted_stream.h"

namespace vrltest {
namespace {

using Row = std::vector<std::string>;

// The page lives in a function-local static because the menu hooks in SetUp are lambdas without
// captures. Returning a reference lets a test both set the page and read it back. It outlives a
// test, so SetUp puts it back to 0.
uint8_t& ShownPage() {
  static uint8_t page = 0;
  return page;
}

// Wires the lobby client to a scripted stream, a plain variable for the menu page and a fixed
// clock. A test then scripts what the stream does, polls, and looks at the printed lines, the
// written requests and the network state. By default the player is in the menu; tests of a running
// game set InMenu to 0 themselves.
class LobbyTest : public NetTest {
 protected:
  void SetUp() override {
    NetTest::SetUp();
    // The script is shared by the whole program, so what an earlier test left in it must go before
    // a connection reads it.
    Stream() = StreamScript{};
    ShownPage() = 0;
    // This must be in place before a test calls LobbyConnect, or the client would not get the
    // scripted stream.
    vrl::UseLobbyStreamForTests([] { return std::make_unique<ScriptedStream>(); });
    vrl::RegisterLobbyWords();
    vrl::RegisterLanDiscovery();
    vrl::NetToMenu().MenuPage = [] { return ShownPage(); };
    vrl::NetToMenu().SetMenuPage = [](uint8_t page) { ShownPage() = page; };
    vrl::NetToMenu().GoToMenuPage = [](uint8_t page) { ShownPage() = page; };
    vrl::NetPort().EndNetwork = &vrl::EndNetwork;
    vrl::NetPort().LobbyActive = &vrl::LobbyOpen;
    vrl::Net().LobbyAddress = "10.0.0.9";
    vrl::Net().LobbyPort = 10003;
    vrl::Frame().InMenu = 1;
    // The timeout and limit tests step time by exact milliseconds, which real time passing between
    // two polls would upset.
    vrl::UseFixedClock(true);
  }
  void TearDown() override {
    // The stream factory, the menu table and the clock mode are global, so they are undone here,
    // before the base fixture is taken down, or they would reach into later tests.
    vrl::UseLobbyStreamForTests(nullptr);
    vrl::NetToMenu() = vrl::NetToMenuTable{};
    vrl::UseFixedClock(false);
    NetTest::TearDown();
  }
  // Opens the connection and polls once: connected.
  void ConnectNow() {
    // LobbyConnect only starts the attempt; the poll completes it and sends the first requests. A
    // failed assertion here returns from this helper alone, and the calling test goes on.
    vrl::LobbyConnect();
    Poll();
    ASSERT_TRUE(vrl::LobbyConnected());
  }
  // One poll; the lines it printed.
  Lines Poll() {
    // The count is taken first so that the result holds this poll's lines and no earlier ones. If
    // PollLobby throws, the caller gets no lines, so the failure tests take their own count before
    // they call this.
    const uint64_t before = vrl::ConsoleLinesPrinted();
    vrl::PollLobby(vrl::GetTickCount());
    return PrintedSince(before);
  }
  // Replies arriving in these blocks, read by one poll.
  Lines Arrive(std::vector<std::string> blocks) {
    // Each block becomes a read step of its own, so the way a test cuts the blocks decides where a
    // reply is split between reads.
    for (std::string& b : blocks) Stream().reads.push_back(ReadStep{std::move(b)});
    return Poll();
  }
  // The requests written since the last call, CR LF removed.
  static std::vector<std::string> Requests() {
    // Reading also consumes, so tests call this with the result ignored to drop requests they do
    // not care about, such as the "?V" of a fresh connection.
    std::vector<std::string> out;
    std::string& w = Stream().written;
    size_t start = 0;
    // With "?V\r\n?G\r\n" the first CR LF is at 2, giving "?V" and start 4; the next is at 6,
    // giving "?G" and start 8. The erase then removes those 8 characters, and a request still
    // without its CR LF would stay for the next call.
    for (size_t end; (end = w.find("\r\n", start)) != std::string::npos; start = end + 2)
      out.push_back(w.substr(start, end - start));
    w.erase(0, start);
    return out;
  }
  static const std::string& BoxTitle() { return vrl::PrintState().message_box_title; }
  static const std::string& BoxLine1() { return vrl::PrintState().message_box_line1; }
  static const std::string& BoxLine2() { return vrl::PrintState().message_box_line2; }
};

// The terminator is built by count because a "\0" literal converts to an empty string and would
// append nothing.
std::string Nul(std::string_view reply) { return std::string(reply) + std::string(1, '\0'); }

TEST(LobbySplitter, RepliesEndAtNulAndJoinAcrossBlocks) {
  // Blocks with a NUL inside give their length, since a string built from a bare literal stops at
  // the first NUL. Empty replies are skipped: the six bytes of "\0\0ab\0\0" yield just "ab". In
  // the four-block row "a" ends in the first block, "b" and "c" wait until the NUL of the last
  // block completes "bc", and "d" is left over.
  const struct {
    std::vector<std::string> blocks;
    std::vector<std::string> replies;
    std::string rest;
  } cases[] = {
      {{Nul("V075x")}, {"V075x"}, ""},
      {{std::string("r?\0S12?\0", 8)}, {"r?", "S12?"}, ""},
      {{"V07", Nul("5x")}, {"V075x"}, ""},
      {{std::string("\0\0ab\0\0", 6)}, {"ab"}, ""},
      {{"Lhalf"}, {}, "Lhalf"},
      {{std::string("a\0", 2), "b", "c", std::string("\0d", 2)}, {"a", "bc"}, "d"},
      {{""}, {}, ""},
  };
  for (const auto& c : cases) {
    vrl::LobbySplitter s;
    std::vector<std::string> got;
    for (const std::string& b : c.blocks)
      EXPECT_TRUE(s.Feed(reinterpret_cast<const uint8_t*>(b.data()), b.size(),
                         [&](std::string_view r) { got.emplace_back(r); }));
    EXPECT_EQ(got, c.replies) << c.blocks.front();
    // The rest is the tail that no NUL has ended yet; the client needs it when the lobby closes in
    // the middle of a reply.
    EXPECT_EQ(s.TakeRest(), c.rest);
  }
}

TEST(LobbySplitter, AReplyPastTheBoundBreaksTheFramingAndEmptiesTheSplitter) {
  vrl::LobbySplitter s;
  std::vector<std::string> got;
  auto feed = [&](const std::string& b) {
    return s.Feed(reinterpret_cast<const uint8_t*>(b.data()), b.size(),
                  [&](std::string_view r) { got.emplace_back(r); });
  };
  // A reply of exactly the bound is still delivered, as the bound does not count the NUL.
  const std::string whole(vrl::kMaxLobbyReply, 'L');
  EXPECT_TRUE(feed(Nul(whole)));
  ASSERT_EQ(got.size(), 1u);
  EXPECT_EQ(got[0].size(), vrl::kMaxLobbyReply);
  EXPECT_TRUE(feed(whole.substr(0, 600)));
  // Neither piece is too long alone; joined they are, so the bound must count the bytes kept from
  // the earlier Feed. The "r?" behind the overlong reply is not delivered either, because after a
  // break nobody can tell where a reply starts.
  EXPECT_FALSE(feed(whole.substr(0, 600) + Nul("r?")));
  EXPECT_EQ(got.size(), 1u);
  EXPECT_EQ(s.TakeRest(), "");
}

TEST(LobbyField, FieldsBetweenSeparators) {
  const std::string entry = "10.0.0.5\rMy server\rdm1\r0\r3\r8";
  // Fields count from 0, so index 6 is one past the last of the six and gives an empty string. An
  // empty field still takes its place: in "a\r\rc" field 1 is empty and "c" is field 2. A caller
  // cannot tell a missing field from an empty one.
  const char* expected[] = {"10.0.0.5", "My server", "dm1", "0", "3", "8", ""};
  for (size_t k = 0; k < 7; ++k) EXPECT_EQ(vrl::LobbyField(entry, k), expected[k]) << k;
  EXPECT_EQ(vrl::LobbyField("a\r\rc", 1), "");
  EXPECT_EQ(vrl::LobbyField("a\r\rc", 2), "c");
  EXPECT_EQ(vrl::LobbyField("", 0), "");
  EXPECT_EQ(vrl::LobbyField("only", 3), "");
}

TEST_F(LobbyTest, ConnectingMovesToTheListScreenAndAsksTheVersion) {
  // Two polls find the connection still pending and leave the state at 1; the third finds it made,
  // moves the state to 2 and writes the request.
  Stream().polls_until_connected = 2;
  vrl::LobbyConnect();
  EXPECT_EQ(vrl::Net().LobbyState, 1);
  EXPECT_TRUE(vrl::LobbyOpen());
  Poll();
  Poll();
  EXPECT_FALSE(vrl::LobbyConnected());
  EXPECT_EQ(vrl::Net().LobbyState, 1);
  Poll();
  EXPECT_EQ(vrl::Net().LobbyState, 2);
  EXPECT_EQ(vrl::Net().MultiplayerScreen, 1);
  EXPECT_EQ(Requests(), (std::vector<std::string>{"?V"}));
  EXPECT_EQ(vrl::Net().RefreshAllowed, 0);
}

TEST_F(LobbyTest, TheVersionReplyAsksForTheListOnlyWhenItMatches) {
  // The last character of a reply is cut before the version is shown, which is why "V075" is
  // reported as 07 and refused. Control bytes are left out of the text, so the last row shows just
  // 9. That literal is in two parts because "\x7f9" would be read as a single hex escape.
  const struct {
    std::string reply;
    bool asks_list;
    const char* line2;
  } cases[] = {
      {"V075x", true, ""},
      {"V076x", false, "visit official website for latest update (076)."},
      {"V075", false, "visit official website for latest update (07)."},
      {"V0750x", false, "visit official website for latest update (0750)."},
      {std::string("V\x01\x7f") + "9x", false, "visit official website for latest update (9)."},
  };
  for (const auto& c : cases) {
    // Box text stays after a connection ends, so without this a row could pass or fail on the text
    // of the row before.
    vrl::PrintState().message_box_title.clear();
    vrl::PrintState().message_box_line2.clear();
    ConnectNow();
    Requests();
    Arrive({Nul(c.reply)});
    if (c.asks_list) {
      EXPECT_EQ(Requests(), (std::vector<std::string>{"?G"})) << c.reply;
      EXPECT_TRUE(vrl::LobbyConnected());
      EXPECT_EQ(BoxTitle(), "");
    } else {
      EXPECT_EQ(Requests(), std::vector<std::string>{}) << c.reply;
      EXPECT_EQ(BoxTitle(), "Latest version is required for playing at ORBANA") << c.reply;
      EXPECT_EQ(BoxLine1(), "Your VRL version (075) is outdated. Please");
      EXPECT_EQ(BoxLine2(), c.line2) << c.reply;
      EXPECT_FALSE(vrl::LobbyOpen()) << c.reply;
      EXPECT_EQ(vrl::Net().LobbyState, 0);
    }
    // An accepted version leaves the connection open; closing it lets the next row connect from
    // the start.
    vrl::LobbyClose();
  }
}

TEST_F(LobbyTest, GameEntriesBecomeRowsAndBadOnesAreDropped) {
  const struct {
    std::string entry;
    Row row;  // empty: dropped
  } cases[] = {
      {"10.0.0.5\rMy server\rdm1\r0\r3\r8", {"My server", "dm1", "0", "3", "8", "10.0.0.5"}},
      {"10.0.0.6\r^1red\rctf1\r3\r0\r4\rextra", {"^1red", "ctf1", "3", "0", "4", "10.0.0.6"}},
      {"10.0.0.5\rMy server\rdm1\r0\r3\r0", {}},    // no room at all
      {"10.0.0.5\rMy server\rdm1\r12\r3\r8", {}},   // game type past 9
      {"10.0.0.5\rMy server\rdm1\r-1\r3\r8", {}},   // signed
      {"10.0.0.5\rMy server\rdm1\r \r3\r8", {}},    // blank
      {"10.0.0.5\rMy server\rdm1\r0\rx\r8", {}},    // players not a number
      {"10.0.0.5\rMy server\rdm1\r0\r3\r256", {}},  // maximum too large
      {"10.0.0.5\rMy server\rdm1\r0\r3", {}},       // missing field
      {"host.example\rMy server\rdm1\r0\r3\r8", {}},
      {"10.0.0.300\rMy server\rdm1\r0\r3\r8", {}},
      {"10.0.0.5\r" + std::string(51, 'n') + "\rdm1\r0\r3\r8", {}},
      {"10.0.0.5\rbell\arow\rdm1\r0\r3\r8", {}},
      // Addresses of no single host.
      {"0.0.0.0\rMy server\rdm1\r0\r3\r8", {}},
      {"0.1.2.3\rMy server\rdm1\r0\r3\r8", {}},
      {"255.255.255.255\rMy server\rdm1\r0\r3\r8", {}},
      {"224.0.0.1\rMy server\rdm1\r0\r3\r8", {}},
      {"239.255.255.250\rMy server\rdm1\r0\r3\r8", {}},
      {"223.255.255.254\rMy server\rdm1\r0\r3\r8", {"My server", "dm1", "0", "3", "8", "223.255.255.254"}},
      {"1.0.0.1\rMy server\rdm1\r0\r3\r8", {"My server", "dm1", "0", "3", "8", "1.0.0.1"}},
  };
  for (const auto& c : cases) {
    vrl::Net().ServerList.clear();
    // LobbyDispatch takes one whole reply without its NUL, so no stream or connection is needed
    // here.
    vrl::LobbyDispatch("L" + c.entry + "?");
    if (c.row.empty()) {
      EXPECT_TRUE(vrl::Net().ServerList.empty()) << c.entry;
      continue;
    }
    ASSERT_EQ(vrl::Net().ServerList.size(), 1u) << c.entry;
    const Row& got = vrl::Net().ServerList.front();
    // Only the first six columns come from the reply; a row may carry more behind them.
    EXPECT_EQ(Row(got.begin(), got.begin() + 6), c.row) << c.entry;
  }
}

TEST_F(LobbyTest, TheListStopsAtItsCap) {
  for (size_t i = 0; i < vrl::kMaxServerRows + 5; ++i)
    vrl::LobbyDispatch("L10.0." + std::to_string(i / 250 + 1) + "." + std::to_string(i % 250 + 1) + "\rs\rm\r0\r1\r8?");
  EXPECT_EQ(vrl::Net().ServerList.size(), vrl::kMaxServerRows);
}

TEST_F(LobbyTest, RepliesPrintTheirLines) {
  ConnectNow();
  // The rows with no lines hold replies that must be ignored in silence: a signed, missing or
  // mixed count, a lone "x", an unknown letter, and invitations to something that is not an IPv4
  // address. All rows share one connection, so a bad reply must not end it either.
  const struct {
    std::vector<std::string> blocks;
    Lines lines;
  } cases[] = {
      {{std::string("r?\0S12?\0", 8)},
       {"^3ORBANA: Your server successfully registered. Please wait for players.", "Current orbana clients: 12"}},
      {{"S1", Nul("2?")}, {"Current orbana clients: 12"}},
      {{Nul("S-4?"), Nul("S?"), Nul("S12a?"), Nul("x"), Nul("Q123?")}, {}},
      {{Nul("x10.0.0.8?")}, {"orbana ipinvite for:10.0.0.8"}},
      {{Nul("xnot an address?"), Nul("x10.0.0.8.9?")}, {}},
  };
  for (const auto& c : cases) EXPECT_EQ(Arrive(c.blocks), c.lines) << c.blocks.front();
}

TEST_F(LobbyTest, AnInviteRequestInvitesOnlyOnAServerWithRoom) {
  const struct {
    vrl::NetRole role;
    int maxplayers;
    bool invited;
  } cases[] = {{vrl::NetRole::kServer, 8, true},
               {vrl::NetRole::kServer, 0, false},
               {vrl::NetRole::kClient, 8, false},
               {vrl::NetRole::kLocal, 8, false}};
  ConnectNow();
  for (const auto& c : cases) {
    vrl::SetNetworkRole(c.role);
    // A maximum of 0 stands for a server without room; the other two roles have room but host
    // nothing.
    vrl::Vars().sv_maxplayers = static_cast<uint8_t>(c.maxplayers);
    Sent().clear();
    // Each case far enough from the last that the invitation limits have
    // passed.
    vrl::AdvanceFixedClock(vrl::kInviteWindowMs);
    // The line is printed in every row, invited or not, so it proves nothing about the invitation;
    // the datagrams sent do.
    EXPECT_EQ(Arrive({Nul("x10.0.0.8?")}), (Lines{"orbana ipinvite for:10.0.0.8"}));
    Flush();
    bool invited = false;
    for (const Datagram& d : Sent()) invited = invited || d.address == "10.0.0.8";
    EXPECT_EQ(invited, c.invited) << +vrl::RoleByte(c.role) << " " << c.maxplayers;
  }
}

TEST_F(LobbyTest, InviteRequestsAreLimitedPerAddressAndInAllWithOneLinePerBurst) {
  ConnectNow();
  vrl::SetNetworkRole(vrl::NetRole::kServer);
  vrl::Vars().sv_maxplayers = 8;
  // Queued datagrams are flushed before they are looked at. The set folds repeats to one address,
  // and clearing Sent() makes each call report only what is new.
  const auto invited = [this] {
    Flush();
    std::set<std::string> to;
    for (const Datagram& d : Sent()) to.insert(d.address);
    Sent().clear();
    return to;
  };
  const std::string refused = "^3ORBANA: invitation requests arrive too fast; some are ignored.";
  // A burst: fifty addresses, each named four times, in one block.
  std::string block;
  // The first round names 50 different addresses before any comes again, so the total limit is
  // reached by first-time addresses. Of the 200 requests, kInvitesPerSecond print an invitation
  // line and all the others share one refusal, hence the + 1 below.
  for (int round = 0; round < 4; ++round)
    for (int i = 1; i <= 50; ++i) block += Nul("x10.0.2." + std::to_string(i) + "?");
  Lines lines = Arrive({block});
  EXPECT_EQ(invited().size(), static_cast<size_t>(vrl::kInvitesPerSecond));
  EXPECT_EQ(std::count(lines.begin(), lines.end(), refused), 1);
  EXPECT_EQ(lines.size(), static_cast<size_t>(vrl::kInvitesPerSecond) + 1);
  // A second on: the total has room again, but an address invited a
  // moment ago waits out its window; the burst goes on without a line.
  vrl::AdvanceFixedClock(1000);
  lines = Arrive({Nul("x10.0.2.1?"), Nul("x10.0.2.40?")});
  EXPECT_EQ(invited(), (std::set<std::string>{"10.0.2.40"}));
  EXPECT_EQ(lines, (Lines{"orbana ipinvite for:10.0.2.40"}));
  // After a quiet window the address may be invited again, and the next
  // burst has its own line.
  vrl::AdvanceFixedClock(vrl::kInviteWindowMs);
  // The same address twice in one read: the first request is granted and the second falls to the
  // per-address limit, which prints the refusal of a new burst.
  lines = Arrive({Nul("x10.0.2.1?"), Nul("x10.0.2.1?")});
  EXPECT_EQ(invited(), (std::set<std::string>{"10.0.2.1"}));
  EXPECT_EQ(lines, (Lines{"orbana ipinvite for:10.0.2.1", refused}));
}

TEST_F(LobbyTest, AVersionReplyCountsOnlyAsTheAnswerToARequest) {
  ConnectNow();
  Requests();
  // The answer to the connection's own request.
  Arrive({Nul("V075x")});
  EXPECT_EQ(Requests(), (std::vector<std::string>{"?G"}));
  // Unasked: neither a list nor the end of a hosted game.
  vrl::Frame().InMenu = 0;
  vrl::SetNetworkRole(vrl::NetRole::kServer);
  // The answer above used up the one open request. If these two counted, the first would send
  // another "?G" and the second would close the lobby and end the hosted game.
  EXPECT_EQ(Arrive({Nul("V075x"), Nul("V076x")}), Lines{});
  EXPECT_EQ(Requests(), std::vector<std::string>{});
  EXPECT_EQ(BoxTitle(), "");
  EXPECT_TRUE(vrl::LobbyConnected());
  EXPECT_EQ(vrl::NetworkRole(), vrl::NetRole::kServer);
  // Asked from the console during the game: a version the lobby does not
  // take ends the game, and says so on the console.
  Say("qver");
  EXPECT_EQ(Requests(), (std::vector<std::string>{"?V"}));
  EXPECT_EQ(Arrive({Nul("V076x")}), (Lines{"^3ORBANA: the lobby requires another game version (076); the game ends."}));
  EXPECT_EQ(BoxTitle(), "Latest version is required for playing at ORBANA");
  EXPECT_FALSE(vrl::LobbyOpen());
}

TEST_F(LobbyTest, AnEntryForAListedAddressReplacesItsRow) {
  auto& list = vrl::Net().ServerList;
  vrl::LobbyDispatch("L10.0.0.5\rfirst\rdm1\r0\r1\r8?");
  vrl::LobbyDispatch("L10.0.0.6\rother\rdm2\r0\r2\r8?");
  // Columns 6 and 7 are filled by hand because a lobby reply does not carry them. The new entry
  // must overwrite the six columns it brings, keep these two, and leave the row in its place at
  // the front.
  list.front().resize(8);
  list.front()[6] = "100";
  list.front()[7] = "35";
  vrl::LobbyDispatch("L10.0.0.5\rrenamed\rdm3\r3\r4\r8?");
  ASSERT_EQ(list.size(), 2u);
  EXPECT_EQ(list.front(), (Row{"renamed", "dm3", "3", "4", "8", "10.0.0.5", "100", "35"}));
  EXPECT_EQ(Row(list.back().begin(), list.back().begin() + 6), (Row{"other", "dm2", "0", "2", "8", "10.0.0.6"}));
}

TEST_F(LobbyTest, TheConnectionLimitReplyEndsTheConnectionOnlyInTheMenu) {
  ConnectNow();
  // The in-game case goes first because the reply in the menu closes the connection that both
  // cases use.
  vrl::Frame().InMenu = 0;
  Arrive({Nul("F?")});
  EXPECT_TRUE(vrl::LobbyConnected());
  EXPECT_EQ(BoxTitle(), "");
  vrl::Frame().InMenu = 1;
  Arrive({Nul("F?")});
  EXPECT_FALSE(vrl::LobbyOpen());
  EXPECT_EQ(BoxTitle(), "Disconnected");
  EXPECT_EQ(BoxLine1(), "Orbana has reached connection limit.");
  EXPECT_EQ(BoxLine2(), "Try again later.");
}

TEST_F(LobbyTest, TheEndOfTheListAllowsRefreshAfterAShortWait) {
  ConnectNow();
  const uint32_t now = vrl::GetTickCount();
  vrl::Net().RefreshAllowed = 0;
  Arrive({Nul("E?")});
  EXPECT_EQ(vrl::Net().RefreshAllowed, 1);
  // Tick counts wrap at 2^32, so the difference is taken before the cast to signed: a deadline of
  // 0x100 with now at 0xFFFFFF00 still gives 512.
  const int32_t wait = static_cast<int32_t>(vrl::Net().ScanDeadline - now);
  EXPECT_GE(wait, 500);
  EXPECT_LT(wait, 600);
}

TEST_F(LobbyTest, RefreshAsksForTheListOnlyWhenConnected) {
  // A row to lose: a refresh without a connection must print its line and leave the list alone,
  // since no new list could come to replace it.
  vrl::Net().ServerList.push_back({"a", "b", "0", "1", "2", "10.0.0.1"});
  EXPECT_EQ(Say("qver"), (Lines{}));
  const uint64_t before = vrl::ConsoleLinesPrinted();
  vrl::RefreshServerList();
  EXPECT_EQ(PrintedSince(before), (Lines{"ORBANA: Cannot execute command.. Not connected"}));
  EXPECT_EQ(vrl::Net().ServerList.size(), 1u);
  ConnectNow();
  Requests();
  // A scroll position of 3 would point past the end of the emptied list, so a refresh has to reset
  // it together with the rows.
  vrl::Net().ServerListTop = 3;
  vrl::RefreshServerList();
  EXPECT_TRUE(vrl::Net().ServerList.empty());
  EXPECT_EQ(vrl::Net().ServerListTop, 0);
  EXPECT_EQ(vrl::Net().RefreshAllowed, 0);
  EXPECT_EQ(Requests(), (std::vector<std::string>{"?G"}));
}

TEST_F(LobbyTest, RequestsAndTheirArguments) {
  ConnectNow();
  Requests();
  vrl::SetNetworkRole(vrl::NetRole::kLocal);
  // CR LF ends a request, so a name that kept its own would be cut in two and its second half sent
  // as another request. The numbers 2, 8 and 3 go out as "?C2", "?M8" and "?P3", in this order
  // after the name and the map.
  vrl::LobbyRegisterServer("My\r\nserver", "dm1", 2, 8, 3);
  EXPECT_EQ(Requests(), (std::vector<std::string>{"?R", "?NMyserver", "?mdm1", "?C2", "?M8", "?P3"}));
  Run("qver");
  Run("qnum");
  Run("proxy 10.0.0.7");
  vrl::LobbySetMap("ctf2", 3);
  vrl::LobbySetName("x");
  vrl::LobbyKeepAlive();
  // LobbySetMap writes two requests, the map and the player count, so six of these seven requests
  // come from single-request calls.
  EXPECT_EQ(Requests(), (std::vector<std::string>{"?V", "?S", "?X10.0.0.7", "?mctf2", "?P3", "?Nx", "?K"}));
  vrl::LobbyClose();
  // Once closed, the same calls must write nothing rather than queue requests for a later
  // connection.
  vrl::LobbyRegisterServer("a", "b", 1, 2, 0);
  Run("qnum");
  EXPECT_EQ(Requests(), std::vector<std::string>{});
}

TEST_F(LobbyTest, KeepAliveOnTheSeventhTickThenEverySixthAndNeverWhileClosed) {
  Poll();  // the timer starts
  std::vector<int> sent_at;
  for (int tick = 1; tick <= 20; ++tick) {
    if (tick == 9) ConnectNow();
    // Drops what was written before this tick, such as the "?V" of the connection made at tick 9.
    // That connection's extra poll does not move the clock, so it does not count as a tick.
    Requests();
    vrl::AdvanceFixedClock(vrl::kLobbyIdleMs);
    Poll();
    for (const std::string& r : Requests())
      if (r == "?K") sent_at.push_back(tick);
  }
  // Tick 7 falls while closed: nothing goes, the countdown restarts at 5.
  EXPECT_EQ(sent_at, (std::vector<int>{13, 19}));
  // Tick 13 sends and sets the countdown to 5, ticks 14 to 18 bring it to 0, tick 19 sends and
  // sets it to 5 again, and tick 20 leaves 4.
  EXPECT_EQ(vrl::LobbyIdleCountdown(), 4);
}

// A connection that cannot be made: one line that names the lobby and
// why, then the error for the handler.
TEST_F(LobbyTest, ConnectFailuresReachTheHandlerWithTheirMarkers) {
  // A failure may come from the connect call or from a later poll, and both must read the same.
  // The last three rows script no stream error: there the address or the port itself is refused.
  // The markers are in lower case because the message is lowered before the search.
  const std::string lobby = "ORBANA: could not connect to the lobby at ";
  const struct {
    int connect_error;
    int poll_error;
    std::string address;
    int port;
    const char* marker;
    std::string line;
  } cases[] = {
      {ECONNREFUSED, 0, "10.0.0.9", 10003, "socket error 10061", lobby + "10.0.0.9:10003: Connection refused."},
      {0, ECONNREFUSED, "10.0.0.9", 10003, "socket error 10061", lobby + "10.0.0.9:10003: Connection refused."},
      {0, ETIMEDOUT, "10.0.0.9", 10003, "socket error 10060", lobby + "10.0.0.9:10003: Connection timed out."},
      {0, ENETUNREACH, "10.0.0.9", 10003, "10065", lobby + "10.0.0.9:10003: Network is unreachable."},
      {0, 0, "lobby.example", 10003, "async lookup",
       lobby + "lobby.example:10003: the address is not a dotted IPv4 address."},
      {0, 0, "", 10003, "async lookup", lobby + "(no address):10003: the address is not a dotted IPv4 address."},
      {0, 0, "10.0.0.9", 0, "10049", lobby + "10.0.0.9:0: the port is not one from 1 to 65535."},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.line);
    Stream() = StreamScript{};
    Stream().connect_error = c.connect_error;
    Stream().connect_failure = c.poll_error;
    vrl::Net().LobbyAddress = c.address;
    vrl::Net().LobbyPort = c.port;
    // The connect stands outside the try block and before the line count, so even an immediate
    // failure must wait for the poll to be thrown and printed.
    vrl::LobbyConnect();
    const uint64_t before = vrl::ConsoleLinesPrinted();
    std::string message;
    try {
      Poll();
    } catch (const vrl::SocketError& e) {
      message = vrl::LowerCase(e.what());
    }
    EXPECT_NE(message.find(c.marker), std::string::npos) << message;
    EXPECT_EQ(PrintedSince(before), Lines{c.line});
    EXPECT_FALSE(vrl::LobbyOpen());
    EXPECT_EQ(vrl::Net().LobbyState, 3);
    // State 3 remembers the failure but the error is used up, so a client polled every frame does
    // not raise it again.
    EXPECT_NO_THROW(Poll()) << "told once";
    vrl::LobbyClose();
  }
}

TEST_F(LobbyTest, AConnectThatNeverCompletesTimesOut) {
  Stream().polls_until_connected = -1;
  vrl::LobbyConnect();
  Poll();
  // The limit runs from LobbyConnect and includes its last millisecond: one short of it the poll
  // is quiet, and exactly at it the poll throws.
  vrl::AdvanceFixedClock(vrl::kLobbyConnectTimeoutMs - 1);
  EXPECT_NO_THROW(Poll());
  vrl::AdvanceFixedClock(1);
  const uint64_t before = vrl::ConsoleLinesPrinted();
  EXPECT_THROW(Poll(), vrl::SocketError);
  EXPECT_EQ(PrintedSince(before),
            Lines{"ORBANA: could not connect to the lobby at 10.0.0.9:10003: Connection timed out."});
  EXPECT_FALSE(vrl::LobbyOpen());
}

TEST_F(LobbyTest, ALostConnectionIsA1005Error) {
  ConnectNow();
  vrl::Net().StartInLobby = 1;
  // A read that fails with ECONNRESET reaches the handler as an exception whose text names 10054
  // and the lobby's address. Unlike a failed connect, it leaves the state at 0, and it also clears
  // StartInLobby.
  Stream().reads.push_back(ReadStep{"", ECONNRESET});
  std::string message;
  try {
    Poll();
  } catch (const vrl::SocketError& e) {
    message = e.what();
  }
  EXPECT_NE(message.find("Socket Error 10054"), std::string::npos) << message;
  EXPECT_NE(message.find("10.0.0.9:10003"), std::string::npos) << message;
  EXPECT_FALSE(vrl::LobbyOpen());
  EXPECT_EQ(vrl::Net().LobbyState, 0);
  EXPECT_EQ(vrl::Net().StartInLobby, 0);
}

TEST_F(LobbyTest, TheLobbyClosingLeavesTheMultiplayerPageWithABox) {
  const struct {
    uint8_t page;
    uint8_t in_menu;
    bool box;
  } cases[] = {{8, 1, true}, {0, 1, false}, {8, 0, false}};
  for (const auto& c : cases) {
    vrl::PrintState().message_box_title.clear();
    // The page and InMenu are set before the close arrives because both decide the outcome: only
    // page 8 in the menu gives a box and a move to page 0. In the other rows the page stays as it
    // was.
    ShownPage() = c.page;
    vrl::Frame().InMenu = c.in_menu;
    ConnectNow();
    // The unfinished last reply is still read.
    Stream().reads.push_back(ReadStep{"r?"});
    // The third value marks the lobby's close. It stands in for the missing NUL, so the "r?" left
    // in the splitter is acted on before the connection goes.
    Stream().reads.push_back(ReadStep{"", 0, true});
    const Lines lines = Poll();
    EXPECT_EQ(lines, (Lines{"^3ORBANA: Your server successfully registered. Please wait for players."}));
    EXPECT_FALSE(vrl::LobbyOpen());
    EXPECT_EQ(vrl::Net().LobbyState, 0);
    EXPECT_EQ(BoxTitle(), c.box ? "Disconnected" : "") << int(c.page);
    EXPECT_EQ(ShownPage(), c.box ? 0 : c.page);
  }
}

TEST_F(LobbyTest, ABrokenFramingEndsTheConnectionWithOneLine) {
  ConnectNow();
  // One block holds a reply a byte past the bound and a valid "r?". A single line shows that the
  // "r?" was not acted on, as it would have printed the registration line, and the poll returns
  // without throwing.
  const Lines lines = Arrive({std::string(vrl::kMaxLobbyReply + 1, 'L') + Nul("r?")});
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_NE(lines[0].find("10.0.0.9:10003"), std::string::npos) << lines[0];
  EXPECT_FALSE(vrl::LobbyOpen());
  EXPECT_EQ(vrl::Net().LobbyState, 0);
}

TEST_F(LobbyTest, DisconnectClosesTheLobby) {
  ConnectNow();
  Run("disconnect");
  EXPECT_FALSE(vrl::LobbyOpen());
  EXPECT_EQ(vrl::Net().LobbyState, 0);
}

TEST_F(LobbyTest, StartUpWithAnAddressJoinsAndAsksForAnInvite) {
  vrl::Net().StartInLobby = 1;
  vrl::Net().LobbyStartConnect = "10.0.0.4";
  ConnectNow();
  // The invite request takes the place of the usual "?V", because this start goes straight into a
  // game and needs no list. Both start-up values are cleared so that a later connection does not
  // join again.
  EXPECT_EQ(Requests(), (std::vector<std::string>{"?X10.0.0.4"}));
  EXPECT_EQ(vrl::Net().StartInLobby, 0);
  EXPECT_EQ(vrl::Net().LobbyStartConnect, "");
  EXPECT_EQ(vrl::NetworkRole(), vrl::NetRole::kClient);
  EXPECT_EQ(vrl::ControlFrame().AwaitingGameState, 1);
}

TEST_F(LobbyTest, StartUpWithNothingGoesToTheMultiplayerPage) {
  // With no address to join, the start flag only opens page 8, and the connection goes on as usual
  // with the version request.
  vrl::Net().StartInLobby = 1;
  ConnectNow();
  EXPECT_EQ(ShownPage(), 8);
  EXPECT_EQ(vrl::Net().StartInLobby, 0);
  EXPECT_EQ(vrl::Net().MultiplayerScreen, 1);
  EXPECT_EQ(Requests(), (std::vector<std::string>{"?V"}));
}

}  // namespace
}  // namespace vrltest
