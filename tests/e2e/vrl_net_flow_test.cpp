// The match flow and chat between real game programs on loopback: chat
// both ways, team chat that reaches the speaker's team mates and no other
// machine, forged chat and a forged leave from a third host that change
// nothing, the clients counting the warm-up down with the server and
// showing its match clock, the match start that reaches a player twice, and a map change that carries
// the clients along (or turns away a client that lacks the map).
//
// Team matches are hosted with the server's second local test player on a
// team of its own drawing; the host joins the other one, so both teams are
// there and the warm-up runs. Newcomers to a running team match join the
// smaller team: the host moves between the teams to steer them.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "bmp_pixels.h"
#include "tests/world/map/map_builder.h"
#include "vrl_net_host.h"

namespace {

using vrltest::NetHost;

constexpr int kNetFlowJoinMs = 30000;
constexpr int kLineMs = 20000;

// Hosts a teamplay match on dm2 with the test player; the host joins a
// team in the warm-up, and the team it joined is returned ("RED" or
// "BLUE"; empty when it did not come up).
std::string HostTeamMatch(NetHost& server, const std::string& ip, int warmup_seconds) {
  if (!server.Start(ip, {}, false)) return "";
  server.Line("name host");
  server.Line("warmup " + std::to_string(warmup_seconds));
  server.Line("sv_testplayer2 1");
  server.Line("sv_maxplayers 8");
  server.Line("map dm2 tdm");
  if (!server.WaitFor("console: Map reborned (Crucible)", 60000)) return "";
  // "#auto": a warm-up shorter than five seconds is closed to team changes.
  for (const std::string& l : server.Run("join auto #auto")) {
    if (l == "console: host joined RED team") return "RED";
    if (l == "console: host joined BLUE team") return "BLUE";
  }
  return "";
}

// The warm-up has run out: the map restarted a second time, for the match.
bool MatchStarted(const NetHost& server) {
  for (int i = 0; i < kLineMs / 100; ++i) {
    int restarts = 0;
    for (const std::string& l : server.Lines()) restarts += l == "console: Map reborned (Crucible)" ? 1 : 0;
    if (restarts >= 2) return true;
    usleep(100000);
  }
  return false;
}

std::string OtherTeam(const std::string& team) { return team == "RED" ? "BLUE" : "RED"; }

// Moves the host to a team while the match runs.
bool HostJoins(NetHost& server, const std::string& team) {
  const std::string word = team == "RED" ? "red" : "blue";
  for (const std::string& l : server.Run("join " + word + " #auto"))
    if (l == "console: host joined " + team + " team") return true;
  return false;
}

bool JoinClient(NetHost& client, NetHost& server, const std::string& ip, const std::string& name) {
  if (!client.Start(ip, {}, false)) return false;
  client.Line("name " + name);
  const size_t mark = server.Lines().size();
  client.Line("connect " + server.Address().Text());
  return server.WaitFor("console: " + name + " join the game", kNetFlowJoinMs, mark);
}

bool Lists(NetHost& host, const std::string& name) {
  for (const std::string& l : host.Run("svinfo"))
    if (l.find("|Player \"" + name) != std::string::npos) return true;
  return false;
}

bool Contains(const std::vector<std::string>& lines, const std::string& text) {
  for (const std::string& l : lines)
    if (l.find(text) != std::string::npos) return true;
  return false;
}

// A chat message in hex: [kind][uint16 id][n][text].
std::string ChatHex(uint8_t kind, int id, const std::string& text) {
  netkit::Bytes m = {kind, static_cast<uint8_t>(id & 255), static_cast<uint8_t>(id >> 8),
                     static_cast<uint8_t>(text.size())};
  for (char c : text) m.push_back(static_cast<uint8_t>(c));
  return netkit::Hex(m);
}

std::string LeaveHex(int id) {
  return netkit::Hex(netkit::Bytes{0x4B, static_cast<uint8_t>(id & 255), static_cast<uint8_t>(id >> 8)});
}

// The messages of one kind that the probe received ("msg=" and the hex).
int MessagesOfKind(const std::string& probe_output, const std::string& kind_hex) {
  int n = 0;
  for (const std::string& l : netkit::SplitLines(probe_output)) {
    if (l.rfind("recv ", 0) != 0) continue;
    for (size_t at = l.find("msg=" + kind_hex); at != std::string::npos; at = l.find("msg=" + kind_hex, at + 4)) ++n;
  }
  return n;
}

// Waits for a team chat line of `speaker`: the speaker's name, maybe the
// place it stands at in brackets, then the text.
bool WaitForTeamLine(const NetHost& host, const std::string& speaker, const std::string& text, size_t mark) {
  const std::string head = "console: " + speaker, tail = ": " + text;
  for (int i = 0; i < kLineMs / 50; ++i) {
    for (const std::string& l : host.LinesSince(mark))
      if (l.rfind(head, 0) == 0 && l.size() >= head.size() + tail.size() &&
          l.compare(l.size() - tail.size(), tail.size(), tail) == 0)
        return true;
    usleep(50000);
  }
  return false;
}

TEST(VrlNetFlow, ChatGoesBothWaysAndTeamChatOnlyToTeamMates) {
  NetHost server, alpha, bravo;
  const std::string first = HostTeamMatch(server, "127.0.38.1", 3);
  ASSERT_FALSE(first.empty()) << server.Output();
  ASSERT_TRUE(MatchStarted(server)) << server.Output();
  // The host goes to the test player's team: the first newcomer takes the
  // host's former team, and so does the second (two against one).
  const std::string mates = first, others = OtherTeam(first);
  ASSERT_TRUE(HostJoins(server, others)) << server.Output();
  ASSERT_TRUE(JoinClient(alpha, server, "127.0.38.2", "alpha")) << server.Output() << alpha.Output();
  ASSERT_TRUE(JoinClient(bravo, server, "127.0.38.3", "bravo")) << server.Output() << bravo.Output();
  // The host joins the mates (three against one): the probe, joining
  // last, is put on the other team with the test player.
  ASSERT_TRUE(HostJoins(server, mates)) << server.Output();
  const int alpha_id = IdOnServer(server, "alpha");
  ASSERT_GT(alpha_id, 0) << server.Output();

  // The probe: a joined player at a third address that forges a line as
  // alpha, one as the server and alpha's leave, and keeps itself heard.
  vrltest::TempDir dir;
  netkit::ChildProcess probe;
  const std::string forged = "plain:" + ChatHex(0x04, alpha_id, "forged as alpha") + "," +
                             ChatHex(0x43, alpha_id, "forged team line") + "," + ChatHex(0x04, 0, "forged as server") +
                             "," + LeaveHex(alpha_id);
  std::vector<std::string> argv = {vrltest::NetToolPath("net_probe"),
                                   "--from",
                                   "127.0.38.4",
                                   "--to",
                                   server.Address().Text(),
                                   "--ack",
                                   "--wait",
                                   "500",
                                   "reliable:" + vrltest::NewPlayerHex("spy"),
                                   "sleep:2000",
                                   forged};
  for (int i = 0; i < 30; ++i) {
    argv.push_back("sleep:2000");
    argv.push_back("plain:00");
  }
  size_t mark = server.Lines().size();
  ASSERT_TRUE(probe.Start(argv, {}, dir / "probe.txt"));
  ASSERT_TRUE(server.WaitFor("console: spy join the game", kNetFlowJoinMs, mark)) << server.Output() << probe.Output();

  // Plain chat both ways: the server's line on both clients, a client's
  // line on the server and (passed on) on the other client.
  const size_t alpha_mark = alpha.Lines().size(), bravo_mark = bravo.Lines().size();
  mark = server.Lines().size();
  server.Line("say hello everyone");
  EXPECT_TRUE(alpha.WaitFor("console: host: hello everyone", kLineMs, alpha_mark)) << alpha.Output();
  EXPECT_TRUE(bravo.WaitFor("console: host: hello everyone", kLineMs, bravo_mark)) << bravo.Output();
  alpha.Line("say hi host");
  EXPECT_TRUE(server.WaitFor("console: alpha: hi host", kLineMs, mark)) << server.Output();
  EXPECT_TRUE(bravo.WaitFor("console: alpha: hi host", kLineMs, bravo_mark)) << bravo.Output();

  // Team chat: alpha's line reaches bravo and the host, both mates; the
  // probe on the other team never receives a team line.
  alpha.Line("say_team hold the rail");
  EXPECT_TRUE(WaitForTeamLine(bravo, "alpha", "hold the rail", bravo_mark)) << bravo.Output();
  EXPECT_TRUE(WaitForTeamLine(server, "alpha", "hold the rail", mark)) << server.Output();
  bravo.Line("say_team on my way");
  EXPECT_TRUE(WaitForTeamLine(alpha, "bravo", "on my way", alpha_mark)) << alpha.Output();
  server.Line("say_team host here");
  // The end of the exchange: a plain line that the probe receives too.
  server.Line("say over");
  EXPECT_TRUE(bravo.WaitFor("console: host: over", kLineMs, bravo_mark)) << bravo.Output();
  EXPECT_TRUE(probe.WaitForText("6f766572", kLineMs)) << probe.Output();  // "over"
  probe.Stop();
  const std::string seen = probe.Output();
  EXPECT_GE(MessagesOfKind(seen, "04"), 3) << seen;  // the plain lines reached it
  EXPECT_EQ(MessagesOfKind(seen, "43"), 0) << seen;  // no team line ever did

  // The forged lines and the forged leave changed nothing anywhere.
  for (NetHost* host : {&server, &alpha, &bravo}) {
    EXPECT_FALSE(Contains(host->Lines(), "forged")) << host->Output();
    EXPECT_FALSE(Contains(host->Lines(), "alpha has left")) << host->Output();
  }
  EXPECT_TRUE(Lists(server, "alpha")) << server.Output();
  EXPECT_TRUE(Lists(bravo, "alpha")) << bravo.Output();
}

TEST(VrlNetFlow, TheClientCountsTheWarmupDownWithTheServer) {
  NetHost server, client;
  ASSERT_FALSE(HostTeamMatch(server, "127.0.38.11", 30).empty()) << server.Output();
  const size_t started_mark = server.Lines().size();
  ASSERT_TRUE(JoinClient(client, server, "127.0.38.12", "alpha")) << server.Output() << client.Output();

  // The client asks to change its team again and again: allowed while its
  // server's countdown shows five seconds or more, refused in the last
  // seconds and in the match.
  struct Attempt {
    bool accepted;
    bool server_started;  // the server had started the match when the answer came
  };
  std::vector<Attempt> attempts;
  bool started = false;
  int after_start = 0;
  for (int i = 0; i < 600 && after_start < 3; ++i) {
    const std::vector<std::string> answer = client.Run("join red");
    started = started || server.WaitFor("console: Map reborned (Crucible)", 0, started_mark);
    const bool accepted = Contains(answer, "alpha joined RED team");
    const bool refused = Contains(answer, "can join at the warmup only");
    ASSERT_TRUE(accepted || refused) << client.Output();
    // Until the first countdown second arrives the client refuses too.
    if (accepted || !attempts.empty()) attempts.push_back({accepted, started});
    if (started) ++after_start;
    usleep(200000);
  }
  ASSERT_TRUE(started) << server.Output();
  size_t first_refusal = 0;
  while (first_refusal < attempts.size() && attempts[first_refusal].accepted) ++first_refusal;
  ASSERT_GT(first_refusal, 0u);
  ASSERT_LT(first_refusal, attempts.size());
  // Refused before the server's match began: the client counted down.
  EXPECT_FALSE(attempts[first_refusal].server_started);
  // And never let in again, through the start and into the match.
  for (size_t i = first_refusal; i < attempts.size(); ++i) EXPECT_FALSE(attempts[i].accepted) << i;
}

// ---- the match clock ------------------------------------------------------

bool CaptureSaved(const std::string& home, int n) {
  char name[16];
  std::snprintf(name, sizeof name, "/%04d.bmp", n);
  return std::filesystem::exists(home + name);
}

// Waits until capture number `n` of cl_avidemo is saved in `home`.
bool WaitForCapture(const std::string& home, int n) {
  for (int64_t end = netkit::NowMs() + kNetFlowJoinMs; netkit::NowMs() < end; usleep(10000))
    if (CaptureSaved(home, n)) return true;
  return false;
}

// The clock of a frame: the grey levels (the least of the three colours)
// of the top right corner, where the clock is drawn right-aligned in white
// over a dark ground: ten rows from the one above its brightest top row,
// so that a clock a row higher or lower is the same picture. Empty when
// nothing there is bright.
using ClockPicture = std::vector<int>;
ClockPicture ClockOf(const vrltest::Frame24& f) {
  constexpr int kWidth = 36, kRows = 10;
  const auto level = [&f](int x, int y) {
    if (y < 0 || y >= f.h) return 0;
    const uint32_t c = f.At(x, y);
    return static_cast<int>(std::min({c >> 16 & 255, c >> 8 & 255, c & 255}));
  };
  int top = -1;
  for (int y = 0; y < 16 && top < 0; ++y)
    for (int x = f.w - kWidth; x < f.w; ++x)
      if (level(x, y) >= 0xE0) top = y;
  if (top < 0) return {};
  ClockPicture picture;
  for (int y = top - 1; y < top - 1 + kRows; ++y)
    for (int x = f.w - kWidth; x < f.w; ++x) picture.push_back(level(x, y));
  return picture;
}

// The same clock text: no pixel differs by more than the grounds do.
bool SameClock(const ClockPicture& a, const ClockPicture& b) {
  if (a.empty() || a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i)
    if (std::abs(a[i] - b[i]) > 0x40) return false;
  return true;
}

// The clocks two programs show over the same stretch of time: the server's
// frames begin more than a clock second before the client's and end more
// than a clock second after them (30 captures, one every second frame,
// outlast the 51 frames of a clock second).
struct ShownClocks {
  std::vector<ClockPicture> server, client;
};
ShownClocks ClocksMeanwhile(NetHost& server, NetHost& client, int first) {
  ShownClocks shown;
  const std::string on = "cl_avidemo " + std::to_string(first);
  server.Run(on);
  if (!WaitForCapture(server.Home(), first + 30)) return shown;
  client.Run(on);
  const bool taken = WaitForCapture(client.Home(), first + 4);
  client.Run("cl_avidemo");
  int server_now = first;
  while (CaptureSaved(server.Home(), server_now)) ++server_now;
  const bool outlasted = taken && WaitForCapture(server.Home(), server_now + 30);
  server.Run("cl_avidemo");
  for (const auto& f : vrltest::NumberedCaptures(server.Home(), first, true)) shown.server.push_back(ClockOf(f));
  for (const auto& f : vrltest::NumberedCaptures(client.Home(), first, true)) shown.client.push_back(ClockOf(f));
  if (!outlasted) shown.client.push_back({});  // matches nothing
  return shown;
}

// Both programs show the match clock of the server: a client that joined
// during the warm-up (its own clock then ran ahead of the server's, which
// starts over with the match) shows no clock text that the server's frames
// of the same time do not show, and neither does it after it has left and
// joined again.
TEST(VrlNetFlow, TheClientShowsTheServersMatchClock) {
  // A map of one screen, drawn in the middle: the top of the screen is
  // empty, and the camera stands still.
  std::vector<std::string> rows(16, "#..................#");
  rows.front() = rows.back() = std::string(20, '#');
  rows[14] = "#P................P#";
  const vrltest::TestMap map(rows);
  NetHost server, client;
  ASSERT_TRUE(server.Start("127.0.38.31", {{"VRL_VIDEO", "soft"}}, false)) << server.Output();
  map.WriteTo(server.Home() + "/maps/screen.mapa");
  for (const char* line : {"name host", "warmup 5", "cl_avimode 1", "drawbackground 0"}) server.Line(line);
  server.Line("map screen");
  ASSERT_TRUE(server.WaitFor("console: Map reborned (test map)", 60000)) << server.Output();
  const size_t hosted = server.Lines().size();
  ASSERT_TRUE(client.Start("127.0.38.32", {{"VRL_VIDEO", "soft"}}, false)) << client.Output();
  map.WriteTo(client.Home() + "/maps/screen.mapa");
  for (const char* line : {"name guest", "cl_avimode 1", "drawbackground 0"}) client.Line(line);
  client.Line("connect " + server.Address().Text());
  ASSERT_TRUE(server.WaitFor("console: guest join the game", kNetFlowJoinMs, hosted)) << server.Output();
  // Two players: the warm-up runs out and the map starts again for the match.
  ASSERT_TRUE(server.WaitFor("console: Map reborned (test map)", kNetFlowJoinMs, hosted)) << server.Output();

  const auto expect_same_clock = [&](int first, const char* when) {
    const ShownClocks shown = ClocksMeanwhile(server, client, first);
    ASSERT_FALSE(shown.server.empty()) << when << server.Output();
    ASSERT_FALSE(shown.client.empty()) << when << client.Output();
    for (const ClockPicture& p : shown.server) EXPECT_FALSE(p.empty()) << when << ": a server frame shows no clock";
    // The server's frames show the clock moving on.
    EXPECT_FALSE(SameClock(shown.server.front(), shown.server.back())) << when;
    for (const ClockPicture& c : shown.client) {
      const bool shown_by_server = std::any_of(shown.server.begin(), shown.server.end(),
                                               [&c](const ClockPicture& s) { return SameClock(c, s); });
      EXPECT_TRUE(shown_by_server) << when << ": the client shows a clock the server did not show";
    }
  };
  expect_same_clock(1000, "in the match");

  size_t mark = server.Lines().size();
  client.Line("disconnect");
  ASSERT_TRUE(server.WaitFor("console: guest has left the game.", kNetFlowJoinMs, mark)) << server.Output();
  mark = server.Lines().size();
  client.Line("connect " + server.Address().Text());
  ASSERT_TRUE(server.WaitFor("console: guest join the game", kNetFlowJoinMs, mark)) << server.Output();
  expect_same_clock(2000, "after joining again");
}

// The match start is sent twice: acknowledged at once and broadcast once
// more a little later, so a player that missed the first still starts.
// The probe, a player who acknowledges everything (so nothing is sent
// again for a lost acknowledgement), hears it exactly twice.
TEST(VrlNetFlow, APlayerHearsTheMatchStartTwice) {
  NetHost server;
  ASSERT_FALSE(HostTeamMatch(server, "127.0.38.21", 12).empty()) << server.Output();
  vrltest::TempDir dir;
  netkit::ChildProcess probe;
  std::vector<std::string> argv = {
      vrltest::NetToolPath("net_probe"),         "--from", "127.0.38.22", "--to", server.Address().Text(), "--ack",
      "reliable:" + vrltest::NewPlayerHex("spy")};
  // Listening all along and acknowledging the server's questions, so the
  // server keeps the probe's player.
  for (int i = 0; i < 60; ++i) {
    argv.push_back("sleep:1000");
    argv.push_back("plain:00");
  }
  const size_t mark = server.Lines().size();
  ASSERT_TRUE(probe.Start(argv, {}, dir / "probe.txt"));
  ASSERT_TRUE(server.WaitFor("console: spy join the game", kNetFlowJoinMs, mark)) << server.Output() << probe.Output();
  // The probe joined in the warm-up, before the match restarted the map.
  for (const std::string& l : server.LinesSince(mark)) {
    if (l == "console: spy join the game") break;
    ASSERT_NE(l, "console: Map reborned (Crucible)") << server.Output();
  }
  ASSERT_TRUE(MatchStarted(server)) << server.Output();

  const std::string start = "170000";  // [kind][reason 0][mode 0]
  ASSERT_TRUE(probe.WaitForText("msg=" + start, kLineMs)) << probe.Output();
  for (int i = 0; i < 100 && MessagesOfKind(probe.Output(), start) < 2; ++i) usleep(100000);
  // Time for a third, which must not come.
  usleep(2000000);
  probe.Stop();
  EXPECT_EQ(MessagesOfKind(probe.Output(), start), 2) << probe.Output();
}

TEST(VrlNetFlow, AMapChangeCarriesTheClientsAlong) {
  NetHost server, follower, stranger;
  ASSERT_TRUE(server.Start("127.0.38.21")) << server.Output();
  ASSERT_TRUE(JoinClient(follower, server, "127.0.38.22", "follower")) << server.Output();
  ASSERT_TRUE(JoinClient(stranger, server, "127.0.38.23", "stranger")) << server.Output();
  // A map only the server and the follower have: a copy of dm1.
  for (NetHost* host : {&server, &follower})
    std::filesystem::copy_file(host->Home() + "/maps/dm1.mapa", host->Home() + "/maps/annex.mapa");

  const size_t follower_mark = follower.Lines().size();
  const size_t stranger_mark = stranger.Lines().size();
  server.Line("map annex");
  EXPECT_TRUE(follower.WaitFor("console: Server changes map to annex.mapa", kLineMs, follower_mark))
      << follower.Output();
  EXPECT_TRUE(stranger.WaitFor("box: Disconnected from server | Can not join. Map not found | (annex.mapa)", kLineMs,
                               stranger_mark))
      << stranger.Output();
  // The follower restarts with the server and stays in its game.
  const std::string title = "console: Map reborned (";
  EXPECT_TRUE(Contains(follower.LinesSince(follower_mark), title)) << follower.Output();
  EXPECT_TRUE(Lists(server, "follower")) << server.Output();

  // A map in another game type: the clients take the type too.
  const size_t mark = follower.Lines().size();
  server.Line("map ctf1 ctf");
  EXPECT_TRUE(follower.WaitFor("console: Gametype changed to: CTF", kLineMs, mark)) << follower.Output();
  EXPECT_TRUE(follower.WaitFor("console: Server changes map to ctf1.mapa", kLineMs, mark)) << follower.Output();
  EXPECT_TRUE(Lists(follower, "follower")) << follower.Output();
}

}  // namespace
