// Finding games on the local network: the broadcast address, the query
// sent once per subnet, the server list's pings and sorting, and the
// invitation's refusals and receipts.
#include "game/net/lan_discovery.h"

#include <string>
#include <vector>

#include "game/net/net_state.h"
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
  vrl::Frame().HostAddressText = "192.168.1.17";
  vrl::Frame().LocalAddressText = "192.168.1.20";
  vrl::LanBroadcastQuery();
  Flush();
  EXPECT_EQ(SentTo(), (std::vector<std::string>{"192.168.1.255:29991"}));
  Sent().clear();
  vrl::Frame().LocalAddressText = "10.0.0.5";
  vrl::LanBroadcastQuery();
  Flush();
  auto to = SentTo();
  std::sort(to.begin(), to.end());
  EXPECT_EQ(to, (std::vector<std::string>{"10.0.0.255:29991", "192.168.1.255:29991"}));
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
  vrl::Frame().LocalAddressText = "10.0.0.1";
  const struct {
    uint8_t role;
    const char* line;
    Lines printed;
  } cases[] = {
      {1, "ipinvite", {"Usage: ipinvite xxx.xxx.xxx.xxx"}},
      {1, "ipinvite xxx.xxx.xxx.xxx", {}},
      {1, "ipinvite 1.2.3.", {"Invalid IP."}},
      {2, "ipinvite 10.0.0.9", {"You can send invites only if you are server."}},
      {1, "ipinvite 10.0.0.1", {"Can't send to local IP"}},
  };
  for (const auto& c : cases) {
    vrl::Match().netstatus = c.role;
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
  vrl::Match().netstatus = 1;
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
