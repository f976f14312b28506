// The remote console's password comparison and the per-address allowance
// that limits guessing (and the join answers).
#include "game/net/remote_console.h"

#include <gtest/gtest.h>

#include <string>

#include "game/net/address_rate_guard.h"

namespace vrltest {
namespace {

// The i-th address under a two-part prefix.
std::string Numbered(const std::string& prefix, int i) {
  return prefix + "." + std::to_string(i / 250) + "." + std::to_string(i % 250);
}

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

TEST(AddressRateGuard, AFullTableRefusesNewcomersUntilAWindowEnds) {
  vrl::AddressRateGuard guard(1, 1000, 2);
  EXPECT_TRUE(guard.Allow("10.0.0.1", 0));
  EXPECT_TRUE(guard.Allow("10.0.0.2", 10));
  // While both windows run, a third address is refused and checks as used
  // up, and the first keeps its limit: it is not pushed out and restarted.
  EXPECT_FALSE(guard.Allow("10.0.0.3", 20));
  EXPECT_TRUE(guard.Exhausted("10.0.0.3", 20));
  guard.Count("10.0.0.3", 20);
  EXPECT_FALSE(guard.Allow("10.0.0.1", 30));
  EXPECT_FALSE(guard.Allow("10.0.0.2", 40));
  // Once the first window has ended, its place goes to the newcomer.
  EXPECT_TRUE(guard.Allow("10.0.0.3", 1000));
  EXPECT_FALSE(guard.Allow("10.0.0.4", 1005));
  EXPECT_TRUE(guard.Allow("10.0.0.4", 1010));
  guard.Clear();
  EXPECT_TRUE(guard.Allow("10.0.0.2", 1020));
}

TEST(AddressRateGuard, ManySendersCannotStartALockoutAfresh) {
  // A lockout of five failures in a long window, and two hundred other
  // senders arriving while it runs.
  vrl::AddressRateGuard guard(5, 300000, 64);
  for (int i = 0; i < 5; ++i) guard.Count("10.0.0.1", 1000);
  for (int i = 0; i < 200; ++i) guard.Count(Numbered("10.1", i), 2000);
  EXPECT_TRUE(guard.Exhausted("10.0.0.1", 3000));
  EXPECT_TRUE(guard.Exhausted("10.0.0.1", 300999));
  EXPECT_FALSE(guard.Exhausted("10.0.0.1", 301000));
}

TEST(AddressRateGuard, ALockoutLastsAWholeWindowFromTheEventThatStartedIt) {
  vrl::AddressRateGuard guard(3, 1000, 8);
  guard.Count("10.0.0.1", 0);
  guard.Count("10.0.0.1", 900);
  guard.Count("10.0.0.1", 950);
  // Not freed at 1000, where the window of the first event would end.
  EXPECT_TRUE(guard.Exhausted("10.0.0.1", 1000));
  EXPECT_TRUE(guard.Exhausted("10.0.0.1", 1949));
  EXPECT_FALSE(guard.Exhausted("10.0.0.1", 1950));
}

TEST(AddressRateGuard, ATotalHoldsAllAddressesTogetherPerSecond) {
  vrl::AddressRateGuard guard(10, 1000, 512, 50);
  int allowed = 0;
  for (int i = 0; i < 300; ++i) allowed += guard.Allow(Numbered("10.2", i), 100) ? 1 : 0;
  EXPECT_EQ(allowed, 50);
  // A refusal by the total does not use up the address's own allowance.
  EXPECT_FALSE(guard.Allow("10.3.0.1", 1099));
  EXPECT_TRUE(guard.Allow("10.3.0.1", 1100));
  // Without a total, every address has its own allowance only.
  vrl::AddressRateGuard open(1, 1000, 512);
  allowed = 0;
  for (int i = 0; i < 300; ++i) allowed += open.Allow(Numbered("10.4", i), 100) ? 1 : 0;
  EXPECT_EQ(allowed, 300);
}

}  // namespace
}  // namespace vrltest
