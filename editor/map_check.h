// The map check ("Find map errors"): one line for each fault found in the
// used special objects, in slot order.
#pragma once
#include <string>
#include <vector>

#include "editor/editor_state.h"

namespace vrl::editor {

// Teleports: standing on an empty cell, sending to a cell of code 35 or
// below, both rows at least 2. Buttons: standing on an empty cell, and
// pointing at something the game opens when they are pressed: a door, or a
// pain area woken by its name, whose name is the button's target. As in
// the game, target 0 opens every door named 0, so it is a fault only when
// no door carries that name.
std::vector<std::string> FindMapErrors(const EditorState& s);

}  // namespace vrl::editor
