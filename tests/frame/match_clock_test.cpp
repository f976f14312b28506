// The match clock and its duties once per clock second.
#include "game/frame/match_clock.h"

#include <gtest/gtest.h>

#include <vector>

#include "frame_fixture.h"
#include "game/frame/hud.h"
#include "game/protocol/protocol.h"
#include "game/protocol/sounds.h"
#include "game/world/ports/net_port.h"

namespace {

using namespace vrl;

// Drives the match clock frame by frame and watches its duties: timers, health and armour,
// warnings, dropped players and network messages. The set-up puts recording functions into the
// sound and network ports; they write to one shared log, which a test reads after running 51
// frames for each second wanted. The network role and the playback flag decide which duties run,
// so a test sets them before it runs the clock.
struct ClockLog {
  std::vector<int> sounds;
  std::vector<std::vector<uint8_t>> to_all, to_host;
  std::vector<std::string> dropped;
};
ClockLog& Log() {
  static ClockLog log;
  return log;
}

class MatchClockTest : public vrltest::FrameTest {
 protected:
  void SetUp() override {
    FrameTest::SetUp();
    // The log is one static object for the whole program, so what an earlier test recorded has to
    // be cleared.
    Log() = ClockLog{};
    WorldToSound().PlaySoundAt = [](int id, double, double) { Log().sounds.push_back(id); };
    NetPort().SendToAll = [](const uint8_t* m, size_t n, bool) { Log().to_all.emplace_back(m, m + n); };
    NetPort().SendToHost = [](const uint8_t* m, size_t n, bool) { Log().to_host.emplace_back(m, m + n); };
    Vars().drawfragbar = 0;
  }
  static Tplayer* Add(const std::string& name, uint8_t remote = 0) {
    Tplayer t;
    t.name = name;
    t.remote = remote;
    t.health = 100;
    t.air = 250;
    return Player(RegisterPlayer(t));
  }
  // Runs the clock until `seconds` seconds have turned.
  static void RunSeconds(int seconds) {
    for (int i = 0; i < 51 * seconds; ++i) MatchClockFrame();
  }
  static int Count(int sound) {
    int n = 0;
    for (int s : Log().sounds) n += s == sound ? 1 : 0;
    return n;
  }
};

TEST_F(MatchClockTest, FiftyOneFramesMakeASecond) {
  for (int i = 0; i < 510; ++i) MatchClockFrame();
  EXPECT_EQ(MatchFlow().GameSeconds, 10);
  EXPECT_EQ(MatchFlow().GameFrames, 0);
  for (int i = 0; i < 50; ++i) MatchClockFrame();
  EXPECT_EQ(MatchFlow().GameSeconds, 10);
  EXPECT_EQ(MatchFlow().GameFrames, 50);
  // The clock stands once the match is over.
  MatchFlow().MatchOver = 1;
  MatchClockFrame();
  EXPECT_EQ(MatchFlow().GameFrames, 50);
}

TEST_F(MatchClockTest, WearOffAndRegenerationHoldTheirBounds) {
  Tplayer* worn = Add("worn");
  worn->health = 103;
  worn->armor = 102;
  Tplayer* regen = Add("regen");
  regen->health = 198;
  regen->regen = 10;
  // In four seconds worn loses 3 health and 2 armour and then stands at 100. The regen player
  // reaches the limit of 200 in the first second, so the next three make no sound.
  RunSeconds(4);
  EXPECT_EQ(worn->health, 100);
  EXPECT_EQ(worn->armor, 100);
  EXPECT_EQ(regen->health, 200);
  EXPECT_EQ(regen->regen, 6);
  EXPECT_EQ(Count(SND_REGEN), 1);  // healing sounds only while below 200
}

TEST_F(MatchClockTest, PowerupsWarnBeforeTheyWearOff) {
  Tplayer* p = Add("p");
  p->haste = 30;
  p->quad = 30;
  p->invis = 30;
  std::vector<int> warned_at;
  for (int second = 0; second < 31; ++second) {
    const size_t before = Log().sounds.size();
    // The time left is read before the second runs, so a warning noted at 4 sounds as the timer
    // falls to 3. Haste and invis end together, yet they share one warning a second.
    const int left = p->haste;
    RunSeconds(1);
    for (size_t i = before; i < Log().sounds.size(); ++i)
      if (Log().sounds[i] == SND_WEAROFF) warned_at.push_back(left);
  }
  EXPECT_EQ(warned_at, (std::vector<int>{4, 3, 2}));
  EXPECT_EQ(Count(SND_DAMAGE2), 1);  // quad once, with three seconds left
  EXPECT_EQ(p->haste, 0);
  EXPECT_EQ(p->invis, 0);
}

TEST_F(MatchClockTest, ServerDropsOneSilentPlayerPerSecond) {
  // The network takes the player out (its side is tested with it).
  NetPort().DropPlayerByTimeout = [](int slot) {
    // The name is noted before the slot is emptied. Emptying it lets the next second move on to
    // quiet2.
    Log().dropped.push_back(Player(slot)->name.Str());
    RemovePlayer(slot);
  };
  SetNetworkRole(NetRole::kServer);
  Add("host");
  Tplayer* a = Add("quiet1", 1);
  Tplayer* b = Add("quiet2", 1);
  Tplayer* c = Add("talks", 1);
  a->silentframes = 751;
  b->silentframes = 800;
  c->silentframes = 750;  // not above the limit
  // Both 751 and 800 are over the limit of 750, but one second drops one player, the lower slot
  // first.
  RunSeconds(1);
  EXPECT_EQ(Log().dropped, (std::vector<std::string>{"quiet1"}));
  RunSeconds(1);
  EXPECT_EQ(Log().dropped, (std::vector<std::string>{"quiet1", "quiet2"}));
  c->silentframes = 750;
  RunSeconds(1);
  EXPECT_EQ(Log().dropped.size(), 2u);
  EXPECT_NE(Player(3), nullptr);
  // Only a server drops players.
  SetNetworkRole(NetRole::kClient);
  c->silentframes = 5000;
  RunSeconds(1);
  EXPECT_EQ(Log().dropped.size(), 2u);
}

TEST_F(MatchClockTest, ServerSendsVitalsAndTheClock) {
  SetNetworkRole(NetRole::kServer);
  Tplayer* host = Add("host");
  host->dxid = 0x0102;
  host->armor = 50;
  host->weapon = 1;
  host->ammo[1] = 77;
  host->frags = -2;
  Match().warmupleft = 149;
  RunSeconds(1);
  // Numbers of two bytes go low byte first: dxid 0x0102 becomes 02 01 and frags -2 becomes FE FF.
  // The 77 is the ammunition of the weapon held.
  const std::vector<uint8_t> vitals{0x07, 50, 77, 0x02, 0x01, 100, 0, 0xFE, 0xFF};
  const std::vector<uint8_t> countdown{0x16, 1, 3, 0};  // 149 frames: 3 seconds, rounded up
  EXPECT_EQ(Log().to_all, (std::vector<std::vector<uint8_t>>{vitals, countdown}));
  Match().warmupleft = 0;
  Log().to_all.clear();
  RunSeconds(1);  // the server's own player is sent every second
  EXPECT_EQ(Log().to_all, (std::vector<std::vector<uint8_t>>{vitals, {0x16, 0, 1, 0}}));
}

TEST_F(MatchClockTest, ClientPingsAndTimesOut) {
  SetNetworkRole(NetRole::kClient);
  Tplayer* me = Add("me");
  me->dxid = 9;
  me->ping = 40;
  Frame().FrameTime = 5000;
  RunSeconds(1);
  ASSERT_EQ(Log().to_host.size(), 1u);
  EXPECT_EQ(Log().to_host[0], (std::vector<uint8_t>{0x1A, 40, 0, 9, 0}));
  EXPECT_EQ(MatchClock().PingSentTime, 5000u);
  MatchClock().PingReplyTime = 2500;  // the last answer came 2500 ms earlier: not yet
  MatchClockFrame();
  EXPECT_EQ(me->ping, 40);
  // 5000 - 2499 = 2501 is over the limit of 2500, so the ping shows 999; exactly 2500 did not
  // count. One frame is enough for this, without waiting for a clock second.
  MatchClock().PingReplyTime = 2499;
  MatchClockFrame();
  EXPECT_EQ(me->ping, 999);
}

TEST_F(MatchClockTest, PlaybackOnlyCountsTimersDown) {
  Match().DemoPlaying = 1;
  Tplayer* p = Add("p");
  p->health = 150;
  p->regen = 5;
  p->fly = 3;
  RunSeconds(2);
  // In a live game health above 100 wears down, but playback leaves the 150 alone. The timers
  // still fall by one a second, and the regeneration sound comes with each of the two.
  EXPECT_EQ(p->health, 150);
  EXPECT_EQ(p->regen, 3);
  EXPECT_EQ(p->fly, 1);
  EXPECT_EQ(Count(SND_WEAROFF), 0);
  EXPECT_EQ(Count(SND_REGEN), 2);
}

TEST_F(MatchClockTest, NameLabelsAndMapInfoRunDown) {
  Hud().ShowNickTimer = 2;
  Vars().shownick = 1;
  Vars().autoshownick = 1;
  MatchFlow().MapInfoTimer = 1;
  RunSeconds(1);
  EXPECT_EQ(Vars().shownick, 1);
  EXPECT_EQ(MatchFlow().MapInfoTimer, 0);
  RunSeconds(1);
  // The label setting itself is switched off when the timer reaches 0, so shownick was still 1
  // after the first of the two seconds.
  EXPECT_EQ(Vars().shownick, 0);
  EXPECT_EQ(Hud().ShowNickTimer, 0);
}

}  // namespace
