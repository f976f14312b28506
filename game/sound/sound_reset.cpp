/*
 * Puts sound, music, model and host state back to their starting values, dropping the backend
 * first.
 */
#include "game/sound/sound_reset.h"

#include "game/sound/models.h"
#include "game/sound/music.h"
#include "game/sound/sound.h"
#include "game/sound/sound_host.h"

namespace vrl {

void ResetSound() {
  SetSoundBackend(nullptr);
  Sound() = SoundState{};
  ResetMusic();
  ResetModels();
  ResetSoundHost();
}

}  // namespace vrl
