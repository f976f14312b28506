// Acknowledged delivery as joined peers meet it: a copy that is never
// acknowledged leaves exactly 1 + snaps times and is then given up; the
// acknowledgement of one peer does not stop the resends to another; and
// between two game programs through a lossy, duplicating, reordering relay
// every acknowledged message arrives exactly once.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <map>
#include <string>
#include <thread>
#include <vector>

#include "tests/tools/net_relay_plan.h"
#include "vrl_net_host.h"

namespace {

using vrltest::NetHost;

// The join request and a player's join (name "probe"), as one acknowledged
// bundle of the probe.
std::string JoinStep() { return "reliable:21fabe00," + vrltest::NewPlayerHex("probe"); }

// The copies of each acknowledged bundle the probe received from `from`,
// by the bundle's description (its messages and key).
std::map<std::string, int> ReliableCopies(const std::vector<std::string>& lines, const std::string& from) {
  std::map<std::string, int> copies;
  for (const std::string& l : vrltest::Starting(lines, "recv " + from + " "))
    if (l.find(" reliable ") != std::string::npos) ++copies[l.substr(l.find(" reliable "))];
  return copies;
}

TEST(VrlNetDelivery, AnUnacknowledgedCopyLeavesOnePlusSnapsTimesThenIsGivenUp) {
  const struct {
    int snaps;
    const char* probe;
  } cases[] = {{1, "127.0.0.222"}, {3, "127.0.0.223"}, {8, "127.0.0.224"}};
  NetHost host;
  ASSERT_TRUE(host.Start("127.0.0.221")) << host.Output();
  for (const auto& c : cases) {
    SCOPED_TRACE(c.snaps);
    host.Run("snaps " + std::to_string(c.snaps));
    // Listens well past the last resend (a peer without a ping is resent
    // to every 400 ms).
    const auto lines = host.Probe(c.probe, {"--wait", "6000", JoinStep()});
    // The bundle with the join answer left at once: every copy is seen.
    // Bundles sent later (the warm-up countdown) may still be underway
    // when the probe stops, but none leaves more often.
    const auto copies = ReliableCopies(lines, host.Address().Text());
    int answers = 0;
    for (const auto& [bundle, n] : copies) {
      EXPECT_LE(n, 1 + c.snaps) << bundle;
      if (bundle.find(" msg=22") == std::string::npos) continue;
      ++answers;
      EXPECT_EQ(n, 1 + c.snaps) << bundle;
    }
    EXPECT_EQ(answers, 1) << host.Output();
  }
  EXPECT_EQ(host.Quit(), 0) << host.Output();
}

TEST(VrlNetDelivery, OnePeersAcknowledgementLeavesTheOthersResends) {
  NetHost host;
  ASSERT_TRUE(host.Start("127.0.0.225")) << host.Output();
  host.Run("snaps 3");
  std::vector<std::string> acking, silent;
  const size_t mark = host.Lines().size();
  // The second peer shows it receives while it joins (a peer is let in
  // only then) and acknowledges nothing once both are in: from the moment
  // the test writes the file that tells it so.
  vrltest::TempDir dir;
  const std::string quiet = dir / "quiet";
  std::thread first([&] { acking = host.Probe("127.0.0.226", {"--ack", "--wait", "12000", JoinStep()}); });
  std::thread second([&] {
    usleep(1000 * 1000);
    silent = host.Probe("127.0.0.227", {"--ack-until", quiet, "--wait", "10000", JoinStep()});
  });
  // Both joined: a match setting changes and is sent to all, acknowledged.
  // The second join is waited for, not slept for: a loaded machine may be
  // slow to start the probes.
  const int64_t until = netkit::NowMs() + 8000;
  int joined = 0;
  while (joined < 2 && netkit::NowMs() < until) {
    usleep(20000);
    joined = 0;
    for (const std::string& l : host.LinesSince(mark)) joined += l == "console: probe join the game";
  }
  std::ofstream(quiet) << "quiet\n";
  host.Line("fraglimit 17");
  first.join();
  second.join();
  EXPECT_EQ(joined, 2) << host.Output();
  // The broadcast: MMP_MATCHSETTINGS with fraglimit 17 (0x11 0x00 at its
  // offsets 7 and 8) and nothing else in its bundle.
  auto broadcast = [](const std::map<std::string, int>& copies) {
    int n = 0;
    for (const auto& [bundle, count] : copies)
      if (bundle.find(" n=1 ") != std::string::npos && bundle.find(" msg=15") != std::string::npos &&
          bundle.find(" msg=15", bundle.find(" msg=15") + 1) == std::string::npos)
        n += count;
    return n;
  };
  EXPECT_EQ(broadcast(ReliableCopies(acking, host.Address().Text())), 1) << host.Output();
  EXPECT_EQ(broadcast(ReliableCopies(silent, host.Address().Text())), 4) << host.Output();
}

TEST(VrlNetDelivery, AThousandMessagesThroughALossyRelayArriveExactlyOnce) {
  NetHost server, client;
  ASSERT_TRUE(server.Start("127.0.0.228")) << server.Output();
  ASSERT_TRUE(client.Start("127.0.0.229", {}, false)) << client.Output();
  vrltest::TempDir dir;
  netkit::ChildProcess relay;
  const netkit::Endpoint listen{"127.0.0.230", netkit::FreePort("127.0.0.230")};
  ASSERT_TRUE(relay.Start(
      {vrltest::NetToolPath("net_relay"), "--listen", listen.Text(), "--via", "127.0.0.231", "--target",
       server.Address().Text(), "--drop", "0.2", "--dup", "0.1", "--reorder", "0.2", "--hold", "30", "--seed", "21"},
      {}, dir / "relay.txt"));
  ASSERT_TRUE(relay.WaitForText("relay listen=", 5000)) << relay.Output();
  server.Run("snaps 8");
  client.Run("snaps 8");
  client.Line("name relayed");
  client.Line("connect " + listen.Text());
  ASSERT_TRUE(server.WaitFor("console: relayed join the game", 30000)) << server.Output() << client.Output();
  ASSERT_TRUE(client.WaitFor("console: Server's maxplayers is: 4", 30000)) << client.Output();
  const auto ps = client.Run("ps");
  ASSERT_NE(std::find(ps.begin(), ps.end(), "console: PS ENABLED"), ps.end()) << client.Output();

  // 1000 match settings, each with a fraglimit of its own, acknowledged.
  const size_t mark = client.Lines().size();
  for (int i = 0; i < 1000; ++i) {
    server.Line("fraglimit " + std::to_string(i % 1000));
    if (i % 20 == 19) usleep(40 * 1000);  // a few per frame, as a console would
  }
  const std::string received = vrltest::RecvLine(listen.Text(), 0x15);
  auto count = [&] {
    int n = 0;
    for (const std::string& l : client.LinesSince(mark)) n += l == received;
    return n;
  };
  const int64_t end = netkit::NowMs() + 60000;
  while (count() < 1000 && netkit::NowMs() < end) usleep(100 * 1000);
  // Past the last resend of the last copy: nothing more comes.
  usleep(5000 * 1000);
  EXPECT_EQ(count(), 1000) << client.Output();
  EXPECT_EQ(relay.Stop(), 0);
  // The way back to the client lost, duplicated and held back copies.
  netkit::RelayCounts back;
  for (const std::string& l : netkit::SplitLines(relay.Output()))
    std::sscanf(l.c_str(), "to-client in=%ld out=%ld dropped=%ld duplicated=%ld held=%ld", &back.in, &back.out,
                &back.dropped, &back.duplicated, &back.held_back);
  EXPECT_GT(back.dropped, 0) << relay.Output();
  EXPECT_GT(back.duplicated, 0) << relay.Output();
  EXPECT_GT(back.held_back, 0) << relay.Output();
}

}  // namespace
