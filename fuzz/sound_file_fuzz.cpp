// The sound and music loaders' file checks: the input decides what the
// game's sample (sound/Bounce.wav), the music play list and a track named
// in it are (a regular file with the input's bytes, a named pipe, a link to
// /dev/zero, a folder, or a file just past the size cap) and what the play
// list says. Whatever they are, the mixer is handed only regular files
// under their caps, and nothing waits on a pipe.
#include <sys/stat.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <string_view>

#include "fuzz/console_rings.h"
#include "fuzz/fuzz_seeds.h"
#include "game/protocol/sounds.h"
#include "game/sound/music.h"
#include "game/sound/sound.h"
#include "game/sound/sound_backend.h"
#include "game/sound/sound_file_check.h"

namespace {

namespace fs = std::filesystem;

// Aborts when `path` names something other than a regular file of at most
// `cap` bytes (a name that is not there is the backend's to refuse).
void MustBeSmallRegular(const std::string& path, uint64_t cap) {
  struct stat st;
  if (::stat(path.c_str(), &st) != 0) return;
  if (!S_ISREG(st.st_mode) || static_cast<uint64_t>(st.st_size) > cap) std::abort();
}

class CheckingBackend : public vrl::SoundBackend {
 public:
  bool Init(int, int) override { return true; }
  std::string LastError() const override { return "none"; }
  void Close() override {}
  int32_t LoadSample(const std::string& path, uint32_t) override {
    MustBeSmallRegular(path, vrl::kMaxSampleFileBytes);
    return 1;
  }
  void FreeSample(int32_t) override {}
  void SetSampleMinMaxDistance(int32_t, float, float) override {}
  int PlaySample(int32_t) override { return -1; }
  void SetChannelVolume(int, int) override {}
  void SetChannelPan(int, int) override {}
  void SetListener(float, float, float) override {}
  bool StreamOpen(const std::string& path) override {
    MustBeSmallRegular(path, vrl::kMaxMusicFileBytes);
    return true;
  }
  int StreamPlay() override { return 1; }
  void StreamSetVolume(int) override {}
  void StreamStop() override {}
  void StreamClose() override {}
  uint32_t StreamTimeMs() override { return 0; }
  uint32_t StreamLengthMs() override { return 0; }
  bool MidiPlay(const std::string& path) override {
    MustBeSmallRegular(path, vrl::kMaxMusicFileBytes);
    return true;
  }
  void MidiStop() override {}
  std::optional<uint32_t> TakeMidiEndNotice() override { return std::nullopt; }
};

// A folder of this run's own, removed at exit (kept on the heap, so it
// outlives the other statics for the exit handler).
const std::string& TreeDir() {
  static const std::string* dir = [] {
    auto* d = new std::string((fs::temp_directory_path() / ("vrl-sound-fuzz-" + std::to_string(::getpid()))).string());
    std::error_code ec;
    fs::create_directories(*d + "/sound", ec);
    fs::create_directories(*d + "/music", ec);
    std::atexit([] {
      std::error_code gone;
      fs::remove_all(TreeDir(), gone);
    });
    return d;
  }();
  return *dir;
}

// Makes `path` the kind chosen by `kind`, holding `bytes` when it is a
// regular file.
void Make(const std::string& path, uint8_t kind, std::string_view bytes, uint64_t cap) {
  std::error_code ec;
  fs::remove_all(path, ec);
  switch (kind % 5) {
    case 0:
      std::ofstream(path, std::ios::binary).write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
      break;
    case 1:
      ::mkfifo(path.c_str(), 0600);
      break;
    case 2:
      fs::create_symlink("/dev/zero", path, ec);
      break;
    case 3:
      fs::create_directory(path, ec);
      break;
    default:
      std::ofstream(path, std::ios::binary).write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
      fs::resize_file(path, cap + 1 + (kind >> 4), ec);  // sparse: nothing is stored
      break;
  }
}

}  // namespace

// Byte 0: the sample's kind, byte 1: the track's, byte 2: the list's; the
// rest is the play list's text and the bytes of the regular files.
extern "C" void VrlFuzzSeeds(std::vector<std::vector<uint8_t>>& seeds) {
  auto add = [&](uint8_t a, uint8_t b, uint8_t c, std::string_view text) {
    std::vector<uint8_t> v = {a, b, c};
    v.insert(v.end(), text.begin(), text.end());
    seeds.push_back(std::move(v));
  };
  add(0, 0, 0, "music/track.mp3\r\n");
  add(1, 2, 0, "music\\track.mp3\r\nmusic/track.mp3\r\n");
  add(2, 1, 0, "music/track.mp3\n");
  add(4, 4, 1, "music/track.mp3\n");
  add(3, 3, 2, "");
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const bool ready = [] {
    vrlfuzz::FillConsoleRings();
    vrl::SetSoundBackend(std::make_unique<CheckingBackend>());
    return true;
  }();
  (void)ready;
  if (size < 3) return 0;
  const std::string dir = TreeDir();
  const std::string_view text(reinterpret_cast<const char*>(data + 3), size - 3);
  Make(dir + "/sound/Bounce.wav", data[0], text, vrl::kMaxSampleFileBytes);
  Make(dir + "/music/track.mp3", data[1], text, vrl::kMaxMusicFileBytes);
  Make(dir + "/music/mp3list.dat", data[2], text, vrl::kMusicListMaxBytes);
  vrl::SoundState& st = vrl::Sound();
  st.BaseDir = dir;
  st.GameDir.clear();
  st.SoundEnabled = 1;
  vrl::LoadSample(vrl::SND_BOUNCE, "Bounce.wav");
  vrl::MusicReset();
  vrl::MusicPlayNext();
  if (vrl::Music().Mp3List.size() > vrl::kMusicListMaxLines) std::abort();
  return 0;
}
