// The screens drawn over the game only on request, after the crosshairs:
// the bloodmonitor fun mode, the picture of the console command "help" with
// its two lines, and the greeting of 24 July.
#pragma once

namespace vrl {

void DrawRequestedScreens();

// The movement values of the followed player ("dsj"), drawn with the
// overlays.
void DrawMoveDebug();

}  // namespace vrl
