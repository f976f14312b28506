// The address box's list of recent addresses and the characters it takes.
#include "game/menu/address_box.h"

#include <gtest/gtest.h>

namespace {

using Items = std::vector<std::string>;

TEST(RecentAddresses, KnownAddressSwapsWithTheFirstNewOnePushesTheOldestOut) {
  const struct {
    Items before;
    const char* text;
    Items after;
  } cases[] = {
      {{"a", "b", "c"}, "c", {"c", "b", "a"}},                                // third swaps with the first
      {{"a", "b", "c"}, "A", {"a", "b", "c"}},                                // first already, case ignored
      {{"a", "b"}, "new", {"new", "a", "b"}},                                 // new goes first
      {{"1", "2", "3", "4", "5", "6"}, "7", {"7", "1", "2", "3", "4", "5"}},  // a seventh pushes one out
      {{"a"}, "", {"a"}},                                                     // empty text not remembered
  };
  for (const auto& c : cases) {
    Items items = c.before;
    vrl::TComboBoxVRL box;
    box.items = &items;
    box.text = c.text;
    vrl::AddRecentAddress(box);
    EXPECT_EQ(items, c.after) << c.text;
  }
}

TEST(RecentAddresses, TypingTakesAddressCharactersUpTo21) {
  std::string text;
  for (char c : std::string("192.168.0.1:29991")) EXPECT_TRUE(vrl::TypeAddressChar(text, c));
  EXPECT_EQ(text, "192.168.0.1:29991");
  for (int c : {int{'-'}, int{'_'}, int{' '}, int{'{'}, int{'~'}, 0xE9})
    EXPECT_FALSE(vrl::TypeAddressChar(text, c)) << c;
  for (char c : std::string("/abc")) EXPECT_TRUE(vrl::TypeAddressChar(text, c));
  EXPECT_EQ(text.size(), 21u);
  EXPECT_FALSE(vrl::TypeAddressChar(text, 'x'));  // a 22nd character is refused
  EXPECT_TRUE(vrl::TypeAddressChar(text, 8));     // Backspace
  EXPECT_EQ(text, "192.168.0.1:29991/ab");
}

}  // namespace
