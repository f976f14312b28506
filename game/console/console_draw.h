// The drop-down console: slides down from the top edge while open and back
// up when closed, and shows its background, the version mark, the newest
// console lines, the input line with its blinking cursor and a marker while
// the view is scrolled back. Drawn once per frame, late, by the game frame
// and by the menu frame.
#pragma once
#include <cstdint>

#include "common/key_codes.h"

namespace vrl {

struct ConsoleDrawState {
  uint16_t ConsoleHeight = 0;         // pixels from the top of the render surface
  int32_t ScrollUpKey = kKeyWheelUp;  // held: scroll back one line per frame
  int32_t ScrollDownKey = kKeyWheelDown;
};
ConsoleDrawState& ConsoleDraw();

// Animate, scroll by the wheel keys and draw; nothing at all while the
// console is closed and fully up. Runs its animation with every back end.
void DrawConsole();

// Tests.
void ResetConsoleDraw();

}  // namespace vrl
