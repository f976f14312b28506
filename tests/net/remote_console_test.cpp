// The remote console's password comparison and the per-address allowance
// that limits guessing (and the join answers).
#include "game/net/remote_console.h"

#include <gtest/gtest.h>

#include <string>

#include "game/net/address_rate_guard.h"

namespace vrltest {
namespace {

TEST(RconPassword, ComparedWholeIgnoringLetterCase) {
  const struct {
    std::string given, expected;
    bool matches;
  } cases[] = {
      {"Open5esame", "open5esame", true},  {"OPEN5ESAME", "Open5esame", true},    {"open5esame", "open5esame", true},
      {"open5esamf", "open5esame", false}, {"open5esam", "open5esame", false},    {"open5esame1", "open5esame", false},
      {"", "open5esame", false},           {std::string("ab\0", 3), "ab", false}, {"\xc4", "\xe4", false},
  };
  for (const auto& c : cases) EXPECT_EQ(vrl::RconPasswordMatches(c.given, c.expected), c.matches) << c.given;
}

TEST(AddressRateGuard, EachAddressHasItsOwnAllowancePerWindow) {
  vrl::AddressRateGuard guard(3, 1000, 8);
  for (int i = 0; i < 3; ++i) EXPECT_TRUE(guard.Allow("10.0.0.1", 100)) << i;
  EXPECT_FALSE(guard.Allow("10.0.0.1", 500));
  EXPECT_TRUE(guard.Exhausted("10.0.0.1", 1099));
  // Another address is not held back by the first.
  EXPECT_TRUE(guard.Allow("10.0.0.2", 500));
  // A new window starts once the last one has passed.
  EXPECT_FALSE(guard.Exhausted("10.0.0.1", 1100));
  EXPECT_TRUE(guard.Allow("10.0.0.1", 1100));
}

TEST(AddressRateGuard, CountingAndCheckingAreSeparate) {
  vrl::AddressRateGuard guard(2, 1000, 8);
  EXPECT_FALSE(guard.Exhausted("10.0.0.1", 0));
  EXPECT_FALSE(guard.Exhausted("10.0.0.1", 0));  // checking counts nothing
  guard.Count("10.0.0.1", 0);
  guard.Count("10.0.0.1", 10);
  EXPECT_TRUE(guard.Exhausted("10.0.0.1", 20));
}

TEST(AddressRateGuard, AFullTableGivesUpTheOldestWindow) {
  vrl::AddressRateGuard guard(1, 1000, 2);
  EXPECT_TRUE(guard.Allow("10.0.0.1", 0));
  EXPECT_TRUE(guard.Allow("10.0.0.2", 10));
  // A third address takes the place of the first, which starts afresh.
  EXPECT_TRUE(guard.Allow("10.0.0.3", 20));
  EXPECT_FALSE(guard.Allow("10.0.0.2", 30));
  EXPECT_TRUE(guard.Allow("10.0.0.1", 40));
  guard.Clear();
  EXPECT_TRUE(guard.Allow("10.0.0.2", 50));
}

}  // namespace
}  // namespace vrltest
