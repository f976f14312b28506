/*
 * Plays MP3 tracks and demo comments through the backend's one stream, drawing random lines from a
 * list that shrinks as tracks start and is read again from disk once empty. MusicPlayNext stops
 * what plays, picks and checks a line, then opens and starts it; MusicFrame notices the end of a
 * track and calls it again. Both ways of starting a stream first switch the MIDI player off.
 * MusicPlaying is set only once playback has begun, so a failed start leaves the player idle.
 */
#include "game/sound/music.h"

#include <optional>

#include "common/file_paths.h"
#include "common/game_math.h"
#include "common/text_lines.h"
#include "game/sound/sound.h"
#include "game/sound/sound_file_check.h"
#include "game/sound/sound_host.h"
#include "game/world/ports/console_print.h"
#include "game/world/state/game_vars.h"

namespace vrl {
namespace {

constexpr const char* kNotFound = "file mp3list.dat not found in the basevrl\\music\\";
constexpr const char* kEmpty = "file mp3list.dat is empty";

// The play list file, when it exists.
std::optional<std::string> MusicListPath() { return ResolveName(Sound().BaseDir, "music/mp3list.dat"); }

// An unusable, oversized or unreadable file gives an empty list, which the callers report just
// like a file without entries. A decoding loss is only printed; the decoded text is still parsed.
std::vector<std::string> ReadMusicList(const std::string& path) {
  std::string text;
  if (!SoundFileUsable(path, kMusicListMaxBytes) || !ReadWholeFile(path, text, kMusicListMaxBytes)) return {};
  const DecodedText list = DecodeTextFile(text);
  if (const std::string loss = DecodeLossLine("mp3list.dat", list); !loss.empty()) ConsolePrint("^3" + loss);
  return ParseMusicList(list);
}

std::string BaseName(const std::string& path) {
  const size_t cut = path.find_last_of("/\\");
  return cut == std::string::npos ? path : path.substr(cut + 1);
}

// Stops the stream that plays. The player then plays nothing, so a request
// that fails afterwards (no list, an empty list) leaves no stopped track for
// the end-of-track test to "finish" again every 51 frames.
void StopStream() {
  MusicState& m = Music();
  if (m.MusicPlaying)
    if (SoundBackend* b = Backend()) b->StreamStop();
  m.MusicPlaying = 0;
}

// The MIDI player gives up the music slot to the MP3 player.
void SwitchMidiOff() {
  MusicState& m = Music();
  if (!m.MidiEnabled) return;
  m.MidiEnabled = 0;
  if (SoundBackend* b = Backend()) b->MidiStop();
}

// The line is printed as the list holds it, not as the resolved path.
void PlayError(const std::string& line, const std::string& reason) {
  ConsolePrint("vrlamp: error playing " + line + " (" + reason + ")");
  Music().MusicPlaying = 0;
}

std::string BackendError() {
  const SoundBackend* b = Backend();
  return b ? b->LastError() : std::string("no sound device");
}

}  // namespace

MusicState& Music() {
  static MusicState state;
  return state;
}

std::vector<std::string> ParseMusicList(std::string_view bytes) { return ParseMusicList(DecodeTextFile(bytes)); }

std::vector<std::string> ParseMusicList(const DecodedText& list) {
  std::vector<std::string> lines;
  TextLines walk(list);
  // Only accepted lines count towards the maximum, and the size is tested first, so no further
  // line is fetched once the list is full.
  for (std::string_view line; lines.size() < kMusicListMaxLines && walk.Next(line);) {
    while (!line.empty() && (line.back() == '\r' || line.back() == ' ' || line.back() == '\t')) line.remove_suffix(1);
    while (!line.empty() && (line.front() == ' ' || line.front() == '\t')) line.remove_prefix(1);
    if (line.empty() || line.size() > kMusicListMaxLineLength) continue;
    // The unsigned cast keeps bytes from 0x80 up, as in UTF-8 names, from comparing as negative
    // and being taken for control characters. A tab inside a line is allowed.
    bool clean = true;
    for (char c : line)
      if (static_cast<unsigned char>(c) < 0x20 && c != '\t') clean = false;
    if (clean) lines.emplace_back(line);
  }
  return lines;
}

std::string ResolveMusicPath(const std::string& line) {
  std::string path = line;
  for (char& c : path)
    if (c == '\\') c = '/';
  if (!path.empty() && path[0] == '/') return path;
  if (auto found = ResolveName(Sound().BaseDir, path)) return *found;
  // A name that stays inside the base directory but matches no file still yields a path, so
  // MusicPlayNext reports a failed open instead of a wrong place.
  if (!IsSafeRelativeName(path)) return {};
  return JoinPath(Sound().BaseDir, path);
}

void MusicPlayNext() {
  MusicState& m = Music();
  // Before start-up has finished the request is only remembered; nothing is stopped, read or
  // printed.
  if (!SoundToFrame().Started()) {
    m.MusicAutoPlay = 1;
    return;
  }
  if (!Sound().SoundEnabled) return;
  // MusicReset clears the flag and reads the list that StartDemoComment emptied. With the flag
  // left set, the end of the next track would stop the music instead of starting another.
  if (m.DemoCommentPlaying) MusicReset();
  StopStream();
  SwitchMidiOff();
  const auto list_path = MusicListPath();
  if (!list_path) {
    ConsolePrint(kNotFound);
    return;
  }
  if (m.Mp3List.empty()) m.Mp3List = ReadMusicList(*list_path);
  if (m.Mp3List.empty()) {
    ConsolePrint(kEmpty);
    return;
  }
  // The index is kept because the entry is erased only after playback has begun: a line that fails
  // stays in the list and can be drawn again.
  const size_t index = m.Mp3List.size() < 2 ? 0 : static_cast<size_t>(Random(static_cast<int32_t>(m.Mp3List.size())));
  const std::string line = m.Mp3List[index];
  const std::string path = ResolveMusicPath(line);
  if (!path.empty() && FileExists(path)) ConsolePrint("vrlamp - ^5playing ^7[^3" + BaseName(path) + "^7]");
  SoundBackend* b = Backend();
  if (path.empty()) {
    PlayError(line, "not inside the base directory");
    return;
  }
  // Only these two faults are reported from the check. Others go on to StreamOpen, whose failure
  // is printed with the backend's own error text.
  if (const SoundFileFault fault = CheckSoundFile(path, kMaxMusicFileBytes);
      fault == SoundFileFault::kNotRegular || fault == SoundFileFault::kTooLarge) {
    PlayError(line, SoundFileFaultText(fault, kMaxMusicFileBytes));
    return;
  }
  if (!b || !b->StreamOpen(path)) {
    // The SDL backend frees the previous stream before it loads the new one, so after a failed
    // load there is nothing left to close.
    m.StreamOpen = 0;
    PlayError(line, BackendError());
    return;
  }
  m.StreamOpen = 1;
  if (b->StreamPlay() < 0) {
    PlayError(line, BackendError());
    return;
  }
  // The SDL backend takes 0 to 255 and scales it to the mixer's 128 steps: mp3volume 100 gives
  // 250, then 125.
  b->StreamSetVolume(static_cast<int>(Vars().mp3volume * 2.5));
  m.MusicCheckCounter = 0;
  m.MusicPlaying = 1;
  m.Mp3List.erase(m.Mp3List.begin() + static_cast<std::ptrdiff_t>(index));
}

// The list is left alone, so a later mp3play goes on with the lines not yet played.
void MusicStop() {
  if (!Sound().SoundEnabled) return;
  StopStream();
  Music().MusicPlaying = 0;
  ConsolePrint("vrlamp - ^5stopped");
}

void MusicReset() {
  if (!Sound().SoundEnabled) return;
  MusicState& m = Music();
  m.DemoCommentPlaying = 0;
  StopStream();
  m.MusicPlaying = 0;
  if (const auto list_path = MusicListPath()) {
    m.Mp3List = ReadMusicList(*list_path);
    ConsolePrint(m.Mp3List.empty() ? kEmpty : "vrlamp - ^5reset");
  } else {
    ConsolePrint(kNotFound);
  }
}

void MusicFrame() {
  MusicState& m = Music();
  SoundBackend* b = Backend();
  if (Sound().SoundEnabled && m.MusicPlaying) {
    if (m.MusicCheckCounter == 50) {
      m.MusicCheckCounter = 0;
      const uint32_t t = b ? b->StreamTimeMs() : 0;
      // The SDL backend reports time 0 once the mixer plays no music, so 0 counts as the end, as
      // does a time equal to the length. Without a backend the time is 0 too.
      if (t == 0 || (b && t == b->StreamLengthMs())) {
        if (m.DemoCommentPlaying) MusicStop();
        else MusicPlayNext();
      }
    } else {
      ++m.MusicCheckCounter;
    }
  }
  // Called outside the stream test, so the MIDI player gets its step even when no stream plays.
  MidiFrame();
}

bool StartDemoComment(const std::string& path) {
  MusicState& m = Music();
  SoundBackend* b = Backend();
  if (!Sound().SoundEnabled || !b) return false;
  SwitchMidiOff();
  m.Mp3List.clear();
  StopStream();
  m.MusicPlaying = 0;
  if (!SoundFileUsable(path, kMaxMusicFileBytes) || !b->StreamOpen(path)) {
    m.StreamOpen = 0;
    return false;
  }
  m.StreamOpen = 1;
  // StreamOpen stays set on this failure, so ShutdownMusic still closes the stream.
  if (b->StreamPlay() < 0) return false;
  b->StreamSetVolume(static_cast<int>(Vars().mp3volume * 2.5));
  m.MusicCheckCounter = 0;
  m.MusicPlaying = 1;
  m.DemoCommentPlaying = 1;
  return true;
}

// Runs before the backend is closed. StreamOpen rather than MusicPlaying decides on closing,
// because a stopped track stays open.
void ShutdownMusic() {
  MusicState& m = Music();
  if (SoundBackend* b = Backend()) {
    if (m.StreamOpen) b->StreamClose();
    if (m.MidiEnabled) b->MidiStop();
  }
  m.StreamOpen = 0;
  m.MusicPlaying = 0;
  m.MidiEnabled = 0;
}

void ResetMusic() { Music() = MusicState{}; }

}  // namespace vrl
