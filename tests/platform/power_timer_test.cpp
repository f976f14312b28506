// The frame timer's pacing rule, driven by a fake performance counter.
#include "game/platform/power_timer.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

using vrl::TPowerTimer;

constexpr uint64_t kFreq = 1000000;  // counts per second: 1 count = 1 us

void CountTick(void* ctx) { ++*static_cast<int*>(ctx); }

struct PassCase {
  const char* name;
  int prior_quarters;  // earlier passes 5 ms apart at 50 per second, 0.25 tick each
  uint64_t gap_us;     // time from the last earlier pass to the pass under test
  int fps;
  int expect_calls;
  double expect_debt_after;
};

class PacingTest : public ::testing::TestWithParam<PassCase> {};

TEST_P(PacingTest, OnePass) {
  const PassCase& c = GetParam();
  TPowerTimer t;
  t.MayProcess = true;
  uint64_t now = 1000;
  t.Start(now);
  int calls = 0;
  for (int i = 0; i < c.prior_quarters; ++i) {
    now += 5000;
    t.Pass(now, kFreq, CountTick, &calls);
  }
  ASSERT_EQ(calls, 0);
  ASSERT_NEAR(t.Debt(), 0.25 * c.prior_quarters, 1e-9);
  t.SetFPS(c.fps);
  now += c.gap_us;
  EXPECT_EQ(t.Pass(now, kFreq, CountTick, &calls), c.expect_calls);
  EXPECT_EQ(calls, c.expect_calls);
  EXPECT_NEAR(t.Debt(), c.expect_debt_after, 1e-9);
}

INSTANTIATE_TEST_SUITE_P(
    Timer, PacingTest,
    ::testing::Values(PassCase{"fraction_only", 0, 5000, 50, 0, 0.25}, PassCase{"fourth_quarter", 3, 5000, 50, 1, 0.0},
                      PassCase{"one_tick", 0, 20000, 50, 1, 0.0}, PassCase{"fraction_kept", 0, 50000, 50, 2, 0.5},
                      PassCase{"backlog_cut_to_eight", 0, 1500000, 50, 8, 0.0},
                      PassCase{"backlog_with_debt", 3, 1500000, 50, 8, 0.0},
                      PassCase{"exactly_two_seconds", 0, 2000000, 50, 1, 0.0},
                      PassCase{"long_pause_drops_debt", 2, 9000000, 50, 1, 0.0},
                      PassCase{"fast_timer", 0, 20000, 110, 2, 0.2}, PassCase{"slow_timer", 0, 20000, 30, 0, 0.6}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(Timer, FourPassesFiveMillisecondsApartRunOneTick) {
  TPowerTimer t;
  t.MayProcess = true;
  t.Start(0);
  int calls = 0;
  for (int i = 1; i <= 3; ++i) EXPECT_EQ(t.Pass(i * 5000, kFreq, CountTick, &calls), 0);
  EXPECT_EQ(t.Pass(4 * 5000, kFreq, CountTick, &calls), 1);
  EXPECT_NEAR(t.Debt(), 0.0, 1e-9);
}

TEST(Timer, PassRateRoundsHalfToEvenAndHasNoZeroGap) {
  EXPECT_EQ(TPowerTimer::PassRate(0, kFreq), 2147483647);
  EXPECT_EQ(TPowerTimer::PassRate(2000000, kFreq), 0);  // 0.5 -> 0
  EXPECT_EQ(TPowerTimer::PassRate(1500000, kFreq), 1);  // 0.667 -> 1
  EXPECT_EQ(TPowerTimer::PassRate(400000, kFreq), 2);   // 2.5 -> 2
  EXPECT_EQ(TPowerTimer::PassRate(285715, kFreq), 3);   // 3.49999 -> 3
  EXPECT_EQ(TPowerTimer::PassRate(1, 1ull << 40), 2147483647);
}

TEST(Timer, StoppedTimerNeitherRunsNorMeasures) {
  TPowerTimer t;
  t.Start(0);
  int calls = 0;
  t.MayProcess = false;
  EXPECT_EQ(t.Pass(1500000, kFreq, CountTick, &calls), 0);
  EXPECT_EQ(t.Debt(), 0.0);
  // Back on: the gap is measured from the last pass before the stop.
  t.MayProcess = true;
  EXPECT_EQ(t.Pass(1510000, kFreq, CountTick, &calls), 8);
  EXPECT_EQ(calls, 8);
}

TEST(Timer, TickThatStopsTheTimerEndsThePass) {
  TPowerTimer t;
  t.MayProcess = true;
  t.Start(0);
  struct Ctx {
    TPowerTimer* t;
    int calls = 0;
  } ctx{&t};
  auto stop_after_two = [](void* p) {
    auto* c = static_cast<Ctx*>(p);
    if (++c->calls == 2) c->t->MayProcess = false;
  };
  t.Pass(100000, kFreq, stop_after_two, &ctx);  // owes 5
  EXPECT_EQ(ctx.calls, 2);
}

TEST(Timer, RateOutsideRangeIsIgnored) {
  TPowerTimer t;
  t.SetFPS(0);
  EXPECT_EQ(t.FPS(), 50);
  t.SetFPS(241);
  EXPECT_EQ(t.FPS(), 50);
  t.SetFPS(240);
  EXPECT_EQ(t.FPS(), 240);
  t.SetFPS(1);
  EXPECT_EQ(t.FPS(), 1);
}

TEST(Timer, FixedClockRunsOneTickPerPassAndAdvancesTwentyMilliseconds) {
  vrl::UseFixedClock(true);
  TPowerTimer t;
  t.SetFixedClock(true);
  t.MayProcess = true;
  t.Start(0);
  const uint32_t before = vrl::GetTickCount();
  int calls = 0;
  for (int i = 0; i < 5; ++i) EXPECT_EQ(t.Pass(0, kFreq, CountTick, &calls), 1);
  EXPECT_EQ(calls, 5);
  EXPECT_EQ(vrl::GetTickCount() - before, 100u);
  vrl::UseFixedClock(false);
}

// Paced, the fixed clock never runs ahead of the wall clock: a pass sooner
// than 20 ms after the last tick runs none, the loop is told to sleep the
// rest, and a late pass still runs exactly one tick.
TEST(Timer, APacedFixedClockRunsNoSoonerThanTheWallClock) {
  vrl::UseFixedClock(true);
  TPowerTimer t;
  t.SetFixedClock(true);
  t.SetPaced(true);
  t.MayProcess = true;
  t.Start(0);
  const uint32_t before = vrl::GetTickCount();
  int calls = 0;
  EXPECT_EQ(t.Pass(5000, kFreq, CountTick, &calls), 0);
  EXPECT_NEAR(t.SecondsToNextTick(5000, kFreq), 0.015, 1e-9);
  EXPECT_EQ(t.Pass(20000, kFreq, CountTick, &calls), 1);
  EXPECT_EQ(t.Pass(39999, kFreq, CountTick, &calls), 0);
  EXPECT_EQ(t.Pass(500000, kFreq, CountTick, &calls), 1);
  EXPECT_EQ(t.SecondsToNextTick(600000, kFreq), 0.0);
  EXPECT_EQ(calls, 2);
  EXPECT_EQ(vrl::GetTickCount() - before, 40u);
  vrl::UseFixedClock(false);
}

// Each tick of a pass knows how many more the pass runs after it.
TEST(Timer, ATickKnowsTheTicksLeftInItsPass) {
  TPowerTimer t;
  t.MayProcess = true;
  t.Start(0);
  struct Ctx {
    TPowerTimer* t;
    std::vector<int> left;
  } ctx{&t, {}};
  const auto note = [](void* c) {
    auto* x = static_cast<Ctx*>(c);
    x->left.push_back(x->t->TicksLeftInPass());
  };
  EXPECT_EQ(t.Pass(100000, kFreq, note, &ctx), 5);  // 100 ms: five ticks owed
  EXPECT_EQ(ctx.left, (std::vector<int>{4, 3, 2, 1, 0}));
  EXPECT_EQ(t.TicksLeftInPass(), 0);
}

// A long pass with the fixed clock: the clock moves by its length once and
// the ticks a real pass that long owes run back to back on that clock, at
// most eight; the passes after it are one tick of 20 ms again.
TEST(Timer, AStretchedFixedPassRunsTheTicksItsLengthOwes) {
  vrl::UseFixedClock(true);
  TPowerTimer t;
  t.SetFixedClock(true);
  t.MayProcess = true;
  t.Start(0);
  struct Ctx {
    TPowerTimer* t;
    std::vector<uint32_t> clock;
    std::vector<int> left;
  } ctx{&t, {}, {}};
  const auto note = [](void* c) {
    auto* x = static_cast<Ctx*>(c);
    x->clock.push_back(vrl::GetTickCount());
    x->left.push_back(x->t->TicksLeftInPass());
  };
  const uint32_t start = vrl::GetTickCount();
  std::vector<int> calls;
  for (uint32_t ms : {0u, 60u, 0u, 150u, 1000u, 0u}) {
    if (ms != 0) t.StretchNextPass(ms);
    calls.push_back(t.Pass(0, kFreq, note, &ctx));
  }
  // 60 ms owe not quite three ticks (50 / 17): two run, the rest is owed
  // on; 150 ms owe seven more (50 / 7), eight with it; a second eight at
  // most.
  EXPECT_EQ(calls, (std::vector<int>{1, 2, 1, 8, 8, 1}));
  EXPECT_EQ(ctx.left, (std::vector<int>{0, 1, 0, 0, 7, 6, 5, 4, 3, 2, 1, 0, 7, 6, 5, 4, 3, 2, 1, 0, 0}));
  std::vector<uint32_t> expect_clock = {20, 80, 80, 100};
  for (int i = 0; i < 8; ++i) expect_clock.push_back(250);
  for (int i = 0; i < 8; ++i) expect_clock.push_back(1250);
  expect_clock.push_back(1270);
  for (uint32_t& c : expect_clock) c += start;
  EXPECT_EQ(ctx.clock, expect_clock);
  t.StretchNextPass(0);  // out of range: an ordinary pass
  EXPECT_EQ(t.Pass(0, kFreq, CountTick, &calls[0]), 1);
  vrl::UseFixedClock(false);
}

// A loop that sleeps as long as the timer says between passes wakes once
// per tick and runs exactly FPS ticks a second, however late each wake-up
// comes and however that lateness varies: the ticks fall due on a fixed
// schedule, so lateness is made up, not added up, and a wake-up that comes
// less late than the last one still owes its whole tick.
TEST(Timer, SleepingUntilTheNextTickKeepsTheRate) {
  for (uint64_t max_late_us : {0, 37, 100, 400, 900}) {
    SCOPED_TRACE(max_late_us);
    TPowerTimer t;
    t.MayProcess = true;
    uint64_t now = 5000;
    t.Start(now);
    int calls = 0, passes = 0;
    uint32_t jitter = 12345;
    while (now < 5000 + 10 * kFreq) {
      t.Pass(now, kFreq, CountTick, &calls);
      ++passes;
      const double wait = t.SecondsToNextTick(now, kFreq);
      ASSERT_GE(wait, 0.0);
      ASSERT_LE(wait, 0.02);
      jitter = jitter * 1103515245u + 12345u;
      now += static_cast<uint64_t>(wait * kFreq) + (jitter >> 8) % (max_late_us + 1);
    }
    EXPECT_NEAR(calls, 500, 1);
    EXPECT_LE(passes, 502);
  }
}

TEST(Timer, SecondsToNextTick) {
  TPowerTimer t;
  t.MayProcess = true;
  t.Start(0);
  int calls = 0;
  EXPECT_EQ(t.SecondsToNextTick(0, kFreq), 0.0);  // no pass yet: pass now
  t.Pass(50, kFreq, CountTick, &calls);
  EXPECT_NEAR(t.SecondsToNextTick(50, kFreq), 0.01995, 1e-9);
  EXPECT_NEAR(t.SecondsToNextTick(5000, kFreq), 0.015, 1e-9);
  // A pass at the due time whose rounded rate leaves the debt short of a
  // tick: a short nap, after which the next pass runs the tick.
  t.Pass(5000, kFreq, CountTick, &calls);
  t.Pass(20000, kFreq, CountTick, &calls);
  ASSERT_EQ(calls, 0);
  const double nap = t.SecondsToNextTick(20000, kFreq);
  EXPECT_GT(nap, 0.0);
  EXPECT_LE(nap, 0.001);
  t.Pass(20000 + static_cast<uint64_t>(nap * kFreq) + 1, kFreq, CountTick, &calls);
  EXPECT_EQ(calls, 1);
  EXPECT_GT(t.SecondsToNextTick(20100, kFreq), 0.019);
  // Stopped, the loop naps a millisecond at a time; with the fixed clock it
  // does not sleep while the timer runs.
  t.MayProcess = false;
  EXPECT_EQ(t.SecondsToNextTick(20100, kFreq), 0.001);
  t.SetFixedClock(true);
  EXPECT_EQ(t.SecondsToNextTick(20100, kFreq), 0.001);
  t.MayProcess = true;
  EXPECT_EQ(t.SecondsToNextTick(20100, kFreq), 0.0);
}

// After a stall the schedule starts again from the pass that ends it.
TEST(Timer, ScheduleStartsAgainAfterAStall) {
  TPowerTimer t;
  t.MayProcess = true;
  t.Start(0);
  int calls = 0;
  t.Pass(20000, kFreq, CountTick, &calls);
  t.Pass(3000000, kFreq, CountTick, &calls);  // three seconds later: one tick
  EXPECT_EQ(calls, 2);
  EXPECT_NEAR(t.SecondsToNextTick(3000000, kFreq), 0.02, 1e-9);
}

}  // namespace
