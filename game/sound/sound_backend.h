// The sound library under the game: samples loaded from WAV files and played
// on free channels with a volume and a pan, the listener position, one
// streamed music track with its play time and length, and MIDI files. The
// game talks only to this interface; SDL2_mixer stands behind it in the
// program, a recording fake in the tests.
#pragma once
#include <cstdint>
#include <memory>
#include <optional>
#include <string>

namespace vrl {

// The output the program opens: 16-bit stereo at this rate. The base data's
// samples are stored in it, so loading them converts nothing.
constexpr int kMixerRate = 44100;
constexpr int kMixerOutputChannels = 2;

class SoundBackend {
 public:
  virtual ~SoundBackend() = default;

  // Opens the output: mixing rate in Hz and the number of sample channels.
  // False when no device can be opened (LastError tells why).
  virtual bool Init(int rate, int channels) = 0;
  virtual std::string LastError() const = 0;
  virtual void Close() = 0;

  // Samples. A handle is above 0; 0 means the load failed. Playing handle 0
  // is refused (channel -1), as is every call before Init or after Close.
  virtual int32_t LoadSample(const std::string& path, uint32_t mode) = 0;
  virtual void FreeSample(int32_t handle) = 0;
  virtual void SetSampleMinMaxDistance(int32_t handle, float min_distance, float max_distance) = 0;
  // Starts a sample on a free channel; the channel, or -1 when refused.
  virtual int PlaySample(int32_t handle) = 0;
  // Channel volume 0..255 and pan 0 (left) .. 127 (centre) .. 255 (right).
  virtual void SetChannelVolume(int channel, int volume) = 0;
  virtual void SetChannelPan(int channel, int pan) = 0;
  virtual void SetListener(float x, float y, float z) = 0;

  // The music stream (one at a time). Open gives false when the file cannot
  // be opened; Play gives the channel or -1.
  virtual bool StreamOpen(const std::string& path) = 0;
  virtual int StreamPlay() = 0;
  virtual void StreamSetVolume(int volume) = 0;  // 0..255
  virtual void StreamStop() = 0;
  virtual void StreamClose() = 0;
  // Play position and length in milliseconds; the position is 0 once the
  // track has ended or was stopped.
  virtual uint32_t StreamTimeMs() = 0;
  virtual uint32_t StreamLengthMs() = 0;

  // MIDI files. The end notice (the file ended or was stopped) is collected
  // here and handed over on the main thread by TakeMidiEndNotice, once per
  // end, with the milliseconds of real time the file played; nothing while
  // no end came.
  virtual bool MidiPlay(const std::string& path) = 0;
  virtual void MidiStop() = 0;
  virtual std::optional<uint32_t> TakeMidiEndNotice() = 0;
};

// The program's backend over SDL2_mixer.
std::unique_ptr<SoundBackend> CreateSdlMixerBackend();

}  // namespace vrl
