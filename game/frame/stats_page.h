// The statistics page at the end of a match: for the followed player (at
// the right) and, with the second status bar, the second local player (at
// the left): kills, deaths, suicides and frags, hits, shots and accuracy of
// every weapon the map offers, damage given and received, and the rewards
// with their icons. Written once the backdrops have slid in.
#pragma once
#include <cstddef>

namespace vrl {

// Accuracy as shown: hits x 100 / shots rounded halves to even, then "%";
// "0%" without shots. Written into out (at least 16 bytes).
void AccuracyText(int hits, int shots, char* out, size_t size);

void DrawStats();

}  // namespace vrl
