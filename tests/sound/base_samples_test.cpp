// The base data's samples, as the build makes them, are stored in the
// format the sound library opens its output in (PCM, 16 bits, its channel
// count and rate), so loading them converts nothing; a sample of another
// format would still load, resampled at every start.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "common/byte_io.h"
#include "common/file_paths.h"
#include "game/protocol/sounds.h"
#include "game/sound/sound_backend.h"

namespace {

std::string BaseDir() { return std::string(VRL_BINARY_DIR) + "/basevrl"; }

TEST(BaseSamples, AreInTheMixersFormat) {
  std::vector<std::string> files;
  for (const vrl::SoundRow& row : vrl::kSoundTable) files.push_back(BaseDir() + "/sound/" + row.file);
  for (const char* model : {"dovav", "kestrel"})
    for (const char* w : {"death1.wav", "death2.wav", "death3.wav", "jump1.wav", "pain100_1.wav", "pain75_1.wav",
                          "pain50_1.wav", "pain25_1.wav"})
      files.push_back(BaseDir() + "/models/" + model + "/" + w);
  const uint16_t block = static_cast<uint16_t>(2 * vrl::kMixerOutputChannels);
  for (const std::string& file : files) {
    std::string wav;
    ASSERT_TRUE(vrl::ReadWholeFile(file, wav, 64u << 20)) << file;
    vrl::ByteReader r(wav.data(), wav.size());
    char riff[4], wave[8], data[4];
    r.Bytes(riff, 4);
    r.Skip(4);
    r.Bytes(wave, 8);
    ASSERT_EQ(std::string(riff, 4) + std::string(wave, 8), "RIFFWAVEfmt ") << file;
    ASSERT_EQ(r.U32(), 16u) << file;
    EXPECT_EQ(r.U16(), 1) << file << ": not PCM";
    EXPECT_EQ(r.U16(), vrl::kMixerOutputChannels) << file;
    EXPECT_EQ(r.U32(), static_cast<uint32_t>(vrl::kMixerRate)) << file;
    EXPECT_EQ(r.U32(), static_cast<uint32_t>(vrl::kMixerRate) * block) << file;
    EXPECT_EQ(r.U16(), block) << file;
    EXPECT_EQ(r.U16(), 16) << file;
    r.Bytes(data, 4);
    ASSERT_EQ(std::string(data, 4), "data") << file;
    const uint32_t size = r.U32();
    ASSERT_TRUE(r.Ok()) << file;
    EXPECT_GT(size, 0u) << file;
    EXPECT_EQ(size, r.Remaining()) << file;
    EXPECT_EQ(size % block, 0u) << file;
  }
}

}  // namespace
