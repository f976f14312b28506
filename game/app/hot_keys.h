// The main window's key-release event (Tmainform.FormKeyUp): the hot keys.
// Every test is made in order on the same key; a match does not end the
// event, so later tests see the key too.
#pragma once

namespace vrl {

void FormKeyUp(int key, bool ctrl, bool alt);

// The frame timer rate of a demo playback speed 0..40 (20 gives 50).
int DemoSpeedRate(int speeddemo);

// The full-screen switch (Alt+Enter): the device is rebuilt and every
// texture and font loaded again. False when the renderer could not start
// again (the program then ends).
bool ToggleFullScreen();

}  // namespace vrl
