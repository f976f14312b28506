// The map properties as the dialog stores them: each value brought into
// its range, the cells left where they are.
#include <gtest/gtest.h>

#include <string>

#include "editor/editor_state.h"
#include "editor/map_properties.h"

namespace {

using vrl::editor::MapProperties;

TEST(EditorMapProperties, ValuesAreStoredWithinTheirRanges) {
  // Longer than the 70 characters that are kept of a name or an author.
  const std::string long_text(90, 'n');
  // Each row gives width, height, background, name and author. Width is held to 20..250, height to
  // 30..250 and background to 0..255, so 19 becomes 20 and 251 becomes 250.
  const struct {
    MapProperties given, stored;
  } cases[] = {
      {{20, 30, 0, "a", "b"}, {20, 30, 0, "a", "b"}},
      {{250, 250, 255, "x", ""}, {250, 250, 255, "x", ""}},
      {{19, 29, -1, "", ""}, {20, 30, 0, "", ""}},
      {{251, 251, 256, "", ""}, {250, 250, 255, "", ""}},
      {{-5, 1000, 77, long_text, long_text}, {20, 250, 77, std::string(70, 'n'), std::string(70, 'n')}},
  };
  for (const auto& c : cases) {
    vrl::editor::EditorState s;
    vrl::editor::StoreMapProperties(s, c.given);
    const MapProperties back = vrl::editor::ReadMapProperties(s);
    EXPECT_EQ(back.width, c.stored.width) << c.given.width;
    EXPECT_EQ(back.height, c.stored.height) << c.given.height;
    EXPECT_EQ(back.background, c.stored.background) << c.given.background;
    EXPECT_EQ(back.name, c.stored.name);
    EXPECT_EQ(back.author, c.stored.author);
  }
}

TEST(EditorMapProperties, ChangingTheSizeNeitherClearsNorMovesCells) {
  vrl::editor::EditorState s;
  s.EdMapWidth = 40;
  s.EdMapHeight = 40;
  s.Cell(35, 35) = 60;
  s.Cell(2, 3) = 61;
  // At 20 x 30 cell (35, 35) lies outside the map, and growing back must show its old code. Cell
  // (2, 3) stays inside throughout and would reveal cells shifted by the resize.
  vrl::editor::StoreMapProperties(s, {20, 30, 0, "m", "a"});
  vrl::editor::StoreMapProperties(s, {40, 40, 0, "m", "a"});
  EXPECT_EQ(s.Cell(35, 35), 60);
  EXPECT_EQ(s.Cell(2, 3), 61);
}

}  // namespace
