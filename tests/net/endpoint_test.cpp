// The UDP endpoint: counters and rates, the on/off switch, datagrams too
// large to take, socket failures as the exception handler knows them, and
// the real socket on loopback.
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>

#include "game/net/net_services.h"
#include "game/net/net_state.h"
#include "game/net/socket_errors.h"
#include "tests/net/net_fixture.h"

namespace vrltest {
namespace {

using Bytes = std::vector<uint8_t>;

class Endpoint : public NetTest {};

TEST_F(Endpoint, RatesAreTheBytesOfThe500MsIntervalTimesTwo) {
  auto& e = vrl::UdpEndpoint();
  e.TimerTick(1000);  // starts the interval
  Script().incoming.push_back(Datagram{Bytes(250, 9), "10.0.0.2", 1});
  Script().incoming.push_back(Datagram{Bytes(250, 9), "10.0.0.2", 1});
  Script().incoming.push_back(Datagram{Bytes(250, 9), "10.0.0.2", 1});
  Script().incoming.push_back(Datagram{Bytes(250, 9), "10.0.0.2", 1});
  while (e.ReadDatagram()) {
  }
  vrl::SendProbe("10.0.0.2", 1, 0);
  e.TimerTick(1400);  // not yet due
  EXPECT_EQ(e.RateIn, 0);
  e.TimerTick(1501);
  EXPECT_EQ(e.RateIn, 2000);
  EXPECT_EQ(e.RateOut, 6);
  EXPECT_EQ(e.RateAverage, 1003);
  EXPECT_EQ(e.BytesInInterval, 0u);
  EXPECT_EQ(e.BytesInTotal, 1000u);
  EXPECT_EQ(e.BytesOutTotal, 3u);
  e.TimerTick(2002);
  EXPECT_EQ(e.RateIn, 0);
  EXPECT_EQ(e.BytesInTotal, 1000u);
}

TEST_F(Endpoint, ASwitchedOffEndpointNeitherSendsNorReceives) {
  auto& e = vrl::UdpEndpoint();
  e.SetActive(0);
  Script().incoming.push_back(Datagram{{4, 0, 2}, "10.0.0.2", 1});
  vrl::PollNetwork(5000);
  vrl::SendProbe("10.0.0.2", 1, 0);
  EXPECT_TRUE(Sent().empty());
  EXPECT_EQ(Script().incoming.size(), 1u);  // left unread
  EXPECT_EQ(e.BytesInTotal, 0u);
  // Sending past the switch still works.
  const uint8_t probe[3] = {4, 0, 2};
  e.SendTo(probe, 3, "10.0.0.2", 1);
  EXPECT_EQ(Sent().size(), 1u);
  e.SetActive(1);
  vrl::PollNetwork(5000);
  EXPECT_EQ(Sent().size(), 2u);  // the probe is answered now
}

TEST_F(Endpoint, DatagramsLargerThanTheLargestBundleAreDroppedUnread) {
  auto& e = vrl::UdpEndpoint();
  Script().incoming.push_back(Datagram{Bytes(253, 0), "10.0.0.2", 1});
  Script().incoming.push_back(Datagram{Bytes(16383, 0), "10.0.0.2", 1});
  Script().incoming.push_back(Datagram{{4, 0, 2}, "10.0.0.3", 2});
  ASSERT_TRUE(e.ReadDatagram());
  EXPECT_EQ(e.OversizedDropped, 2u);
  EXPECT_EQ(e.ReceivedSize, 3u);
  EXPECT_EQ(e.SenderAddress, "10.0.0.3");
  EXPECT_EQ(e.SenderPort, 2);
  uint8_t copy[vrl::kMaxDatagramBytes] = {};
  std::string address;
  uint16_t port = 0;
  EXPECT_EQ(e.TakeDatagram(copy, address, port), 3u);
  EXPECT_EQ(copy[0], 4);
  EXPECT_EQ(copy[3], 0);
}

TEST_F(Endpoint, WhileTheFrameTimerIsHeldAReceivedDatagramSendsTheQueue) {
  for (bool frames_run : {true, false}) {
    SCOPED_TRACE(frames_run);
    Sent().clear();
    vrl::OutgoingQueue().clear();
    vrl::Frame().DXTimer.MayProcess = frames_run;
    vrl::QueueMessage(Bytes{0x48}.data(), 1, "10.0.0.2", 0, 1);
    Arrive({3}, "10.0.0.3", 2);
    EXPECT_EQ(Sent().size(), frames_run ? 0u : 1u);
  }
}

TEST_F(Endpoint, SocketFailuresCarryTheMarkersOfTheExceptionHandler) {
  const struct {
    int error;
    const char* marker;
  } cases[] = {{ETIMEDOUT, "Socket Error 10060"},
               {ECONNREFUSED, "Socket Error 10061"},
               {EADDRNOTAVAIL, "Socket Error 10049"},
               {ENETUNREACH, "Socket Error 10065"},
               {EHOSTUNREACH, "Socket Error 10065"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.marker);
    Script().send_error = c.error;
    vrl::QueueMessage(Bytes{0x48}.data(), 1, "10.0.0.2", 0, 1);
    vrl::QueueMessage(Bytes{0x48}.data(), 1, "10.0.0.3", 0, 1);
    EXPECT_NO_THROW(vrl::FlushQueue()) << "a flush goes through the whole queue";
    try {
      vrl::PollNetwork(vrl::Frame().FrameTime);
      ADD_FAILURE() << "no error thrown";
    } catch (const vrl::SocketError& e) {
      EXPECT_EQ(std::string(e.what()).rfind(c.marker, 0), 0u) << e.what();
      EXPECT_NE(std::string(e.what()).find("10.0.0.2:1"), std::string::npos) << "the first failure is told";
    }
    EXPECT_TRUE(vrl::OutgoingQueue().empty());
    EXPECT_NO_THROW(vrl::PollNetwork(vrl::Frame().FrameTime)) << "told once";
  }
  // A full send buffer loses the datagram quietly; a name is no address.
  Script().send_error = EAGAIN;
  vrl::SendProbe("10.0.0.2", 1, 0);
  EXPECT_NO_THROW(vrl::UdpEndpoint().RaiseSendError());
  Script().send_error = 0;
  vrl::SendProbe("server.example", 1, 0);
  try {
    vrl::UdpEndpoint().RaiseSendError();
    ADD_FAILURE() << "no error thrown";
  } catch (const vrl::SocketError& e) {
    EXPECT_NE(std::string(e.what()).find("async lookup"), std::string::npos);
  }
}

// Start-up's network step with VRL_BIND: the socket on that address, the
// address taken as this host's; "+nonet" leaves the address texts alone;
// an address the socket cannot take is told to the exception handler.
TEST_F(Endpoint, StartNetworkBindsToTheGivenAddressAndTakesItAsThisHosts) {
  const struct {
    const char* bind;
    bool nonet;
    bool opened;
    const char* local;
  } cases[] = {
      {"127.0.0.1", false, true, "127.0.0.1"},
      {"127.0.0.1", true, true, "unchanged"},
      {"300.1.2.3", false, false, "300.1.2.3"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.bind + std::string(c.nonet ? " +nonet" : ""));
    vrl::ResetUdpEndpoint();
    vrl::Net().GamePort = 0;  // any free port
    vrl::Net().BindAddress = c.bind;
    vrl::Net().NoNet = c.nonet ? 1 : 0;
    vrl::Net().LocalAddressText = vrl::Net().HostAddressText = "unchanged";
    vrl::StartNetwork();
    EXPECT_EQ(vrl::UdpEndpoint().EndpointActive, 1);
    EXPECT_EQ(vrl::UdpEndpoint().Socket() != nullptr, c.opened);
    EXPECT_EQ(vrl::Net().LocalAddressText, c.local);
    EXPECT_EQ(vrl::Net().HostAddressText, c.local);
    if (c.opened) {
      EXPECT_NO_THROW(vrl::PollNetwork(0));
    } else {
      try {
        vrl::PollNetwork(0);
        ADD_FAILURE() << "no error told";
      } catch (const vrl::SocketError& e) {
        EXPECT_EQ(std::string(e.what()).rfind("Socket Error 10049", 0), 0u) << e.what();
      }
    }
  }
}

// A port that another program held at start: creating a game is refused,
// with a line and the message box naming the port and the reason; once
// the port is free, the endpoint opens it and the game may be hosted.
TEST_F(Endpoint, HostingNeedsASocketAndOpensOneOnceThePortIsFree) {
  vrl::PosixUdpSocket holder;
  ASSERT_EQ(holder.Open("127.0.0.1", 0), 0);
  sockaddr_in bound{};
  socklen_t length = sizeof bound;
  ASSERT_EQ(::getsockname(holder.Fd(), reinterpret_cast<sockaddr*>(&bound), &length), 0);
  const uint16_t port = ntohs(bound.sin_port);
  vrl::ResetUdpEndpoint();
  vrl::Net().GamePort = port;
  vrl::Net().BindAddress = "127.0.0.1";
  vrl::StartNetwork();
  ASSERT_EQ(vrl::UdpEndpoint().Socket(), nullptr);
  EXPECT_THROW(vrl::PollNetwork(0), vrl::SocketError);

  const std::string line =
      "^1Can't create game: port " + std::to_string(port) + " cannot be opened (Address already in use).";
  for (int attempt = 0; attempt < 2; ++attempt) {
    vrl::PrintState().message_box_shown = 0;
    const uint64_t before = vrl::ConsoleLinesPrinted();
    EXPECT_FALSE(vrl::ServerCanHost());
    EXPECT_EQ(PrintedSince(before), std::vector<std::string>{line});
    EXPECT_EQ(vrl::PrintState().message_box_shown, 1);
    EXPECT_EQ(vrl::PrintState().message_box_title, "Can't create game");
    EXPECT_EQ(vrl::PrintState().message_box_line1, "Port " + std::to_string(port) + " cannot be opened:");
    EXPECT_EQ(vrl::PrintState().message_box_line2, "Address already in use");
    EXPECT_EQ(vrl::UdpEndpoint().Socket(), nullptr);
  }
  holder.Close();
  const uint64_t before = vrl::ConsoleLinesPrinted();
  EXPECT_TRUE(vrl::ServerCanHost());
  ASSERT_NE(vrl::UdpEndpoint().Socket(), nullptr);
  EXPECT_EQ(vrl::UdpEndpoint().LocalPort, port);
  vrl::DatagramSocket* opened = vrl::UdpEndpoint().Socket();
  EXPECT_TRUE(vrl::ServerCanHost());
  EXPECT_EQ(vrl::UdpEndpoint().Socket(), opened) << "an open socket is kept";
  EXPECT_TRUE(PrintedSince(before).empty());
  EXPECT_NO_THROW(vrl::PollNetwork(0));
}

// The real socket on loopback: datagrams both ways, the sender's address
// and port, and a datagram too large for the receive area.
TEST(PosixSocket, MovesDatagramsOnLoopback) {
  vrl::PosixUdpSocket a, b;
  ASSERT_EQ(a.Open("127.0.0.1", 0), 0);
  ASSERT_EQ(b.Open("127.0.0.1", 0), 0);
  sockaddr_in bound{};
  socklen_t len = sizeof bound;
  ASSERT_EQ(getsockname(b.Fd(), reinterpret_cast<sockaddr*>(&bound), &len), 0);
  const uint16_t b_port = ntohs(bound.sin_port);
  uint32_t loopback = 0;
  ASSERT_TRUE(vrl::ParseDottedAddress("127.0.0.1", loopback));
  const Bytes small{1, 2, 3}, large(400, 7);
  ASSERT_EQ(a.SendTo(large.data(), large.size(), loopback, b_port), 0);
  ASSERT_EQ(a.SendTo(small.data(), small.size(), loopback, b_port), 0);
  uint8_t buffer[vrl::kMaxDatagramBytes];
  size_t size = 0;
  uint32_t from = 0;
  uint16_t port = 0;
  for (int tries = 0; tries < 200 && !b.Receive(buffer, sizeof buffer, size, from, port); ++tries) usleep(1000);
  EXPECT_EQ(size, 400u) << "the whole size of a datagram cut to the area";
  ASSERT_TRUE(b.Receive(buffer, sizeof buffer, size, from, port));
  EXPECT_EQ(size, 3u);
  EXPECT_EQ(Bytes(buffer, buffer + 3), small);
  EXPECT_EQ(vrl::DottedAddress(from), "127.0.0.1");
  EXPECT_FALSE(b.Receive(buffer, sizeof buffer, size, from, port)) << "nothing more waits";
  // A bind address that is no dotted address.
  vrl::PosixUdpSocket c;
  EXPECT_EQ(c.Open("not-an-address", 0), EADDRNOTAVAIL);
  EXPECT_FALSE(c.IsOpen());
}

}  // namespace
}  // namespace vrltest
