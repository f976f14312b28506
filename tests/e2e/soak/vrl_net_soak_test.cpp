// A long match of eight game programs on loopback: one server and seven
// clients with scripted input, each client behind a lossy relay of its own
// (loss, duplication and reordering). Nobody ends, nobody is dropped or
// refused, no queue warning shows, and at the end every client lists the
// same players (names and ids) as the server. The match is a rail arena on a
// long corridor where everybody fires now and then, so frags change all the
// time; its time limit ends it, and every client's final scores are the
// server's.
//
// The suite runs it for two minutes (label "soak"); VRL_SOAK_SECONDS sets
// another length (rounded up to whole minutes of match time), e.g. VRL_SOAK_SECONDS=600 for the ten-minute run:
//   VRL_SOAK_SECONDS=600 ctest -L soak --timeout 900
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "tests/e2e/fire_both_ways.h"
#include "tests/e2e/vrl_net_host.h"
#include "tests/world/map/map_builder.h"

namespace {

using vrltest::NetHost;
using vrltest::PlayersListed;

constexpr int kClients = 7;
constexpr int kJoinMs = 60000;
constexpr int kDefaultSeconds = 120;
constexpr int kEndMs = 60000;

int SoakSeconds() {
  const char* text = std::getenv("VRL_SOAK_SECONDS");
  const int seconds = text != nullptr ? std::atoi(text) : 0;
  return seconds > 0 ? seconds : kDefaultSeconds;
}

std::string Ip(int last) { return "127.0.0." + std::to_string(last); }

// One row of eight neutral respawn points, far enough apart that nobody
// lands on anybody, with room above to jump.
vrltest::TestMap LongCorridor() {
  return vrltest::TestMap({
      "##################################",
      "#................................#",
      "#................................#",
      "#................................#",
      "#.P...P...P...P...P...P...P...P..#",
      "##################################",
  });
}

// Runs, turns, jumps and fires along the way it faces (which also brings a
// dead player back), each client in a rhythm of its own, for `ticks` frames:
// keys and the button go down and up in turn so none stays held.
std::string InputScript(int client, int ticks) {
  std::string s;
  const int period = 160 + 23 * client;
  for (int t = 100 + 11 * client; t < ticks; t += period) {
    const char* run = (t / period) % 2 == 0 ? "rightarrow" : "leftarrow";
    s += std::to_string(t) + " key down " + run + "\n";
    s += std::to_string(t + 20 + client) + " key down uparrow\n";
    s += std::to_string(t + 30 + client) + " key up uparrow\n";
    s += std::to_string(t + 40 + client) + " button down 1\n";
    s += std::to_string(t + 45 + client) + " button up 1\n";
    s += std::to_string(t + period / 2) + " key up " + run + "\n";
  }
  return s;
}

// The final scores the match end printed after `mark`: name -> frags; empty
// until the header and one line per player of `players` have shown.
std::map<std::string, int> FinalScores(const NetHost& host, size_t mark, size_t players) {
  std::map<std::string, int> scores;
  const std::vector<std::string> lines = host.Lines();
  size_t at = mark;
  while (at < lines.size() && lines[at].rfind("console: Scores (map ", 0) != 0) ++at;
  for (++at; at < lines.size() && scores.size() < players; ++at) {
    const std::string& l = lines[at];
    const size_t colon = l.find("    : ");
    const size_t tail = l.rfind(" frags.");
    if (l.rfind("console: ", 0) != 0 || colon == std::string::npos || tail == std::string::npos || tail < colon) break;
    scores[l.substr(9, colon - 9)] = std::stoi(l.substr(colon + 6, tail - colon - 6));
  }
  return scores.size() == players ? scores : std::map<std::string, int>{};
}

std::map<std::string, int> WaitForFinalScores(const NetHost& host, size_t mark, size_t players, int timeout_ms) {
  const int64_t end = netkit::NowMs() + timeout_ms;
  std::map<std::string, int> scores;
  while ((scores = FinalScores(host, mark, players)).empty() && netkit::NowMs() < end) usleep(50 * 1000);
  return scores;
}

// The number after `what` on the relay's closing line for one direction
// (starting with `way`); -1 when there is no such line.
long CountIn(const std::string& output, const std::string& way, const std::string& what) {
  for (const std::string& l : netkit::SplitLines(output)) {
    if (l.rfind(way, 0) != 0) continue;
    const size_t at = l.find(what);
    if (at != std::string::npos) return std::stol(l.substr(at + what.size()));
  }
  return -1;
}

// Lines that must never show in a healthy match.
const char* const kTrouble[] = {"WARNING: network queue", "dropped by timeout", "has left the game",
                                "box: ", "^1NETUNIT ERROR"};

void ExpectNoTrouble(const NetHost& host, const std::string& who) {
  for (const std::string& l : host.Lines())
    for (const char* bad : kTrouble) EXPECT_EQ(l.find(bad), std::string::npos) << who << ": " << l;
}

// A program's output without its kill lines, which fill it by the hundred:
// what a failure needs to show of each program.
std::string Story(const NetHost& host) {
  std::string story;
  for (const std::string& l : host.Lines())
    if (l.find(" was railed by ") == std::string::npos) story += l + "\n";
  return story;
}

TEST(VrlNetSoak, EightProgramsThroughLossyRelaysStayTogether) {
  const int seconds = SoakSeconds();
  vrltest::TempDir dir;
  const std::string server_script = dir / "server_input.txt";
  std::ofstream(server_script) << vrltest::FireBothWays(300, (seconds + 120) * 50);
  NetHost server;
  ASSERT_TRUE(server.Start(Ip(150), {{"VRL_INPUT_SCRIPT", server_script}})) << server.Output();
  server.Run("sv_maxplayers 8");
  // A rail arena where every hit kills, as long as the soak.
  LongCorridor().WriteTo(server.Home() + "/maps/arena.mapa");
  server.Line("warmup 3");
  server.Line("timelimit " + std::to_string((seconds + 59) / 60));
  server.Line("railarenainstagib 1");
  server.Line("map arena rail");
  ASSERT_TRUE(server.WaitFor("console: Map reborned (test map)", 60000)) << server.Output();

  std::vector<std::unique_ptr<netkit::ChildProcess>> relays;
  std::vector<std::unique_ptr<NetHost>> clients;
  for (int i = 0; i < kClients; ++i) {
    // The relay: the client sends to its listening address, the server
    // sees the client at the relay's second address.
    const netkit::Endpoint listen{Ip(151 + i), netkit::FreePort(Ip(151 + i))};
    auto& relay = relays.emplace_back(std::make_unique<netkit::ChildProcess>());
    ASSERT_TRUE(relay->Start({vrltest::NetToolPath("net_relay"), "--listen", listen.Text(), "--via", Ip(161 + i),
                              "--target", server.Address().Text(), "--drop", "0.1", "--dup", "0.1", "--reorder", "0.1",
                              "--hold", "30", "--seed", std::to_string(40 + i)},
                             {}, dir / ("relay" + std::to_string(i) + ".txt")));
    ASSERT_TRUE(relay->WaitForText("relay listen=", 10000)) << relay->Output();

    const std::string script = dir / ("input" + std::to_string(i) + ".txt");
    std::ofstream(script) << InputScript(i, (seconds + 120) * 50);
    auto& client = clients.emplace_back(std::make_unique<NetHost>());
    const std::string name = "c" + std::to_string(i);
    ASSERT_TRUE(client->Start(Ip(171 + i), {{"VRL_INPUT_SCRIPT", script}}, false)) << client->Output();
    LongCorridor().WriteTo(client->Home() + "/maps/arena.mapa");
    client->Line("name " + name);
    client->Line("connect " + listen.Text());
    ASSERT_TRUE(server.WaitFor("console: " + name + " join the game", kJoinMs)) << server.Output();
  }

  // The match runs to its time limit; now and then everybody is looked at.
  const size_t server_mark = server.Lines().size();
  std::vector<size_t> client_marks;
  for (auto& client : clients) client_marks.push_back(client->Lines().size());
  const int64_t end = netkit::NowMs() + seconds * 1000LL + kEndMs;
  while (netkit::NowMs() < end && !server.WaitFor("console: timelimit hit.", 5000, server_mark)) {
    ASSERT_TRUE(server.Running()) << server.Output();
    for (int i = 0; i < kClients; ++i) {
      ASSERT_TRUE(clients[i]->Running()) << "c" << i << "\n" << clients[i]->Output();
      ASSERT_TRUE(relays[i]->Running()) << "relay " << i << "\n" << relays[i]->Output();
    }
  }

  const std::map<std::string, int> on_server = PlayersListed(server);
  EXPECT_EQ(on_server.size(), static_cast<size_t>(kClients + 1)) << Story(server);
  ExpectNoTrouble(server, "server");
  for (int i = 0; i < kClients; ++i) {
    const std::string who = "c" + std::to_string(i);
    EXPECT_EQ(PlayersListed(*clients[i]), on_server) << who << "\n"
                                                     << Story(*clients[i]) << "relay " << i << ":\n"
                                                     << relays[i]->Output();
    ExpectNoTrouble(*clients[i], who);
  }

  // Every client's final scores are the server's, and somebody did score.
  ASSERT_TRUE(server.WaitFor("console: timelimit hit.", 0, server_mark)) << Story(server);
  const std::map<std::string, int> scores = WaitForFinalScores(server, server_mark, on_server.size(), kEndMs);
  ASSERT_EQ(scores.size(), on_server.size()) << Story(server);
  EXPECT_TRUE(std::any_of(scores.begin(), scores.end(), [](const auto& s) { return s.second > 0; })) << Story(server);
  for (int i = 0; i < kClients; ++i)
    EXPECT_EQ(WaitForFinalScores(*clients[i], client_marks[i], on_server.size(), kEndMs), scores) << "c" << i << "\n"
                                                                                                  << Story(*clients[i]);
  // The relays did lose, duplicate and hold back datagrams both ways.
  for (auto& relay : relays) {
    EXPECT_EQ(relay->Stop(), 0) << relay->Output();
    for (const char* way : {"to-target ", "to-client "})
      for (const char* what : {" dropped=", " duplicated=", " held="})
        EXPECT_GT(CountIn(relay->Output(), way, what), 0) << way << what << "\n" << relay->Output();
  }
  for (auto& client : clients) EXPECT_EQ(client->Quit(), 0) << Story(*client);
  EXPECT_EQ(server.Quit(), 0) << Story(server);
}

}  // namespace
