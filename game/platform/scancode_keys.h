// The keyboard's SDL scancodes as the game's key codes (common/key_codes.h).
#pragma once

#include "common/key_codes.h"

namespace vrl {

// Virtual-key code of an SDL scancode (a value of SDL_Scancode); 0 when the
// game has no code for the key. Modifier keys give their sided codes
// (kKeyLShift..kKeyRAlt); the generic codes are derived by the input layer.
int VirtualKeyFromScancode(int scancode);

}  // namespace vrl
