// Whole-map painting: the border fill, the brush replacement and the random
// fill.
#pragma once
#include <cstdint>

#include "editor/editor_state.h"

namespace vrl::editor {

// Rings the map with the brush; a brush below the first wall code becomes
// that code first (the brush itself changes).
void FillBorder(EditorState& s);

// Every cell of the map holding `from` gets `to`; returns how many changed.
// Codes outside 0..254 change nothing.
int BrushReplace(EditorState& s, int from, int to);

// Every cell of the map becomes a wall (code 54) with a chance of one in
// five, else empty; `seed` starts the generator afresh.
void RandomFill(EditorState& s, uint32_t seed);

}  // namespace vrl::editor
