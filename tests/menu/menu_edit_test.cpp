// The typing rules of the menus' edit fields: which characters a field
// takes, its maximum length, Backspace, and nothing while the input delay
// runs, outside the menu or with no field active.
#include "game/menu/menu_edit.h"

#include <gtest/gtest.h>

#include "game/frame/frame_reset.h"
#include "game/frame/frame_state.h"
#include "game/menu/menu_state.h"

namespace {

struct EditTest : ::testing::Test {
  void SetUp() override {
    vrl::ResetFrame();
    vrl::ResetMenuState();
    vrl::Frame().InMenu = 1;
  }
  void TearDown() override {
    vrl::ResetMenuState();
    vrl::ResetFrame();
  }
  static std::string Type(const std::string& keys) {
    for (char c : keys) vrl::MenuEditKey(static_cast<unsigned char>(c));
    return vrl::Menu().MenuEditText;
  }
};

TEST_F(EditTest, TakesCharactersUpToZAndUpToItsLength) {
  const struct {
    uint8_t max_len;
    std::string start, keys, text;
  } cases[] = {
      {3, "10", "5", "105"},
      {3, "10", "59", "105"},        // full at three
      {3, "300", "\b\b7", "37"},     // Backspace removes the last character
      {3, "", "\b", ""},             // Backspace on an empty text
      {30, "", "Bob z!", "Bob z!"},  // blank and punctuation from 32 up
      {30, "", "a{|}~b", "ab"},      // above "z" (122): never
      {30, "", "a\tb\rc\x1b", "abc"},
  };
  for (const auto& c : cases) {
    vrl::BeginMenuEdit(3, c.max_len, c.start);
    vrl::Menu().MenuInputDelay = 0;
    EXPECT_EQ(Type(c.keys), c.text) << c.start << " + " << c.keys;
  }
}

TEST_F(EditTest, NothingIsTypedWhileTheDelayRunsOutsideTheMenuOrWithoutAField) {
  auto& m = vrl::Menu();
  vrl::BeginMenuEdit(4, 3, "1");
  EXPECT_EQ(m.MenuInputDelay, 10);
  EXPECT_EQ(Type("2"), "1");
  m.MenuInputDelay = 0;
  vrl::Frame().InMenu = 0;
  EXPECT_EQ(Type("2"), "1");
  vrl::Frame().InMenu = 1;
  EXPECT_EQ(Type("2"), "12");
  EXPECT_EQ(vrl::MenuEditRowText("Timelimit", "10", 4), "Timelimit=12_");
  EXPECT_EQ(vrl::MenuEditRowText("Warmup", "10", 3), "Warmup:10");
  vrl::CancelMenuEdit();
  EXPECT_EQ(m.MenuEditField, 0);
  EXPECT_EQ(m.MenuInputDelay, 10);
  EXPECT_EQ(vrl::MenuEditRowText("Timelimit", "10", 4), "Timelimit:10");
  m.MenuInputDelay = 0;
  EXPECT_FALSE(vrl::MenuEditKey('5'));
}

}  // namespace
