/*
 * Turns one frame's held keys and pointer into changes of the editor state. The cursor cell is
 * fixed first, and selection and painting then use it, so any scrolling in the same frame moves
 * the cell only on the next one.
 */
#include "editor/frame_input.h"

#include <algorithm>

#include "common/key_codes.h"
#include "editor/brush.h"
#include "editor/selection.h"

namespace vrl::editor {

namespace {

constexpr int kKeyNumpad4 = kKeyNum0 + 4, kKeyNumpad6 = kKeyNum0 + 6;
constexpr int kScrollStep = 6;

bool ShiftHeld(const FrameInput& in) { return in.Held(kKeyShift) || in.Held(kKeyLShift) || in.Held(kKeyRShift); }

}  // namespace

void UpdateInfoBar(EditorState& s, int mouse_x, int mouse_y) {
  // The corner covers x up to 199 and y up to 89. Fading from 255 in steps of 3 stops at 3; coming
  // back from there stops at 252.
  if (mouse_x > 199 || mouse_y > 89) {
    if (s.EdInfoBarAlpha < 252) s.EdInfoBarAlpha += 3;
    s.EdInfoBarState = 1;
  } else {
    if (s.EdInfoBarAlpha > 3) s.EdInfoBarAlpha -= 3;
    s.EdInfoBarState = 2;
  }
}

void UpdateCursor(EditorState& s, int mouse_x, int mouse_y) {
  // div truncates toward zero, as the grid's arithmetic does everywhere.
  s.EdCursorX = std::clamp((mouse_x - s.EdScrollX) / kCellWidth, 0, s.EdMapWidth - 1);
  s.EdCursorY = std::clamp((mouse_y - s.EdScrollY) / kCellHeight, 0, s.EdMapHeight - 1);
}

SelectionEvent RunFrameInput(EditorState& s, const FrameInput& in, const std::function<void(FrameMark)>& mark) {
  auto draw = [&](FrameMark m) {
    if (mark) mark(m);
  };
  UpdateCursor(s, in.mouse_x, in.mouse_y);
  draw(FrameMark::kCursor);

  if (in.Held(kKeyMouse3) || in.Held(kKeyEsc)) {
    s.EdScrollX += in.mouse_dx;
    s.EdScrollY += in.mouse_dy;
  }

  SelectionEvent event = SelectionEvent::kNone;
  if (s.EdSelecting != 0) {
    FollowCursor(s);
    draw(FrameMark::kSelection);
    // Ending is tested before the left button, so it wins when both are held. The menu event
    // leaves EdSelecting set and repeats each frame until the button is released or the selection
    // ends.
    if (in.Held(kKeyMouse2) || in.Held(kKeyEsc)) {
      s.EdSelecting = 0;
      event = SelectionEvent::kEnded;
    } else if (in.Held(kKeyMouse1)) {
      event = SelectionEvent::kMenu;
    }
  }

  if (in.Held(LetterKey('A'))) s.EdScrollX += kScrollStep;
  if (in.Held(LetterKey('W'))) s.EdScrollY += kScrollStep;
  if (in.Held(LetterKey('D'))) s.EdScrollX -= kScrollStep;
  if (in.Held(LetterKey('S'))) s.EdScrollY -= kScrollStep;
  // Placed after the drag and the scroll keys, so with Escape held the view ends at 0, 0 whatever
  // they added.
  if (in.Held(kKeyEsc)) s.EdScrollX = s.EdScrollY = 0;

  if (in.Held(kKeySpace)) s.Cell(s.EdCursorX, s.EdCursorY) = static_cast<uint8_t>(s.EdBrush & 0xFF);
  // Comes after painting, so Shift wins over Space and the cell ends up empty.
  if (ShiftHeld(in)) s.Cell(s.EdCursorX, s.EdCursorY) = BRICK_NONE;

  const bool down = in.Held(LetterKey('H')) || in.Held(kKeyLeft) || in.Held(kKeyNumpad4);
  const bool up = in.Held(LetterKey('L')) || in.Held(kKeyRight) || in.Held(kKeyNumpad6);
  StepBrushFromKeys(s, down, up, in.Held(kKeyTab));
  return event;
}

}  // namespace vrl::editor
