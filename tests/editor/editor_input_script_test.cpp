// The editor's input scripts: each line's event, and the lines refused
// with their number.
#include <gtest/gtest.h>

#include <string>

#include "common/key_codes.h"
#include "editor/input_script.h"

namespace {

using vrl::editor::ParseInputScript;
using Kind = vrl::editor::ScriptEvent::Kind;

// Key names are read without regard to case, so "l" gives 'L' and "space" the same code as
// "SPACE". Button lines put the button's number in the key field. Spaces, tabs and a carriage
// return around the words are ignored. Fields that a kind of line doesn't use stay 0 or empty.
TEST(EditorInputScript, EachLineGivesItsEvent) {
  const struct {
    const char* line;
    Kind kind;
    int tick, key, dx, dy;
    const char* target = "";
  } cases[] = {
      {"5 key down SPACE", Kind::kKeyDown, 5, vrl::kKeySpace, 0, 0},
      {"6 key up space", Kind::kKeyUp, 6, vrl::kKeySpace, 0, 0},
      {"7 key down escape", Kind::kKeyDown, 7, vrl::kKeyEsc, 0, 0},
      {"8 key down l", Kind::kKeyDown, 8, 'L', 0, 0},
      {"9 move -12 40", Kind::kMove, 9, 0, -12, 40},
      {"10 button down 3", Kind::kButtonDown, 10, 3, 0, 0},
      {"  11\tbutton up 1  \r", Kind::kButtonUp, 11, 1, 0, 0},
      {"12 click newobj", Kind::kClick, 12, 0, 0, 0, "newobj"},
  };
  for (const auto& c : cases) {
    const auto script = ParseInputScript(c.line);
    ASSERT_TRUE(script.Ok()) << c.line << ": " << script.error;
    ASSERT_EQ(script.events.size(), 1u) << c.line;
    const auto& e = script.events[0];
    EXPECT_EQ(e.kind, c.kind) << c.line;
    EXPECT_EQ(e.tick, c.tick) << c.line;
    EXPECT_EQ(e.key, c.key) << c.line;
    EXPECT_EQ(e.dx, c.dx) << c.line;
    EXPECT_EQ(e.dy, c.dy) << c.line;
    EXPECT_EQ(e.target, c.target) << c.line;
  }
}

TEST(EditorInputScript, AByteOrderMarkBeforeTheFirstLineIsSkipped) {
  // The mark stands in a literal of its own because a hex escape takes all the hex digits that
  // follow: joined to the text, "\xBF5" would be read as one escape.
  const auto script = ParseInputScript(
      "\xEF\xBB\xBF"
      "5 key down SPACE\r\n");
  ASSERT_TRUE(script.Ok()) << script.error;
  ASSERT_EQ(script.events.size(), 1u);
  EXPECT_EQ(script.events[0].key, vrl::kKeySpace);
}

TEST(EditorInputScript, RefusedLinesAreNamedAndNothingIsPlayed) {
  const struct {
    const char* text;
    int line;
  } cases[] = {
      {"5 key down NOSUCHKEY", 1},
      {"# fine\n\n5 key sideways SPACE", 3},
      {"x key down SPACE", 1},
      {"-1 move 1 1", 1},
      {"1 move 1", 1},
      {"1 button down 4", 1},
      {"1 button down 0", 1},
      {"1 move 1 1 1", 1},
      {"1 text hello", 1},
      {"2 move 1 99999999999", 1},
      {"1 key down SPACE\n2 wheel 1", 2},
      {"1 click", 1},
      {"1 click two names", 1},
      {"x click newobj", 1},
  };
  for (const auto& c : cases) {
    const auto script = ParseInputScript(c.text);
    EXPECT_FALSE(script.Ok()) << c.text;
    EXPECT_EQ(script.error.rfind("line " + std::to_string(c.line) + ":", 0), 0u) << c.text << ": " << script.error;
    // A script is taken whole or not at all: in the "wheel" row the good first line must leave no
    // event behind either.
    EXPECT_TRUE(script.events.empty()) << c.text;
  }
  // The text is one long comment, which would be accepted if shorter, so it is the length that
  // refuses it.
  EXPECT_FALSE(ParseInputScript(std::string(vrl::editor::kMaxScriptBytes + 1, '#')).Ok());
  EXPECT_FALSE(ParseInputScript("1 click " + std::string(65, 'n')).Ok());
  // A target's name may have 64 characters; the line above is refused for one more.
  EXPECT_TRUE(ParseInputScript("1 click " + std::string(64, 'n')).Ok());
}

TEST(EditorInputScript, EventsComeInTickOrderKeepingTheOrderOfOneTick) {
  const auto script = ParseInputScript("9 key down A\n3 key down B\n9 key up A\n3 move 1 2\n");
  ASSERT_TRUE(script.Ok()) << script.error;
  ASSERT_EQ(script.events.size(), 4u);
  // The two events of tick 3 come first, then those of tick 9, each pair in the order written.
  // Without that second rule "key up A" could be played before its "key down A" and leave the key
  // held.
  EXPECT_EQ(script.events[0].key, 'B');
  EXPECT_EQ(script.events[1].kind, Kind::kMove);
  EXPECT_EQ(script.events[2].kind, Kind::kKeyDown);
  EXPECT_EQ(script.events[3].kind, Kind::kKeyUp);
}

}  // namespace

namespace {

// Unlike a click's target, which must be one word, the item is the rest of the line, with its
// inner spaces and commas kept. Only the blanks around it are dropped, so "   Save as \r" gives
// "Save as".
TEST(EditorInputScript, AMenuLineNamesTheItemByItsWholeText) {
  const struct {
    const char* line;
    int tick;
    const char* item;
  } cases[] = {
      {"4 menu Open", 4, "Open"},
      {"12 menu Convert v030,031,031a maps to v037 map", 12, "Convert v030,031,031a maps to v037 map"},
      {" 7\tmenu   Save as \r", 7, "Save as"},
  };
  for (const auto& c : cases) {
    const auto script = ParseInputScript(c.line);
    ASSERT_TRUE(script.Ok()) << c.line << ": " << script.error;
    ASSERT_EQ(script.events.size(), 1u) << c.line;
    EXPECT_EQ(script.events[0].kind, Kind::kMenu) << c.line;
    EXPECT_EQ(script.events[0].tick, c.tick) << c.line;
    EXPECT_EQ(script.events[0].item, c.item) << c.line;
  }
  // The item's text can't be left out, and the tick follows the same rules as on other lines.
  for (const char* refused : {"4 menu", "x menu Open", "-2 menu Open"})
    EXPECT_FALSE(ParseInputScript(refused).Ok()) << refused;
}

}  // namespace
