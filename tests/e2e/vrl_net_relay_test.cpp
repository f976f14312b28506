// At most once through a lossy path: the probe sends acknowledged bundles,
// each several times in a row as a sender's resends would come, through the
// relay, which loses a fifth of the datagrams, duplicates and reorders
// them. Every message reaches the hosting game's dispatcher exactly once
// (the seed is fixed, and with it which copies the relay loses: no bundle
// loses all its copies), and no copy is applied twice.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <string>
#include <vector>

#include "tests/tools/net_relay_plan.h"
#include "vrl_net_host.h"

namespace {

using vrltest::NetHost;

constexpr int kBundles = 150, kCopies = 4;
constexpr uint64_t kSeed = 9;

// The relay's plan for the probe's datagrams, in the order they are sent
// (one sender, so the relay takes them in that order): which bundles keep
// at least one copy, and the counts the relay will print.
std::vector<bool> Arrives(netkit::RelayCounts& counts) {
  netkit::RelayRates rates;
  rates.drop = 0.2;
  rates.duplicate = 0.1;
  rates.reorder = 0.2;
  rates.hold_ms = 30;
  rates.seed = kSeed;
  netkit::RelayPlan plan(rates);
  std::vector<bool> arrives(kBundles, false);
  for (int b = 0; b < kBundles; ++b)
    for (int c = 0; c < kCopies; ++c)
      if (!plan.Next(counts).dropped) arrives[b] = true;
  return arrives;
}

TEST(VrlNetRelay, LossyDuplicatedReorderedCopiesAreAppliedExactlyOnce) {
  netkit::RelayCounts planned;
  const std::vector<bool> arrives = Arrives(planned);
  // With this seed every bundle keeps a copy, so every message is due.
  ASSERT_EQ(std::count(arrives.begin(), arrives.end(), true), kBundles);
  NetHost host;
  ASSERT_TRUE(host.Start("127.0.0.126")) << host.Output();
  ASSERT_EQ(host.Run("ps"), std::vector<std::string>{"console: PS ENABLED"});

  vrltest::TempDir dir;
  netkit::ChildProcess relay;
  const netkit::Endpoint listen{"127.0.0.127", netkit::FreePort("127.0.0.127")};
  ASSERT_TRUE(relay.Start({vrltest::NetToolPath("net_relay"), "--listen", listen.Text(), "--via", "127.0.0.128",
                           "--target", host.Address().Text(), "--drop", "0.2", "--dup", "0.1", "--reorder", "0.2",
                           "--hold", "30", "--seed", std::to_string(kSeed)},
                          {}, dir / "relay.txt"));
  ASSERT_TRUE(relay.WaitForText("relay listen=", 5000)) << relay.Output();
  const std::string first = netkit::SplitLines(relay.Output())[0];
  const std::string via = first.substr(first.find(" via=") + 5, first.find(" target=") - first.find(" via=") - 5);

  // 150 bundles, one message each of its own kind (100..249, above the
  // catalogue: traced, never handled) after a join request without the
  // magic (the probe is no player: its bundles ask to join, and the request
  // is then ignored), each sent four times.
  // A pause between bundles keeps the relay's socket from overflowing.
  std::vector<std::string> args = {"--ack", "--quiet", "--wait", "300", "--gap", "3"};
  for (int kind = 100; kind < 100 + kBundles; ++kind)
    args.push_back("repeat:" + std::to_string(kCopies) + ":reliable:21000000," + netkit::Hex({uint8_t(kind), 1, 2}));
  const size_t mark = host.Lines().size();
  const auto lines = host.Probe("127.0.0.129", args, listen.Text());
  ASSERT_FALSE(lines.empty());
  // Past the relay's longest hold, a probe of its own (straight to the
  // game) is answered once everything before it was handled.
  host.Probe("127.0.0.129", {"--stop-on-probe", "--wait", "3000", "probe:0"});
  EXPECT_EQ(relay.Stop(), 0);

  std::map<int, int> traced;
  for (const std::string& l : vrltest::Starting(host.LinesSince(mark), "console: RECV " + via + " -- "))
    if (const int kind = std::stoi(l.substr(l.rfind(' ') + 1)); kind != 0x21) ++traced[kind];
  for (int b = 0; b < kBundles; ++b) EXPECT_EQ(traced[100 + b], arrives[b] ? 1 : 0) << "kind " << 100 + b;
  EXPECT_EQ(traced.size(), static_cast<size_t>(kBundles));
  // The relay lost, duplicated and held back copies on the way, as planned.
  EXPECT_NE(relay.Output().find("to-target " + planned.Text() + "\n"), std::string::npos)
      << relay.Output() << "planned: " << planned.Text();
  EXPECT_GT(planned.dropped, 100);
  EXPECT_GT(planned.duplicated, 30);
  EXPECT_GT(planned.held_back, 80);
  EXPECT_EQ(host.Quit(), 0) << host.Output();
}

}  // namespace
