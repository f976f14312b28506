// The packed copy of a texture's texels: every kind of picture comes back
// texel for texel, and pictures with runs of one value take less room.
#include "game/platform/packed_texels.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <random>
#include <vector>

namespace {

using vrl::PackedTexels;

// Builds a picture from a function of the texel's index, counted row by row.
std::vector<uint32_t> Picture(size_t count, const std::function<uint32_t(size_t)>& texel) {
  std::vector<uint32_t> out(count);
  for (size_t i = 0; i < count; ++i) out[i] = texel(i);
  return out;
}

// A 64 x 64 disc of noisy colour on transparent black, as most sprites are.
uint32_t Sprite(size_t i) {
  // The index is turned into a column and a row measured from the middle, each from -32 to 31.
  const int x = static_cast<int>(i % 64) - 32, y = static_cast<int>(i / 64) - 32;
  if (x * x + y * y > 24 * 24) return 0;
  return 0xFF000000u | static_cast<uint32_t>((i * 2654435761u) >> 8);
}

TEST(PackedTexels, EveryPictureComesBackTexelForTexel) {
  std::mt19937 random(7);
  const std::vector<uint32_t> noise = Picture(4099, [&](size_t) { return static_cast<uint32_t>(random()); });
  const struct {
    const char* name;
    std::vector<uint32_t> texels;
  } cases[] = {
      {"one texel", {0x12345678u}},
      {"two equal texels", {7, 7}},
      {"three equal texels", {7, 7, 7}},
      {"every texel different", noise},
      {"one value", Picture(256 * 256, [](size_t) { return 0x80FF00FFu; })},
      {"sprite on transparent black", Picture(64 * 64, Sprite)},
      {"pairs of equal texels", Picture(1001, [](size_t i) { return static_cast<uint32_t>(i / 2); })},
      {"runs of every short length", Picture(2000,
                                             [](size_t i) {
                                               // Walks the runs of length 1, 2, 3 and so on up to
                                               // the one holding texel i: texel 0 is in the first,
                                               // 1 and 2 in the second, 3 to 5 in the third.
                                               size_t run = 1, start = 0;
                                               while (start + run <= i) start += run++;
                                               // Runs whose length is a multiple of five become
                                               // zero. Neighbouring runs still differ, as in 4, 0,
                                               // 6, so none merge.
                                               return static_cast<uint32_t>(run % 5 == 0 ? 0 : run);
                                             })},
      {"runs at both ends",
       Picture(300, [](size_t i) { return i < 100    ? 1u
                                          : i >= 200 ? 2u
                                                     : static_cast<uint32_t>(i); })},
      {"top bit set in every texel", Picture(500, [](size_t i) { return 0x80000000u | static_cast<uint32_t>(i / 3); })},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    PackedTexels packed;
    packed.Pack(c.texels.data(), c.texels.size());
    EXPECT_EQ(packed.Count(), c.texels.size());
    // Filled with a marker value first, so a texel that Unpack skipped would show.
    std::vector<uint32_t> back(c.texels.size(), 0xDEADBEEFu);
    ASSERT_TRUE(packed.Unpack(back.data(), back.size()));
    EXPECT_EQ(back, c.texels);
    // Never more than one word a texel and one to start with.
    EXPECT_LE(packed.Bytes(), 4 * (c.texels.size() + 1));
  }
}

TEST(PackedTexels, RunsTakeLittleRoom) {
  // The disc has about 3.14 * 24 * 24 = 1810 of the 4096 texels, or some 7240 bytes. The limit of
  // 8192 leaves under a thousand for recording the runs.
  const std::vector<uint32_t> sprite = Picture(64 * 64, Sprite);
  PackedTexels packed;
  packed.Pack(sprite.data(), sprite.size());
  // The disc covers under half the square; its rows are noise.
  EXPECT_LT(packed.Bytes(), sprite.size() * 4 / 2);

  // A single run must cost no more than two words, however long it is: here for 262144 texels, and
  // below for four times as many.
  const std::vector<uint32_t> flat(512 * 512, 0xFF336699u);
  packed.Pack(flat.data(), flat.size());
  EXPECT_LE(packed.Bytes(), 8u);

  packed.Fill(0, 1024 * 1024);
  EXPECT_LE(packed.Bytes(), 8u);
  // Starts at 1 so that the zeros have to be written, not merely left in place.
  std::vector<uint32_t> back(1024 * 1024, 1);
  ASSERT_TRUE(packed.Unpack(back.data(), back.size()));
  EXPECT_EQ(back, std::vector<uint32_t>(1024 * 1024, 0));
}

TEST(PackedTexels, WrongCountWritesNothingAndClearKeepsNothing) {
  const std::vector<uint32_t> texels = Picture(100, [](size_t i) { return static_cast<uint32_t>(i); });
  PackedTexels packed;
  packed.Pack(texels.data(), texels.size());
  // Counts on both sides of the true 100 are tried, and zero. The extra element in each buffer
  // would also reveal a write past the count asked for.
  for (size_t count : {size_t{0}, size_t{99}, size_t{101}}) {
    std::vector<uint32_t> out(count + 1, 5);
    EXPECT_FALSE(packed.Unpack(out.data(), count)) << count;
    EXPECT_EQ(out, std::vector<uint32_t>(count + 1, 5)) << count;
  }
  // A later pack replaces the earlier one.
  packed.Fill(9, 3);
  std::vector<uint32_t> three(3);
  ASSERT_TRUE(packed.Unpack(three.data(), 3));
  EXPECT_EQ(three, std::vector<uint32_t>(3, 9));
  packed.Clear();
  EXPECT_TRUE(packed.Empty());
  EXPECT_EQ(packed.Bytes(), 0u);
  // The same count of 3 was accepted just before, so it is Clear that makes this fail.
  EXPECT_FALSE(packed.Unpack(three.data(), 3));
}

}  // namespace
