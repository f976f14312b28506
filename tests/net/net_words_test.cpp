// The transport's console words and the lines a server's new game prints.
#include <gtest/gtest.h>

#include "game/net/net_state.h"
#include "game/net/socket_errors.h"
#include "game/world/ports/net_port.h"
#include "game/world/state/game_vars.h"
#include "game/world/state/match_state.h"
#include "tests/net/net_fixture.h"

namespace vrltest {
namespace {

// Types console lines through Say, or calls the transport directly, then compares the lines
// printed with the endpoint and Net() state left behind. The fixture resets the network before
// each test, but the cases and commands inside one test share state, so their order matters. The
// scripted socket stands in throughout, except where sv_port moves the endpoint to a real loopback
// socket.
class NetWords : public NetTest {};

// Refused text returns false, stores nothing and prints nothing. A repeated address still returns
// true, but it prints a notice and the list stays at one entry.
TEST_F(NetWords, TheBanListHoldsDottedAddressesOnce) {
  const uint64_t before = vrl::ConsoleLinesPrinted();
  EXPECT_FALSE(vrl::AddBan("not an address"));
  EXPECT_FALSE(vrl::AddBan("1.2.3"));
  EXPECT_FALSE(vrl::AddBan("1.2.3.4; rm"));
  EXPECT_TRUE(vrl::Net().BanList.empty());
  EXPECT_EQ(PrintedSince(before), Lines{});
  EXPECT_TRUE(vrl::AddBan("10.0.0.9"));
  EXPECT_TRUE(vrl::IsBanned("10.0.0.9"));
  // Starts with the banned text, so a prefix comparison would wrongly match it.
  EXPECT_FALSE(vrl::IsBanned("10.0.0.90"));
  EXPECT_TRUE(vrl::AddBan("10.0.0.9"));
  EXPECT_EQ(vrl::Net().BanList.size(), 1u);
  EXPECT_EQ(PrintedSince(before), Lines{"^310.0.0.9 ^7 already banned."});
}

TEST_F(NetWords, EachWordPrintsItsLines) {
  vrl::Net().LocalAddressText = "192.168.1.5";
  vrl::Net().HostAddressText = "10.1.2.3";
  vrl::UdpEndpoint().BytesOutTotal = 1234;
  vrl::UdpEndpoint().BytesInTotal = 56;
  EXPECT_EQ(Say("ipaddress"), Lines{"^5IPAddress:  ^7 Local: ^5192.168.1.5  ^7External: ^510.1.2.3"});
  EXPECT_EQ(Say("traffic"), (Lines{"Out: 1234", "In:  56"}));
  // Each pr or ps flips its flag. The first pr disables and the first ps enables, so this sequence
  // relies on pr being on and ps off after the fixture's setup.
  EXPECT_EQ(Say("pr"), Lines{"^5PR DISABLED"});
  EXPECT_EQ(vrl::Net().pr, 0);
  EXPECT_EQ(Say("pr"), Lines{"^5PR ENABLED"});
  EXPECT_EQ(vrl::Net().pr, 1);
  EXPECT_EQ(Say("ps"), Lines{"^5PS ENABLED"});
  EXPECT_EQ(vrl::Net().ps, 1);
  EXPECT_EQ(Say("ps"), Lines{"^5PS DISABLED"});
  EXPECT_EQ(vrl::Net().ps, 0);
}

TEST_F(NetWords, SvPortRefusesWhatItMayNotSet) {
  vrl::UdpEndpoint().LocalPort = 29991;
  const struct {
    vrl::NetRole role;
    const char* line;
    Lines printed;
  } cases[] = {
      {vrl::NetRole::kLocal, "sv_port", {"sv_port is \"29991\""}},
      {vrl::NetRole::kLocal, "SV_PORT", {"sv_port is \"29991\""}},
      {vrl::NetRole::kLocal, "sv_port abc", {}},
      {vrl::NetRole::kLocal, "sv_port 29990", {"Invalid value (1024-65535, not 29990)"}},
      {vrl::NetRole::kLocal, "sv_port 1023", {"Invalid value (1024-65535, not 29990)"}},
      {vrl::NetRole::kLocal, "sv_port 65536", {"Invalid value (1024-65535, not 29990)"}},
      {vrl::NetRole::kServer, "sv_port 30000", {"You able to change port only with inactive network (at mainmenu)."}},
      {vrl::NetRole::kClient, "sv_port 30000", {"You able to change port only with inactive network (at mainmenu)."}},
  };
  // 1023 and 65536 sit just outside the range, while 29990 is inside it but excluded. 65536 would
  // become 0 in 16 bits, so the check has to see the unnarrowed number. Whatever is printed, the
  // port must still be 29991.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.line);
    vrl::SetNetworkRole(c.role);
    EXPECT_EQ(Say(c.line), c.printed);
    EXPECT_EQ(vrl::UdpEndpoint().LocalPort, 29991);
  }
}

// The port moves to a new socket (bound on loopback here, so that the
// test needs no free port on every interface).
TEST_F(NetWords, SvPortMovesTheEndpoint) {
  vrl::Net().BindAddress = "127.0.0.1";
  vrl::PosixUdpSocket probe;
  const uint16_t taken = HoldLoopbackPort(probe);
  // 0 means no port could be held, and the steps below need one that is really occupied.
  ASSERT_NE(taken, 0);
  // A port another socket holds: nothing is printed, the old socket stays,
  // and the socket's error reaches the exception handler from the next
  // pass of the main loop.
  EXPECT_EQ(Say("sv_port " + std::to_string(taken)), Lines{});
  EXPECT_EQ(vrl::UdpEndpoint().LocalPort, 29991);
  // The failed open is reported here, not by the command. The poll at the end of the test must not
  // throw, which also shows that this error does not linger.
  EXPECT_THROW(vrl::PollNetwork(vrl::Frame().FrameTime), vrl::SocketError);
  // Frees the port, so the same command now succeeds.
  probe.Close();
  EXPECT_EQ(Say("sv_port " + std::to_string(taken)), Lines{"sv_port is set to \"" + std::to_string(taken) + "\""});
  EXPECT_EQ(vrl::UdpEndpoint().LocalPort, taken);
  EXPECT_EQ(vrl::Net().GamePort, taken);
  // The port it is on already: the socket stays and no error follows.
  const vrl::DatagramSocket* socket = vrl::UdpEndpoint().Socket();
  EXPECT_EQ(Say("sv_port " + std::to_string(taken)), Lines{"sv_port is set to \"" + std::to_string(taken) + "\""});
  // The same pointer shows that the endpoint did not swap its socket for a new one.
  EXPECT_EQ(vrl::UdpEndpoint().Socket(), socket);
  EXPECT_NO_THROW(vrl::PollNetwork(vrl::Frame().FrameTime));
}

TEST_F(NetWords, AServersNewGameTellsItsAddressesAndAPortOtherThanTheDefault) {
  vrl::Net().LocalAddressText = "10.0.0.1";
  vrl::Net().HostAddressText = "10.0.0.1";
  const struct {
    uint16_t port;
    Lines printed;
  } cases[] = {
      {29991, {"^5IPAddress:  ^7 Local: ^510.0.0.1  ^7External: ^510.0.0.1"}},
      {30123, {"^5IPAddress:  ^7 Local: ^510.0.0.1  ^7External: ^510.0.0.1", "^5Port: 30123"}},
  };
  for (const auto& c : cases) {
    vrl::UdpEndpoint().LocalPort = c.port;
    // Both baselines are taken afresh for each case, because printed lines accumulate across the
    // loop.
    const size_t typed = vrl::Console().CommandHistory.size();
    const uint64_t before = vrl::ConsoleLinesPrinted();
    vrl::ServerPortNotice();
    EXPECT_EQ(PrintedSince(before), c.printed);
    // Neither echoed nor kept in the typed-line history, and the flags are
    // clear again.
    EXPECT_EQ(vrl::Console().NoEcho, 0);
    EXPECT_EQ(vrl::Console().NoHistory, 0);
    EXPECT_EQ(vrl::Console().CommandHistory.size(), typed);
  }
}

TEST_F(NetWords, TheHudFiguresAreTheRatesAndTheListLength) {
  auto& e = vrl::UdpEndpoint();
  e.RateIn = 300;
  e.RateOut = 42;
  vrl::Vars().snaps = 3;
  // The vector is a temporary that dies at the end of the statement, so its pointer is good only
  // during the call.
  vrl::QueueMessage(std::vector<uint8_t>{0x2A}.data(), 1, "10.0.0.2", 1, 1);
  vrl::QueueMessage(std::vector<uint8_t>{0x2A}.data(), 1, "10.0.0.3", 1, 1);
  vrl::FlushQueue();
  const vrl::NetTraffic t = vrl::TrafficFigures();
  EXPECT_EQ(t.rate_in, 300);
  EXPECT_EQ(t.rate_out, 42);
  // One message to each of two addresses, then a flush, gives 2.
  EXPECT_EQ(t.awaiting, 2);
}

}  // namespace
}  // namespace vrltest
