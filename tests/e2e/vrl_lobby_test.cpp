// The real program against a small lobby written in the test: the version
// check and the game list with its rows pinged, a server's registration
// and the invitation the lobby passes on, the console words, and a lobby
// that breaks its framing or resets the connection.
#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "fake_lobby.h"
#include "run_program.h"
#include "tests/tools/net_probe_process.h"
#include "tests/tools/net_probe_udp.h"
#include "tests/tools/net_probe_wire.h"

namespace {

using vrltest::FakeLobby;
using vrltest::LobbyReply;

constexpr int kLobbyWaitMs = 30000;

// The game program with the lobby's address in its set-up file.
class LobbyProgram {
 public:
  bool Start(const std::string& ip, const std::string& lobby_ip, const FakeLobby& lobby,
             const std::vector<std::string>& args, const std::string& autoexec = "") {
    home_ = vrltest::CopyBase(dir_);
    std::ofstream(home_ + "/vrlsetup.ini", std::ios::app)
        << "\n[orbana]\naddress=" << lobby_ip << "\nport=" << lobby.Port() << "\n";
    if (!autoexec.empty()) std::ofstream(home_ + "/autoexec.cfg") << autoexec;
    std::vector<std::string> argv = {vrltest::BinaryDir() + "/game/vrl", "+nosound"};
    argv.insert(argv.end(), args.begin(), args.end());
    std::map<std::string, std::string> env = vrltest::OwnAddress(ip);
    env.insert({{"SDL_AUDIODRIVER", "dummy"}, {"VRL_HOME", home_}, {"VRL_VIDEO", "null"}});
    return vrl_.Start(argv, env, dir_ / "out.txt", dir_.Path());
  }
  void Line(const std::string& line) { vrl_.WriteLine(line); }
  std::vector<std::string> Lines() const {
    vrltest::ProgramRun r;
    r.out = vrl_.Output();
    return r.Lines();
  }
  bool WaitFor(const std::string& line, int timeout_ms = kLobbyWaitMs) const {
    const int64_t end = netkit::NowMs() + timeout_ms;
    do {
      for (const std::string& l : Lines())
        if (l == line) return true;
      usleep(10000);
    } while (netkit::NowMs() < end);
    return false;
  }
  int Count(const std::string& line) const {
    int n = 0;
    for (const std::string& l : Lines()) n += l == line ? 1 : 0;
    return n;
  }
  std::string Output() const { return vrl_.Output(); }
  int Quit() {
    Line("quit");
    return vrl_.Wait(30000);
  }

 private:
  vrltest::TempDir dir_;
  std::string home_;
  netkit::ChildProcess vrl_;
};

// Waits for a datagram at `port` holding a message that starts with `kind`.
bool ReceiveMessage(netkit::UdpPort& port, uint8_t kind, int timeout_ms, std::string& seen) {
  const int64_t end = netkit::NowMs() + timeout_ms;
  const std::string wanted = " msg=" + netkit::Hex(&kind, 1);
  while (netkit::NowMs() < end) {
    netkit::Bytes data;
    netkit::Endpoint from;
    if (!port.Receive(data, from, 200)) continue;
    const std::string line = netkit::Describe(data);
    seen += from.Text() + " " + line + "\n";
    if (line.find(wanted) != std::string::npos) return true;
  }
  return false;
}

TEST(VrlLobby, AClientChecksTheVersionAndPingsTheListedGames) {
  const std::string lobby_ip = "127.200.39.1", game_ip = "127.200.39.2", client_ip = "127.200.39.3";
  FakeLobby lobby;
  ASSERT_TRUE(lobby.Start(lobby_ip));
  // The listed game's address: a port of the test's, on the number the
  // client's endpoint uses, so the client's ping reaches it.
  netkit::UdpPort listed;
  ASSERT_TRUE(listed.Open({game_ip, 0}));
  const uint16_t port = listed.Local().port;
  LobbyProgram client;
  ASSERT_TRUE(client.Start(client_ip, lobby_ip, lobby, {"+orbana"}));
  ASSERT_TRUE(lobby.WaitForRequest("?V", kLobbyWaitMs)) << client.Output();
  client.Line("sv_port " + std::to_string(port));
  ASSERT_TRUE(client.WaitFor("console: sv_port is set to \"" + std::to_string(port) + "\"")) << client.Output();
  // A version in two writes is still one reply: the list is asked for.
  ASSERT_TRUE(lobby.Send({"V07", std::string("5x") + '\0'}));
  ASSERT_TRUE(lobby.WaitForRequest("?G", kLobbyWaitMs)) << client.Output();
  // Garbage, a bad row and a good one cut across writes, then the end.
  const std::string good = LobbyReply("L" + game_ip + "\rListed game\rdm2\r0\r1\r8");
  ASSERT_TRUE(lobby.Send({std::string("\x01\x02\0\0Z\0", 6), LobbyReply("L10.0.0.300\rbad\rdm2\r0\r1\r8"),
                          good.substr(0, 7), good.substr(7, 12), good.substr(19), LobbyReply("E")}));
  std::string seen;
  EXPECT_TRUE(ReceiveMessage(listed, 0x48, kLobbyWaitMs, seen)) << seen << client.Output();
  client.Line("qnum");
  ASSERT_TRUE(lobby.WaitForRequest("?S", kLobbyWaitMs)) << client.Output();
  ASSERT_TRUE(lobby.Send({LobbyReply("S7")}));
  EXPECT_TRUE(client.WaitFor("console: Current orbana clients: 7")) << client.Output();
  client.Line("proxy 10.1.2.3");
  EXPECT_TRUE(lobby.WaitForRequest("?X10.1.2.3", kLobbyWaitMs)) << client.Output();
  client.Line("disconnect");
  EXPECT_TRUE(lobby.WaitForClose(kLobbyWaitMs)) << client.Output();
  EXPECT_EQ(client.Quit(), 0);
}

// A server on the lobby has the default game port, and invites players at
// that port: the tests of both need it free on their addresses.

TEST(VrlLobby, AServerRegistersAndInvitesThePlayerTheLobbyNames) {
  const std::string lobby_ip = "127.200.39.11", server_ip = "127.200.39.12", player_ip = "127.200.39.13";
  if (const std::string why = vrltest::DefaultPortHeld({server_ip, player_ip}); !why.empty()) GTEST_SKIP() << why;
  FakeLobby lobby;
  ASSERT_TRUE(lobby.Start(lobby_ip));
  LobbyProgram server, player;
  ASSERT_TRUE(
      server.Start(server_ip, lobby_ip, lobby, {"+orbana", "+map", "dm2"}, "sv_hostname LobbyHost\nsv_maxplayers 6\n"));
  ASSERT_TRUE(lobby.WaitForRequest("?P0", kLobbyWaitMs)) << server.Output();
  ASSERT_TRUE(lobby.WaitForRequest("?R", kLobbyWaitMs)) << server.Output();
  // The registration: six requests in order, after the map's own.
  std::vector<std::string> requests;
  for (int i = 0; i < 300; ++i) {
    requests = lobby.Requests();
    if (!requests.empty() && requests.back().rfind("?P", 0) == 0 && requests.size() >= 6) break;
    usleep(10000);
  }
  ASSERT_GE(requests.size(), 6u) << server.Output();
  const std::vector<std::string> last6(requests.end() - 6, requests.end());
  EXPECT_EQ(last6, (std::vector<std::string>{"?R", "?NLobbyHost", "?mdm2", "?C1", "?M6", "?P0"}));
  EXPECT_EQ(std::count(requests.begin(), requests.end(), "?V"), 0);
  ASSERT_TRUE(lobby.Send({LobbyReply("r")}));
  EXPECT_TRUE(server.WaitFor("console: ORBANA: Your server successfully registered. Please wait for players."))
      << server.Output();
  // The player waits in the menu on the default game port; the lobby passes
  // its address on, the server invites it and it joins.
  ASSERT_TRUE(player.Start(player_ip, lobby_ip, lobby, {}, "name lobbyguest\nsv_port 29991\n"));
  player.Line("echo ready");
  ASSERT_TRUE(player.WaitFor("console: ready")) << player.Output();
  ASSERT_TRUE(lobby.Send({LobbyReply("x" + player_ip)}));
  EXPECT_TRUE(server.WaitFor("console: orbana ipinvite for:" + player_ip)) << server.Output();
  EXPECT_TRUE(server.WaitFor("console: lobbyguest join the game")) << server.Output() << player.Output();
  // An address that is no address is not used.
  ASSERT_TRUE(lobby.Send({LobbyReply("x999.1.1.1"), LobbyReply("S3")}));
  EXPECT_TRUE(server.WaitFor("console: Current orbana clients: 3")) << server.Output();
  EXPECT_EQ(server.Count("console: orbana ipinvite for:999.1.1.1"), 0);
  // A reset connection during play is reported on the console.
  lobby.Reset();
  EXPECT_TRUE(server.WaitFor("console: ORBANA: Connection to ORBANA lost...")) << server.Output();
  EXPECT_EQ(player.Quit(), 0);
  EXPECT_EQ(server.Quit(), 0);
}

TEST(VrlLobby, AHostileLobbyNeitherFloodsTheNetworkNorEndsTheHostedMatch) {
  const std::string lobby_ip = "127.200.39.31", server_ip = "127.200.39.32";
  if (const std::string why = vrltest::DefaultPortHeld({server_ip, "127.200.40.1"}); !why.empty()) GTEST_SKIP() << why;
  FakeLobby lobby;
  ASSERT_TRUE(lobby.Start(lobby_ip));
  LobbyProgram server;
  ASSERT_TRUE(server.Start(server_ip, lobby_ip, lobby, {"+orbana", "+map", "dm2"}));
  ASSERT_TRUE(lobby.WaitForRequest("?P0", kLobbyWaitMs)) << server.Output();
  // Players the lobby names, listening at the game port the server invites
  // them at (a server on the lobby always has 29991).
  constexpr int kPlayers = 20, kRounds = 100;
  std::vector<std::unique_ptr<netkit::UdpPort>> players;
  for (int i = 0; i < kPlayers; ++i) {
    players.push_back(std::make_unique<netkit::UdpPort>());
    ASSERT_TRUE(players.back()->Open({"127.200.40." + std::to_string(i + 1), 29991})) << players.back()->Error();
  }
  // A version reply nobody asked for changes nothing.
  ASSERT_TRUE(lobby.Send({LobbyReply("V076")}));
  // A flood of invitation requests in one write, then a reply to wait for.
  std::string flood;
  for (int round = 0; round < kRounds; ++round)
    for (int i = 0; i < kPlayers; ++i) flood += LobbyReply("x127.200.40." + std::to_string(i + 1));
  const int64_t start = netkit::NowMs();
  ASSERT_TRUE(lobby.Send({flood, LobbyReply("S9")}));
  ASSERT_TRUE(server.WaitFor("console: Current orbana clients: 9")) << server.Output();
  const int64_t seconds = (netkit::NowMs() - start) / 1000 + 1;
  int total = 0;
  for (auto& p : players) {
    int invitations = 0;
    netkit::Bytes in;
    netkit::Endpoint from;
    while (p->Receive(in, from, 100))
      if (netkit::Describe(in).find(" msg=4e00") != std::string::npos) ++invitations;
    // One per address in five seconds.
    EXPECT_LE(invitations, 1 + seconds / 5) << p->Local().Text();
    total += invitations;
  }
  EXPECT_GE(total, 1);
  EXPECT_LE(total, 4 * seconds);
  int lines = 0;
  for (const std::string& l : server.Lines()) lines += l.rfind("console: orbana ipinvite for:", 0) == 0 ? 1 : 0;
  EXPECT_EQ(lines, total);
  EXPECT_EQ(server.Count("console: ORBANA: invitation requests arrive too fast; some are ignored."), 1);
  // The match and the lobby connection went on through all of it; the
  // version asked for from the console, when refused, ends the game with
  // a line.
  EXPECT_TRUE(lobby.Connected()) << server.Output();
  const size_t before = lobby.Requests().size();
  server.Line("qver");
  ASSERT_TRUE(lobby.WaitForRequest("?V", kLobbyWaitMs, before)) << server.Output();
  ASSERT_TRUE(lobby.Send({LobbyReply("V076")}));
  EXPECT_TRUE(server.WaitFor("console: ORBANA: the lobby requires another game version (076); the game ends."))
      << server.Output();
  EXPECT_TRUE(lobby.WaitForClose(kLobbyWaitMs)) << server.Output();
  EXPECT_EQ(server.Quit(), 0);
}

// A bot that enters a registered server's game changes the player count
// of its entry at the lobby.
TEST(VrlLobby, ABotEnteringARegisteredServerUpdatesItsPlayerCount) {
  const std::string lobby_ip = "127.200.39.101", server_ip = "127.200.39.102";
  FakeLobby lobby;
  ASSERT_TRUE(lobby.Start(lobby_ip));
  LobbyProgram server;
  ASSERT_TRUE(server.Start(server_ip, lobby_ip, lobby, {"+orbana", "+map", "dm2"}, "sv_maxplayers 6\n"));
  ASSERT_TRUE(lobby.WaitForRequest("?C1", kLobbyWaitMs)) << server.Output();
  ASSERT_TRUE(lobby.Send({LobbyReply("r")}));
  ASSERT_TRUE(server.WaitFor("console: ORBANA: Your server successfully registered. Please wait for players."))
      << server.Output();
  server.Line("d_add");
  ASSERT_TRUE(server.WaitFor("console: debug_ join the game")) << server.Output();
  EXPECT_TRUE(lobby.WaitForRequest("?C2", kLobbyWaitMs)) << server.Output();
  EXPECT_EQ(server.Quit(), 0);
}

TEST(VrlLobby, ALobbyThatBreaksItsFramingIsLeftWithOneLine) {
  const std::string lobby_ip = "127.200.39.21", client_ip = "127.200.39.22";
  FakeLobby lobby;
  ASSERT_TRUE(lobby.Start(lobby_ip));
  LobbyProgram client;
  ASSERT_TRUE(client.Start(client_ip, lobby_ip, lobby, {"+orbana"}));
  ASSERT_TRUE(lobby.WaitForRequest("?V", kLobbyWaitMs)) << client.Output();
  ASSERT_TRUE(lobby.Send({std::string(700, 'L'), std::string(700, 'L')}));
  EXPECT_TRUE(lobby.WaitForClose(kLobbyWaitMs)) << client.Output();
  const std::string line = "console: ORBANA: the lobby at " + lobby_ip + ":" + std::to_string(lobby.Port()) +
                           " sent a reply longer than 1024 bytes; connection closed.";
  EXPECT_TRUE(client.WaitFor(line)) << client.Output();
  EXPECT_EQ(client.Count(line), 1);
  EXPECT_EQ(client.Quit(), 0);
}

}  // namespace
