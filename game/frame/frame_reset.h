// One reset of the whole frame: the frame's record (renderer, timer, input),
// the textures, the camera, the HUD, the effects and every other table and
// state of the frame back to its start values, and every service table the
// frame owns emptied, so tests start from a known state. The world below
// keeps its own reset (ResetWorld).
#pragma once

namespace vrl {
void ResetFrame();
}
