// Samples stored in the format the game's mixer plays (16-bit stereo at
// its rate), converted here with SDL's own converter, the one the mixer
// would run on every start: the game then loads the bytes as they are and
// plays exactly what it played when it converted them itself.
#include <SDL.h>

#include <cstdio>
#include <cstring>

#include "common/byte_io.h"
#include "game/sound/sound_backend.h"
#include "tools/mkbase/mkbase.h"

namespace mkbase {

namespace {

std::vector<uint8_t> WavFile(const uint8_t* pcm, size_t bytes, int rate, int channels) {
  vrl::ByteWriter w;
  const uint32_t data_bytes = static_cast<uint32_t>(bytes);
  const uint16_t block = static_cast<uint16_t>(2 * channels);
  w.Bytes("RIFF", 4);
  w.U32(36 + data_bytes);
  w.Bytes("WAVEfmt ", 8);
  w.U32(16);
  w.U16(1);
  w.U16(static_cast<uint16_t>(channels));
  w.U32(static_cast<uint32_t>(rate));
  w.U32(static_cast<uint32_t>(rate) * block);
  w.U16(block);
  w.U16(16);
  w.Bytes("data", 4);
  w.U32(data_bytes);
  w.Bytes(pcm, bytes);
  return w.Take();
}

}  // namespace

std::vector<uint8_t> MixerWav(const std::vector<float>& samples, int rate) {
  const std::vector<uint8_t> mono = Wav16(samples, rate);
  constexpr size_t kHeader = 44;
  const size_t bytes = mono.size() - kHeader;
  SDL_AudioCVT cvt;
  if (SDL_BuildAudioCVT(&cvt, AUDIO_S16LSB, 1, rate, AUDIO_S16LSB, vrl::kMixerOutputChannels, vrl::kMixerRate) < 0 ||
      bytes > static_cast<size_t>(INT32_MAX / (cvt.len_mult > 0 ? cvt.len_mult : 1))) {
    std::fprintf(stderr, "mkbase: no sample converter (%s); samples stay mono\n", SDL_GetError());
    return mono;
  }
  // The converter works in place in a buffer len_mult times the input.
  std::vector<uint8_t> buf(bytes * static_cast<size_t>(cvt.len_mult), 0);
  std::memcpy(buf.data(), mono.data() + kHeader, bytes);
  cvt.buf = buf.data();
  cvt.len = static_cast<int>(bytes);
  if (SDL_ConvertAudio(&cvt) < 0) {
    std::fprintf(stderr, "mkbase: sample conversion failed (%s); samples stay mono\n", SDL_GetError());
    return mono;
  }
  return WavFile(buf.data(), static_cast<size_t>(cvt.len_cvt), vrl::kMixerRate, vrl::kMixerOutputChannels);
}

}  // namespace mkbase
