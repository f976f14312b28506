// The editor's locations: creating up to 50, the rows and their prompts,
// typed values stored or refused, deleting, and the nearest location that
// "Test Locations" names.
#include <gtest/gtest.h>

#include <string>

#include "editor/editor_state.h"
#include "editor/locations.h"

namespace {

using vrl::editor::EditorState;

// Slots count from 1 and are used directly as indices into EdLocations, so 0 is free to mean
// "none", both as the result of a failed creation and as the selection.
TEST(EditorLocations, NewLocUsesTheFirstFreeSlotUpToFifty) {
  EditorState s;
  for (int slot = 1; slot <= vrl::kMaxMapLocations; ++slot) {
    ASSERT_EQ(vrl::editor::CreateLocation(s), slot);
    EXPECT_EQ(s.EdSelectedLocation, slot);
    const vrl::TMapLocation& l = s.EdLocations[static_cast<size_t>(slot)];
    EXPECT_EQ(l.used, 1);
    EXPECT_EQ(l.name.Str(), "LocationName");
    EXPECT_EQ(l.x, 0);
    EXPECT_EQ(l.y, 0);
  }
  // Slot 7 is selected so that a change made by the failed creation would show, and so that the
  // deletion below has its slot.
  s.EdSelectedLocation = 7;
  EXPECT_EQ(vrl::editor::CreateLocation(s), 0) << "the 51st does nothing";
  EXPECT_EQ(s.EdSelectedLocation, 7);

  EXPECT_EQ(vrl::editor::DeleteLocationQuestion(s, 7), "delete location #7 (LocationName) ?");
  // No slot is passed: the one deleted is the selected one, and the selection then goes back to 0.
  vrl::editor::DeleteEditedLocation(s);
  EXPECT_EQ(s.EdLocations[7].used, 0);
  EXPECT_EQ(s.EdLocations[7].name.Str(), "");
  // The slots after it are not moved up, so the other locations keep their numbers.
  EXPECT_EQ(s.EdLocations[8].used, 1);
  EXPECT_EQ(s.EdSelectedLocation, 0);
  // The gap is filled first.
  EXPECT_EQ(vrl::editor::CreateLocation(s), 7);
}

TEST(EditorLocations, RowsAreEditedWithinTheMapAndNamesAreCut) {
  const std::string long_name(80, 'n');
  // Rows 0 and 1 are the position and row 2 the name. On a map of 40 x 50 the last valid values
  // are 39 and 49, so 40 and 50 are the first refused. A name of 80 characters is not refused but
  // cut to 64, and an empty one is stored.
  const struct {
    int row;
    std::string text;
    const char* refusal;  // nullptr: stored
    std::string value;    // the row's value afterwards
  } cases[] = {
      {0, "39", nullptr, "39"},
      {0, "40", "out of range \"40\"", "0"},
      {0, "x1", "invalid value \"x1\"", "0"},
      {1, "49", nullptr, "49"},
      {1, "50", "out of range \"50\"", "0"},
      {1, "-1", "out of range \"-1\"", "0"},
      {2, "Red Base", nullptr, "Red Base"},
      {2, long_name, nullptr, std::string(64, 'n')},
      {2, "", nullptr, ""},
  };
  for (const auto& c : cases) {
    EditorState s;
    s.EdMapWidth = 40;
    s.EdMapHeight = 50;
    vrl::editor::CreateLocation(s);
    const std::string result = vrl::editor::SetLocationRow(s, c.row, c.text);
    // An empty result means the value was stored; otherwise it is the message to show.
    EXPECT_EQ(result, c.refusal == nullptr ? "" : c.refusal) << c.row << " " << c.text;
    // After a refusal the row must still hold what CreateLocation put there, so the expected value
    // is that default and not the table's.
    const std::string expected = c.refusal == nullptr ? c.value : (c.row == 2 ? "LocationName" : "0");
    EXPECT_EQ(vrl::editor::LocationRowValue(s.EdLocations[1], c.row), expected) << c.row << " " << c.text;
  }
  EditorState s;
  s.EdMapWidth = 40;
  s.EdMapHeight = 50;
  vrl::editor::CreateLocation(s);
  // The prompt's ranges come from the size of the map. The position rows start with an empty input
  // although the value is 0, while the name starts with its present text to be edited.
  const struct {
    int row;
    const char* name;
    const char* prompt;
    const char* start;
  } rows[] = {{0, "pos_x", "value(0-39).", ""},
              {1, "pos_y", "value(0-49).", ""},
              {2, "text", "value(64 chars max).", "LocationName"}};
  for (const auto& r : rows) {
    EXPECT_EQ(vrl::editor::LocationRowName(r.row), r.name);
    EXPECT_EQ(vrl::editor::LocationRowPrompt(s, r.row), r.prompt);
    EXPECT_EQ(vrl::editor::LocationRowStart(s.EdLocations[1], r.row), r.start);
  }
}

// Distances are in pixels between cells 32 wide and 16 high; the lower
// slot wins a tie.
TEST(EditorLocations, TheNearestLocationIsNamedAsTheZone) {
  // The two rows with unequal distances along one axis each tell pixels from cells. From (10, 10),
  // (12, 10) is 2 cells or 64 pixels away and (10, 13) is 3 cells or 48 pixels, so the second
  // wins, though a count of cells would pick the first. The last row is the reverse: 4 cells down
  // are 64 pixels, 3 across are 96.
  const struct {
    int ax, ay, bx, by;  // location 1 (slot 3) and location 2 (slot 5)
    int cursor_x, cursor_y;
    const char* zone;
  } cases[] = {
      {10, 10, 20, 20, 11, 11, "Zone: first"},  {10, 10, 20, 20, 19, 19, "Zone: second"},
      {10, 10, 12, 10, 11, 10, "Zone: first"},   // a tie
      {12, 10, 10, 10, 11, 10, "Zone: first"},   // a tie, the other way round
      {11, 10, 10, 12, 10, 10, "Zone: first"},   // one across and two down: 32 pixels each
      {12, 10, 10, 13, 10, 10, "Zone: second"},  // 48 pixels down beat 64 across
      {10, 14, 13, 10, 10, 10, "Zone: first"},   // 64 pixels down beat 96 across
  };
  for (const auto& c : cases) {
    EditorState s;
    // Slots 3 and 5 leave unused ones before and between them, which the search has to pass over.
    s.EdLocations[3].used = 1;
    s.EdLocations[3].x = static_cast<uint8_t>(c.ax);
    s.EdLocations[3].y = static_cast<uint8_t>(c.ay);
    s.EdLocations[3].name = "first";
    s.EdLocations[5].used = 1;
    s.EdLocations[5].x = static_cast<uint8_t>(c.bx);
    s.EdLocations[5].y = static_cast<uint8_t>(c.by);
    s.EdLocations[5].name = "second";
    s.EdCursorX = c.cursor_x;
    s.EdCursorY = c.cursor_y;
    EXPECT_EQ(vrl::editor::ZoneText(s), c.zone) << c.ax << "," << c.ay << " " << c.bx << "," << c.by;
  }
  EditorState none;
  // With no location in use there is no text at all, not even the "Zone: " prefix.
  EXPECT_EQ(vrl::editor::ZoneText(none), "");
  EXPECT_EQ(vrl::editor::NearestLocation(none, 0, 0), 0);
}

}  // namespace
