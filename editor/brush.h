// The brush: a brick code 0..254, stepped by one or by ten, and its label.
#pragma once
#include <string>

#include "editor/editor_state.h"

namespace vrl::editor {

// "Brush: " + the code's label ("none", the item labels, "unknown" for
// 43..53, "brick" for the walls).
std::string ShowBrushName(int code);

// One step of the brush: down or up, by one or (by_ten) by ten. Down by one
// only above 0, down by ten to 0 from 10 or less; up by one only below 254,
// up by ten never beyond 254. True when the brush changed.
bool StepBrush(EditorState& s, bool up, bool by_ten);

// The four brush buttons of the window by their tag: 7 is -10, 5 is -1,
// 6 is +1, 8 is +10. False for any other tag.
bool BrushButton(EditorState& s, int tag);

// The keyboard's part of a frame: while the repeat delay is 0, brush down
// and brush up held (with Tab: by ten) step the brush and restart the delay
// of five frames; then the delay falls by one. True when the brush stepped.
bool StepBrushFromKeys(EditorState& s, bool down_held, bool up_held, bool tab_held);

}  // namespace vrl::editor
