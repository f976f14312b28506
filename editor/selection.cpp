/*
 * Keeps a rectangle of grid cells, both corners included, and fills, flips or copies it.
 * StartSelection puts both corners on the cursor, FollowCursor moves the second one, and
 * SelectOpClick works on the corners they leave behind. Copy and cut fill the buffer that Paste
 * later writes at the cursor.
 */
#include "editor/selection.h"

#include <algorithm>
#include <utility>

namespace vrl::editor {

void StartSelection(EditorState& s) {
  if (s.EdSelecting != 0) return;
  s.EdSelecting = 1;
  s.EdSelX1 = s.EdSelX2 = static_cast<uint16_t>(s.EdCursorX);
  s.EdSelY1 = s.EdSelY2 = static_cast<uint16_t>(s.EdCursorY);
}

// Clamping the cursor first keeps the second corner at or beyond the start, which the loops and
// CopyRect's sizes rely on.
void FollowCursor(EditorState& s) {
  s.EdCursorX = std::max<int32_t>(s.EdCursorX, s.EdSelX1);
  s.EdCursorY = std::max<int32_t>(s.EdCursorY, s.EdSelY1);
  s.EdSelX2 = static_cast<uint16_t>(s.EdCursorX);
  s.EdSelY2 = static_cast<uint16_t>(s.EdCursorY);
}

namespace {

void FillRect(EditorState& s, uint8_t code) {
  for (int x = s.EdSelX1; x <= s.EdSelX2; ++x)
    for (int y = s.EdSelY1; y <= s.EdSelY2; ++y) s.Cell(x, y) = code;
}

void CopyRect(EditorState& s) {
  // Both corners count, so columns 3 to 5 give a width of 3.
  s.EdCopyWidth = static_cast<uint8_t>(s.EdSelX2 - s.EdSelX1 + 1);
  s.EdCopyHeight = static_cast<uint8_t>(s.EdSelY2 - s.EdSelY1 + 1);
  for (int i = 0; i < s.EdCopyWidth; ++i)
    for (int j = 0; j < s.EdCopyHeight; ++j) s.EdCopyBuffer[i][j] = s.Cell(s.EdSelX1 + i, s.EdSelY1 + j);
}

}  // namespace

void SelectOpClick(EditorState& s, SelectOp op) {
  s.EdSelecting = 0;
  const int x1 = s.EdSelX1, x2 = s.EdSelX2, y1 = s.EdSelY1, y2 = s.EdSelY2;
  switch (op) {
    case SelectOp::kFill:
      FillRect(s, static_cast<uint8_t>(s.EdBrush));
      break;
    case SelectOp::kErase:
      FillRect(s, BRICK_NONE);
      break;
    case SelectOp::kFlipX:
      // Columns swap pairwise towards the middle; a middle column stays.
      for (int c = x1; c < x1 + x2 - c; ++c)
        for (int y = y1; y <= y2; ++y) std::swap(s.Cell(c, y), s.Cell(x1 + x2 - c, y));
      break;
    // Rows 2 to 5 swap as 2 with 5 and 3 with 4; at r = 4 the partner is 3, so the loop ends
    // before swapping them back.
    case SelectOp::kFlipY:
      for (int r = y1; r < y1 + y2 - r; ++r)
        for (int x = x1; x <= x2; ++x) std::swap(s.Cell(x, r), s.Cell(x, y1 + y2 - r));
      break;
    case SelectOp::kCopy:
      CopyRect(s);
      break;
    // The copy must come first, or the buffer would receive the erased cells.
    case SelectOp::kCut:
      CopyRect(s);
      FillRect(s, BRICK_NONE);
      break;
    case SelectOp::kCancel:
      break;
  }
}

bool Paste(EditorState& s) {
  if (s.CopyBufferEmpty()) return false;
  for (int i = 0; i < s.EdCopyWidth; ++i)
    for (int j = 0; j < s.EdCopyHeight; ++j) {
      const int x = s.EdCursorX + i, y = s.EdCursorY + j;
      if (x < kGridSide && y < kGridSide) s.Cell(x, y) = s.EdCopyBuffer[i][j];
    }
  return true;
}

}  // namespace vrl::editor
