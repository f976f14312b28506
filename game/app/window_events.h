// The main window's input: one event of the platform layer reaches the
// device state and the window's handlers: key presses, releases and typed
// characters (through the key router), the mouse (a released left button
// sets MouseClicked), activation, a lost device and closing.
#pragma once
#include "game/platform/input_events.h"

namespace vrl {

void HandleInputEvent(const InputEvent& ev);

}  // namespace vrl
