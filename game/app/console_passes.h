// What of a menu frame's input passes the open console. The console takes
// a menu frame's held input before the front-end menu sees it, except the
// input listed here: one row per menu state that still takes some input
// while the console is open, with the keys, the left button held and the
// click it lets through (the button and the click only with the pointer
// where the row says). The key router reads this table and nothing else:
// the pages never ask whether the console is open.
#pragma once
#include <cstdint>
#include <span>

#include "game/menu/menu_state.h"

namespace vrl {

struct OpenConsolePass {
  const char* what;
  bool (*shown)();     // the menu state in which the row holds
  bool every_input;    // keys, buttons, wheel, motion and the click
  uint8_t keys[2];     // keys that pass (0: none)
  bool (*press_at)();  // the left button held passes with the pointer there
  bool (*click_at)();  // the click passes with the pointer there
};

std::span<const OpenConsolePass> OpenConsolePasses();

// Narrows a menu frame's input to what passes the open console in the
// menu's state now (the pointer in menu coordinates must be taken first).
// False when no row holds: the console takes the frame, and `input` is
// left as it was.
bool LetThroughOpenConsole(MenuFrameInput& input);

}  // namespace vrl
