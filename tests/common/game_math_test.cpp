#include "common/game_math.h"

#include <gtest/gtest.h>

#include <limits>

using namespace vrl;

TEST(GameMath, RoundHalvesToEvenAndGuardsNonFinite) {
  EXPECT_EQ(Round(0.5), 0);
  EXPECT_EQ(Round(1.5), 2);
  EXPECT_EQ(Round(2.5), 2);
  EXPECT_EQ(Round(-2.5), -2);
  EXPECT_EQ(Round(-1.6), -2);
  EXPECT_EQ(Round(std::numeric_limits<double>::quiet_NaN()), 0);
  EXPECT_EQ(Round32(1e30), INT32_MAX);
  EXPECT_EQ(Trunc(-1.9), -1);
  EXPECT_EQ(Trunc32(std::numeric_limits<double>::infinity()), 0);
}

TEST(GameMath, RandomIsSeededAndInRange) {
  SetRandomSeed(42);
  int a[50];
  for (int& v : a) v = Random(10);
  SetRandomSeed(42);
  bool seen[10] = {};
  for (int i = 0; i < 50; ++i) {
    int v = Random(10);
    EXPECT_EQ(v, a[i]);
    ASSERT_GE(v, 0);
    ASSERT_LT(v, 10);
    seen[v] = true;
  }
  int distinct = 0;
  for (bool s : seen) distinct += s;
  EXPECT_GE(distinct, 7);
  EXPECT_EQ(Random(0), 0);
  EXPECT_EQ(Random(-3), 0);
  EXPECT_EQ(Random(1), 0);
}

TEST(GameMath, TicksCompareAcrossWrap) {
  uint32_t before = 0xFFFFFFF0u, after = 0x10u;
  EXPECT_TRUE(TickAfter(after, before));
  EXPECT_FALSE(TickAfter(before, after));
  EXPECT_EQ(TickDiff(after, before), 0x20);
  EXPECT_TRUE(TickReached(after, after));
  EXPECT_EQ(Div(-7, 2), -3);
  EXPECT_EQ(Mod(-7, 2), -1);
  EXPECT_EQ(Div(5, 0), 0);
}
