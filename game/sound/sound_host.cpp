/*
 * Keeps the single table that SoundToFrame hands out and can empty it.
 */
#include "game/sound/sound_host.h"

namespace vrl {

namespace {
SoundToFrameTable to_frame;
}  // namespace

SoundToFrameTable& SoundToFrame() { return to_frame; }

void ResetSoundHost() { to_frame = SoundToFrameTable{}; }

}  // namespace vrl
