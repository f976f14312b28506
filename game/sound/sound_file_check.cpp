/*
 * Judges a sound file by its stat data before a reader gets it, and words and prints the reason
 * for a refusal.
 */
#include "game/sound/sound_file_check.h"

#include <sys/stat.h>

#include "game/world/ports/console_print.h"

namespace vrl {

SoundFileFault CheckSoundFile(const std::string& path, uint64_t max_bytes) {
  struct stat st;
  // Any stat failure counts as missing, not just an absent file, so SoundFileUsable prints nothing
  // for it.
  if (path.empty() || ::stat(path.c_str(), &st) != 0) return SoundFileFault::kMissing;
  if (!S_ISREG(st.st_mode)) return SoundFileFault::kNotRegular;
  // A file of exactly max_bytes still passes.
  if (st.st_size < 0 || static_cast<uint64_t>(st.st_size) > max_bytes) return SoundFileFault::kTooLarge;
  return SoundFileFault::kNone;
}

std::string SoundFileFaultText(SoundFileFault fault, uint64_t max_bytes) {
  switch (fault) {
    case SoundFileFault::kNone:
      return {};
    case SoundFileFault::kMissing:
      return "not found";
    case SoundFileFault::kNotRegular:
      return "not a regular file";
    case SoundFileFault::kTooLarge:
      // A cap of 33554432 is a whole number of megabytes and reads "32 MB"; 1000000 is not and is
      // given in bytes.
      if (max_bytes % (1u << 20) == 0) return "too large (more than " + std::to_string(max_bytes >> 20) + " MB)";
      return "too large (more than " + std::to_string(max_bytes) + " bytes)";
  }
  return {};
}

bool SoundFileUsable(const std::string& path, uint64_t max_bytes) {
  const SoundFileFault fault = CheckSoundFile(path, max_bytes);
  if (fault == SoundFileFault::kNotRegular || fault == SoundFileFault::kTooLarge)
    ConsolePrint("^1Sound " + path + " not loaded: " + SoundFileFaultText(fault, max_bytes));
  return fault == SoundFileFault::kNone;
}

}  // namespace vrl
