// Joining a hosted match with a second game program on loopback: the
// client connects by address, the server answers and both print their
// lines; refusals (full, banned, map), kicks, spectators, leaving and
// time-outs as both programs see them.
#include <gtest/gtest.h>
#include <signal.h>

#include <string>
#include <vector>

#include "vrl_net_host.h"

namespace {

using vrltest::NetHost;

constexpr int kJoinMs = 20000;
// A server takes an acknowledged datagram equal to one it took from the
// same sender less than this long ago for a resend of it (the transport's
// duplicate marks): a second connect from the same program waits it out.
constexpr useconds_t kSameRequestAgainUs = 7000 * 1000;

// A client program in the menu on `ip`, its name set.
bool StartClient(NetHost& client, const std::string& ip, const std::string& name) {
  if (!client.Start(ip, {}, false)) return false;
  client.Line("name " + name);
  return true;
}

std::string ConnectLine(const NetHost& host) { return "connect " + host.Address().Text(); }

TEST(VrlNetJoin, AClientJoinsAndBothSidesPrintTheirLines) {
  NetHost server, client;
  ASSERT_TRUE(server.Start("127.0.0.201")) << server.Output();
  ASSERT_TRUE(StartClient(client, "127.0.0.202", "joiner")) << client.Output();
  client.Line(ConnectLine(server));
  ASSERT_TRUE(server.WaitFor("console: joiner join the game", kJoinMs)) << server.Output();
  EXPECT_TRUE(server.WaitFor("console: Connection attempt from 127.0.0.202", 1000));
  ASSERT_TRUE(client.WaitFor("console: Server's maxplayers is: 4", kJoinMs)) << client.Output();
  // The server's own player is told to the client as already there.
  EXPECT_TRUE(client.WaitFor("console: player already in the game.", kJoinMs)) << client.Output();

  // Both sides list the remote player with its address.
  const auto info = server.Run("svinfo");
  ASSERT_FALSE(info.empty());
  EXPECT_EQ(info[0], "console: ---svinfo------ m 1");
  bool listed = false;
  for (const std::string& l : info)
    if (l.find("|Player \"joiner\" DXID#") != std::string::npos &&
        l.find(" IP:127.0.0.202 (networked). ") != std::string::npos)
      listed = true;
  EXPECT_TRUE(listed) << server.Output();
  const auto client_info = client.Run("svinfo");
  ASSERT_FALSE(client_info.empty());
  EXPECT_EQ(client_info[0], "console: ---svinfo------ m 2");
  EXPECT_EQ(client.Run("sv?"),
            std::vector<std::string>{"console: 127.0.0.201:" + std::to_string(client.Address().port)});

  // Leaving: the server prints the line at once.
  const size_t mark = server.Lines().size();
  client.Line("disconnect");
  EXPECT_TRUE(server.WaitFor("console: joiner has left the game.", kJoinMs, mark)) << server.Output();
}

TEST(VrlNetJoin, RefusalsShowTheirBox) {
  NetHost server;
  ASSERT_TRUE(server.Start("127.0.0.203")) << server.Output();
  server.Line("sv_maxplayers 2");
  NetHost first, second, banned;
  ASSERT_TRUE(StartClient(first, "127.0.0.204", "first"));
  first.Line(ConnectLine(server));
  ASSERT_TRUE(server.WaitFor("console: first join the game", kJoinMs)) << server.Output();

  // Two slots taken: the next player is refused.
  ASSERT_TRUE(StartClient(second, "127.0.0.205", "second"));
  second.Line(ConnectLine(server));
  EXPECT_TRUE(second.WaitFor("box: Disconnected from server | Server is full | ", kJoinMs)) << second.Output();
  EXPECT_TRUE(server.WaitFor("console: Connection attempt from 127.0.0.205. Dropped by sv_maxplayers", 1000));

  // A banned address is refused whatever it asks for.
  server.Line("sv_maxplayers 8");
  server.Line("banplayer 1");
  ASSERT_TRUE(server.WaitFor("console: first was banned (127.0.0.204)", kJoinMs)) << server.Output();
  EXPECT_TRUE(first.WaitFor("box: Disconnected from server | You was kicked by server | ", kJoinMs)) << first.Output();
  usleep(kSameRequestAgainUs);
  first.Line(ConnectLine(server));
  EXPECT_TRUE(first.WaitFor("box: Disconnected from server | Your are banned at this server | ", kJoinMs))
      << first.Output();
  EXPECT_TRUE(server.WaitFor("console: 127.0.0.204  dropped by ban.", 1000)) << server.Output();
  // Nor does it get in by joining as a player or a spectator without the
  // request, from any port.
  server.Line("sv_allowspectators 1");
  const size_t mark = server.Lines().size();
  server.Probe("127.0.0.204", {"--wait", "500", "reliable:" + vrltest::NewPlayerHex("sneak")});
  server.Probe("127.0.0.204", {"--wait", "500", "reliable:" + vrltest::SpectatorJoinHex("sneak")});
  int refusals = 0;
  for (const std::string& l : server.LinesSince(mark)) refusals += l == "console: 127.0.0.204  dropped by ban.";
  EXPECT_EQ(refusals, 2) << server.Output();
  const auto info = server.Run("svinfo");
  for (const std::string& l : info) {
    EXPECT_EQ(l.find("first"), std::string::npos) << l;
    EXPECT_EQ(l.find("sneak"), std::string::npos) << l;
  }
}

TEST(VrlNetJoin, KickRemovesThePlayerAtOnce) {
  NetHost server, client;
  ASSERT_TRUE(server.Start("127.0.0.206")) << server.Output();
  ASSERT_TRUE(StartClient(client, "127.0.0.207", "kicked"));
  client.Line(ConnectLine(server));
  ASSERT_TRUE(server.WaitFor("console: kicked join the game", kJoinMs)) << server.Output();
  EXPECT_EQ(server.Run("kickplayer 0"), std::vector<std::string>{"console: Cannot kick local players."});
  EXPECT_EQ(server.Run("kickplayer 9"), std::vector<std::string>{"console: no such player with playerid=9"});
  EXPECT_EQ(server.Run("kickplayer 1"), std::vector<std::string>{"console: kicked was kicked."});
  // The slot is empty on the server at once.
  EXPECT_EQ(server.Run("kickplayer 1"), std::vector<std::string>{"console: no such player with playerid=1"});
  EXPECT_TRUE(client.WaitFor("box: Disconnected from server | You was kicked by server | ", kJoinMs))
      << client.Output();
  EXPECT_EQ(client.Run("kickplayer 1"), std::vector<std::string>{"console: Use this command in the match."});
}

TEST(VrlNetJoin, ASpectatorJoinsAndLeaves) {
  NetHost server, client;
  ASSERT_TRUE(server.Start("127.0.0.208")) << server.Output();
  ASSERT_TRUE(StartClient(client, "127.0.0.209", "watcher"));
  client.Line("spectator 1");
  // Not allowed yet: refused with the reason.
  client.Line(ConnectLine(server));
  EXPECT_TRUE(client.WaitFor("box: Disconnected from server | Server does not allow spectators. | ", kJoinMs))
      << client.Output();
  server.Line("sv_allowspectators 1");
  usleep(kSameRequestAgainUs);
  const size_t mark = server.Lines().size();
  client.Line(ConnectLine(server));
  ASSERT_TRUE(server.WaitFor("console: watcher joined as spectator.", kJoinMs, mark)) << server.Output();
  client.Line("disconnect");
  EXPECT_TRUE(server.WaitFor("console: Spectator watcher disconnected.", kJoinMs, mark)) << server.Output();
}

TEST(VrlNetJoin, AKilledClientIsDroppedByTimeoutInFifteenSeconds) {
  NetHost server;
  ASSERT_TRUE(server.Start("127.0.0.210")) << server.Output();
  {
    NetHost client;
    ASSERT_TRUE(StartClient(client, "127.0.0.211", "victim"));
    client.Line(ConnectLine(server));
    ASSERT_TRUE(server.WaitFor("console: victim join the game", kJoinMs)) << server.Output();
    kill(client.Pid(), SIGKILL);
    // 751 silent frames of 20 ms, checked once per clock second.
    const int64_t start = netkit::NowMs();
    ASSERT_TRUE(server.WaitFor("console: victim dropped by timeout.", 30000)) << server.Output();
    const int64_t took = netkit::NowMs() - start;
    EXPECT_GE(took, 14000);
    EXPECT_LE(took, 20000);
  }
}

TEST(VrlNetJoin, TheHostLeavingEndsTheClientsGame) {
  NetHost server, client;
  ASSERT_TRUE(server.Start("127.0.0.212")) << server.Output();
  ASSERT_TRUE(StartClient(client, "127.0.0.213", "stayer"));
  client.Line(ConnectLine(server));
  ASSERT_TRUE(server.WaitFor("console: stayer join the game", kJoinMs)) << server.Output();
  ASSERT_TRUE(client.WaitFor("console: Server's maxplayers is: 4", kJoinMs)) << client.Output();
  server.Line("disconnect");
  EXPECT_TRUE(client.WaitFor("box: Disconnected from server | The game host has left | ", kJoinMs)) << client.Output();
  EXPECT_EQ(client.Run("svinfo"), std::vector<std::string>{"console: ---svinfo------ m 0"});
}

}  // namespace
