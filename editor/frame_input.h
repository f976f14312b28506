// The input half of the editor's frame: the info bar's fade, the cursor
// cell, dragging and scrolling the view, the selection, painting with the
// held keys and stepping the brush. The window reads the devices into a
// FrameInput and draws; these routines only change the state.
#pragma once
#include <array>
#include <functional>

#include "editor/editor_state.h"

namespace vrl::editor {

struct FrameInput {
  int mouse_x = 0, mouse_y = 0;    // pointer position in the view
  int mouse_dx = 0, mouse_dy = 0;  // its movement since the last frame
  std::array<bool, 256> keys{};    // held, by key code (mouse buttons 250..252)
  bool Held(int code) const { return code >= 0 && code < 256 && keys[static_cast<size_t>(code)]; }
};

// Step 9 of the frame: over the info bar's corner it fades out by 3 a frame
// (state 2), elsewhere it comes back (state 1).
void UpdateInfoBar(EditorState& s, int mouse_x, int mouse_y);

// The cell under the pointer, kept inside the map.
void UpdateCursor(EditorState& s, int mouse_x, int mouse_y);

// What the frame's selection step asks of the window.
enum class SelectionEvent { kNone, kEnded, kMenu };
// Points of the input steps where the window draws (the cursor frame after
// the cursor cell is known, the selection tiles while selecting).
enum class FrameMark { kCursor, kSelection };

// Steps 11..16 of the frame, in order: cursor, drag with the middle button
// or Escape, selection, scroll keys, paint and erase, brush keys.
// `mark` is called where the window draws.
SelectionEvent RunFrameInput(EditorState& s, const FrameInput& in, const std::function<void(FrameMark)>& mark = {});

}  // namespace vrl::editor
