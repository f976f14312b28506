// The framed panel of the menus: a frame of picture pieces, a translucent
// background, a title, an optional centred button and, for list panels,
// two scroll arrows; and the pointer test of its button and arrows.
#pragma once
#include <cstdint>
#include <string_view>

namespace vrl {

// Style 1 is a dialog panel, style 0 a list panel with scroll arrows. True
// when the panel has a button and the pointer is over it.
bool DrawMenuPanel(std::string_view title, std::string_view button, int x, int y, int width, int height, uint8_t style);

// 1 pointer over the centred button position, 2 over the up arrow box, 3
// over the down arrow box, 0 elsewhere (a later box wins where they
// overlap).
uint8_t MenuPanelHitTest(int x, int y, int width, int height);

}  // namespace vrl
