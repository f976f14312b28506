// The mixer reads a sound file as it is given: a link to a device would be
// read without end, a named pipe would wait for a writer forever. So a
// sample, a music track, a MIDI file or the play list reaches its reader
// only as a regular file of a bounded size.
#pragma once
#include <cstdint>
#include <string>

namespace vrl {

constexpr uint64_t kMaxSampleFileBytes = 32u << 20;  // minutes of 16-bit stereo at 44.1 kHz
constexpr uint64_t kMaxMusicFileBytes = 256u << 20;  // an hour of MP3 at the highest rate

enum class SoundFileFault { kNone, kMissing, kNotRegular, kTooLarge };

// What keeps the file at `path` (links followed) from its reader. Looks at
// the file's kind and size only; never opens it.
SoundFileFault CheckSoundFile(const std::string& path, uint64_t max_bytes);

// The reason in words: "not a regular file", "too large (more than 32 MB)";
// empty for kNone.
std::string SoundFileFaultText(SoundFileFault fault, uint64_t max_bytes);

// True when the file may be read. A file that is there but refused is
// reported on the console ("^1Sound <path> not loaded: <reason>"); a
// missing one is not (its reader reports that as before).
bool SoundFileUsable(const std::string& path, uint64_t max_bytes);

}  // namespace vrl
