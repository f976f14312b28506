// The real program headless on the software surface with the fixed clock
// and a seed: a captured game frame shows the console where its height
// puts it, over the generated one-screen map.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "bmp_pixels.h"
#include "run_program.h"

namespace {

TEST(ProgramFrame, ConsoleCoversTheRowsOfItsHeight) {
  vrltest::TempDir dir;
  const std::string home = vrltest::CopyBase(dir);
  const auto r =
      vrltest::RunVrl(dir, home, {"+nosound", "+map", "dm1"},
                      {{"VRL_VIDEO", "soft"}, {"VRL_FIXED_CLOCK", "1"}, {"VRL_SEED", "1"}, {"VRL_QUIT_AFTER", "40"}},
                      "cl_avimode 1\ncl_avidemo\ntoggleconsole\n");
  ASSERT_EQ(r.exit_code, 0) << r.out;
  // Every second clock frame is captured; the last one is the picture of
  // the final tick.
  const std::string last = vrltest::LastCapture(home);
  ASSERT_EQ(last, home + "/0019.bmp") << r.out;
  ASSERT_TRUE(std::filesystem::exists(last)) << r.out;
  vrltest::Frame24 bmp;
  ASSERT_TRUE(vrltest::LoadBmp24(last, bmp));
  ASSERT_EQ(bmp.w, 640);
  ASSERT_EQ(bmp.h, 480);
  // Open for more than eight frames: 240 rows, the white edge on row 240.
  for (int x : {0, 101, 320, 639}) EXPECT_EQ(bmp.At(x, 240) & 0xFFFFFF, 0xFFFFFFu) << x;
  int white_below = 0;
  for (int x = 0; x < 640; ++x) white_below += (bmp.At(x, 241) & 0xFFFFFF) == 0xFFFFFF ? 1 : 0;
  EXPECT_LT(white_below, 600);
  // The version mark in dark red at the right, on the input line.
  int red = 0;
  for (int y = 223; y < 240; ++y)
    for (int x = 600; x < 640; ++x) red += (bmp.At(x, y) & 0xFFFFFF) == 0xEE0000 ? 1 : 0;
  EXPECT_GT(red, 5);
}

}  // namespace
