// Painting, brushes and selection operations on small maps, one table row
// per edge case, each checked cell by cell against the map before the
// operation.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "editor/brush.h"
#include "editor/editor_state.h"
#include "editor/paint_ops.h"
#include "editor/selection.h"

namespace {

using vrl::editor::EditorState;
using vrl::editor::SelectOp;

// Every cell of the grid (inside the map and beyond it) holds a code made
// from its place, so a moved or swapped cell shows.
uint8_t PatternCode(int x, int y) { return static_cast<uint8_t>(54 + (x * 7 + y * 13) % 190); }

// The codes lie in 54 to 243, so no cell is empty and an erased one stands out as 0. Neighbours
// differ: (0, 0) is 54, (1, 0) is 61 and (0, 1) is 67.
void FillPattern(EditorState& s) {
  for (int x = 0; x < vrl::editor::kGridSide; ++x)
    for (int y = 0; y < vrl::editor::kGridSide; ++y) s.Cell(x, y) = PatternCode(x, y);
}

// Goes through the cursor, as StartSelection() and FollowCursor() both read it. The selection is
// still open on return and the cursor stays at its end; an operation passed to SelectOpClick() has
// to close it.
void Select(EditorState& s, int x1, int y1, int x2, int y2) {
  s.EdCursorX = x1;
  s.EdCursorY = y1;
  vrl::editor::StartSelection(s);
  s.EdCursorX = x2;
  s.EdCursorY = y2;
  vrl::editor::FollowCursor(s);
}

// Leaves the block in the copy buffer, ready for PasteAt().
void Copy(EditorState& s, int x1, int y1, int x2, int y2) {
  Select(s, x1, y1, x2, y2);
  vrl::editor::SelectOpClick(s, SelectOp::kCopy);
}

std::function<void(EditorState&)> PasteAt(int x, int y) {
  // Captures by value: the table runs this long after PasteAt() has returned and its parameters
  // are gone.
  return [x, y](EditorState& s) {
    s.EdCursorX = x;
    s.EdCursorY = y;
    vrl::editor::Paste(s);
  };
}

// All four edges belong to the rectangle, so (4, 2, 6, 9) is three columns by eight rows.
bool InRect(int x, int y, int x1, int y1, int x2, int y2) { return x >= x1 && x <= x2 && y >= y1 && y <= y2; }

// Where each cell's code comes from after an operation: the code it must
// hold, given the grid before.
using Expect = std::function<int(const EditorState& before, int x, int y)>;

// The grid is recorded between arrange and act. What arrange changes is therefore part of the
// starting point, and cell() sees the grid as it was just before act.
struct Case {
  const char* name;
  std::function<void(EditorState&)> arrange;
  std::function<void(EditorState&)> act;
  Expect cell;           // expected code of every grid cell
  // -1 can serve as the mark because brush codes start at 0, and 0 itself is an expected result in
  // some rows.
  int brush_after = -1;  // expected brush, -1: unchanged
};

TEST(EditorPainting, EveryOperationOnSmallMaps) {
  const auto same = [](const EditorState& b, int x, int y) { return int{b.Cell(x, y)}; };
  const Case cases[] = {
      {"brush 250 up by ten gives 254", [](EditorState& s) { s.EdBrush = 250; },
       [](EditorState& s) { vrl::editor::StepBrush(s, true, true); }, same, 254},
      {"brush 7 down by ten gives 0", [](EditorState& s) { s.EdBrush = 7; },
       [](EditorState& s) { vrl::editor::StepBrush(s, false, true); }, same, 0},
      {"brush 11 down by ten gives 1", [](EditorState& s) { s.EdBrush = 11; },
       [](EditorState& s) { vrl::editor::StepBrush(s, false, true); }, same, 1},
      {"brush 254 up by one stays", [](EditorState& s) { s.EdBrush = 254; },
       [](EditorState& s) { vrl::editor::StepBrush(s, true, false); }, same, 254},
      {"brush 0 down by one stays", [](EditorState& s) { s.EdBrush = 0; },
       [](EditorState& s) { vrl::editor::StepBrush(s, false, false); }, same, 0},
      {"button -10 from 10 gives 0", [](EditorState& s) { s.EdBrush = 10; },
       [](EditorState& s) { vrl::editor::BrushButton(s, 7); }, same, 0},
      {"button +1 from 253 gives 254", [](EditorState& s) { s.EdBrush = 253; },
       [](EditorState& s) { vrl::editor::BrushButton(s, 6); }, same, 254},
      {"border fill with brush 12 rings the map with 54",
       [](EditorState& s) {
         // Code 12 is below 54, where bricks begin, so the border is drawn with 54 and the brush
         // is left at 54 as well. The next row uses 200, a brick code, which is kept.
         s.EdBrush = 12;
         s.EdMapWidth = 20;
         s.EdMapHeight = 30;
       },
       [](EditorState& s) { vrl::editor::FillBorder(s); },
       [](const EditorState& b, int x, int y) {
         // The bounds on x and y are needed because the whole grid is checked: without them column
         // 19 would count as border at row 200 too.
         const bool ring = (x == 0 || x == 19 || y == 0 || y == 29) && x < 20 && y < 30;
         return ring ? 54 : int{b.Cell(x, y)};
       },
       54},
      {"border fill with brush 200 keeps the brush", [](EditorState& s) { s.EdBrush = 200; },
       [](EditorState& s) { vrl::editor::FillBorder(s); },
       [](const EditorState& b, int x, int y) {
         const bool ring = (x == 0 || x == 19 || y == 0 || y == 29) && x < 20 && y < 30;
         return ring ? 200 : int{b.Cell(x, y)};
       },
       200},
      {"flip X of three columns swaps the outer ones", [](EditorState& s) { Select(s, 4, 2, 6, 9); },
       [](EditorState& s) { vrl::editor::SelectOpClick(s, SelectOp::kFlipX); },
       [](const EditorState& b, int x, int y) {
         if (!InRect(x, y, 4, 2, 6, 9)) return int{b.Cell(x, y)};
         // Columns mirror around the middle: 4 takes from 6, 6 from 4, and 5 from 4 + 6 - 5 = 5,
         // itself.
         return int{b.Cell(4 + 6 - x, y)};
       }},
      {"flip X of four columns mirrors all", [](EditorState& s) { Select(s, 0, 0, 3, 1); },
       [](EditorState& s) { vrl::editor::SelectOpClick(s, SelectOp::kFlipX); },
       [](const EditorState& b, int x, int y) {
         // With an even width no column stays in place: 0 trades with 3 and 1 with 2.
         return InRect(x, y, 0, 0, 3, 1) ? int{b.Cell(3 - x, y)} : int{b.Cell(x, y)};
       }},
      {"flip Y of five rows keeps the middle row", [](EditorState& s) { Select(s, 1, 10, 3, 14); },
       [](EditorState& s) { vrl::editor::SelectOpClick(s, SelectOp::kFlipY); },
       [](const EditorState& b, int x, int y) {
         // Row 10 trades with 14 and 11 with 13, while 10 + 14 - 12 = 12 leaves the middle row
         // alone.
         return InRect(x, y, 1, 10, 3, 14) ? int{b.Cell(x, 10 + 14 - y)} : int{b.Cell(x, y)};
       }},
      {"fill paints the rectangle with the brush",
       [](EditorState& s) {
         // Code 31 doesn't occur in the pattern, so a painted cell can't be mistaken for an
         // untouched one.
         s.EdBrush = 31;
         Select(s, 2, 3, 5, 4);
       },
       [](EditorState& s) { vrl::editor::SelectOpClick(s, SelectOp::kFill); },
       [](const EditorState& b, int x, int y) { return InRect(x, y, 2, 3, 5, 4) ? 31 : int{b.Cell(x, y)}; }},
      {"erase empties the rectangle", [](EditorState& s) { Select(s, 19, 29, 19, 29); },
       [](EditorState& s) { vrl::editor::SelectOpClick(s, SelectOp::kErase); },
       [](const EditorState& b, int x, int y) { return x == 19 && y == 29 ? 0 : int{b.Cell(x, y)}; }},
      {"cut then paste moves a block", [](EditorState& s) { Select(s, 0, 0, 1, 2); },
       [](EditorState& s) {
         vrl::editor::SelectOpClick(s, SelectOp::kCut);
         s.EdCursorX = 10;
         s.EdCursorY = 20;
         vrl::editor::Paste(s);
       },
       [](const EditorState& b, int x, int y) {
         // Cell (11, 22) takes the code of (1, 2). The grid passed in is the one before the cut,
         // so it still has the block that the cut has emptied.
         if (InRect(x, y, 10, 20, 11, 22)) return int{b.Cell(x - 10, y - 20)};
         if (InRect(x, y, 0, 0, 1, 2)) return 0;
         return int{b.Cell(x, y)};
       }},
      {"cancel changes nothing", [](EditorState& s) { Select(s, 0, 0, 5, 5); },
       [](EditorState& s) { vrl::editor::SelectOpClick(s, SelectOp::kCancel); }, same},
      {"paste of ten columns at column 249 writes 249..254 only",
       [](EditorState& s) {
         // At the largest size column 249 is the map's last. Of the ten copied columns six are
         // written, up to 254, which takes from column 105; the other four are dropped.
         s.EdMapWidth = 250;
         s.EdMapHeight = 250;
         Copy(s, 100, 100, 109, 101);
       },
       PasteAt(249, 3),
       [](const EditorState& b, int x, int y) {
         return InRect(x, y, 249, 3, 254, 4) ? int{b.Cell(100 + x - 249, 100 + y - 3)} : int{b.Cell(x, y)};
       }},
      {"paste beyond a small map writes past its edge", [](EditorState& s) { Copy(s, 0, 0, 3, 0); }, PasteAt(18, 29),
       [](const EditorState& b, int x, int y) {
         // The map is 20 columns wide, so columns 20 and 21 lie beyond it. Pasting isn't held to
         // the map's size.
         return InRect(x, y, 18, 29, 21, 29) ? int{b.Cell(x - 18, 0)} : int{b.Cell(x, y)};
       }},
      {"brush replace 54 to 0 empties only code 54", [](EditorState&) {},
       [](EditorState& s) { vrl::editor::BrushReplace(s, 54, 0); },
       [](const EditorState& b, int x, int y) {
         // The replacement stops at the map's edge: cells of code 54 farther out in the grid keep
         // their code.
         const bool in_map = x < 20 && y < 30;
         return in_map && b.Cell(x, y) == 54 ? 0 : int{b.Cell(x, y)};
       }},
      {"brush replace 55 to 255 is refused", [](EditorState&) {},
       [](EditorState& s) { vrl::editor::BrushReplace(s, 55, 255); }, same},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EditorState s;
    FillPattern(s);
    c.arrange(s);
    // Copied after arrange and before act. Taken any earlier, the brush and size set by arrange
    // would look like effects of the operation.
    const EditorState before = s;
    c.act(s);
    // Stops after five wrong cells, so a broken operation doesn't bury the report under thousands
    // of lines.
    int wrong = 0;
    for (int x = 0; x < vrl::editor::kGridSide && wrong < 5; ++x)
      for (int y = 0; y < vrl::editor::kGridSide && wrong < 5; ++y) {
        const int want = c.cell(before, x, y);
        if (s.Cell(x, y) != want) {
          // The int keeps the code from being printed as a character, which is how a stream shows
          // a uint8_t.
          ADD_FAILURE() << "cell " << x << "," << y << " is " << int{s.Cell(x, y)} << ", expected " << want;
          ++wrong;
        }
      }
    EXPECT_EQ(s.EdBrush, c.brush_after < 0 ? before.EdBrush : c.brush_after);
    // Holds for the rows that open a selection as well: each operation, cancel included, has to
    // close it.
    EXPECT_EQ(s.EdSelecting, 0);
  }
}

// The map of the brush replace case holds some code-54 cells, so the row
// tests something: the pattern puts 54 at the origin and elsewhere.
TEST(EditorPainting, ThePatternHoldsWallsOfCode54) {
  // Besides the origin, (16, 6) holds 54 too: 16 * 7 + 6 * 13 = 190, which wraps to 0.
  int count = 0;
  for (int x = 0; x < 20; ++x)
    for (int y = 0; y < 30; ++y) count += PatternCode(x, y) == 54 ? 1 : 0;
  EXPECT_GT(count, 1);
}

TEST(EditorPainting, TheCopyBufferStartsEmptyAndPasteDoesNothing) {
  EditorState s;
  FillPattern(s);
  const EditorState before = s;
  EXPECT_TRUE(s.CopyBufferEmpty());
  EXPECT_FALSE(vrl::editor::Paste(s));
  EXPECT_EQ(s.EdBricks, before.EdBricks);
}

TEST(EditorPainting, ASelectionEndNeverPassesItsStart) {
  EditorState s;
  // The end column 3 is left of the start column 8 and is held at 8, while row 20 is below the
  // start row 9 and is taken as it is.
  Select(s, 8, 9, 3, 20);
  EXPECT_EQ(s.EdSelX2, 8);
  EXPECT_EQ(s.EdSelY2, 20);
  EXPECT_EQ(s.EdCursorX, 8);  // the cursor is held at the start's column too
  // A second start while selecting is ignored.
  s.EdCursorX = 0;
  vrl::editor::StartSelection(s);
  EXPECT_EQ(s.EdSelX1, 8);
}

TEST(EditorPainting, RandomFillMakesWallsAboutOneInFiveAndRepeatsWithItsSeed) {
  EditorState a, b;
  // The largest map gives 62500 cells, enough for the share of walls to settle close to its mean.
  a.EdMapWidth = b.EdMapWidth = 250;
  a.EdMapHeight = b.EdMapHeight = 250;
  // Two states filled from the same seed must agree cell by cell.
  vrl::editor::RandomFill(a, 7);
  vrl::editor::RandomFill(b, 7);
  EXPECT_EQ(a.EdBricks, b.EdBricks);
  int walls = 0, other = 0;
  for (int x = 0; x < 250; ++x)
    for (int y = 0; y < 250; ++y) {
      walls += a.Cell(x, y) == 54;
      other += a.Cell(x, y) != 54 && a.Cell(x, y) != 0;
    }
  EXPECT_EQ(other, 0);
  // At one in five the share varies by about 0.0016 for this many cells, so 0.01 leaves ample room
  // without letting a different ratio through.
  EXPECT_NEAR(walls / 62500.0, 0.2, 0.01);
}

TEST(EditorPainting, BrushLabels) {
  // The rows sit on the edges of the ranges: 43 and 53 for codes without a name, 54 and 254 for
  // bricks.
  const struct {
    int code;
    const char* label;
  } cases[] = {{0, "Brush: none"},
               {1, "Brush: shotgun"},
               {16, "Brush: shard (+5)"},
               {36, "Brush: respawn. blu team (CTF ONLY)"},
               {42, "Brush: domination point"},
               {43, "Brush: unknown"},
               {53, "Brush: unknown"},
               {54, "Brush: brick"},
               {254, "Brush: brick"}};
  for (const auto& c : cases) EXPECT_EQ(vrl::editor::ShowBrushName(c.code), c.label) << c.code;
}

}  // namespace
