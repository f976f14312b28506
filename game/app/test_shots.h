// VRL_SHOT_TICKS=t1,t2,...: the frame of each listed tick, whatever it
// shows (menu or game), is saved as shot<tick>.bmp in the base directory,
// so whole-program tests can look at frames the frame capture
// (cl_avidemo, game frames only) never takes. Inert unless set.
#pragma once
#include <cstdint>
#include <string_view>
#include <vector>

namespace vrl {

// Parses the list (ticks 0..2^31-1, separated by commas); false and an
// empty list for anything else.
bool ParseShotTicks(std::string_view text, std::vector<int64_t>& ticks);
// Reads VRL_SHOT_TICKS once at start.
void ReadShotTicks();
// Tests: no tick listed.
void ResetShotTicks();
// Before the frame of `tick`: the renderer keeps the picture it presents.
void ArmShotBeforeTick(int64_t tick);
// After the frame of `tick` was presented: saves it when listed.
void SaveShotAfterTick(int64_t tick);

}  // namespace vrl
