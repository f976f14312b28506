// Shared pieces of the sound tests: a recording fake of the sound library,
// a fixture that starts every test from a known state and collects the
// console lines, and small file writers.
#pragma once
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "common/byte_io.h"
#include "common/file_paths.h"
#include "common/game_math.h"
#include "game/sound/models.h"
#include "game/sound/music.h"
#include "game/sound/sound.h"
#include "game/sound/sound_host.h"
#include "game/sound/sound_reset.h"
#include "game/world/match/world_reset.h"
#include "game/world/players/players.h"
#include "game/world/ports/console_print.h"
#include "game/world/ports/player_io.h"
#include "game/world/ports/world_services.h"
#include "game/world/state/game_vars.h"
#include "game/world/state/match_state.h"
#include "tests/common/test_dir.h"

namespace vrltest {

// Records every call; loads succeed for files that exist (handle = order of
// loading, from 1); plays give channel 7 unless refused.
class FakeBackend : public vrl::SoundBackend {
 public:
  // A volume or pan still at -1 means that its setter was not called for this play.
  struct Play {
    int32_t handle;
    int volume = -1;
    int pan = -1;
  };
  bool init_ok = true;
  int init_calls = 0;
  std::string error = "no audio device";
  std::vector<std::string> loaded;  // paths in load order
  std::vector<Play> plays;          // accepted plays with their volume and pan
  int refused_plays = 0;
  // Music.
  std::string stream_path;
  bool stream_playing = false;
  int stream_volume = -1;
  uint32_t stream_time = 1000, stream_length = 60000;
  std::vector<std::string> streams_opened;
  std::vector<std::string> midis;         // MIDI files started
  std::vector<std::string> midi_refused;  // file names MidiPlay refuses
  int midi_stops = 0;
  std::optional<uint32_t> midi_end;  // the end notice not yet taken: ms played

  bool Init(int, int) override {
    ++init_calls;
    return init_ok;
  }
  std::string LastError() const override { return error; }
  void Close() override {}
  int32_t LoadSample(const std::string& path, uint32_t) override {
    if (!vrl::FileExists(path)) return 0;
    loaded.push_back(path);
    // The handle is the list size after the push, so the path behind handle h is loaded[h - 1]. A
    // file that does not exist gets 0 and uses up no number.
    return static_cast<int32_t>(loaded.size());
  }
  void FreeSample(int32_t) override {}
  void SetSampleMinMaxDistance(int32_t, float, float) override {}
  int PlaySample(int32_t handle) override {
    // Handle 0 is what a failed load returns, so playing a missing sample is counted here and
    // leaves plays untouched.
    if (handle <= 0) {
      ++refused_plays;
      return -1;
    }
    plays.push_back({handle});
    return 7;
  }
  void SetChannelVolume(int channel, int volume) override {
    // Every accepted play shares channel 7, so the value goes to the latest one. Volume and pan
    // must therefore be set before the next play, and a call before the first play is ignored.
    if (channel == 7 && !plays.empty()) plays.back().volume = volume;
  }
  void SetChannelPan(int channel, int pan) override {
    if (channel == 7 && !plays.empty()) plays.back().pan = pan;
  }
  void SetListener(float, float, float) override {}
  bool StreamOpen(const std::string& path) override {
    if (!vrl::FileExists(path)) {
      error = "cannot open " + path;
      return false;
    }
    stream_path = path;
    streams_opened.push_back(path);
    return true;
  }
  int StreamPlay() override {
    stream_playing = true;
    return 0;
  }
  void StreamSetVolume(int v) override { stream_volume = v; }
  void StreamStop() override { stream_playing = false; }
  void StreamClose() override { stream_playing = false; }
  // The clock does not run by itself: a test moves stream_time, and a stopped stream reports 0.
  uint32_t StreamTimeMs() override { return stream_playing ? stream_time : 0; }
  uint32_t StreamLengthMs() override { return stream_length; }
  bool MidiPlay(const std::string& path) override {
    // Without a slash, rfind gives npos, and adding 1 wraps to 0, so the whole path is taken as
    // the name.
    const std::string name = path.substr(path.rfind('/') + 1);
    if (std::find(midi_refused.begin(), midi_refused.end(), name) != midi_refused.end()) {
      error = "cannot read " + name;
      return false;
    }
    midis.push_back(path);
    return true;
  }
  void MidiStop() override {
    ++midi_stops;
    // A stop leaves an end notice of 0 ms, even if no MIDI file was started.
    midi_end = 0;  // stopped at once
  }
  // Hands the notice over once: a second call returns nothing until another stop or the test sets
  // midi_end again.
  std::optional<uint32_t> TakeMidiEndNotice() override {
    const std::optional<uint32_t> n = midi_end;
    midi_end.reset();
    return n;
  }
};

// A mono 16-bit PCM WAV file of a sine tone, built with the byte writer.
inline std::string MakeWav(int milliseconds, double frequency = 440.0, int rate = 22050) {
  // The division truncates: 30 ms at 22050 Hz gives 661 samples. The product is 32-bit and wraps
  // beyond about 194 seconds at that rate.
  const uint32_t samples = static_cast<uint32_t>(rate) * static_cast<uint32_t>(milliseconds) / 1000;
  vrl::ByteWriter w;
  w.Bytes("RIFF", 4);
  // The RIFF size counts what follows this field: 4 bytes for WAVE, 24 for the format chunk, 8 for
  // the data header, then 2 per sample. For 661 samples that is 1358.
  w.U32(36 + samples * 2);
  w.Bytes("WAVEfmt ", 8);
  w.U32(16);
  w.U16(1);  // PCM
  w.U16(1);  // mono
  w.U32(static_cast<uint32_t>(rate));
  w.U32(static_cast<uint32_t>(rate) * 2);
  w.U16(2);
  w.U16(16);
  w.Bytes("data", 4);
  w.U32(samples * 2);
  // The peak of 8000 stays well inside the 16-bit range, and the cast to unsigned keeps the bit
  // pattern of negative samples.
  for (uint32_t i = 0; i < samples; ++i)
    w.U16(static_cast<uint16_t>(static_cast<int16_t>(8000 * std::sin(6.283185307 * frequency * i / rate))));
  const auto& d = w.Data();
  return std::string(d.begin(), d.end());
}

// The list outlives a single test, so SetUp empties it. Being reachable without an object lets the
// console hook fill it from a lambda that captures nothing.
inline std::vector<std::string>& WindowLines() {
  static std::vector<std::string> lines;
  return lines;
}

// Base fixture: derived fixtures that override SetUp call this one first, then add their own hooks
// and settings.
class SoundTest : public ::testing::Test {
 protected:
  void SetUp() override {
    vrl::ResetWorld();
    vrl::ResetSound();
    // A static member keeps its value between tests, so an earlier test's change has to be undone
    // here.
    started_ = true;
    vrl::SoundToFrame().Started = [] { return started_; };
    vrl::WorldToFrame().ConsoleWindowLine = [](const std::string& line) { WindowLines().push_back(line); };
    WindowLines().clear();
    // A fixed seed makes random choices repeat from run to run.
    vrl::SetRandomSeed(1);
    auto fake = std::make_unique<FakeBackend>();
    // The raw pointer is taken before the move, which leaves the unique_ptr empty. Ownership
    // passes on, so fake_ may be used only while this backend stays installed.
    fake_ = fake.get();
    vrl::SetSoundBackend(std::move(fake));
    vrl::Sound().BaseDir = dir_.Path();
  }
  void TearDown() override {
    vrl::ResetSound();
    vrl::ResetWorld();
  }

  // Console lines printed since the test began, oldest first.
  std::vector<std::string> Printed() const {
    std::vector<std::string> out;
    // History index 0 is the newest line, so counting down gives the oldest first. The test comes
    // before the decrement, so an empty history runs no pass and the unsigned index stays in
    // range.
    for (size_t i = vrl::ConsoleHistorySize(); i-- > 0;) out.push_back(vrl::ConsoleHistoryLine(i));
    return out;
  }
  bool PrintedLine(const std::string& line) const {
    auto p = Printed();
    return std::find(p.begin(), p.end(), line) != p.end();
  }
  static bool WindowLine(const std::string& line) {
    return std::find(WindowLines().begin(), WindowLines().end(), line) != WindowLines().end();
  }

  // The one-byte default is enough for the fake, which checks only that a file exists; the real
  // library needs MakeWav data. A failed ASSERT leaves only this helper, and the calling test runs
  // on.
  void WriteFile(const std::string& rel, const std::string& data = "x") {
    const std::string path = dir_ / rel;
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    ASSERT_TRUE(vrl::WriteWholeFile(path, data));
  }

  TempDir dir_;
  FakeBackend* fake_ = nullptr;
  static inline bool started_ = true;  // the start-up has finished
};

}  // namespace vrltest
