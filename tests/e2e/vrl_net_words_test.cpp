// The network words of a game that hosts a match: "ipaddress" names the
// address it was bound to, "pr" and "ps" switch the sender filter and the
// receive trace, "traffic" counts every byte of every datagram both ways,
// and "sv_port" shows, checks and (in the menu) moves the endpoint's port.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "bmp_pixels.h"
#include "vrl_net_host.h"

namespace {

using vrltest::NetHost;

TEST(VrlNetWords, AddressesPortAndSwitches) {
  NetHost host;
  ASSERT_TRUE(host.Start("127.0.0.120")) << host.Output();
  const std::string port = std::to_string(host.Address().port);
  const std::string address_line = "console: IPAddress:   Local: 127.0.0.120  External: 127.0.0.120";
  // The port moved in the menu; the match set-up names the addresses
  // (without echoing the word) and the port away from the default.
  EXPECT_TRUE(host.WaitFor("console: sv_port is set to \"" + port + "\"", 0)) << host.Output();
  EXPECT_TRUE(host.WaitFor(address_line, 0)) << host.Output();
  EXPECT_FALSE(host.WaitFor("console: ipaddress", 0)) << host.Output();
  struct Case {
    std::string line;
    std::vector<std::string> printed;
  };
  const std::vector<Case> cases = {
      {"ipaddress", {address_line}},
      {"pr", {"console: PR DISABLED"}},
      {"pr", {"console: PR ENABLED"}},
      {"ps", {"console: PS ENABLED"}},
      {"ps", {"console: PS DISABLED"}},
      {"sv_port", {"console: sv_port is \"" + port + "\""}},
      {"sv_port 29990", {"console: Invalid value (1024-65535, not 29990)"}},
      {"sv_port 80", {"console: Invalid value (1024-65535, not 29990)"}},
      {"sv_port 65536", {"console: Invalid value (1024-65535, not 29990)"}},
      {"sv_port abc", {}},
      // Not while a match is hosted; the port stays.
      {"sv_port 30123", {"console: You able to change port only with inactive network (at mainmenu)."}},
      {"sv_port", {"console: sv_port is \"" + port + "\""}},
  };
  for (const Case& c : cases) EXPECT_EQ(host.Run(c.line), c.printed) << c.line;
  // The endpoint listens on the port it names.
  const auto lines = host.Probe("127.0.0.121", {"--stop-on-probe", "--wait", "3000", "probe:0"});
  EXPECT_EQ(vrltest::Starting(lines, "recv "),
            std::vector<std::string>{"recv 127.0.0.120:" + port + " size=3 probe step=1"});
  EXPECT_EQ(host.Quit(), 0) << host.Output();
}

// A line of `head` and a decimal number.
bool IsCount(const std::string& line, const std::string& head) {
  return line.size() > head.size() && line.rfind(head, 0) == 0 &&
         line.find_first_not_of("0123456789", head.size()) == std::string::npos;
}

// VRL_PORT takes the default game port's place: a program started with it
// hosts on that port while the default one is held on its address; a
// value sv_port refuses leaves the default port.
TEST(VrlNetWords, ThePortSwitchTakesTheDefaultPortsPlace) {
  const std::string ip = "127.200.70.1";
  // The default port held on the address: here, unless another program
  // holds it already (on every address, as a copy of the game does).
  netkit::UdpPort holder;
  holder.Open({ip, 29991});
  const std::string port = std::to_string(vrltest::FreeGamePort(ip));
  const std::string busy = "console: Can't create game: port 29991 cannot be opened (Address already in use).";
  const struct {
    std::string value;
    std::vector<std::string> printed;
  } cases[] = {
      {port, {"console: sv_port is \"" + port + "\"", "console: Port: " + port, "console: Map reborned (Crucible)"}},
      {"29990", {"console: sv_port is \"29991\"", busy}},
      {"80", {"console: sv_port is \"29991\"", busy}},
      {port + "x", {"console: sv_port is \"29991\"", busy}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.value);
    vrltest::TempDir dir;
    const std::string home = vrltest::CopyBase(dir);
    const auto r = vrltest::RunVrl(dir, home, {"+nosound", "+map", "dm2"},
                                   {{"VRL_VIDEO", "null"},
                                    {"VRL_FIXED_CLOCK", "1"},
                                    {"VRL_QUIT_AFTER", "20"},
                                    {"VRL_BIND", ip},
                                    {"VRL_PORT", c.value}},
                                   "sv_port\n");
    ASSERT_EQ(r.exit_code, 0) << r.out;
    for (const std::string& line : c.printed) EXPECT_EQ(r.Count(line), 1) << line << "\n" << r.out;
  }
}

// A program on VRL_PORT asks a server it connects to at the named port
// alone, not at the default port as well.
TEST(VrlNetWords, AProgramOnThePortSwitchLeavesTheDefaultPortAlone) {
  const std::string server_ip = "127.200.70.2";
  netkit::UdpPort named, default_port;
  ASSERT_TRUE(named.Open({server_ip, 0})) << named.Error();
  if (!default_port.Open({server_ip, 29991}))
    GTEST_SKIP() << "another program holds the default game port, so what reaches it cannot be watched: "
                 << default_port.Error();
  vrltest::TempDir dir;
  const std::string home = vrltest::CopyBase(dir);
  const auto own = vrltest::OwnAddress("127.200.70.3");
  auto env = own;
  env.insert({{"VRL_VIDEO", "null"}, {"VRL_FIXED_CLOCK", "1"}, {"VRL_QUIT_AFTER", "20"}});
  const auto r = vrltest::RunVrl(dir, home, {"+nosound"}, env, "connect " + named.Local().Text() + "\n");
  ASSERT_EQ(r.exit_code, 0) << r.out;
  netkit::Bytes data;
  netkit::Endpoint from;
  ASSERT_TRUE(named.Receive(data, from, 0)) << r.out;
  EXPECT_EQ(from.port, std::stoi(own.at("VRL_PORT")));
  EXPECT_FALSE(default_port.Receive(data, from, 0)) << netkit::Describe(data);
}

TEST(VrlNetWords, TrafficCountsEveryByteBothWays) {
  NetHost host;
  ASSERT_TRUE(host.Start("127.0.0.122")) << host.Output();
  // Two lines, outgoing first.
  const auto printed = host.Run("traffic");
  ASSERT_EQ(printed.size(), 2u) << host.Output();
  EXPECT_TRUE(IsCount(printed[0], "console: Out: ")) << printed[0];
  EXPECT_TRUE(IsCount(printed[1], "console: In:  ")) << printed[1];
  const auto before = host.Traffic();
  ASSERT_GE(before.first, 0) << host.Output();
  ASSERT_GE(before.second, 0) << host.Output();
  // In: a plain bundle (10), an acknowledged one (17: it asks to join with
  // a join request without the magic, which the server then ignores, so it
  // is taken from a stranger), a probe (3) and an unknown datagram (4).
  // Out: the acknowledgement (6) and the probe's answer (3).
  const auto lines = host.Probe("127.0.0.123", {"--stop-on-probe", "--wait", "3000", "plain:6401,650203",
                                                "reliable:21000000,64010203,650405", "hex:0a0b0c0d", "probe:0"});
  ASSERT_FALSE(lines.empty());
  EXPECT_EQ(lines.back(), "done sent=4 recv=2 ack=1 probe=1 plain=0 reliable=0 other=0");
  const auto after = host.Traffic();
  EXPECT_EQ(after.second - before.second, 10 + 17 + 4 + 3);
  EXPECT_EQ(after.first - before.first, 6 + 3);
  EXPECT_EQ(host.Quit(), 0) << host.Output();
}

TEST(VrlNetWords, TheSenderFilterDropsStrangersOnlyWhileOn) {
  NetHost host;
  ASSERT_TRUE(host.Start("127.0.0.124")) << host.Output();
  ASSERT_EQ(host.Run("ps"), std::vector<std::string>{"console: PS ENABLED"});
  const std::string killed = "console:  Data Killed by PS (127.0.0.125)";
  // A chat line (kind 4) from an address that is no player's, and a join
  // request (kind 0x21), which joining peers must get through.
  const auto send = [&host](const std::string& step) {
    const size_t mark = host.Lines().size();
    host.Probe("127.0.0.125", {"--stop-on-probe", "--wait", "3000", step, "probe:0"});
    return host.LinesSince(mark);
  };
  const auto has = [](const std::vector<std::string>& lines, const std::string& line) {
    return std::find(lines.begin(), lines.end(), line) != lines.end();
  };
  EXPECT_TRUE(has(send("plain:0400000568656c6c6f"), killed));
  EXPECT_FALSE(has(send("plain:21000000"), killed));
  ASSERT_EQ(host.Run("pr"), std::vector<std::string>{"console: PR DISABLED"});
  EXPECT_FALSE(has(send("plain:0400000568656c6c6f"), killed));
  EXPECT_EQ(host.Quit(), 0) << host.Output();
}

// Pure green pixels of the frame in the band where the bandwidth lines
// stand (left edge, below the middle of a 640 x 480 frame).
int GreenInBand(const vrltest::Frame24& f) {
  int n = 0;
  for (int y = 296; y < 340 && y < f.h; ++y)
    for (int x = 0; x < 160 && x < f.w; ++x) n += f.At(x, y) == 0x00FF00 ? 1 : 0;
  return n;
}

TEST(VrlNetWords, TheBandwidthLinesShowWhileSwitchedOn) {
  // The same hosted match, frame for frame, with and without the lines.
  int green[2] = {-1, -1};
  for (int on = 0; on < 2; ++on) {
    vrltest::TempDir dir;
    const std::string home = vrltest::CopyBase(dir);
    const auto r = vrltest::RunVrl(dir, home, {"+nosound", "+map", "dm2"},
                                   {{"VRL_VIDEO", "soft"},
                                    {"VRL_FIXED_CLOCK", "1"},
                                    {"VRL_SEED", "5"},
                                    {"VRL_SHOT_TICKS", "40"},
                                    {"VRL_QUIT_AFTER", "42"}},
                                   on ? "net_showbandwidth 1\n" : "");
    ASSERT_EQ(r.exit_code, 0) << r.out;
    const auto shots = vrltest::ReadShots(home);
    ASSERT_EQ(shots.count(40), 1u) << r.out;
    ASSERT_EQ(shots.at(40).w, 640);
    green[on] = GreenInBand(shots.at(40));
  }
  EXPECT_EQ(green[0], 0);
  // Three lines of text: " IN:", "OUT:" and "APL:" with their numbers.
  EXPECT_GT(green[1], 100);
}

}  // namespace
