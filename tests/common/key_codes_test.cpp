// The key codes every layer shares: the helpers, the generic modifiers and
// the names configuration files use.
#include "common/key_codes.h"

#include <gtest/gtest.h>

#include <iterator>

namespace {

using namespace vrl;

// Function keys run on from 112, so FunctionKey(n) is 111 + n: 10 gives 121 and 12 gives 123.
TEST(KeyCodes, HelpersGiveTheWindowsVirtualKeys) {
  const struct {
    int got, want;
  } cases[] = {{LetterKey('A'), 65},   {LetterKey('V'), 86},   {LetterKey('Z'), 90}, {FunctionKey(1), 112},
               {FunctionKey(10), 121}, {FunctionKey(12), 123}, {kKeyConsole1, 192},  {kKeyConsole2, 220},
               {kFirstMouseCode, 245}, {kKeyWheelUp, 253},     {kKeyWheelDown, 254}, {kKeyCodeCount, 256}};
  for (size_t i = 0; i < std::size(cases); ++i) EXPECT_EQ(cases[i].got, cases[i].want) << i;
}

// Left and right variants fold in pairs, 160 and 161 to 16 for instance; a code that is no sided
// modifier, such as 65, comes back unchanged.
TEST(KeyCodes, SidedModifiersHaveGenericCodes) {
  EXPECT_EQ(GenericKeyCode(160), 16);
  EXPECT_EQ(GenericKeyCode(161), 16);
  EXPECT_EQ(GenericKeyCode(162), 17);
  EXPECT_EQ(GenericKeyCode(163), 17);
  EXPECT_EQ(GenericKeyCode(164), 18);
  EXPECT_EQ(GenericKeyCode(165), 18);
  EXPECT_EQ(GenericKeyCode(65), 65);
}

TEST(KeyCodes, MouseButtonsAndWheel) {
  // The codes are not one run: buttons 1 to 3 start at 250, while 4 to 8 go back to 245. Index 0
  // is no button and gives 0.
  const int expect[9] = {0, 250, 251, 252, 245, 246, 247, 248, 249};
  for (int b = 0; b <= 8; ++b) EXPECT_EQ(MouseButtonCode(b), expect[b]) << b;
  // Carrying the second run on would give 241 + 9 = 250, button 1's code, so 9 must give 0.
  EXPECT_EQ(MouseButtonCode(9), 0);
  EXPECT_EQ(KeyCodeFromName("mwheelup"), 253);
  EXPECT_EQ(KeyCodeFromName("mwheeldown"), 254);
}

// Names match in either case, and 0 stands for an unknown name. A function key needs its exact
// number: f0, f13 and f01 give 0.
TEST(KeyCodes, NamesGiveCodes) {
  const struct {
    const char* name;
    int code;
  } cases[] = {{"a", 65},       {"Z", 90},         {"5", 53},         {".", 46},         {"/", 47},
               {"shift", 16},   {"CTRL", 17},      {"alt", 18},       {"enter", 13},     {"space", 32},
               {"num0", 96},    {"num9", 105},     {"num*", 106},     {"num+", 107},     {"num-", 109},
               {"num.", 110},   {"num/", 111},     {"f1", 112},       {"f12", 123},      {"f13", 0},
               {"f0", 0},       {"mbutton1", 250}, {"mbutton3", 252}, {"mbutton4", 245}, {"mbutton8", 249},
               {"mbutton9", 0}, {"uparrow", 38},   {"pgdown", 34},    {"bogus", 0},      {"", 0},
               {"F1", 112},     {"f01", 0},        {"Num5", 101},     {"MWheelUp", 253}};
  for (const auto& c : cases) EXPECT_EQ(KeyCodeFromName(c.name), c.code) << c.name;
}

}  // namespace
