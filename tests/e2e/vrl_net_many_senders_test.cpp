// A server flooded from many loopback addresses at once: queries and join
// requests from 150 senders. Each sender still gets no more answers than
// its own allowance, and all of them together no more than the server's
// total. The bounds grow with the time the flood took, so a slow machine
// only makes them looser. And while a thousand senders flood it, a real
// client still joins at once.
#include <gtest/gtest.h>
#include <sys/resource.h>

#include <algorithm>
#include <cstdint>
#include <functional>
#include <memory>
#include <numeric>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "tests/tools/net_probe_script.h"
#include "vrl_net_host.h"

namespace {

using vrltest::NetHost;

constexpr int kSenders = 150;
constexpr int64_t kFloodMs = 3000;
// The server's limits on join answers: one a minute to an address that
// does not show it receives, and a reserve of 1024 answers refilled at 20 a
// second for all such addresses together.
constexpr int kJoinBurst = 1024;
constexpr int kJoinAnswersPerSecond = 20;

struct FloodResult {
  std::vector<int> answers;  // per sender
  int64_t elapsed_ms = 0;
  int Max() const { return *std::max_element(answers.begin(), answers.end()); }
  int Total() const { return std::accumulate(answers.begin(), answers.end(), 0); }
  // Whole seconds begun while the flood ran.
  int64_t Seconds() const { return elapsed_ms / 1000 + 1; }
};

// Sends `datagrams(round)` from every sender each round (a round lasting
// at least `round_ms`), for `ms`, and counts the answers each gets:
// datagrams holding a message of the kind `answer`, an acknowledged one
// counted once however often it is resent.
FloodResult Flood(const netkit::Endpoint& to, const std::string& prefix, int64_t ms,
                  const std::function<std::vector<netkit::Bytes>(int round)>& datagrams, uint8_t answer,
                  int senders_count = kSenders, int64_t round_ms = 20) {
  std::vector<std::unique_ptr<netkit::UdpPort>> senders;
  for (int i = 0; i < senders_count; ++i) {
    senders.push_back(std::make_unique<netkit::UdpPort>());
    const std::string ip = prefix + "." + std::to_string(i / 250) + "." + std::to_string(i % 250 + 1);
    EXPECT_TRUE(senders.back()->Open({ip, 0})) << senders.back()->Error();
  }
  const std::string wanted = " msg=" + netkit::Hex(&answer, 1);
  std::vector<std::set<std::string>> seen(senders.size());
  FloodResult result;
  result.answers.assign(senders.size(), 0);
  const int64_t start = netkit::NowMs();
  for (int round = 0; netkit::NowMs() - start < ms; ++round) {
    const int64_t round_end = netkit::NowMs() + round_ms;
    const std::vector<netkit::Bytes> ds = datagrams(round);
    for (auto& s : senders)
      for (const netkit::Bytes& d : ds) s->SendTo(to, d);
    // Read what came, and a little more, before the next round.
    do {
      for (size_t i = 0; i < senders.size(); ++i) {
        netkit::Bytes in;
        netkit::Endpoint from;
        while (senders[i]->Receive(in, from, 0)) {
          const std::string line = netkit::Describe(in);
          if (line.find(wanted) == std::string::npos) continue;
          const size_t crc = line.find(" crc=");
          if (crc == std::string::npos || seen[i].insert(line.substr(crc, 14)).second) ++result.answers[i];
        }
      }
    } while (netkit::NowMs() < round_end);
  }
  result.elapsed_ms = netkit::NowMs() - start;
  return result;
}

std::string Figures(const FloodResult& r) {
  return "in " + std::to_string(r.elapsed_ms) + " ms: most to one sender " + std::to_string(r.Max()) + ", total " +
         std::to_string(r.Total());
}

TEST(VrlNetManySenders, LanQueriesGetAFewAnswersPerSenderAndAFewHundredInAll) {
  NetHost server;
  ASSERT_TRUE(server.Start("127.51.200.1")) << server.Output();
  const netkit::Bytes query = netkit::Bundle(false, {{0x47, 0xFA, 0xBE, 0x00}});
  const FloodResult r = Flood(
      server.Address(), "127.51", kFloodMs, [&](int) { return std::vector<netkit::Bytes>{query}; }, 0x55);
  std::printf("LAN answers, %d senders, %s\n", kSenders, Figures(r).c_str());
  EXPECT_GE(r.Total(), 1) << server.Output();
  // Ten a second to one sender; a hundred a second in all.
  EXPECT_LE(r.Max(), 10 * r.Seconds()) << Figures(r);
  EXPECT_LE(r.Total(), 100 * r.Seconds()) << Figures(r);
  EXPECT_EQ(server.Quit(), 0);
}

// Join requests as spectators, each bundle different (a numbered empty
// message follows), so none is taken for a resend.
netkit::Bytes JoinRequest(int round) {
  return netkit::Bundle(true, {{0x21, 0xFA, 0xBE, 0x01}, netkit::FloodMessage(static_cast<uint32_t>(round))});
}

TEST(VrlNetManySenders, JoinRequestsGetOneAnswerPerSenderThatDoesNotReceive) {
  NetHost server;
  ASSERT_TRUE(server.Start("127.52.200.1")) << server.Output();
  const FloodResult r = Flood(
      server.Address(), "127.52", kFloodMs, [](int round) { return std::vector<netkit::Bytes>{JoinRequest(round)}; },
      0x22);
  std::printf("join answers, %d senders, %s\n", kSenders, Figures(r).c_str());
  EXPECT_GE(r.Total(), 1) << server.Output();
  // One a minute to a sender that acknowledges nothing; the reserve in all.
  EXPECT_LE(r.Max(), 1 * (r.elapsed_ms / 60000 + 1)) << Figures(r);
  EXPECT_LE(r.Total(), kJoinBurst + kJoinAnswersPerSecond * r.Seconds()) << Figures(r);
  EXPECT_EQ(server.Quit(), 0);
}

// A thousand senders ask to join and query the server twice a second; a
// real client that connects a second into the flood is in the match within
// two seconds, on its first request.
TEST(VrlNetManySenders, ARealClientJoinsWithinTwoSecondsWhileAThousandSendersFlood) {
  constexpr int kFloodSenders = 1000;
  rlimit files{};
  ASSERT_EQ(getrlimit(RLIMIT_NOFILE, &files), 0);
  if (files.rlim_cur < 2 * kFloodSenders && files.rlim_max >= 2 * kFloodSenders) {
    files.rlim_cur = 2 * kFloodSenders;
    ASSERT_EQ(setrlimit(RLIMIT_NOFILE, &files), 0);
  }
  NetHost server, client;
  ASSERT_TRUE(server.Start("127.53.250.1")) << server.Output();
  ASSERT_TRUE(client.Start("127.53.250.2", {}, false)) << client.Output();
  client.Line("name realone");
  const netkit::Bytes query = netkit::Bundle(false, {{0x47, 0xFA, 0xBE, 0x00}});
  FloodResult r;
  std::thread flood([&] {
    r = Flood(
        server.Address(), "127.53", 5000,
        [&](int round) {
          return std::vector<netkit::Bytes>{JoinRequest(round), query};
        },
        0x22, kFloodSenders, 500);
  });
  usleep(1000 * 1000);
  const size_t mark = server.Lines().size();
  const int64_t asked = netkit::NowMs();
  client.Line("connect " + server.Address().Text());
  const bool joined = server.WaitFor("console: realone join the game", 10000, mark);
  const int64_t took = netkit::NowMs() - asked;
  flood.join();
  std::printf("a real client joined in %lld ms; join answers to the flood %s\n", static_cast<long long>(took),
              Figures(r).c_str());
  ASSERT_TRUE(joined) << server.Output();
  EXPECT_LT(took, 2000);
  int attempts = 0;
  for (const std::string& l : server.LinesSince(mark)) attempts += l == "console: Connection attempt from 127.53.250.2";
  EXPECT_EQ(attempts, 1);
  // The flood, meanwhile, got no more than its own limits.
  EXPECT_LE(r.Max(), 1) << Figures(r);
  EXPECT_LE(r.Total(), kJoinBurst + kJoinAnswersPerSecond * r.Seconds()) << Figures(r);
  EXPECT_EQ(server.Quit(), 0);
  EXPECT_EQ(client.Quit(), 0);
}

}  // namespace
