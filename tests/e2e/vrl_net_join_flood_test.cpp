// A server flooded with acknowledged bundles that ask to join, each one
// different, from two dozen loopback addresses, faster than the marks of
// its players' bundles could hold them for their resend span: a joined
// client's chat lines all reach it, and a player who joins during the
// flood and leaves is seen to leave, not dropped by the time-out.
#include <gtest/gtest.h>

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "join_flood.h"
#include "vrl_net_host.h"

namespace {

using vrltest::kJoinFloodPerSecond;
using vrltest::kJoinFloodSenders;
using vrltest::NetHost;

constexpr int kFloodJoinMs = 20000;
constexpr int kJoinFloodChatLines = 10;
constexpr int kJoinFloodChatGapMs = 400;

TEST(VrlNetJoinFlood, PlayersAreHeardWhileStrangersFloodTheServerWithJoins) {
  NetHost server, chatter, leaver;
  ASSERT_TRUE(server.Start("127.0.67.1")) << server.Output();
  ASSERT_TRUE(chatter.Start("127.0.67.2", {}, false)) << chatter.Output();
  chatter.Line("name chatter");
  chatter.Line("connect " + server.Address().Text());
  ASSERT_TRUE(server.WaitFor("console: chatter join the game", kFloodJoinMs)) << server.Output() << chatter.Output();
  ASSERT_TRUE(leaver.Start("127.0.67.3", {}, false)) << leaver.Output();
  leaver.Line("name leaver");

  vrltest::JoinFlood flood;
  const long before = server.Traffic().second;
  const int64_t start = netkit::NowMs();
  // The chat starts once the strangers' marks are full.
  flood.Start(server.Address(), "127.0.68", kJoinFloodSenders, kJoinFloodPerSecond);
  ASSERT_TRUE(flood.WaitForAcknowledged(vrltest::kJoinFloodFills, kFloodJoinMs))
      << "the flood did not reach the server\n"
      << server.Output();
  size_t mark = server.Lines().size();
  for (int i = 1; i <= kJoinFloodChatLines; ++i) {
    chatter.Line("say line " + std::to_string(i));
    usleep(kJoinFloodChatGapMs * 1000);
  }
  // Every line, once.
  for (int i = 1; i <= kJoinFloodChatLines; ++i) {
    const std::string line = "console: chatter: line " + std::to_string(i);
    EXPECT_TRUE(server.WaitFor(line, kFloodJoinMs, mark)) << line << "\n" << server.Output() << chatter.Output();
  }
  int said = 0;
  for (const std::string& l : server.LinesSince(mark)) said += l.rfind("console: chatter: line ", 0) == 0;
  EXPECT_EQ(said, kJoinFloodChatLines);

  // A newcomer joins and leaves while the flood goes on.
  mark = server.Lines().size();
  leaver.Line("connect " + server.Address().Text());
  EXPECT_TRUE(server.WaitFor("console: leaver join the game", kFloodJoinMs, mark)) << server.Output();
  EXPECT_TRUE(leaver.WaitForPlayerTold("player", kFloodJoinMs)) << leaver.Output();
  leaver.Line("disconnect");
  EXPECT_TRUE(server.WaitFor("console: leaver has left the game.", kFloodJoinMs, mark))
      << server.Output() << leaver.Output();
  flood.Stop();
  const int64_t took = netkit::NowMs() - start;
  // The flood's bundles are 14 bytes each.
  const double taken =
      static_cast<double>(server.Traffic().second - before) / (14.0 * static_cast<double>(flood.sent.load()));
  std::printf("flood of %ld join bundles in %lld ms from %d addresses, %.2f of it received, %ld acknowledged\n",
              flood.sent.load(), static_cast<long long>(took), kJoinFloodSenders, taken, flood.acknowledged.load());
  // The flood reached the server, more than the strangers' marks hold.
  EXPECT_GT(flood.acknowledged.load(), vrltest::kJoinFloodFills) << "the flood was too slow to show anything";
  EXPECT_GT(taken, 0.5) << "the flood did not reach the server";
  for (const std::string& l : server.Lines()) EXPECT_EQ(l.find("dropped by timeout"), std::string::npos) << l;
  EXPECT_EQ(leaver.Quit(), 0);
  EXPECT_EQ(chatter.Quit(), 0);
  EXPECT_EQ(server.Quit(), 0);
}

}  // namespace
