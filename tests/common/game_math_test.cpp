#include "common/game_math.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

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

// Rounding works without the maths library; it must give the library's
// answer for every value the game meets: halves and near-halves of small
// and large magnitudes, both signs, the neighbours of 2^52 and 2^53.
TEST(GameMath, RoundAgreesWithTheLibraryRounding) {
  std::vector<double> values;
  for (int i = -2000; i <= 2000; ++i) {
    const double half = i / 2.0;
    values.insert(values.end(), {half, std::nextafter(half, -1e300), std::nextafter(half, 1e300), i / 3.0, i * 0.1});
  }
  for (double big : {4503599627370496.0, 9007199254740992.0, 1e15, 1e17}) {
    for (double d : {-1.5, -1.0, -0.5, 0.0, 0.5, 1.0, 1.5}) values.push_back(big + d), values.push_back(-big - d);
    values.push_back(std::nextafter(big, 0.0));
    values.push_back(-std::nextafter(big, 0.0));
  }
  values.insert(values.end(), {0.0, -0.0, std::numeric_limits<double>::denorm_min(), 1e-300, -1e-300});
  for (double v : values) {
    EXPECT_EQ(Round(v), static_cast<int64_t>(std::nearbyint(v))) << v;
    EXPECT_EQ(std::signbit(math_detail::RoundHalfEven(v)), std::signbit(std::nearbyint(v))) << v;
  }
}

// Truncation and rounding at the edges of the integer range, where a
// conversion can go wrong: the values next to the clamp, just beyond it,
// the largest doubles and the signed zero side.
TEST(GameMath, TruncAndRoundHoldAtTheEndsOfTheRange) {
  const double inf = std::numeric_limits<double>::infinity();
  const struct {
    double v;
    int64_t trunc, round;
  } cases[] = {
      {-0.5, 0, 0},
      {0.49999999999999994, 0, 0},
      {-2.999, -2, -3},
      {4503599627370495.5, 4503599627370495, 4503599627370496},
      {9.1e18, 9100000000000000000, 9100000000000000000},
      {9.2e18, INT64_MAX, INT64_MAX},
      {1e300, INT64_MAX, INT64_MAX},
      {-9.1e18, -9100000000000000000, -9100000000000000000},
      {-9.2e18, INT64_MIN, INT64_MIN},
      {-inf, 0, 0},
      {std::numeric_limits<double>::max(), INT64_MAX, INT64_MAX},
      {std::numeric_limits<double>::lowest(), INT64_MIN, INT64_MIN},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(Trunc(c.v), c.trunc) << c.v;
    EXPECT_EQ(Round(c.v), c.round) << c.v;
  }
  EXPECT_EQ(Trunc32(3e9), INT32_MAX);
  EXPECT_EQ(Trunc32(-3e9), INT32_MIN);
  EXPECT_EQ(Trunc32(-2147483648.9), INT32_MIN);
  EXPECT_EQ(Round32(-2147483648.4), INT32_MIN);
  // The 32-bit forms next to the ends of their range, on both sides of
  // where the quick conversion hands over to the guarded one.
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const struct {
    double v;
    int32_t trunc, round;
  } cases32[] = {
      {2147483646.5, 2147483646, 2147483646},
      {std::nextafter(2147483647.0, 0.0), 2147483646, INT32_MAX},
      {2147483647.0, INT32_MAX, INT32_MAX},
      {2147483647.5, INT32_MAX, INT32_MAX},
      {std::nextafter(2147483648.0, 0.0), INT32_MAX, INT32_MAX},
      {2147483648.0, INT32_MAX, INT32_MAX},
      {-2147483646.5, -2147483646, -2147483646},
      {-2147483647.5, -2147483647, INT32_MIN},
      {-2147483648.0, INT32_MIN, INT32_MIN},
      {-2147483648.5, INT32_MIN, INT32_MIN},
      {-2147483649.0, INT32_MIN, INT32_MIN},
      {-0.5, 0, 0},
      {1.5, 1, 2},
      {nan, 0, 0},
      {-inf, 0, 0},
      {inf, 0, 0},
  };
  for (const auto& c : cases32) {
    EXPECT_EQ(Trunc32(c.v), c.trunc) << c.v;
    EXPECT_EQ(Round32(c.v), c.round) << c.v;
  }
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
