// One reset of the whole game world: every table and state of the world
// back to its start values, and every services, hooks and links table
// emptied, so tests start from a known state.
#pragma once

namespace vrl {
void ResetWorld();
}
