// The sample table and positional sound. Every sound of the game is a sample
// addressed by its sound id and started through PlaySoundAt (installed into
// the world's services), which decides from the map, the camera and the
// listener's view whether it is heard and sets its pan and volume.
#pragma once
#include <cstdint>
#include <memory>
#include <string>

#include "game/protocol/sounds.h"
#include "game/sound/sound_backend.h"

namespace vrl {

// Highest sound id of the sample table (ids 0..kMaxSoundId; 0 is never
// loaded). Ids are 16-bit everywhere, so model sounds never wrap into the
// fixed ones.
constexpr int kMaxSoundId = 5000;
// The sounds of one model folder, loaded after the fixed sounds.
constexpr int kModelSoundCount = 8;

constexpr uint32_t kSampleModeHardware = 0x80029;
constexpr uint32_t kSampleModeSoftware = 0x2029;

struct SoundState {
  uint8_t SoundEnabled = 0;
  uint32_t SampleMode = kSampleModeHardware;
  uint16_t SampleCount = 0;               // highest loaded sound id
  int32_t Samples[kMaxSoundId + 1] = {};  // backend handles by sound id; 0 = none
  std::string BaseDir;                    // the base directory (basevrl)
  std::string GameDir;                    // the "+game" directory, empty when none
};

SoundState& Sound();

// The sound library in use; null until StartSound (or a test) sets one.
SoundBackend* Backend();
void SetSoundBackend(std::unique_ptr<SoundBackend> backend);

struct SoundStartOptions {
  std::string base_dir;
  std::string game_dir;         // empty when no game directory is in use
  std::string soundtype;        // vrlsetup.ini [sound] soundtype
  bool nosound_switch = false;  // "nosound" or "+nosound" on the command line
};

// The sound step of the start-up: enables sound unless soundtype is "0" or
// the switch is given ("Sound disabled."), opens the sound library (a
// failure prints "Error initializing sound: " + its text and runs silent),
// picks the sample mode, loads the fixed sounds and places the listener.
// Creates the SDL2_mixer backend unless one was set before.
void StartSound(const SoundStartOptions& options);

// Loads the 72 fixed sounds from the sound folder ("^1No sounds found. Sound
// disabled." without it).
void LoadSounds();
// Loads one sample into the table: from the game directory's sound folder
// when the file is there, else from the base directory's.
void LoadSample(int id, const std::string& file);

// The backend's sample handle for the file at `path`, or 0: a file that is
// not a regular file under the sample size cap never reaches the backend
// (and is named on the console).
int32_t LoadSampleFile(const std::string& path);

// PlaySoundAt as the world calls it: sound id at world position x, y
// (0, 0 = unpositioned). No allocation, no file access.
void SoundPlayAt(int id, double x, double y);

// The stereo pan of a sound at horizontal offset d from the listener:
// 0..255, 127 centre.
int SoundPan(double d);

// Shutdown: stops and closes the music, frees the samples, closes the
// sound library.
void ShutdownSound();

}  // namespace vrl
