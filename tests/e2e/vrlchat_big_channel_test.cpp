// The chat program in a big channel: against a small IRC server of the
// test on loopback, each burst a big channel can send is taken, with the
// PING sent after it answered and the program's memory bounded (private
// tabs are limited). The PONG times are printed; the time checked here is
// generous, the budget itself is the benchmark's.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>

#include "tests/chat/chat_bursts.h"
#include "tests/e2e/line_irc_server.h"
#include "tests/e2e/run_vrlchat.h"

namespace {

using vrltest::ChatProgram;
using vrltest::LineIrcServer;
using vrltest::TempDir;

TEST(VrlchatBigChannel, EveryBurstIsTakenWithThePingAnswered) {
  struct Case {
    const char* name;
    std::function<std::string()> burst;
  } cases[] = {
      {"names of 20,000 nicks", [] { return vrltest::NamesBurst("me", 20000); }},
      {"names of 100,000 nicks", [] { return vrltest::NamesBurst("me", 100000); }},
      {"10,000 names, then each quits", [] { return vrltest::NetsplitBurst("me", 10000); }},
      {"a private message from each of 10,000 nicks", [] { return vrltest::PrivateBurst("me", 10000); }},
      {"20,000 lines in the channel", [] { return vrltest::ChannelBurst(20000); }},
      {"300,000 mixed lines from 2,000 nicks", [] { return vrltest::MixedBurst("me", 300000, 2000); }},
  };
  // Far above the budget of a second, for a build with sanitizers on a busy
  // machine: before the window kept up, these took minutes.
  const int kPongWaitMs = 60000;
  // What the program may grow by while taking one burst (a build with
  // sanitizers lays out more per allocation); one tab per private nick
  // took far more.
  const long kGrowthKb = 100 * 1024;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir dir;
    std::filesystem::create_directories(dir / "home");
    std::ofstream(dir / "home/vrlsetup.ini") << "[IRC_USER]\nNickName=me\n[IRC_OPTIONS]\nConnectAtStartUp=1\n";
    LineIrcServer server;
    ASSERT_TRUE(server.Listen());
    ChatProgram chat;
    ASSERT_TRUE(chat.Start(dir / "home", dir / "data", "127.0.0.1:" + std::to_string(server.Port()), dir / "log"));
    ASSERT_TRUE(server.Welcome("me")) << chat.Output();
    ASSERT_GE(server.PingSeconds("before", kPongWaitMs), 0) << chat.Output();
    const long before = chat.PeakKb();
    const std::string burst = c.burst();
    ASSERT_TRUE(server.Send(burst)) << chat.Output();
    const double seconds = server.PingSeconds("after", kPongWaitMs);
    const long after = chat.PeakKb();
    std::printf("%-45s %9zu bytes  PONG after %6.3f s  peak memory %ld -> %ld kB\n", c.name, burst.size(), seconds,
                before, after);
    EXPECT_GE(seconds, 0) << "no PONG within " << kPongWaitMs << " ms";
    EXPECT_LT(after - before, kGrowthKb);
    EXPECT_EQ(chat.Stop(), 0) << chat.Output();
  }
}

}  // namespace
