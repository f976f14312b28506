// The lossy relay: its seeded plan of losses, duplicates and hold-backs,
// and the relay program between a client and a target played by the test.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <map>
#include <string>
#include <vector>

#include "net_probe_process.h"
#include "net_probe_udp.h"
#include "net_probe_wire.h"
#include "net_relay_plan.h"
#include "net_relay_run.h"

namespace {

using netkit::Bytes;

const std::string kRelay = std::string(VRL_BINARY_DIR) + "/tests/tools/net_relay";

TEST(NetRelayPlan, SameSeedSameFatesAndTheRatesHold) {
  netkit::RelayRates rates;
  rates.drop = 0.2;
  rates.duplicate = 0.1;
  rates.reorder = 0.15;
  rates.delay_ms = 5;
  rates.seed = 42;
  netkit::RelayPlan a(rates), b(rates);
  rates.seed = 43;
  netkit::RelayPlan other(rates);
  netkit::RelayCounts ca, cb, co;
  const int n = 20000;
  int differ = 0;
  for (int i = 0; i < n; ++i) {
    const netkit::Fate fa = a.Next(ca), fb = b.Next(cb), fo = other.Next(co);
    ASSERT_EQ(fa.dropped, fb.dropped);
    ASSERT_EQ(fa.delays_ms, fb.delays_ms);
    differ += fa.dropped != fo.dropped ? 1 : 0;
    if (fa.dropped) {
      EXPECT_TRUE(fa.delays_ms.empty());
      continue;
    }
    // Every copy waits at least the delay; a held-back one longer; the
    // duplicate comes after its original.
    ASSERT_GE(fa.delays_ms.size(), 1u);
    ASSERT_LE(fa.delays_ms.size(), 2u);
    EXPECT_EQ(fa.delays_ms[0], fa.held_back ? 5 + rates.hold_ms : 5);
    if (fa.delays_ms.size() == 2) {
      EXPECT_GT(fa.delays_ms[1], fa.delays_ms[0]);
    }
  }
  EXPECT_GT(differ, 0);
  EXPECT_EQ(ca.in, n);
  EXPECT_NEAR(ca.dropped / double(n), 0.2, 0.02);
  EXPECT_NEAR(ca.duplicated / double(n - ca.dropped), 0.1, 0.02);
  EXPECT_NEAR(ca.held_back / double(n - ca.dropped), 0.15, 0.02);
  EXPECT_EQ(ca.out, n - ca.dropped + ca.duplicated);
}

TEST(NetRelayPlan, ExtremeRates) {
  struct Case {
    double drop, dup;
    long dropped, out;
  };
  for (const Case& c : {Case{0, 0, 0, 100}, Case{1, 1, 100, 0}, Case{0, 1, 0, 200}}) {
    netkit::RelayRates rates;
    rates.drop = c.drop;
    rates.duplicate = c.dup;
    netkit::RelayPlan plan(rates);
    netkit::RelayCounts counts;
    for (int i = 0; i < 100; ++i) plan.Next(counts);
    EXPECT_EQ(counts.dropped, c.dropped) << c.drop << " " << c.dup;
    EXPECT_EQ(counts.out, c.out) << c.drop << " " << c.dup;
  }
}

TEST(NetRelayArgs, ReadsAndRefuses) {
  netkit::RelayConfig config;
  std::string error;
  ASSERT_TRUE(netkit::ParseRelayArgs({"--listen", "127.0.0.9:30000", "--target", "127.0.0.2:29991", "--drop", "0.2",
                                      "--dup", "0.05", "--reorder", "0.1", "--delay", "3", "--seed", "8"},
                                     config, error))
      << error;
  EXPECT_EQ(config.via, (netkit::Endpoint{"127.0.0.9", 0}));
  EXPECT_EQ(config.rates.drop, 0.2);
  EXPECT_EQ(config.rates.duplicate, 0.05);
  EXPECT_EQ(config.rates.reorder, 0.1);
  EXPECT_EQ(config.rates.delay_ms, 3);
  EXPECT_EQ(config.rates.seed, 8u);
  EXPECT_EQ(config.pick.kind, -1);
  ASSERT_TRUE(netkit::ParseRelayArgs({"--listen", "127.0.0.9:30000", "--target", "127.0.0.2:29991", "--pick", "2F",
                                      "--pick-acks-lost", "2", "--pick-late", "7000"},
                                     config, error))
      << error;
  EXPECT_EQ(config.pick.kind, 0x2F);
  EXPECT_EQ(config.pick.acks_lost, 2);
  EXPECT_EQ(config.pick.late_ms, 7000);
  for (const std::vector<std::string>& bad : std::vector<std::vector<std::string>>{
           {"--listen", "127.0.0.9:30000"},
           {"--listen", "127.0.0.9:30000", "--target", "127.0.0.2:29991", "--drop", "1.5"},
           {"--listen", "127.0.0.9:30000", "--target", "127.0.0.2:29991", "--delay", "-1"},
           {"--listen", "127.0.0.9:30000", "--target", "127.0.0.2"},
           {"--listen", "127.0.0.9:30000", "--target", "127.0.0.2:29991", "--loss", "0.1"},
           {"--listen", "127.0.0.9:30000", "--target", "127.0.0.2:29991", "--seed"},
           {"--listen", "127.0.0.9:30000", "--target", "127.0.0.2:29991", "--pick", "1"},
           {"--listen", "127.0.0.9:30000", "--target", "127.0.0.2:29991", "--pick", "0g"},
           {"--listen", "127.0.0.9:30000", "--target", "127.0.0.2:29991", "--pick-late", "70000"}}) {
    netkit::RelayConfig c;
    EXPECT_FALSE(netkit::ParseRelayArgs(bad, c, error)) << testing::PrintToString(bad);
  }
}

// The relay program between a client and a target that the test plays.
struct RelayRun {
  netkit::ChildProcess relay;
  netkit::UdpPort client, target;
  netkit::Endpoint listen, via;
  std::string out_file;

  ~RelayRun() {
    if (!out_file.empty()) unlink(out_file.c_str());
  }
  bool Start(const std::string& tag, const std::vector<std::string>& rates) {
    if (!client.Open({"127.0.0.71", 0}) || !target.Open({"127.0.0.72", 0})) return false;
    listen = {"127.0.0.73", netkit::FreePort("127.0.0.73")};
    // Named by process too: two runs of the suite side by side must not
    // share a file.
    out_file = testing::TempDir() + "/relay_" + tag + "_" + std::to_string(getpid()) + ".txt";
    std::vector<std::string> argv = {kRelay,       "--listen", listen.Text(),        "--via",
                                     "127.0.0.74", "--target", target.Local().Text()};
    argv.insert(argv.end(), rates.begin(), rates.end());
    if (!relay.Start(argv, {}, out_file) || !relay.WaitForText("relay listen=", 5000)) return false;
    // The relay's address towards the target, from its first line.
    const std::string first = netkit::SplitLines(relay.Output())[0];
    const size_t at = first.find(" via=") + 5;
    return netkit::ParseEndpoint(first.substr(at, first.find(' ', at) - at), true, via);
  }
  // The closing count line of one direction.
  std::string Counts(const std::string& direction) {
    for (const std::string& l : netkit::SplitLines(relay.Output()))
      if (l.rfind(direction + " ", 0) == 0) return l.substr(direction.size() + 1);
    return "";
  }
};

// The number after "name=" in a count line, -1 without it.
long Field(const std::string& counts, const std::string& name) {
  const size_t at = (" " + counts).find(" " + name + "=");
  return at == std::string::npos ? -1 : std::atol(counts.c_str() + at + name.size() + 1);
}

// Numbered datagrams: 4 bytes of their number.
Bytes Numbered(uint32_t n) { return {uint8_t(n), uint8_t(n >> 8), uint8_t(n >> 16), uint8_t(n >> 24)}; }
uint32_t NumberOf(const Bytes& d) { return d.size() == 4 ? d[0] | d[1] << 8 | d[2] << 16 | uint32_t(d[3]) << 24 : ~0u; }

// Datagrams that reach `port` until `count` have come in all. Each test
// knows how many the relay sends, so it waits for them, however slow the
// machine; the time limit is only for a relay that sends too few.
constexpr int kRelayCountLimitMs = 30000;
std::vector<Bytes> ReceiveCount(netkit::UdpPort& port, size_t count, const netkit::Endpoint& expected_from) {
  std::vector<Bytes> got;
  Bytes d;
  netkit::Endpoint from;
  const int64_t end = netkit::NowMs() + kRelayCountLimitMs;
  while (got.size() < count && netkit::NowMs() < end)
    if (port.Receive(d, from, 100)) {
      EXPECT_EQ(from, expected_from);
      got.push_back(d);
    }
  return got;
}

// The numbers of the datagrams that reach `port` until `count` have come.
std::vector<uint32_t> Collect(netkit::UdpPort& port, const netkit::Endpoint& expected_from, size_t count) {
  std::vector<uint32_t> got;
  for (const Bytes& d : ReceiveCount(port, count, expected_from)) got.push_back(NumberOf(d));
  return got;
}

TEST(NetRelayProgram, WithoutLossPassesEverythingInOrderBothWays) {
  RelayRun r;
  ASSERT_TRUE(r.Start("clean", {})) << r.relay.Output();
  for (uint32_t i = 0; i < 100; ++i) r.client.SendTo(r.listen, Numbered(i));
  const std::vector<uint32_t> there = Collect(r.target, r.via, 100);
  // A stranger's datagram to the relay's target side goes nowhere: it comes
  // first, so it would stand among the first the client gets.
  netkit::UdpPort stranger;
  ASSERT_TRUE(stranger.Open({"127.0.0.75", 0}));
  stranger.SendTo(r.via, Numbered(5000));
  for (uint32_t i = 0; i < 100; ++i) r.target.SendTo(r.via, Numbered(1000 + i));
  const std::vector<uint32_t> back = Collect(r.client, r.listen, 100);
  EXPECT_EQ(r.relay.Stop(), 0);
  std::vector<uint32_t> want_there, want_back;
  for (uint32_t i = 0; i < 100; ++i) want_there.push_back(i), want_back.push_back(1000 + i);
  EXPECT_EQ(there, want_there);
  EXPECT_EQ(back, want_back);
  EXPECT_EQ(r.Counts("to-target"), "in=100 out=100 dropped=0 duplicated=0 held=0");
  EXPECT_EQ(r.Counts("to-client"), "in=100 out=100 dropped=0 duplicated=0 held=0");
}

TEST(NetRelayProgram, LosesDuplicatesAndReordersAsItCounts) {
  const std::vector<std::string> rates = {"--drop", "0.2",    "--dup", "0.1",    "--reorder",
                                          "0.2",    "--hold", "40",    "--seed", "7"};
  RelayRun r;
  ASSERT_TRUE(r.Start("lossy", rates)) << r.relay.Output();
  // The relay's seeded plan, replayed: how many copies of the first n
  // datagrams it sends.
  netkit::RelayConfig config;
  std::string error;
  std::vector<std::string> args = {"--listen", "127.0.0.9:1", "--target", "127.0.0.9:2"};
  args.insert(args.end(), rates.begin(), rates.end());
  ASSERT_TRUE(netkit::ParseRelayArgs(args, config, error)) << error;
  netkit::RelayPlan plan(config.rates);
  netkit::RelayCounts planned;
  std::vector<size_t> copies_of_first = {0};
  for (int i = 0; i < 300; ++i) copies_of_first.push_back(copies_of_first.back() + plan.Next(planned).delays_ms.size());
  // The last datagram is forwarded, so the arrival of every copy shows the
  // relay has read all 300.
  ASSERT_GT(copies_of_first[300], copies_of_first[299]);
  // Sent in groups of 20; a group goes once every copy of the group two
  // before it has come, so the relay never has more waiting than its
  // socket holds, however slow the machine.
  std::vector<uint32_t> got;
  for (uint32_t group = 0; group < 300; group += 20) {
    if (group >= 40) {
      const size_t want = copies_of_first[group - 20] - got.size();
      for (uint32_t n : Collect(r.target, r.via, want)) got.push_back(n);
    }
    for (uint32_t i = group; i < group + 20; ++i) r.client.SendTo(r.listen, Numbered(i));
  }
  for (uint32_t n : Collect(r.target, r.via, copies_of_first.back() - got.size())) got.push_back(n);
  EXPECT_EQ(r.relay.Stop(), 0);
  std::map<uint32_t, int> copies;
  int overtaken = 0;
  for (size_t i = 0; i < got.size(); ++i) {
    ++copies[got[i]];
    if (i > 0 && got[i] < got[i - 1]) ++overtaken;
  }
  int twice = 0;
  for (const auto& [n, c] : copies) {
    EXPECT_LT(n, 300u);
    EXPECT_LE(c, 2);
    twice += c == 2 ? 1 : 0;
  }
  const long lost = 300 - static_cast<long>(copies.size());
  // What arrived is what the relay says it did.
  const std::string counts = r.Counts("to-target");
  EXPECT_EQ(Field(counts, "in"), 300) << counts;
  EXPECT_EQ(Field(counts, "out"), static_cast<long>(got.size())) << counts;
  EXPECT_EQ(Field(counts, "dropped"), lost) << counts;
  EXPECT_EQ(Field(counts, "duplicated"), twice) << counts;
  EXPECT_GT(Field(counts, "held"), 20) << counts;
  EXPECT_GT(lost, 30);
  EXPECT_LT(lost, 90);
  EXPECT_GT(twice, 5);
  EXPECT_GT(overtaken, 5);
}

// The first acknowledged bundle carrying a message of the picked kind:
// its first acknowledgements back are lost, the later ones pass, and a
// copy of it reaches the target again after the delay named. Other
// bundles, and acknowledgements of others, pass as ever.
TEST(NetRelayProgram, APickedBundleLosesItsFirstAcknowledgementsAndComesAgainLate) {
  RelayRun r;
  ASSERT_TRUE(r.Start("pick", {"--pick", "01", "--pick-acks-lost", "1", "--pick-late", "300"})) << r.relay.Output();
  const Bytes other = netkit::Bundle(true, {{0x21, 0xFA, 0xBE, 0}});
  const Bytes join = netkit::Bundle(true, {{0x1A, 0, 0}, {0x01, 7, 7}});
  const Bytes later = netkit::Bundle(true, {{0x01, 8, 8}});
  const Bytes plain = netkit::Bundle(false, {{0x01, 9, 9}});
  const auto send_all = [&r](const std::vector<Bytes>& ds) {
    for (const Bytes& d : ds) r.client.SendTo(r.listen, d);
  };
  send_all({plain, other, join, later, join});
  EXPECT_EQ(ReceiveCount(r.target, 5, r.via), (std::vector<Bytes>{plain, other, join, later, join}));
  // The target acknowledges the join twice and the others once.
  for (const Bytes& d : {other, join, later, join}) r.target.SendTo(r.via, netkit::Ack(netkit::KeyOf(d)));
  // Had the first acknowledgement of the join passed, it would stand second.
  EXPECT_EQ(ReceiveCount(r.client, 3, r.listen),
            (std::vector<Bytes>{netkit::Ack(netkit::KeyOf(other)), netkit::Ack(netkit::KeyOf(later)),
                                netkit::Ack(netkit::KeyOf(join))}));
  ASSERT_TRUE(r.relay.WaitForText("picked late copy sent", 5000)) << r.relay.Output();
  EXPECT_EQ(ReceiveCount(r.target, 1, r.via), std::vector<Bytes>{join});
  EXPECT_EQ(r.relay.Stop(), 0);
  std::vector<std::string> picked;
  for (const std::string& l : netkit::SplitLines(r.relay.Output()))
    if (l.rfind("picked", 0) == 0) picked.push_back(l);
  char key[48];
  std::snprintf(key, sizeof key, "picked crc=%08x len=%u", netkit::KeyOf(join).crc, netkit::KeyOf(join).length);
  EXPECT_EQ(picked, (std::vector<std::string>{key, "picked ack lost", "picked ack passed", "picked late copy sent"}));
}

TEST(NetRelayProgram, RefusesABadCommandLine) {
  int code = 0;
  const auto lines = netkit::RunToolLines({kRelay, "--listen", "127.0.0.9:1"}, 5000, &code);
  EXPECT_EQ(code, 2);
  ASSERT_FALSE(lines.empty());
  EXPECT_EQ(lines[0], "net_relay: --listen and --target are required");
}

}  // namespace
