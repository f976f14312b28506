// The MIDI player: random files of the music folder without repetition, the
// next one started by the end notice of the one before. A file the mixer
// cannot start, or one that ends at once (the synthesizer opened it but
// found nothing it could play), is named once and passed over; when every
// file of the folder has failed since the last one that played, the player
// says so and stops as midistop does, instead of starting them again
// without end. A later midiplay tries them again.
#include <algorithm>
#include <optional>

#include "common/file_paths.h"
#include "common/game_math.h"
#include "game/sound/music.h"
#include "game/sound/sound.h"
#include "game/sound/sound_file_check.h"
#include "game/world/ports/console_print.h"

namespace vrl {
namespace {

std::string MusicDir() {
  const std::string& base = Sound().BaseDir;
  return ResolveName(base, "music").value_or(JoinPath(base, "music"));
}

void ScanMusicFolder() {
  MusicState& m = Music();
  m.MidiFolder = ListDirectorySorted(MusicDir(), ".mid");
  m.MidiList.insert(m.MidiList.end(), m.MidiFolder.begin(), m.MidiFolder.end());
}

void SayNotPlayed(const std::string& name, const std::string& reason) {
  ConsolePrint("Error playing midi \"^3" + name + "^7\" (" + reason + ")");
  std::vector<std::string>& failed = Music().MidiFailed;
  if (std::find(failed.begin(), failed.end(), name) == failed.end()) failed.push_back(name);
}

bool EveryFileFailed() {
  const MusicState& m = Music();
  for (const std::string& name : m.MidiFolder)
    if (std::find(m.MidiFailed.begin(), m.MidiFailed.end(), name) == m.MidiFailed.end()) return false;
  return true;
}

void GiveUp() {
  ConsolePrint("No midi file of the music folder can be played: midi stopped");
  MidiStopCommand();
}

enum class MidiStart { kStarted, kFailed, kNothing };

// Starts a random file of the list, the folder scanned first unless
// keep_list; the name leaves the list whether it starts or not.
MidiStart StartRandomMidi(bool keep_list) {
  MusicState& m = Music();
  SoundBackend* b = Backend();
  if (!keep_list) ScanMusicFolder();
  if (m.MidiList.empty()) return MidiStart::kNothing;  // no MIDI file: nothing plays
  const size_t index = static_cast<size_t>(Random(static_cast<int32_t>(m.MidiList.size())));
  const std::string name = m.MidiList[index];
  m.MidiList.erase(m.MidiList.begin() + static_cast<std::ptrdiff_t>(index));
  if (m.MusicPlaying) MusicStop();  // the music slot goes to the MIDI player
  const std::string path = JoinPath(MusicDir(), name);
  const SoundFileFault fault = CheckSoundFile(path, kMaxMusicFileBytes);
  if (fault != SoundFileFault::kNone && fault != SoundFileFault::kMissing) {
    SayNotPlayed(name, SoundFileFaultText(fault, kMaxMusicFileBytes));
    return MidiStart::kFailed;
  }
  if (!b->MidiPlay(path)) {
    SayNotPlayed(name, b->LastError());
    return MidiStart::kFailed;
  }
  m.MidiName = name;
  m.MidiSkipAsked = 0;
  ConsolePrint("Playing midi \"^3" + name + "^7\"");
  return MidiStart::kStarted;
}

}  // namespace

void PlayRandomMidi(bool keep_list) {
  if (!Sound().SoundEnabled || !Backend()) return;  // without sound nothing plays
  while (StartRandomMidi(keep_list) == MidiStart::kFailed) {
    if (EveryFileFailed()) {
      GiveUp();
      return;
    }
    keep_list = !Music().MidiList.empty();
  }
}

void MidiFrame() {
  MusicState& m = Music();
  SoundBackend* b = Backend();
  if (!b) return;
  // The end notice, collected from the audio thread.
  const std::optional<uint32_t> played_ms = b->TakeMidiEndNotice();
  if (!played_ms || !m.MidiEnabled) return;
  if (m.MidiSkipAsked) {
    m.MidiSkipAsked = 0;  // midinext: the file was stopped, not found unplayable
  } else if (*played_ms < kMidiShortestPlayMs) {
    SayNotPlayed(m.MidiName, "it ended at once");
    if (EveryFileFailed()) {
      GiveUp();
      return;
    }
  } else {
    m.MidiFailed.clear();
  }
  PlayRandomMidi(!m.MidiList.empty());
}

void MidiPlayCommand() {
  MusicState& m = Music();
  if (m.MidiEnabled) return;
  m.MidiEnabled = 1;
  m.MidiFailed.clear();
  PlayRandomMidi(false);
}

void MidiNextCommand() {
  if (!Music().MidiEnabled) return;
  Music().MidiSkipAsked = 1;
  if (SoundBackend* b = Backend()) b->MidiStop();
}

void MidiStopCommand() {
  Music().MidiEnabled = 0;
  if (SoundBackend* b = Backend()) b->MidiStop();
}

}  // namespace vrl
