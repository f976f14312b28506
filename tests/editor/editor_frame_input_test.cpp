// The input steps of the editor's frame, run frame by frame with held keys
// and pointer motion as the window reads them.
#include <gtest/gtest.h>

#include <vector>

#include "common/key_codes.h"
#include "editor/editor_state.h"
#include "editor/frame_input.h"

namespace {

using vrl::editor::EditorState;
using vrl::editor::FrameInput;
using vrl::editor::RunFrameInput;
using vrl::editor::SelectionEvent;

// The keys are codes used as indices into the held-key flags. Mouse motion is left at its default;
// a test that drags sets mouse_dx and mouse_dy itself.
FrameInput At(int x, int y, std::initializer_list<int> keys = {}) {
  FrameInput in;
  in.mouse_x = x;
  in.mouse_y = y;
  for (int k : keys) in.keys[static_cast<size_t>(k)] = true;
  return in;
}

// The pixel of the middle of cell (x, y) with the view at its offset.
FrameInput OverCell(const EditorState& s, int x, int y, std::initializer_list<int> keys = {}) {
  // Adds the view's offset, which starts at 32, 32: the middle of cell (2, 5) is pixel (112, 120).
  // The offset is read at the call, so a position worked out before a scroll no longer fits after
  // it.
  return At(s.EdScrollX + x * 32 + 16, s.EdScrollY + y * 16 + 8, keys);
}

TEST(EditorFrameInput, TheInfoBarFadesOverItsCornerAndComesBack) {
  EditorState s;
  int frames = 0;
  // The frame limit ends the loop if the bar stops fading before it reaches 3.
  while (s.EdInfoBarAlpha > 3 && frames < 1000) {
    vrl::editor::UpdateInfoBar(s, 10, 10);
    ++frames;
  }
  EXPECT_EQ(s.EdInfoBarAlpha, 3);
  EXPECT_EQ(s.EdInfoBarState, 2);
  // The bar loses 3 a frame from 255, so it takes 84 frames.
  EXPECT_EQ(frames, (255 - 3) / 3);
  vrl::editor::UpdateInfoBar(s, 10, 10);
  EXPECT_EQ(s.EdInfoBarAlpha, 3);  // never below
  // Outside the corner (right of 199 or below 89) it rises again.
  for (const auto& [x, y] : std::vector<std::pair<int, int>>{{200, 0}, {0, 90}}) {
    // Each point starts from its own copy of the faded bar, so one step up gives 6 both times.
    EditorState t = s;
    vrl::editor::UpdateInfoBar(t, x, y);
    EXPECT_EQ(t.EdInfoBarAlpha, 6);
    EXPECT_EQ(t.EdInfoBarState, 1);
  }
  // From 3 it takes 83 frames to reach 252; the rest show that it stays there and does not return
  // to the 255 it started with.
  for (int i = 0; i < 200; ++i) vrl::editor::UpdateInfoBar(s, 500, 500);
  EXPECT_EQ(s.EdInfoBarAlpha, 252);  // rises while below 252
}

TEST(EditorFrameInput, HoldingSpaceWhileTheMouseMovesPaintsALine) {
  EditorState s;
  s.EdBrush = 77;
  // The cursor moves on by one cell a frame, so the eleven frames paint cells 2 to 12 without a
  // gap. The loop after it goes over the whole 20 x 30 map to show that nothing else was painted.
  for (int x = 2; x <= 12; ++x) RunFrameInput(s, OverCell(s, x, 5, {vrl::kKeySpace}));
  for (int x = 0; x < 20; ++x)
    for (int y = 0; y < 30; ++y) EXPECT_EQ(s.Cell(x, y), (y == 5 && x >= 2 && x <= 12) ? 77 : 0) << x << "," << y;
  // Shift erases under the cursor.
  RunFrameInput(s, OverCell(s, 7, 5, {vrl::kKeyShift}));
  EXPECT_EQ(s.Cell(7, 5), 0);
  EXPECT_EQ(s.Cell(8, 5), 77);
}

TEST(EditorFrameInput, TheCursorNeverLeavesTheMap) {
  const struct {
    // A cell is the pixel less the offset of 32, divided by 32 across or 16 down, then held within
    // 0 to 19 and 0 to 29. Pixel 671 across gives 639 / 32 = 19, the last column; 672 gives 20 and
    // is pulled back to 19. Pixel 31 lies left of the map and gives 0.
    int mx, my, cx, cy;
  } cases[] = {{100000, 100000, 19, 29},
               {-100000, -5000, 0, 0},
               {32 + 32 * 19 + 31, 32, 19, 0},
               {32 + 32 * 20, 32 + 16 * 3, 19, 3},
               {31, 47, 0, 0}};
  for (const auto& c : cases) {
    EditorState s;
    RunFrameInput(s, At(c.mx, c.my));
    EXPECT_EQ(s.EdCursorX, c.cx) << c.mx;
    EXPECT_EQ(s.EdCursorY, c.cy) << c.my;
  }
}

TEST(EditorFrameInput, ScrollKeysDragAndEscape) {
  // Each row is one frame from the starting offset of 32, 32. A key moves the view by 6 pixels,
  // with A and W adding and D and S subtracting. A drag adds the motion as it is: 32 + 15 = 47 and
  // 32 - 7 = 25. In the Escape row there is motion too, and the view must still end at 0, 0.
  const struct {
    const char* name;
    std::vector<int> keys;
    int dx, dy;
    int scroll_x, scroll_y;
  } cases[] = {
      {"A", {'A'}, 0, 0, 38, 32},
      {"W", {'W'}, 0, 0, 32, 38},
      {"D", {'D'}, 0, 0, 26, 32},
      {"S", {'S'}, 0, 0, 32, 26},
      {"middle drag", {vrl::kKeyMouse3}, 15, -7, 47, 25},
      {"motion without a button", {}, 15, -7, 32, 32},
      {"Escape puts the view back at 0, 0", {vrl::kKeyEsc}, 15, -7, 0, 0},
  };
  for (const auto& c : cases) {
    EditorState s;
    FrameInput in = At(300, 300);
    for (int k : c.keys) in.keys[static_cast<size_t>(k)] = true;
    in.mouse_dx = c.dx;
    in.mouse_dy = c.dy;
    RunFrameInput(s, in);
    EXPECT_EQ(s.EdScrollX, c.scroll_x) << c.name;
    EXPECT_EQ(s.EdScrollY, c.scroll_y) << c.name;
  }
}

TEST(EditorFrameInput, AHeldBrushKeyStepsTenTimesASecond) {
  const struct {
    int key;
    bool tab;
    int start, after_second;
  } cases[] = {{'L', false, 1, 11},  {vrl::kKeyRight, false, 1, 11}, {vrl::kKeyNum0 + 6, false, 1, 11},
               {'H', false, 30, 20}, {vrl::kKeyLeft, false, 30, 20}, {vrl::kKeyNum0 + 4, false, 30, 20},
               {'L', true, 1, 101},  {'H', true, 250, 150},          {'L', true, 200, 254},
               {'H', false, 5, 0}};
  for (const auto& c : cases) {
    EditorState s;
    s.EdBrush = c.start;
    FrameInput in = At(300, 300, {c.key});
    if (c.tab) in.keys[vrl::kKeyTab] = true;
    // Fifty frames are one second and give ten steps, one for each five frames. Tab makes a step
    // ten bricks, so 1 goes to 101. The brush stops at its ends: 200 would reach 300 but is held
    // at 254, and 5 less 10 is held at 0.
    for (int frame = 0; frame < 50; ++frame) RunFrameInput(s, in);
    EXPECT_EQ(s.EdBrush, c.after_second) << c.key << " from " << c.start;
  }
}

TEST(EditorFrameInput, ASelectionFollowsTheCursorAndEndsOrAsksForItsMenu) {
  const struct {
    const char* name;
    int key;
    SelectionEvent event;
    int selecting_after;
  } cases[] = {{"right button ends it", vrl::kKeyMouse2, SelectionEvent::kEnded, 0},
               {"Escape ends it", vrl::kKeyEsc, SelectionEvent::kEnded, 0},
               {"left button asks for the menu", vrl::kKeyMouse1, SelectionEvent::kMenu, 1},
               {"nothing held goes on", 0, SelectionEvent::kNone, 1}};
  for (const auto& c : cases) {
    EditorState s;
    // This frame puts the cursor on (3, 4) before the selection begins there, so the move to (6,
    // 9) happens while selecting.
    RunFrameInput(s, OverCell(s, 3, 4));
    s.EdSelecting = 1;
    s.EdSelX1 = s.EdSelX2 = 3;
    s.EdSelY1 = s.EdSelY2 = 4;
    FrameInput in = OverCell(s, 6, 9);
    // Key 0 in the table stands for no key held.
    if (c.key != 0) in.keys[static_cast<size_t>(c.key)] = true;
    std::vector<vrl::editor::FrameMark> marks;
    EXPECT_EQ(RunFrameInput(s, in, [&](vrl::editor::FrameMark m) { marks.push_back(m); }), c.event) << c.name;
    // The left button only asks for the menu; the selection stays on until something else ends it.
    EXPECT_EQ(s.EdSelecting, c.selecting_after) << c.name;
    // The moving corner takes the new cursor position even in the frame that ends the selection.
    EXPECT_EQ(s.EdSelX2, 6) << c.name;
    EXPECT_EQ(s.EdSelY2, 9) << c.name;
    // The callback runs twice in a frame, whatever became of the selection.
    EXPECT_EQ(marks.size(), 2u) << c.name;
  }
}

}  // namespace
