// One reset of the whole sound: no sound library, sound off, no samples,
// the music and the player model table empty, and the service table the
// sound owns emptied, so tests start from a known state.
#pragma once

namespace vrl {
void ResetSound();
}
