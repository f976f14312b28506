// Items, flags and domination points across real game programs on
// loopback: captures reach every scoreboard with the server's numbers, a
// client joining mid-match is told the score and what lies in the field,
// and messages forged from a third address change nothing and print
// nothing.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <limits>
#include <map>
#include <string>
#include <vector>

#include "bmp_pixels.h"
#include "capture_shaft_map.h"
#include "tests/world/map/map_builder.h"
#include "vrl_net_host.h"

namespace {

using vrltest::NetHost;
using vrltest::TestMap;

constexpr int kNetItemsJoinMs = 30000;
constexpr int kNetItemsMatchMs = 90000;

bool StartClient(NetHost& client, const std::string& ip, const std::string& name) {
  if (!client.Start(ip, {}, false)) return false;
  client.Line("name " + name);
  return true;
}

// Hosts `map` (written into the server's and every client's maps as
// "arena") in the game type given, after the setting lines.
// Team games: the host plays with a second local test player who stands
// still, and joins the other team, so both teams are there and the short
// warm-up runs out. The seed makes the teams the same in every run (in the
// capture-the-flag maps the test player is red).
bool HostArena(NetHost& server, const std::string& ip, const TestMap& map, const std::string& type,
               const std::vector<std::string>& settings, std::map<std::string, std::string> env = {}) {
  env["VRL_SEED"] = "3";
  if (!server.Start(ip, env, false)) return false;
  map.WriteTo(server.Home() + "/maps/arena.mapa");
  server.Line("warmup 3");
  server.Line("sv_testplayer2 1");
  for (const std::string& s : settings) server.Line(s);
  const size_t mark = server.Lines().size();
  server.Line("map arena " + type);
  if (!server.WaitFor("console: Port: " + std::to_string(server.Address().port), 60000, mark) ||
      !server.WaitFor("console: Map reborned (test map)", 60000, mark))
    return false;
  server.Line("join auto #auto");
  return true;
}

bool JoinArena(NetHost& server, NetHost& client, const TestMap& map, const std::string& ip, const std::string& name) {
  if (!StartClient(client, ip, name)) return false;
  map.WriteTo(client.Home() + "/maps/arena.mapa");
  const size_t mark = server.Lines().size();
  client.Line("connect " + server.Address().Text());
  return server.WaitFor("console: " + name + " join the game", kNetItemsJoinMs, mark);
}

// The final scores the server printed at the match end ("RED captures: 8
// BLUE captures:  0"), red first; empty when not printed within 30 s. The
// line comes last in the score table, some lines after the limit's.
std::vector<int> EndScores(const NetHost& server, const std::string& red, const std::string& blue) {
  const int64_t end = netkit::NowMs() + kNetItemsJoinMs;
  do {
    for (const std::string& l : server.Lines()) {
      const size_t r = l.find(red), b = l.find(blue);
      if (r != std::string::npos && b != std::string::npos)
        return {std::stoi(l.substr(r + red.size())), std::stoi(l.substr(b + blue.size()))};
    }
    usleep(10000);
  } while (netkit::NowMs() < end);
  return {};
}

// The team scores by "teamscore", red first, divided by `unit`.
std::vector<int> TeamScores(NetHost& host, int unit) {
  std::vector<int> scores;
  for (const std::string& l : host.Run("teamscore")) {
    const size_t colon = l.rfind(": ");
    if (colon != std::string::npos && l.find("TEAM SCORE") != std::string::npos)
      scores.push_back(std::stoi(l.substr(colon + 2)) / unit);
  }
  return scores;
}

// Waits until the host's team scores (in `unit`s) are `want`.
bool ScoresBecome(NetHost& host, const std::vector<int>& want, int unit) {
  const int64_t end = netkit::NowMs() + kNetItemsJoinMs;
  while (TeamScores(host, unit) != want) {
    if (netkit::NowMs() >= end) return false;
    usleep(100000);
  }
  return true;
}

TEST(VrlNetItems, CapturesShowOnEveryScoreboardAndAJoinerGetsTheScore) {
  const TestMap map = vrltest::CaptureShaft();
  NetHost server, early, late;
  ASSERT_TRUE(HostArena(server, "127.0.0.230", map, "ctf", {"forcerespawn 2", "capturelimit 8", "sv_maxplayers 4"}))
      << server.Output();
  ASSERT_TRUE(JoinArena(server, early, map, "127.0.0.231", "early")) << server.Output() << early.Output();
  // The early client's scoreboard counts the captures as they happen.
  const int64_t end = netkit::NowMs() + kNetItemsMatchMs;
  while (TeamScores(early, 1).empty() || TeamScores(early, 1)[0] == 0) {
    ASSERT_LT(netkit::NowMs(), end) << early.Output() << server.Output();
    usleep(100000);
  }
  ASSERT_TRUE(JoinArena(server, late, map, "127.0.0.232", "late")) << server.Output() << late.Output();
  ASSERT_TRUE(server.WaitFor("console: Capturelimit hit.", kNetItemsMatchMs)) << server.Output();
  const std::vector<int> final_scores = EndScores(server, "RED captures: ", "BLUE captures: ");
  ASSERT_EQ(final_scores, (std::vector<int>{8, 0})) << server.Output();
  // Every client's scoreboard comes to the server's numbers: the early one
  // from the capture messages, the late one also from what it was told on
  // joining.
  for (NetHost* client : {&early, &late}) EXPECT_TRUE(ScoresBecome(*client, final_scores, 1)) << client->Output();
}

// Two spawn points over domination points, two points under one and one
// under the other: the host and the test player each fall onto points of
// their own from the match start, and the team with two reaches the limit
// first.
TEST(VrlNetItems, DominationScoresShowTheSameNumbersEverywhere) {
  const TestMap map({
      "####################",
      "#..................#",
      "#..P...........P...#",
      "#..O...........O...#",
      "#..O...............#",
      "####################",
  });
  NetHost server, client;
  ASSERT_TRUE(HostArena(server, "127.0.0.233", map, "domination", {"domlimit 10", "sv_maxplayers 4"}))
      << server.Output();
  ASSERT_TRUE(JoinArena(server, client, map, "127.0.0.234", "holder")) << server.Output() << client.Output();
  ASSERT_TRUE(server.WaitFor("console: Domlimit hit.", kNetItemsMatchMs))
      << server.Output() << ::testing::PrintToString(server.Run("teamscore"));
  // The match end prints the server's counters; a scoreboard shows them
  // divided by 3.
  std::vector<int> shown = EndScores(server, "RED domscore: ", "BLUE domscore: ");
  ASSERT_EQ(shown.size(), 2u) << server.Output();
  for (int& score : shown) score /= 3;
  EXPECT_EQ(*std::max_element(shown.begin(), shown.end()), 10) << server.Output();
  // The client holds the scores in the server's unit, three times the
  // shown score, and shows what the server shows.
  EXPECT_TRUE(ScoresBecome(client, shown, 3)) << client.Output();
}

// The observer's frame number `n`: frames are saved from it on until the
// next one is there, and the first is read.
bool CaptureFrame(NetHost& observer, int n, vrltest::Frame24& frame) {
  observer.Line("cl_avidemo " + std::to_string(n));
  char name[16];
  std::snprintf(name, sizeof name, "/%04d.bmp", n + 1);  // once the next one is there, the first is whole
  const std::string next = observer.Home() + name;
  const int64_t end = netkit::NowMs() + kNetItemsJoinMs;
  while (!std::filesystem::exists(next)) {
    if (netkit::NowMs() >= end) return false;
    usleep(20000);
  }
  observer.Line("cl_avidemo");
  std::snprintf(name, sizeof name, "/%04d.bmp", n);
  return vrltest::LoadBmp24(observer.Home() + name, frame);
}

// Pixels of the 32 x 16 cell (column, row) that differ from the same
// pixels of an empty cell of that row (`empty_column`), in a frame of a map
// 20 cells wide and `rows` high drawn centred on a 640 x 480 screen: what
// is drawn in the cell.
int DrawnInCell(const vrltest::Frame24& f, int column, int row, int empty_column, int rows) {
  const int top = (480 - 16 * rows) / 2 + 16 * row;
  int drawn = 0;
  for (int y = top; y < top + 16; ++y)
    for (int x = 0; x < 32; ++x) drawn += f.At(32 * column + x, y) != f.At(32 * empty_column + x, y) ? 1 : 0;
  return drawn;
}

// A railgun in the test player's shaft: he takes it on each fall while it
// is there (once every ten seconds: he dies at the bottom and waits for the
// forced respawn), and the server brings it back 30 seconds after each
// take. A client watching the shaft shows it only between the server's
// word that it is back and its word that it was taken.
TEST(VrlNetItems, AnItemTakenOnTheServerGoesAndComesBackOnAClient) {
  // The item lies well above the flags, whose pictures reach up from their
  // bases.
  const TestMap map({
      "####################",
      "#R#................#",
      "#.#................#",
      "#5#................#",
      "#.#................#",
      "#.#................#",
      "#.#................#",
      "#.#................#",
      "#b#................#",
      "#.#................#",
      "#.#................#",
      "#.#................#",
      "#r#................#",
      "#.#................#",
      "#D#...B.....P......#",
      "####################",
  });
  constexpr int kItemColumn = 1, kItemRow = 3, kRows = 16;
  NetHost server, observer;
  // The observer plays too and may score: the match must not end by the
  // capture limit, since an ended match takes no more frames.
  ASSERT_TRUE(HostArena(server, "127.0.0.240", map, "ctf", {"forcerespawn 10", "sv_maxplayers 4", "capturelimit 250"}))
      << server.Output();
  ASSERT_TRUE(observer.Start("127.0.0.241", {{"VRL_VIDEO", "soft"}}, false)) << observer.Output();
  map.WriteTo(observer.Home() + "/maps/arena.mapa");
  // Items drawn at once and steady, over no background.
  for (const char* line :
       {"name observer", "r_alphaitemsrespawn 0", "r_flashingitems 0", "drawbackground 0", "cl_avimode 1", "ps"})
    observer.Line(line);
  observer.Line("connect " + server.Address().Text());
  ASSERT_TRUE(server.WaitFor("console: observer join the game", kNetItemsJoinMs)) << server.Output();
  const std::string back = vrltest::RecvLine(server.Address().Text(), 0x05);
  const std::string taken = vrltest::RecvLine(server.Address().Text(), 0x06);
  // Back, then taken, then back again: a frame after each word.
  vrltest::Frame24 frames[3];
  const std::string words[3] = {back, taken, back};
  size_t mark = observer.Lines().size();
  for (int i = 0; i < 3; ++i) {
    ASSERT_TRUE(observer.WaitFor(words[i], kNetItemsMatchMs, mark)) << i << observer.Output();
    mark = observer.Lines().size();
    // The taker is in the cell when the item is taken: the frame is taken
    // once he has fallen on, well before the item comes back.
    if (words[i] == taken) usleep(800 * 1000);
    ASSERT_TRUE(CaptureFrame(observer, 100 * (i + 1), frames[i])) << i << observer.Output();
  }
  // The item is drawn in its cell while it is there, and not after it was
  // taken.
  constexpr int kEmptyColumn = 8;
  EXPECT_GT(DrawnInCell(frames[0], kItemColumn, kItemRow, kEmptyColumn, kRows), 40);
  EXPECT_LT(DrawnInCell(frames[1], kItemColumn, kItemRow, kEmptyColumn, kRows), 8);
  EXPECT_GT(DrawnInCell(frames[2], kItemColumn, kItemRow, kEmptyColumn, kRows), 40);
}

// What lies in the field by "objdump": kind and network id of every flag,
// weapon and powerup ("flag #1234"), sorted.
std::vector<std::string> Lying(NetHost& host) {
  std::vector<std::string> out;
  for (const std::string& l : host.Run("objdump"))
    for (const char* kind : {"console: flag #", "console: weapon #", "console: powerup #"})
      if (l.rfind(kind, 0) == 0) out.push_back(l.substr(9, l.find(" id:") - 9));
  std::sort(out.begin(), out.end());
  return out;
}

// The red test player falls through the blue flag's base (taking the flag)
// into a pool, where he drowns: the flag drops and lies under water, where
// nothing ends it early. A client that joins then is told of it and makes
// its copy with the server's id.
TEST(VrlNetItems, AJoinerSeesTheFlagLyingInTheField) {
  const TestMap map({
      "####################",
      "#R#................#",
      "#.#................#",
      "#b#................#",
      "#.#................#",
      "#.#................#",
      "#.#................#",
      "#W#................#",
      "#W#................#",
      "#W#................#",
      "#W#...B...P......r.#",
      "####################",
  });
  NetHost server, joiner;
  ASSERT_TRUE(HostArena(server, "127.0.0.238", map, "ctf", {"forcerespawn 10", "sv_maxplayers 4"})) << server.Output();
  ASSERT_TRUE(server.WaitFor("console: player2 sank like a rock.", kNetItemsMatchMs)) << server.Output();
  ASSERT_TRUE(JoinArena(server, joiner, map, "127.0.0.239", "joiner")) << server.Output() << joiner.Output();
  // The test player respawns and may take the flag up again (and drop it
  // under a new id): both lists are read until they agree.
  const int64_t end = netkit::NowMs() + kNetItemsJoinMs;
  std::vector<std::string> on_server = Lying(server), seen = Lying(joiner);
  while (seen != on_server && netkit::NowMs() < end) {
    usleep(100000);
    on_server = Lying(server);
    seen = Lying(joiner);
  }
  EXPECT_EQ(seen, on_server) << joiner.Output();
  ASSERT_EQ(seen.size(), 1u) << server.Output();
  EXPECT_EQ(seen[0].rfind("flag #", 0), 0u);
}

// The kinds lying in a list of Lying(): {"flag", "powerup", "weapon"}.
std::vector<std::string> KindsOf(const std::vector<std::string>& lying) {
  std::vector<std::string> kinds;
  for (const std::string& l : lying) kinds.push_back(l.substr(0, l.find(" #")));
  return kinds;
}

// The flag carriers a short recording by `host` starts with (its
// DDEMO_FLAGCARRIER records).
std::vector<std::string> RecordedCarriers(NetHost& host, const std::string& name) {
  std::vector<std::string> carriers = vrltest::Starting(vrltest::RecordedStart(host, name), "DDEMO_FLAGCARRIER ");
  std::sort(carriers.begin(), carriers.end());
  return carriers;
}

// The host (blue, holding the railgun key down) falls through a railgun,
// a quad damage and the red flag's base into a pool and drowns: the three
// lie under water. The red test player falls through the blue flag's base
// onto the floor and stands there with the flag. A spectator who joins
// then is told of all of it: the lying things by their server ids, and the
// carrier, which its recording starts with as the server's does.
TEST(VrlNetItems, AJoinerSeesTheLyingThingsAndTheFlagCarrier) {
  const TestMap map({
      "####################",
      "#B#R...............#",
      "#.#................#",
      "#5#................#",
      "#.#b...............#",
      "#Q#................#",
      "#.#................#",
      "#r#................#",
      "#.#................#",
      "#W#................#",
      "#W#................#",
      "#W#................#",
      "#W#.......P........#",
      "####################",
  });
  NetHost server, watcher;
  const vrltest::TempDir dir;
  const std::string script = dir.Path() + "/hold_railgun_key.txt";
  std::ofstream(script) << "1 key down 6\n";
  ASSERT_TRUE(HostArena(server, "127.0.83.1", map, "ctf",
                        {"name dier", "bind 6 weapon6", "forcerespawn 10", "sv_maxplayers 4", "sv_allowspectators 1"},
                        {{"VRL_INPUT_SCRIPT", script}}))
      << server.Output();
  ASSERT_TRUE(StartClient(watcher, "127.0.83.2", "watcher")) << watcher.Output();
  map.WriteTo(watcher.Home() + "/maps/arena.mapa");
  watcher.Line("spectator 1");
  // The host drowns each time he respawns; once all three lie in the pool
  // (the warm-up's end may clear a first lot), the watcher joins.
  std::vector<std::string> lying;
  size_t mark = 0;
  const int64_t end = netkit::NowMs() + kNetItemsMatchMs;
  while (KindsOf(lying) != std::vector<std::string>{"flag", "powerup", "weapon"}) {
    ASSERT_TRUE(server.WaitFor("console: dier sank like a rock.", static_cast<int>(end - netkit::NowMs()), mark))
        << server.Output();
    mark = server.Lines().size();
    lying = Lying(server);
  }
  const size_t joined = server.Lines().size();
  watcher.Line("connect " + server.Address().Text());
  ASSERT_TRUE(server.WaitFor("console: watcher joined as spectator.", kNetItemsJoinMs, joined)) << server.Output();
  // Told on joining, well before the host is back to take them up again.
  const int64_t told = netkit::NowMs() + kNetItemsJoinMs;
  while (Lying(watcher) != lying && netkit::NowMs() < told) usleep(100000);
  EXPECT_EQ(Lying(watcher), lying) << watcher.Output();
  const int carrier = vrltest::IdOnServer(server, "player2");
  const std::vector<std::string> carriers = RecordedCarriers(server, "served");
  ASSERT_EQ(carriers.size(), 1u) << ::testing::PrintToString(carriers);
  EXPECT_NE(carriers[0].find("player=" + std::to_string(carrier)), std::string::npos) << carriers[0];
  EXPECT_EQ(RecordedCarriers(watcher, "watched"), carriers) << watcher.Output();
}

// A message of the server's kinds, in hex, with its fields given.
std::string NetItemsHex(const netkit::Bytes& b) { return netkit::Hex(b); }
using vrltest::WeaponDrop;

TEST(VrlNetItems, ForgedItemAndFlagMessagesFromAThirdAddressChangeNothing) {
  NetHost server, client;
  ASSERT_TRUE(server.Start("127.0.0.235")) << server.Output();
  ASSERT_TRUE(StartClient(client, "127.0.0.236", "target")) << client.Output();
  client.Line("connect " + server.Address().Text());
  ASSERT_TRUE(server.WaitFor("console: target join the game", kNetItemsJoinMs)) << server.Output();
  // Joined: the client knows both players (its own last).
  ASSERT_TRUE(client.WaitFor("Player created: #1 target", kNetItemsJoinMs)) << client.Output();
  const float nan = std::numeric_limits<float>::quiet_NaN();
  const std::string forged =
      NetItemsHex(WeaponDrop(200, 900, 100, 100)) + "," + NetItemsHex(WeaponDrop(6, 901, nan, 100)) + "," +
      NetItemsHex(WeaponDrop(6, 902, 100, 100)) + "," + "05fa03" /* item back in cell (250, 3) */ + "," +
      "3bff00ff00" /* capture scores */ + "," + "3e05000500" /* domination scores */ + "," + "3a" + "0309" + "0000" +
      std::string(32, '0') /* a lying flag */;
  const auto objects_before = Lying(client);
  const auto scores_before = client.Run("teamscore");
  for (NetHost* target : {&client, &server}) {
    const size_t client_mark = client.Lines().size(), server_mark = server.Lines().size();
    target->Probe("127.0.0.237", {"--wait", "300", "plain:" + forged, "reliable:" + forged});
    EXPECT_EQ(client.LinesSince(client_mark), std::vector<std::string>{}) << client.Output();
    EXPECT_EQ(server.LinesSince(server_mark), std::vector<std::string>{}) << server.Output();
  }
  EXPECT_EQ(Lying(client), objects_before);
  EXPECT_EQ(client.Run("teamscore"), scores_before);
  // The messages did arrive: with `ps` on the client traces each and says
  // why it is dropped.
  client.Line("ps");
  const size_t mark = client.Lines().size();
  server.Probe("127.0.0.237", {"--wait", "300", "plain:" + forged}, client.Address().Text());
  EXPECT_TRUE(client.WaitFor("console:  Data Killed by PS (127.0.0.237)", 5000, mark)) << client.Output();
  EXPECT_EQ(Lying(client), objects_before);
}

}  // namespace
