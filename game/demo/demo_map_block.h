// The head of a demo stream: the running map as it stands when recording
// begins, in the map file's layout under the magic "VDEM" (version 7): the
// header with the game type and the number of used object slots, the grid
// as the loader left it (a neutral respawn point it emptied written back as
// its code), the used special objects with their run-time states, and the
// "pal" (raw picture) and "loc" sections when the map has them.
#pragma once
#include <cstdint>
#include <vector>

namespace vrl {

constexpr uint8_t kDemoStreamVersion = 7;

// Appends the map block of the running map to `out`.
void WriteDemoMapBlock(std::vector<uint8_t>& out);

}  // namespace vrl
