// The list of ticks whose frames the tests save (VRL_SHOT_TICKS).
#include "game/app/test_shots.h"

#include <gtest/gtest.h>

namespace {

// Accepted lists come out in rising order, with 2147483647 as the largest tick; one bad entry
// refuses the whole text.
TEST(ShotTicks, ListsOfTicksAndWhatIsRefused) {
  const struct {
    const char* text;
    bool ok;
    std::vector<int64_t> ticks;
  } cases[] = {
      {"5", true, {5}},
      {"18,5,14", true, {5, 14, 18}},
      {"0,2147483647", true, {0, 2147483647}},
      {"2147483648", false, {}},
      {"5,,6", false, {}},
      {"5,", false, {}},
      {"-1", false, {}},
      {"5 6", false, {}},
      {"", false, {}},
  };
  for (const auto& c : cases) {
    // Starts with an entry, so a refused text has to empty the list and not just leave it alone.
    std::vector<int64_t> ticks{99};
    EXPECT_EQ(vrl::ParseShotTicks(c.text, ticks), c.ok) << c.text;
    EXPECT_EQ(ticks, c.ticks) << c.text;
  }
}

}  // namespace
