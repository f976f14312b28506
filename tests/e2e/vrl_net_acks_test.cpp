// Acknowledged bundles from the probe reaching a game that hosts a match:
// each copy is acknowledged with the key the probe computes on its own
// (CRC-32 and length), its messages reach the dispatcher once however often
// the bundle comes while its sender may still resend it, and a flood of
// different acknowledged bundles from one address leaves the game's memory
// where it was. The probe is no player of the match, so each of its
// bundles asks to join: it begins with a join request without the magic,
// which the server takes and then ignores.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "vrl_net_host.h"

namespace {

using vrltest::NetHost;

std::string KeyText(const netkit::Bytes& datagram) {
  const netkit::BundleKey key = netkit::KeyOf(datagram);
  char crc[9];
  std::snprintf(crc, sizeof crc, "%08x", key.crc);
  return std::string("crc=") + crc + " len=" + std::to_string(key.length);
}

std::vector<std::string> Traces(const std::vector<std::string>& lines) {
  return vrltest::Starting(lines, "console: RECV ");
}

// A join request without the magic.
const netkit::Bytes kAsksToJoin = {0x21, 0, 0, 0};

// The traces of a bundle of the join request and messages of kinds 100
// and 101 from `from`.
std::vector<std::string> BundleTraces(const std::string& from) {
  return {vrltest::RecvLine(from, 0x21), vrltest::RecvLine(from, 100), vrltest::RecvLine(from, 101)};
}

TEST(VrlNetAcks, EachCopyIsAcknowledgedAndAppliedOnce) {
  NetHost host;
  ASSERT_TRUE(host.Start("127.0.0.115")) << host.Output();
  ASSERT_EQ(host.Run("ps"), std::vector<std::string>{"console: PS ENABLED"});
  const std::string from = "127.0.0.116:" + std::to_string(netkit::FreePort("127.0.0.116"));
  const std::string ack = "recv " + host.Address().Text() + " size=6 ack ";
  // Messages of kinds above the catalogue: traced, never handled.
  const netkit::Bytes bundle = netkit::Bundle(true, {kAsksToJoin, {100, 1, 2, 3}, {101, 4, 5}});
  const std::string step = "reliable:21000000,64010203,650405";

  // The first copy and a second one at once: both acknowledged with the
  // bundle's own key, the messages traced once.
  size_t mark = host.Lines().size();
  auto lines = host.Probe(from, {"--stop-after", "2", "--wait", "3000", step, step});
  EXPECT_EQ(vrltest::Starting(lines, "recv "),
            (std::vector<std::string>{ack + KeyText(bundle), ack + KeyText(bundle)}));
  EXPECT_EQ(Traces(host.LinesSince(mark)), BundleTraces(from));

  // A late copy, as a sender's last resend would come (three resends 400 ms
  // apart, the default for a peer without a ping): acknowledged again, not
  // applied again.
  usleep(1500 * 1000);
  mark = host.Lines().size();
  lines = host.Probe(from, {"--stop-after", "1", "--wait", "3000", step});
  EXPECT_EQ(vrltest::Starting(lines, "recv "), std::vector<std::string>{ack + KeyText(bundle)});
  // The probe after it is answered only once the copy was handled.
  host.Probe(from, {"--stop-on-probe", "--wait", "3000", "probe:0"});
  EXPECT_EQ(Traces(host.LinesSince(mark)), std::vector<std::string>{});

  // A different bundle is new, and keys differ with every byte and length.
  const netkit::Bytes other = netkit::Bundle(true, {kAsksToJoin, {100, 1, 2, 4}, {101, 4, 5}});
  ASSERT_NE(KeyText(other), KeyText(bundle));
  mark = host.Lines().size();
  lines = host.Probe(from, {"--stop-after", "1", "--wait", "3000", "reliable:21000000,64010204,650405"});
  EXPECT_EQ(vrltest::Starting(lines, "recv "), std::vector<std::string>{ack + KeyText(other)});
  EXPECT_EQ(Traces(host.LinesSince(mark)), BundleTraces(from));
  EXPECT_EQ(host.Quit(), 0) << host.Output();
}

// The probe sends `count` different acknowledged bundles of 14 bytes from
// `first` on at `rate` a second; afterwards the game's resident kilobytes
// and, in `taken`, the share of the flood's bytes it received.
long FloodAndMeasure(NetHost& host, const std::string& from, int first, int count, int rate, double& taken) {
  const long before = host.Traffic().second;
  host.Probe(from, {"--quiet", "--wait", "100",
                    "flood:" + std::to_string(count) + ":" + std::to_string(rate) + ":" + std::to_string(first)});
  taken = static_cast<double>(host.Traffic().second - before) / (14.0 * count);
  return netkit::ResidentKb(host.Pid());
}

TEST(VrlNetAcks, AFloodOfDifferentBundlesKeepsMemoryFlat) {
  NetHost host;
  // The sanitizer's quarantine of freed blocks would grow with any churn;
  // the measure is of the game's own tables.
  ASSERT_TRUE(host.Start("127.0.0.117", {{"ASAN_OPTIONS", "quarantine_size_mb=0"}})) << host.Output();
  double taken = 0;
  // Long enough for any table the flood fills to reach its size.
  const long warm = FloodAndMeasure(host, "127.0.0.118", 0, 6000, 4000, taken);
  EXPECT_GT(taken, 0.8) << "the flood did not reach the game";
  const long after = FloodAndMeasure(host, "127.0.0.118", 6000, 12000, 4000, taken);
  EXPECT_GT(taken, 0.8) << "the flood did not reach the game";
  ASSERT_GT(warm, 0);
  // 12000 more bundles remembered, even as bare keys in a hash table, would
  // take more than this.
  EXPECT_LT(after - warm, 256) << "resident kB after the first flood " << warm << ", after the second " << after;
  // Another peer is still acknowledged and heard (the trace is switched on
  // only now: the lines it would print for the flood take memory of their own).
  ASSERT_EQ(host.Run("ps"), std::vector<std::string>{"console: PS ENABLED"});
  const std::string other = "127.0.0.119:" + std::to_string(netkit::FreePort("127.0.0.119"));
  const size_t mark = host.Lines().size();
  const auto lines = host.Probe(other, {"--stop-after", "1", "--wait", "3000", "reliable:21000000,6401"});
  EXPECT_EQ(vrltest::Starting(lines, "recv "),
            std::vector<std::string>{"recv " + host.Address().Text() + " size=6 ack " +
                                     KeyText(netkit::Bundle(true, {kAsksToJoin, {100, 1}}))});
  EXPECT_EQ(Traces(host.LinesSince(mark)),
            (std::vector<std::string>{vrltest::RecvLine(other, 0x21), vrltest::RecvLine(other, 100)}));
  EXPECT_EQ(host.Quit(), 0);
}

}  // namespace
