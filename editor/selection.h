// The selection rectangle, its operations and the copy buffer.
#pragma once
#include "editor/editor_state.h"

namespace vrl::editor {

// Items of the selection menu, by their tag.
enum class SelectOp { kFill = 1, kErase = 2, kFlipX = 3, kFlipY = 4, kCopy = 5, kCut = 6, kCancel = 7 };

// Starts a selection at the cursor cell; ignored while one is being drawn.
void StartSelection(EditorState& s);

// A frame of selecting: the end follows the cursor, and the cursor is held
// neither left of nor above the start.
void FollowCursor(EditorState& s);

// Ends the selection, then runs the operation on its rectangle.
void SelectOpClick(EditorState& s, SelectOp op);

// Writes the copy buffer with its top-left at the cursor cell; cells beyond
// the map's size are written too, those beyond the 255 x 255 grid are not.
// False (nothing written) while the buffer is empty.
bool Paste(EditorState& s);

}  // namespace vrl::editor
