// The sound library over SDL2_mixer. Samples are Mix_Chunks played on the
// mixer's channels; the music stream and MIDI files share SDL_mixer's one
// music slot (the music player keeps them apart). SDL_mixer calls the
// music-finished hook on its audio thread: the hook only raises an atomic
// flag, which the main thread collects in TakeMidiEndNotice, so no routine of
// the game ever runs off the main thread.
#include <SDL.h>
#include <SDL_mixer.h>

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <string_view>
#include <vector>

#include "common/file_paths.h"
#include "game/sound/sound_backend.h"

namespace vrl {
namespace {

std::atomic<bool> g_music_finished{false};
std::atomic<uint32_t> g_music_finished_ticks{0};  // SDL_GetTicks at the end

void OnMusicFinished() {
  g_music_finished_ticks.store(SDL_GetTicks());
  g_music_finished.store(true);
}

// General MIDI sound fonts from Debian's packages, first found wins; a
// soundfont named in SDL_SOUNDFONTS is left alone.
void ChooseSoundFont() {
  const char* env = std::getenv("SDL_SOUNDFONTS");
  if (env && *env) return;
  static const char* const kFonts[] = {
      "/usr/share/sounds/sf2/default-GM.sf2",
      "/usr/share/sounds/sf2/TimGM6mb.sf2",
      "/usr/share/sounds/sf2/FluidR3_GM.sf2",
  };
  for (const char* f : kFonts) {
    if (FileExists(f)) {
      Mix_SetSoundFonts(f);
      return;
    }
  }
}

// The mixer's buffer in sample frames: short enough on a real device that a
// shot is heard in the frame it is fired; on the dummy driver (a headless
// host, where nobody listens) a longer one, so its thread wakes half as often.
int MixBufferFrames() {
  const char* driver = SDL_GetCurrentAudioDriver();
  return driver && std::string_view(driver) == "dummy" ? 2048 : 1024;
}

int ScaleTo128(int v) { return std::clamp(v, 0, 255) * MIX_MAX_VOLUME / 255; }

class SdlMixerBackend final : public SoundBackend {
 public:
  ~SdlMixerBackend() override { Close(); }

  bool Init(int rate, int channels) override {
    Close();
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
      error_ = SDL_GetError();
      return false;
    }
    ChooseSoundFont();
    Mix_Init(MIX_INIT_MP3 | MIX_INIT_MID);
    if (Mix_OpenAudio(rate, AUDIO_S16SYS, kMixerOutputChannels, MixBufferFrames()) != 0) {
      error_ = Mix_GetError();
      Mix_Quit();
      SDL_QuitSubSystem(SDL_INIT_AUDIO);
      return false;
    }
    Mix_AllocateChannels(channels);
    g_music_finished.store(false);
    Mix_HookMusicFinished(OnMusicFinished);
    open_ = true;
    return true;
  }

  std::string LastError() const override { return error_; }

  void Close() override {
    if (!open_) return;
    Mix_HookMusicFinished(nullptr);
    Mix_HaltChannel(-1);
    Mix_HaltMusic();
    for (Mix_Chunk*& c : chunks_) {
      if (c) Mix_FreeChunk(c);
      c = nullptr;
    }
    chunks_.clear();
    if (stream_) Mix_FreeMusic(stream_);
    if (midi_) Mix_FreeMusic(midi_);
    stream_ = midi_ = nullptr;
    playing_ = Playing::kNone;
    Mix_CloseAudio();
    Mix_Quit();
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    open_ = false;
  }

  int32_t LoadSample(const std::string& path, uint32_t /*mode*/) override {
    if (!open_) return 0;
    Mix_Chunk* c = Mix_LoadWAV(path.c_str());
    if (!c) {
      error_ = Mix_GetError();
      return 0;
    }
    chunks_.push_back(c);
    return static_cast<int32_t>(chunks_.size());
  }

  void FreeSample(int32_t handle) override {
    if (Mix_Chunk** c = Chunk(handle)) {
      Mix_FreeChunk(*c);
      *c = nullptr;
    }
  }

  void SetSampleMinMaxDistance(int32_t, float, float) override {}  // samples play in 2-D

  int PlaySample(int32_t handle) override {
    Mix_Chunk** c = Chunk(handle);
    if (!c) return -1;
    return Mix_PlayChannel(-1, *c, 0);
  }

  void SetChannelVolume(int channel, int volume) override {
    if (open_ && channel >= 0) Mix_Volume(channel, ScaleTo128(volume));
  }

  // Pan 127 keeps both ears at full level; towards either end the far ear
  // fades out, so a centred sound is as loud as an unpanned one.
  void SetChannelPan(int channel, int pan) override {
    if (!open_ || channel < 0) return;
    pan = std::clamp(pan, 0, 255);
    const int left = std::min(255, 2 * (255 - pan));
    const int right = std::min(255, 2 * pan);
    Mix_SetPanning(channel, static_cast<Uint8>(left), static_cast<Uint8>(right));
  }

  void SetListener(float, float, float) override {}

  bool StreamOpen(const std::string& path) override {
    if (!open_) {
      error_ = "sound is not initialised";
      return false;
    }
    StreamClose();
    stream_ = Mix_LoadMUS(path.c_str());
    if (!stream_) {
      error_ = Mix_GetError();
      return false;
    }
    return true;
  }

  int StreamPlay() override {
    if (!open_ || !stream_) return -1;
    if (Mix_PlayMusic(stream_, 0) != 0) {
      error_ = Mix_GetError();
      return -1;
    }
    playing_ = Playing::kStream;
    g_music_finished.store(false);
    stream_start_ticks_ = SDL_GetTicks();
    return 0;
  }

  void StreamSetVolume(int volume) override {
    if (open_) Mix_VolumeMusic(ScaleTo128(volume));
  }

  void StreamStop() override {
    if (open_ && playing_ == Playing::kStream) {
      Mix_HaltMusic();
      playing_ = Playing::kNone;
    }
  }

  void StreamClose() override {
    StreamStop();
    if (stream_) Mix_FreeMusic(stream_);
    stream_ = nullptr;
  }

  uint32_t StreamTimeMs() override {
    if (!open_ || playing_ != Playing::kStream || !stream_ || !Mix_PlayingMusic()) return 0;
    const double pos = Mix_GetMusicPosition(stream_);
    if (pos >= 0) return static_cast<uint32_t>(pos * 1000.0);
    // A decoder that cannot tell its position: time since the start.
    return std::max<uint32_t>(1, SDL_GetTicks() - stream_start_ticks_);
  }

  uint32_t StreamLengthMs() override {
    if (!open_ || !stream_) return 0;
    const double len = Mix_MusicDuration(stream_);
    return len > 0 ? static_cast<uint32_t>(len * 1000.0) : 0;
  }

  bool MidiPlay(const std::string& path) override {
    if (!open_) {
      error_ = "sound is not initialised";
      return false;
    }
    if (midi_) Mix_FreeMusic(midi_);
    midi_ = Mix_LoadMUS(path.c_str());
    // A file the synthesizer cannot read may end on the audio thread before
    // Mix_PlayMusic returns: the flag is cleared and the start taken first.
    g_music_finished.store(false);
    midi_start_ticks_ = SDL_GetTicks();
    if (!midi_ || Mix_PlayMusic(midi_, 0) != 0) {
      error_ = Mix_GetError();
      return false;
    }
    playing_ = Playing::kMidi;
    return true;
  }

  void MidiStop() override {
    if (open_ && playing_ == Playing::kMidi) Mix_HaltMusic();
  }

  std::optional<uint32_t> TakeMidiEndNotice() override {
    if (!g_music_finished.exchange(false)) return std::nullopt;
    if (playing_ != Playing::kMidi) return std::nullopt;  // a music stream ended: polled elsewhere
    playing_ = Playing::kNone;
    return g_music_finished_ticks.load() - midi_start_ticks_;
  }

 private:
  enum class Playing { kNone, kStream, kMidi };

  Mix_Chunk** Chunk(int32_t handle) {
    if (!open_ || handle <= 0 || static_cast<size_t>(handle) > chunks_.size()) return nullptr;
    Mix_Chunk** c = &chunks_[static_cast<size_t>(handle) - 1];
    return *c ? c : nullptr;
  }

  bool open_ = false;
  std::string error_;
  std::vector<Mix_Chunk*> chunks_;
  Mix_Music* stream_ = nullptr;
  Mix_Music* midi_ = nullptr;
  Playing playing_ = Playing::kNone;
  uint32_t stream_start_ticks_ = 0;
  uint32_t midi_start_ticks_ = 0;
};

}  // namespace

std::unique_ptr<SoundBackend> CreateSdlMixerBackend() { return std::make_unique<SdlMixerBackend>(); }

}  // namespace vrl
