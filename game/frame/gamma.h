// Display gamma: the ramp found at start-up is saved and put back at every
// exit the program controls; the brightness setting builds a new ramp.
// While NoGamma is set ("+nogamma" or video/nogamma 1) the ramp is never
// read or written. Where the display has no ramp (no window, or a video
// driver without one) the operations keep their values and set nothing.
#pragma once
#include "game/platform/system_info.h"

namespace vrl {

// The ramp of brightness x (0.0..2.0): exponent 2.225 - x, entries v x 256.
void BuildGammaRamp(float x, GammaRamp& ramp);

void SaveGammaRamp();
void RestoreGammaRamp();
void SetGamma(float x);

}  // namespace vrl
