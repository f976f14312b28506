// A spectator whose program is gone without its leave reaching the server
// comes back from the same address and port (the fixed game port): its
// program was killed and started again, or its leave was lost on the way
// (a relay between it and the server stopped while it left, and a new one
// started in its place). The server still lists the spectator there when
// the new join comes. As a player it is in the match within ten seconds,
// the spectator there gone; as a spectator it takes the entry over. A
// player's program killed and started again there joins at once too.
#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "vrl_net_host.h"

namespace {

using vrltest::NetHost;

constexpr int kReturnJoinMs = 20000;
// How long the comeback may take, from its connect to the server's line.
constexpr int64_t kReturnComebackMs = 10000;

// The client on `ip` (on `port`, 0: a free one) named `name`, in the menu,
// joining as a spectator when `spectator`.
bool ReturnStartClient(NetHost& client, const std::string& ip, uint16_t port, const std::string& name, bool spectator) {
  if (port != 0) client.StartThrough({}, port);
  if (!client.Start(ip, {}, false)) return false;
  client.Line("name " + name);
  client.Line(std::string("spectator ") + (spectator ? "1" : "0"));
  return true;
}

// A relay on `listen` that passes everything on to the server from `via`.
bool ReturnStartRelay(netkit::ChildProcess& relay, const vrltest::TempDir& dir, const std::string& file,
                      const netkit::Endpoint& listen, const netkit::Endpoint& via, const NetHost& server) {
  return relay.Start({vrltest::NetToolPath("net_relay"), "--listen", listen.Text(), "--via", via.Text(), "--target",
                      server.Address().Text()},
                     {}, dir / file) &&
         relay.WaitForText("relay listen=", 10000);
}

size_t ReturnLinesCount(const std::vector<std::string>& lines, const std::string& line) {
  size_t n = 0;
  for (const std::string& l : lines) n += l == line;
  return n;
}

// The players the server lists under `name` (its "svinfo" lines); two
// players of one name count twice.
size_t ReturnPlayersNamed(NetHost& server, const std::string& name) {
  size_t n = 0;
  for (const std::string& l : server.Run("svinfo")) n += l.find("|Player \"" + name + "\" DXID#") != std::string::npos;
  return n;
}

TEST(VrlNetSpectatorReturn, ASpectatorGoneWithoutItsLeaveComesBackAtOnce) {
  NetHost server;
  ASSERT_TRUE(server.Start("127.0.65.1")) << server.Output();
  server.Run("sv_allowspectators 1");
  const struct {
    const char* what;
    bool killed;  // else its leave is lost
    bool as_player;
    const char* ip;
  } cases[] = {
      {"killed, back as a player", true, true, "127.0.65.2"},
      {"killed, back as a spectator", true, false, "127.0.65.3"},
      {"its leave lost, back as a player", false, true, "127.0.65.4"},
  };
  int n = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string name = "eye" + std::to_string(++n);
    const std::string left = "console: Spectator " + name + " disconnected.";
    vrltest::TempDir dir;
    // The relay's two ends when the leave is lost: the client sends to
    // `listen`, the server hears `via`.
    const std::string relay_ip = "127.0.66." + std::to_string(2 * n);
    const netkit::Endpoint listen{relay_ip, netkit::FreePort(relay_ip)};
    const std::string via_ip = "127.0.66." + std::to_string(2 * n + 1);
    const netkit::Endpoint via{via_ip, netkit::FreePort(via_ip)};
    netkit::ChildProcess relay;
    if (!c.killed) {
      ASSERT_TRUE(ReturnStartRelay(relay, dir, "relay1.txt", listen, via, server));
    }
    const std::string target = c.killed ? server.Address().Text() : listen.Text();

    auto first = std::make_unique<NetHost>();
    ASSERT_TRUE(ReturnStartClient(*first, c.ip, 0, name, true)) << first->Output();
    size_t mark = server.Lines().size();
    first->Line("connect " + target);
    ASSERT_TRUE(server.WaitFor("console: " + name + " joined as spectator.", kReturnJoinMs, mark))
        << server.Output() << first->Output();

    std::unique_ptr<NetHost> again;
    if (c.killed) {
      const uint16_t port = first->Address().port;
      kill(first->Pid(), SIGKILL);
      for (int64_t end = netkit::NowMs() + 10000; first->Running() && netkit::NowMs() < end;) usleep(10000);
      again = std::make_unique<NetHost>();
      ASSERT_TRUE(ReturnStartClient(*again, c.ip, port, name, !c.as_player)) << again->Output();
    } else {
      // The relay stops, the spectator leaves into nothing, and a relay
      // with the same two ends takes the old one's place.
      EXPECT_EQ(relay.Stop(), 0);
      first->Run("disconnect");
      ASSERT_TRUE(ReturnStartRelay(relay, dir, "relay2.txt", listen, via, server));
      first->Line("spectator 0");
    }
    NetHost& back = again ? *again : *first;
    // The server still lists the spectator, which its new program (or the
    // relay) keeps answering for.
    ASSERT_EQ(ReturnLinesCount(server.LinesSince(mark), left), 0u) << "the spectator was gone before its comeback";
    mark = server.Lines().size();
    const int64_t asked = netkit::NowMs();
    back.Line("connect " + target);
    const std::string joined = "console: " + name + (c.as_player ? " join the game" : " joined as spectator.");
    const bool in = server.WaitFor(joined, static_cast<int>(kReturnComebackMs), mark);
    std::printf("%s: in after %lld ms\n", c.what, static_cast<long long>(netkit::NowMs() - asked));
    EXPECT_TRUE(in) << server.Output() << back.Output();
    if (!in) continue;
    const std::vector<std::string> since = server.LinesSince(mark);
    // One address and port is one peer: a player there ends the spectator,
    // a spectator takes the entry over.
    EXPECT_EQ(ReturnLinesCount(since, left), c.as_player ? 1u : 0u) << server.Output();
    // The comeback is in the match: it is told the server's own player.
    EXPECT_TRUE(back.WaitForPlayerTold("player", kReturnJoinMs)) << back.Output();
    if (c.as_player) {
      EXPECT_EQ(vrltest::PlayersListed(server).count(name), 1u) << server.Output();
    }
    back.Line("disconnect");
    EXPECT_TRUE(
        server.WaitForAny({"console: " + name + " has left the game.", left}, kReturnJoinMs, mark + since.size()))
        << server.Output();
    EXPECT_EQ(back.Quit(), 0);
    if (relay.Running()) {
      EXPECT_EQ(relay.Stop(), 0);
    }
  }
  EXPECT_EQ(server.Quit(), 0);
}

// A player's program killed and started again on the same address and
// port: the new program draws a new join token, so the server takes its
// join for the program started again, not for a resend of the old join,
// under the same name or another. The old player is dropped and the new
// one is in the match within ten seconds, listed once; on a full server
// too, where the old player's slot is the new program's.
TEST(VrlNetSpectatorReturn, APlayersProgramKilledAndStartedAgainJoinsAtOnce) {
  const struct {
    const char* name;
    bool renamed;
    bool full;  // the server's own player and this one fill it
  } cases[] = {
      {"as the same player", false, false},
      {"under another name", true, false},
      {"on a full server", false, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    NetHost server;
    ASSERT_TRUE(server.Start("127.0.67.1")) << server.Output();
    if (c.full) server.Run("sv_maxplayers 2");
    const std::string ip = "127.0.67.2", name = "comeback";
    const std::string joined = "console: " + name + " join the game";
    const std::string dropped = "console: " + name + " dropped by timeout.";

    auto first = std::make_unique<NetHost>();
    ASSERT_TRUE(ReturnStartClient(*first, ip, 0, name, false)) << first->Output();
    size_t mark = server.Lines().size();
    first->Line("connect " + server.Address().Text());
    ASSERT_TRUE(server.WaitFor(joined, kReturnJoinMs, mark)) << server.Output() << first->Output();
    ASSERT_TRUE(first->WaitForPlayerTold("player", kReturnJoinMs)) << first->Output();
    const uint16_t port = first->Address().port;
    kill(first->Pid(), SIGKILL);
    for (int64_t end = netkit::NowMs() + 10000; first->Running() && netkit::NowMs() < end;) usleep(10000);
    ASSERT_FALSE(first->Running());

    NetHost again;
    const std::string new_name = c.renamed ? "renamed" : name;
    ASSERT_TRUE(ReturnStartClient(again, ip, port, new_name, false)) << again.Output();
    // The server still lists the killed program's player.
    ASSERT_EQ(ReturnLinesCount(server.LinesSince(mark), dropped), 0u) << "the player was dropped before its comeback";
    ASSERT_EQ(ReturnPlayersNamed(server, name), 1u) << server.Output();
    mark = server.Lines().size();
    const int64_t asked = netkit::NowMs();
    again.Line("connect " + server.Address().Text());
    const std::string back = "console: " + new_name + " join the game";
    const bool in = server.WaitFor(back, static_cast<int>(kReturnComebackMs), mark);
    std::printf("a player's program started again %s: in after %lld ms\n", c.name,
                static_cast<long long>(netkit::NowMs() - asked));
    ASSERT_TRUE(in) << server.Output() << again.Output();
    const std::vector<std::string> since = server.LinesSince(mark);
    EXPECT_EQ(ReturnLinesCount(since, dropped), 1u) << server.Output();
    EXPECT_TRUE(again.WaitForPlayerTold("player", kReturnJoinMs)) << again.Output();
    EXPECT_EQ(ReturnPlayersNamed(server, new_name), 1u) << server.Output();
    if (c.renamed) {
      EXPECT_EQ(ReturnPlayersNamed(server, name), 0u) << server.Output();
    }

    again.Line("disconnect");
    EXPECT_TRUE(server.WaitFor("console: " + new_name + " has left the game.", kReturnJoinMs, mark + since.size()))
        << server.Output();
    EXPECT_EQ(ReturnPlayersNamed(server, new_name), 0u) << server.Output();
    EXPECT_EQ(again.Quit(), 0);
    EXPECT_EQ(server.Quit(), 0);
  }
}

}  // namespace
