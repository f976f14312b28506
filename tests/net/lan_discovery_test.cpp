// Finding games on the local network: the broadcast address, the query
// sent once per subnet, the server list's pings and sorting, and the
// invitation's refusals and receipts.
#include "game/net/lan_discovery.h"

#include <string>
#include <vector>

#include "game/net/lobby_client.h"
#include "game/net/net_state.h"
#include "game/net/udp_endpoint.h"
#include "game/net/udp_socket.h"
#include "tests/net/net_fixture.h"

namespace vrltest {
namespace {

using Lines = std::vector<std::string>;
using Row = std::vector<std::string>;

class LanTest : public NetTest {
 protected:
  void SetUp() override {
    NetTest::SetUp();
    vrl::RegisterLanDiscovery();
    vrl::Frame().InMenu = 1;
    vrl::Net().MultiplayerScreen = 4;
  }
  // The addresses the flushed datagrams went to.
  static std::vector<std::string> SentTo() {
    std::vector<std::string> out;
    for (const Datagram& d : Sent()) out.push_back(d.address + ":" + std::to_string(d.port));
    return out;
  }
  Lines Receive(std::vector<uint8_t> bytes, const std::string& address, uint16_t port) {
    const uint64_t before = vrl::ConsoleLinesPrinted();
    vrl::BNET_VRL_ReceiveData(bytes.data(), address, bytes.size(), port);
    return PrintedSince(before);
  }
  static std::vector<std::string> Column(size_t c) {
    std::vector<std::string> out;
    for (const Row& r : vrl::Net().ServerList) out.push_back(c < r.size() ? r[c] : "-");
    return out;
  }
};

TEST_F(LanTest, BroadcastAddressEndsTheThirdDotWith255) {
  const struct {
    const char* in;
    const char* out;
  } cases[] = {{"192.168.1.17", "192.168.1.255"},
               {"10.0.0.1", "10.0.0.255"},
               {"gamehost", "gamehost"},
               {"10.0.1", "10.0.1"},
               {"", ""},
               {"1.2.3.4.5", "1.2.3.255"}};
  for (const auto& c : cases) EXPECT_EQ(vrl::BroadcastAddress(c.in), c.out) << c.in;
}

TEST_F(LanTest, TheQueryGoesOncePerSubnet) {
  vrl::Net().HostAddressText = "192.168.1.17";
  vrl::Net().LocalAddressText = "192.168.1.20";
  vrl::LanBroadcastQuery();
  Flush();
  EXPECT_EQ(SentTo(), (std::vector<std::string>{"192.168.1.255:29991"}));
  Sent().clear();
  vrl::Net().LocalAddressText = "10.0.0.5";
  vrl::LanBroadcastQuery();
  Flush();
  auto to = SentTo();
  std::sort(to.begin(), to.end());
  EXPECT_EQ(to, (std::vector<std::string>{"10.0.0.255:29991", "192.168.1.255:29991"}));
}

// A server's answer to a query: its counts, game type, host and map.
std::vector<uint8_t> LanInfo(const std::string& host, uint8_t players) {
  std::vector<uint8_t> m = {0x55, 0xFA, 0xBE, players, 8, 0, static_cast<uint8_t>(host.size())};
  m.insert(m.end(), host.begin(), host.end());
  m.resize(37, 0);
  const std::string map = "dm2";
  m.push_back(static_cast<uint8_t>(map.size()));
  m.insert(m.end(), map.begin(), map.end());
  m.resize(68, 0);
  return m;
}

// A copy started while another held the game port has no socket: its LAN
// search says so (and keeps why for the LAN page), and opens the port once
// the other copy is gone.
TEST_F(LanTest, ASearchWithoutTheGamePortSaysWhyAndOpensItWhenFree) {
  vrl::Net().BindAddress = "127.0.0.1";
  vrl::PosixUdpSocket holder;
  const uint16_t port = HoldLoopbackPort(holder);
  ASSERT_NE(port, 0);
  vrl::Net().GamePort = port;
  vrl::UdpEndpoint().Attach(nullptr);
  const Lines refused = {"^1LAN search: port " + std::to_string(port) + " cannot be opened (Address already in use)."};
  for (const char* word : {"", "scan 10.0.0.7"}) {
    SCOPED_TRACE(word);
    Lines printed;
    if (*word == 0) {
      const uint64_t before = vrl::ConsoleLinesPrinted();
      vrl::RefreshServerList();
      printed = PrintedSince(before);
    } else {
      printed = Say(word);
    }
    EXPECT_EQ(printed, refused);
    EXPECT_EQ("^1" + vrl::Net().LanSearchRefusal, refused[0]);  // for the LAN page
    EXPECT_EQ(vrl::UdpEndpoint().Socket(), nullptr);
  }
  holder.Close();
  const uint64_t before = vrl::ConsoleLinesPrinted();
  vrl::RefreshServerList();
  EXPECT_EQ(PrintedSince(before), Lines{});
  EXPECT_EQ(vrl::Net().LanSearchRefusal, "");
  ASSERT_NE(vrl::UdpEndpoint().Socket(), nullptr);
  EXPECT_EQ(vrl::UdpEndpoint().LocalPort, port);
}

// Answers are taken whenever the LAN list shows, before, during and after
// its scan; nowhere else.
TEST_F(LanTest, TheListTakesAnswersWheneverItShows) {
  vrl::UseFixedClock(true);
  auto& net = vrl::Net();
  const struct {
    uint32_t deadline_after;  // 0: no scan; else the deadline this far on
    uint32_t wait;            // then the clock moves this far
    uint8_t in_menu;
    uint8_t screen;
    bool taken;
  } cases[] = {
      {0, 0, 1, 4, true},         {10000, 0, 1, 4, true},     {10000, 9999, 1, 4, true},
      {10000, 10000, 1, 4, true}, {10000, 60000, 1, 4, true}, {10000, 0, 0, 4, false},
      {10000, 0, 1, 0, false},    {10000, 0, 1, 1, false},    {10000, 0, 1, 2, false},
  };
  for (const auto& c : cases) {
    net.ServerList.clear();
    vrl::Frame().InMenu = c.in_menu;
    net.MultiplayerScreen = c.screen;
    net.ScanDeadline = c.deadline_after == 0 ? 0 : vrl::GetTickCount() + c.deadline_after;
    vrl::AdvanceFixedClock(c.wait);
    Receive(LanInfo("late", 1), "10.0.0.5", 31000);
    EXPECT_EQ(net.ServerList.size(), c.taken ? 1u : 0u)
        << c.deadline_after << " " << c.wait << " " << int{c.in_menu} << " " << int{c.screen};
  }
  vrl::UseFixedClock(false);
}

// The first row ends the scan a second later; a server that answers after
// that is listed and pinged all the same, and the first row keeps its
// place.
TEST_F(LanTest, AServerThatAnswersAfterTheScanEndedIsListed) {
  vrl::UseFixedClock(true);
  auto& net = vrl::Net();
  net.ScanDeadline = vrl::GetTickCount() + 10000;
  Receive(LanInfo("quick", 1), "10.0.0.5", 31000);
  ASSERT_EQ(net.ServerList.size(), 1u);
  EXPECT_EQ(net.ScanDeadline, vrl::GetTickCount() + 1000);
  vrl::AdvanceFixedClock(1500);
  net.ScanDeadline = 0;  // the menu ends the scan once its deadline passed
  Flush();
  Sent().clear();
  Receive(LanInfo("slow", 2), "10.0.0.6", 31000);
  EXPECT_EQ(Column(0), (std::vector<std::string>{"quick", "slow"}));
  EXPECT_EQ(Column(5), (std::vector<std::string>{"10.0.0.5", "10.0.0.6"}));
  // The late row is pinged at the game port.
  Flush();
  EXPECT_EQ(SentTo(), (std::vector<std::string>{"10.0.0.6:29991"}));
  EXPECT_EQ(net.ServerList.back().size(), 7u);
  vrl::UseFixedClock(false);
}

TEST_F(LanTest, AnAnswerFromAListedAddressUpdatesItsRowAndTheListHasACap) {
  vrl::UseFixedClock(true);
  auto& list = vrl::Net().ServerList;
  vrl::Net().ScanDeadline = vrl::GetTickCount() + 10000;
  Receive(LanInfo("one", 1), "10.0.0.5", 31000);
  Receive(LanInfo("two", 2), "10.0.0.6", 31000);
  ASSERT_EQ(list.size(), 2u);
  const Row pinged = list.back();
  ASSERT_EQ(pinged.size(), 7u);  // the last row was pinged
  // Answers again, with new counts: the rows change in place, the ping
  // already sent stays.
  Receive(LanInfo("one again", 3), "10.0.0.5", 31000);
  Receive(LanInfo("two again", 4), "10.0.0.6", 31000);
  EXPECT_EQ(Column(0), (std::vector<std::string>{"one again", "two again"}));
  EXPECT_EQ(Column(3), (std::vector<std::string>{"3", "4"}));
  EXPECT_EQ(list.back()[6], pinged[6]);
  // Addresses of no single host are not listed.
  for (const char* sender : {"0.0.0.0", "255.255.255.255", "224.0.0.251"}) Receive(LanInfo("x", 1), sender, 31000);
  EXPECT_EQ(list.size(), 2u);
  // A full list takes no new server, but still updates a listed one.
  for (size_t i = list.size(); i < vrl::kMaxServerRows; ++i)
    ASSERT_EQ(vrl::TakeServerRow(
                  {"s", "m", "0", "1", "8", "10.1." + std::to_string(i / 250) + "." + std::to_string(i % 250 + 1)}),
              vrl::RowTaken::kAdded);
  Receive(LanInfo("newcomer", 1), "10.0.0.7", 31000);
  Receive(LanInfo("one at last", 1), "10.0.0.5", 31000);
  EXPECT_EQ(list.size(), vrl::kMaxServerRows);
  EXPECT_EQ(list.front()[0], "one at last");
  vrl::UseFixedClock(false);
}

TEST_F(LanTest, InvitationsAndReceiptsAreTakenOncePerAddressAndFewInAll) {
  vrl::UseFixedClock(true);
  vrl::Frame().InMenu = 0;
  const std::string refused = "^3ipinvite: invitations arrive too fast; some are ignored.";
  // Forged invitations from many senders, each sender several times.
  Lines lines;
  for (int round = 0; round < 3; ++round)
    for (int i = 1; i <= 20; ++i)
      for (const std::string& l : Receive({0x4E, 0x00}, "10.0.3." + std::to_string(i), 31000)) lines.push_back(l);
  Flush();
  EXPECT_EQ(Sent().size(), static_cast<size_t>(vrl::kInvitesPerSecond));
  EXPECT_EQ(lines, Lines{refused});
  // Receipts are held to the same limit: one line each, few in all.
  vrl::AdvanceFixedClock(vrl::kInviteWindowMs);
  lines.clear();
  for (int i = 0; i < 3; ++i)
    for (const std::string& l : Receive({0x4E, 0x01}, "10.0.4.1", 31000)) lines.push_back(l);
  EXPECT_EQ(lines, (Lines{"^2ipinvite: 10.0.4.1 has received your invitation.", refused}));
  vrl::UseFixedClock(false);
}

TEST_F(LanTest, AFullServerShowsXxxAndTheFirstPongFixesThePing) {
  vrl::UseFixedClock(true);
  auto& list = vrl::Net().ServerList;
  list.push_back({"full", "dm2", "0", "4", "4", "10.0.0.7"});
  vrl::PingNextServer();
  EXPECT_EQ(list.back(), (Row{"full", "dm2", "0", "4", "4", "10.0.0.7", "0", "XXX"}));
  list.push_back({"open", "dm3", "0", "1", "4", "10.0.0.8"});
  const uint32_t sent = vrl::GetTickCount();
  vrl::PingNextServer();
  ASSERT_EQ(list.back().size(), 7u);
  EXPECT_EQ(list.back()[6], std::to_string(sent));
  vrl::AdvanceFixedClock(80);
  for (int i = 0; i < 3; ++i) vrl::ServerPongReceived("10.0.0.8");
  ASSERT_GE(list.back().size(), 8u);
  EXPECT_EQ(list.back()[7], "40");
  // Sorting by ping puts the full server last and keeps the shown fields.
  vrl::SortServerRows(vrl::kRowPing);
  EXPECT_EQ(Column(0), (std::vector<std::string>{"open", "full"}));
  EXPECT_EQ(list.front().size(), 8u);
  vrl::UseFixedClock(false);
}

TEST_F(LanTest, SortingByColumn) {
  auto& list = vrl::Net().ServerList;
  list = {{"beta", "dm2", "0", "2", "8", "10.0.0.1"},
          {"Alpha", "dm1", "0", "4", "8", "10.0.0.2"},
          {"gamma", "dm3", "0", "x", "8", "10.0.0.3"},
          {"delta", "dm4", "0", "3", "8", "10.0.0.4"}};
  vrl::SortServerRows(vrl::kRowPlayers);
  EXPECT_EQ(Column(3), (std::vector<std::string>{"4", "3", "2", "x"}));
  vrl::SortServerRows(vrl::kRowHost);
  EXPECT_EQ(Column(0), (std::vector<std::string>{"Alpha", "beta", "delta", "gamma"}));
}

TEST_F(LanTest, InviteRefusals) {
  vrl::Net().LocalAddressText = "10.0.0.1";
  const struct {
    vrl::NetRole role;
    const char* line;
    Lines printed;
  } cases[] = {
      {vrl::NetRole::kServer, "ipinvite", {"Usage: ipinvite xxx.xxx.xxx.xxx"}},
      {vrl::NetRole::kServer, "ipinvite xxx.xxx.xxx.xxx", {}},
      {vrl::NetRole::kServer, "ipinvite 1.2.3.", {"Invalid IP."}},
      {vrl::NetRole::kClient, "ipinvite 10.0.0.9", {"You can send invites only if you are server."}},
      {vrl::NetRole::kServer, "ipinvite 10.0.0.1", {"Can't send to local IP"}},
  };
  for (const auto& c : cases) {
    vrl::SetNetworkRole(c.role);
    EXPECT_EQ(Say(c.line), c.printed) << c.line;
  }
  Flush();
  EXPECT_TRUE(Sent().empty());
}

TEST_F(LanTest, AnInvitationInARunningGameGetsReceiptTwoAndChangesNothing) {
  vrl::Frame().InMenu = 0;
  vrl::Net().ServerPort = 29991;
  EXPECT_EQ(Receive({0x4E, 0x00}, "10.0.0.9", 31000), Lines{});
  EXPECT_EQ(vrl::Net().ServerPort, 29991);
  EXPECT_EQ(vrl::Net().ConnectPending, 0);
  Flush();
  ASSERT_EQ(Sent().size(), 1u);
  EXPECT_EQ(Sent()[0].address, "10.0.0.9");
  EXPECT_EQ(Sent()[0].port, 31000);
  EXPECT_EQ(Sent()[0].bytes.back(), 2);
}

TEST_F(LanTest, AServerAnswersQueriesAFewTimesASecondPerSender) {
  vrl::UseFixedClock(true);
  vrl::SetNetworkRole(vrl::NetRole::kServer);
  for (int i = 0; i < 3 * vrl::kLanAnswersPerWindow; ++i) Receive({0x47, 0xFA, 0xBE, 0x00}, "10.0.0.9", 31000);
  Receive({0x47, 0xFA, 0xBE, 0x00}, "10.0.0.8", 31000);
  Flush();
  int to_first = 0, to_second = 0;
  // Each datagram is a bundle: kind, count, length, then entries of a
  // length byte and the message.
  for (const Datagram& d : Sent()) {
    ASSERT_GE(d.bytes.size(), 3u);
    size_t pos = 3;
    for (int i = 0; i < d.bytes[1] && pos + 1 < d.bytes.size(); ++i) {
      if (d.bytes[pos + 1] == 0x55) ++(d.address == "10.0.0.9" ? to_first : to_second);
      pos += 1 + d.bytes[pos];
    }
  }
  EXPECT_GE(to_first, 1);
  EXPECT_LE(to_first, vrl::kLanAnswersPerWindow);
  EXPECT_GE(to_second, 1);
  vrl::UseFixedClock(false);
}

}  // namespace
}  // namespace vrltest
