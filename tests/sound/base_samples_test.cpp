// The base data's samples, read as the sound layer's mixer opens them.
#include <gtest/gtest.h>

#include <cstdint>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "common/byte_io.h"
#include "game/protocol/sounds.h"
#include "game/sound/sound_backend.h"

namespace {

std::string BaseDir() { return std::string(VRL_BINARY_DIR) + "/basevrl"; }

std::vector<uint8_t> ReadBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), {});
}

// The samples are stored as the mixer plays them (PCM, 16 bits, its channel
// count and rate), so loading them converts nothing; one of another format
// would still load, resampled at every start.
TEST(BaseSamples, AreInTheMixersFormat) {
  std::vector<std::string> files;
  for (const vrl::SoundRow& row : vrl::kSoundTable) files.push_back(BaseDir() + "/sound/" + row.file);
  for (const char* model : {"dovav", "kestrel"})
    for (const char* w : {"death1.wav", "death2.wav", "death3.wav", "jump1.wav", "pain100_1.wav", "pain75_1.wav",
                          "pain50_1.wav", "pain25_1.wav"})
      files.push_back(BaseDir() + "/models/" + model + "/" + w);
  for (const std::string& file : files) {
    const std::vector<uint8_t> wav = ReadBytes(file);
    vrl::ByteReader r(wav.data(), wav.size());
    r.Skip(12);
    char fmt[4], data[4];
    r.Bytes(fmt, 4);
    ASSERT_EQ(std::string(fmt, 4), "fmt ") << file;
    ASSERT_EQ(r.U32(), 16u) << file;
    EXPECT_EQ(r.U16(), 1) << file << ": not PCM";
    EXPECT_EQ(r.U16(), vrl::kMixerOutputChannels) << file;
    EXPECT_EQ(r.U32(), static_cast<uint32_t>(vrl::kMixerRate)) << file;
    EXPECT_EQ(r.U32(), static_cast<uint32_t>(vrl::kMixerRate * 2 * vrl::kMixerOutputChannels)) << file;
    EXPECT_EQ(r.U16(), 2 * vrl::kMixerOutputChannels) << file;
    EXPECT_EQ(r.U16(), 16) << file;
    r.Bytes(data, 4);
    ASSERT_EQ(std::string(data, 4), "data") << file;
    const uint32_t size = r.U32();
    ASSERT_TRUE(r.Ok()) << file;
    EXPECT_EQ(size, r.Remaining()) << file;
    EXPECT_EQ(size % (2 * vrl::kMixerOutputChannels), 0u) << file;
  }
}

}  // namespace
