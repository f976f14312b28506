// The program's use of the C library's allocator.
#pragma once

namespace vrl {

// Every thread allocates from the one main arena. The threads the program
// starts (the picture decoders at start-up, the renderer's and the sound
// library's) allocate little while the game runs, and what they free then
// goes back with the main arena, instead of staying in an arena of their
// own (megabytes each) for the whole run. Call before any thread starts.
void UseOneAllocationArena();

}  // namespace vrl
