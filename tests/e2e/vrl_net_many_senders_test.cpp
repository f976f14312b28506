// A server flooded from many loopback addresses at once: queries and join
// requests from 150 senders. Each sender still gets no more answers than
// its own allowance, and all of them together no more than the server's
// total a second. The bounds grow with the time the flood took, so a slow
// machine only makes them looser.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <functional>
#include <memory>
#include <numeric>
#include <set>
#include <string>
#include <vector>

#include "tests/tools/net_probe_script.h"
#include "vrl_net_host.h"

namespace {

using vrltest::NetHost;

constexpr int kSenders = 150;
constexpr int64_t kFloodMs = 3000;

struct FloodResult {
  std::vector<int> answers;  // per sender
  int64_t elapsed_ms = 0;
  int Max() const { return *std::max_element(answers.begin(), answers.end()); }
  int Total() const { return std::accumulate(answers.begin(), answers.end(), 0); }
  // Whole seconds begun while the flood ran.
  int64_t Seconds() const { return elapsed_ms / 1000 + 1; }
};

// Sends `datagram(round)` from every sender each round, for `ms`, and
// counts the answers each gets: datagrams holding a message of the kind
// `answer`, an acknowledged one counted once however often it is resent.
FloodResult Flood(const netkit::Endpoint& to, const std::string& prefix, int64_t ms,
                  const std::function<netkit::Bytes(int round)>& datagram, uint8_t answer) {
  std::vector<std::unique_ptr<netkit::UdpPort>> senders;
  for (int i = 0; i < kSenders; ++i) {
    senders.push_back(std::make_unique<netkit::UdpPort>());
    const std::string ip = prefix + "." + std::to_string(i / 250) + "." + std::to_string(i % 250 + 1);
    EXPECT_TRUE(senders.back()->Open({ip, 0})) << senders.back()->Error();
  }
  const std::string wanted = " msg=" + netkit::Hex(&answer, 1);
  std::vector<std::set<std::string>> seen(kSenders);
  FloodResult result;
  result.answers.assign(kSenders, 0);
  const int64_t start = netkit::NowMs();
  for (int round = 0; netkit::NowMs() - start < ms; ++round) {
    const netkit::Bytes d = datagram(round);
    for (auto& s : senders) s->SendTo(to, d);
    // Read what came, and a little more, before the next round.
    const int64_t round_end = netkit::NowMs() + 20;
    do {
      for (int i = 0; i < kSenders; ++i) {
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
      server.Address(), "127.51", kFloodMs, [&](int) { return query; }, 0x55);
  std::printf("LAN answers, %d senders, %s\n", kSenders, Figures(r).c_str());
  EXPECT_GE(r.Total(), 1) << server.Output();
  // Ten a second to one sender; a hundred a second in all.
  EXPECT_LE(r.Max(), 10 * r.Seconds()) << Figures(r);
  EXPECT_LE(r.Total(), 100 * r.Seconds()) << Figures(r);
  EXPECT_EQ(server.Quit(), 0);
}

TEST(VrlNetManySenders, JoinRequestsGetAFewAnswersPerSenderAndAFewInAll) {
  NetHost server;
  ASSERT_TRUE(server.Start("127.52.200.1")) << server.Output();
  // Join requests as spectators, each bundle different (a numbered empty
  // message follows), so none is taken for a resend.
  const FloodResult r = Flood(
      server.Address(), "127.52", kFloodMs,
      [](int round) {
        return netkit::Bundle(true, {{0x21, 0xFA, 0xBE, 0x01}, netkit::FloodMessage(static_cast<uint32_t>(round))});
      },
      0x22);
  std::printf("join answers, %d senders, %s\n", kSenders, Figures(r).c_str());
  EXPECT_GE(r.Total(), 1) << server.Output();
  // Six in ten seconds to one sender; twenty a second in all.
  EXPECT_LE(r.Max(), 6 * (r.elapsed_ms / 10000 + 1)) << Figures(r);
  EXPECT_LE(r.Total(), 20 * r.Seconds()) << Figures(r);
  EXPECT_EQ(server.Quit(), 0);
}

}  // namespace
