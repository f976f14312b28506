// A long match of eight game programs on loopback: one server and seven
// clients with scripted input, each client behind a lossy relay of its own
// (loss, duplication and reordering). Nobody ends, nobody is dropped or
// refused, no queue warning shows, and at the end every client lists the
// same players (names and ids) as the server.
//
// The suite runs it for two minutes (label "soak"); VRL_SOAK_SECONDS sets
// another length, e.g. VRL_SOAK_SECONDS=600 for the ten-minute run:
//   VRL_SOAK_SECONDS=600 ctest -L soak --timeout 900
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "tests/e2e/vrl_net_host.h"

namespace {

using vrltest::NetHost;

constexpr int kClients = 7;
constexpr int kJoinMs = 60000;
constexpr int kDefaultSeconds = 120;

int SoakSeconds() {
  const char* text = std::getenv("VRL_SOAK_SECONDS");
  const int seconds = text != nullptr ? std::atoi(text) : 0;
  return seconds > 0 ? seconds : kDefaultSeconds;
}

std::string Ip(int last) { return "127.0.0." + std::to_string(last); }

// Runs, turns and jumps, each client in a rhythm of its own, for `ticks`
// frames: keys go down and up in turn so no key stays held.
std::string InputScript(int client, int ticks) {
  std::string s;
  const int period = 160 + 23 * client;
  for (int t = 100 + 11 * client; t < ticks; t += period) {
    const char* run = (t / period) % 2 == 0 ? "rightarrow" : "leftarrow";
    s += std::to_string(t) + " key down " + run + "\n";
    s += std::to_string(t + 20 + client) + " key down uparrow\n";
    s += std::to_string(t + 30 + client) + " key up uparrow\n";
    s += std::to_string(t + period / 2) + " key up " + run + "\n";
  }
  return s;
}

// "svinfo"'s players: name -> id.
std::map<std::string, int> PlayersListed(NetHost& host) {
  std::map<std::string, int> players;
  for (const std::string& l : host.Run("svinfo")) {
    const size_t open = l.find("|Player \"");
    const size_t id = l.find("\" DXID#");
    if (open == std::string::npos || id == std::string::npos) continue;
    players[l.substr(open + 9, id - open - 9)] = std::stoi(l.substr(id + 7));
  }
  return players;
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

TEST(VrlNetSoak, EightProgramsThroughLossyRelaysStayTogether) {
  const int seconds = SoakSeconds();
  NetHost server;
  ASSERT_TRUE(server.Start(Ip(150))) << server.Output();
  server.Run("sv_maxplayers 8");

  vrltest::TempDir dir;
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
    client->Line("name " + name);
    client->Line("connect " + listen.Text());
    ASSERT_TRUE(server.WaitFor("console: " + name + " join the game", kJoinMs)) << server.Output();
  }

  // The match runs; now and then everybody is looked at.
  const int64_t end = netkit::NowMs() + seconds * 1000LL;
  while (netkit::NowMs() < end) {
    usleep(5000 * 1000);
    ASSERT_TRUE(server.Running()) << server.Output();
    for (int i = 0; i < kClients; ++i) {
      ASSERT_TRUE(clients[i]->Running()) << "c" << i << "\n" << clients[i]->Output();
      ASSERT_TRUE(relays[i]->Running()) << "relay " << i << "\n" << relays[i]->Output();
    }
  }

  const std::map<std::string, int> on_server = PlayersListed(server);
  EXPECT_EQ(on_server.size(), static_cast<size_t>(kClients + 1)) << server.Output();
  ExpectNoTrouble(server, "server");
  for (int i = 0; i < kClients; ++i) {
    const std::string who = "c" + std::to_string(i);
    EXPECT_EQ(PlayersListed(*clients[i]), on_server) << who;
    ExpectNoTrouble(*clients[i], who);
  }
  // The relays did lose, duplicate and hold back datagrams both ways.
  for (auto& relay : relays) {
    EXPECT_EQ(relay->Stop(), 0) << relay->Output();
    for (const char* way : {"to-target ", "to-client "})
      for (const char* what : {" dropped=", " duplicated=", " held="})
        EXPECT_GT(CountIn(relay->Output(), way, what), 0) << way << what << "\n" << relay->Output();
  }
  for (auto& client : clients) EXPECT_EQ(client->Quit(), 0) << client->Output();
  EXPECT_EQ(server.Quit(), 0) << server.Output();
}

}  // namespace
