// Run-length-coded BMPs in the running game, as ImageMagick writes them for
// a picture of up to 256 colours: a brick palette loaded with
// "loadbrickpallette" draws the walls as ImageMagick's own uncompressed
// copy of it does (a 4-bit one from the test's writer too), the kestrel's
// sheets converted to 200 colours draw the player as the base data's
// sheets do, and a run that leaves its row is refused with the loader's
// line, the walls or the player then not drawn.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <initializer_list>
#include <string>
#include <vector>

#include "bmp_pixels.h"
#include "common/file_paths.h"
#include "run_program.h"
#include "tests/assets/rle_bmp_writer.h"
#include "tests/world/map/map_builder.h"

namespace {

using vrltest::Frame24;
using vrltest::ProgramRun;

constexpr int kShotTick = 40;
const char* const kSheets[] = {"walk", "die", "crouch", "walkp", "crouchp"};

struct Shown {
  ProgramRun run;
  Frame24 frame;
};

// A boxed arena (walls all around, a respawn point on the floor) hosted
// on `port` (shown on the screen: the same for runs to compare) with
// `console` typed on standard input, after `prepare` has laid its files in
// the base directory; the frame of kShotTick.
Shown Play(uint16_t port, const std::function<void(const std::string& home)>& prepare, const std::string& console) {
  vrltest::TempDir dir;
  const std::string home = vrltest::CopyBase(dir);
  vrltest::TestMap map = vrltest::TestMap::Boxed(20, 15);
  map.Code(2, 13, 34);
  map.WriteTo(home + "/maps/rletest.mapa");
  std::filesystem::create_directories(home + "/custom");
  prepare(home);
  Shown s;
  s.run = vrltest::RunVrl(dir, home, {"+nosound", "+map", "rletest"},
                          {{"VRL_VIDEO", "soft"},
                           {"VRL_FIXED_CLOCK", "1"},
                           {"VRL_SEED", "7"},
                           {"VRL_PORT", std::to_string(port)},
                           {"VRL_SHOT_TICKS", std::to_string(kShotTick)},
                           {"VRL_QUIT_AFTER", std::to_string(kShotTick + 5)}},
                          console);
  vrltest::LoadBmp24(home + "/shot" + std::to_string(kShotTick) + ".bmp", s.frame);
  return s;
}

bool Shell(const std::string& cmd) { return std::system(cmd.c_str()) == 0; }

// Whether a BMP file is run-length coded at 8 bits a pixel.
bool IsRle8(const std::string& path) {
  const std::string b = vrltest::ReadFile(path);
  return b.size() > 30 && b[28] == 8 && b[30] == 1;
}

// Turns the first end of a row in a run-length-coded file into a run of
// 255 pixels there, past the row's end.
bool BreakFirstRow(const std::string& path) {
  std::string b = vrltest::ReadFile(path);
  if (b.size() < 14) return false;
  const auto byte = [&](size_t i) { return i < b.size() ? static_cast<uint8_t>(b[i]) : 1; };
  size_t at = byte(10) | byte(11) << 8 | byte(12) << 16 | static_cast<size_t>(byte(13)) << 24;
  while (at + 1 < b.size()) {
    const uint8_t count = byte(at), value = byte(at + 1);
    if (count > 0) at += 2;
    else if (value == 0) break;
    else if (value == 1) return false;
    else if (value == 2) at += 4;
    else at += 2 + value + value % 2;
  }
  if (at + 1 >= b.size()) return false;
  b[at] = static_cast<char>(255);
  return vrl::WriteWholeFile(path, b);
}

const char kPaletteRefused[] = "console: Bitmap image is not valid (map palette)";

// Whether every run ended well and left its frame, with the `refusal`
// line once in the run `refusing` and never in the others.
bool RanAndRefusedOnlyIn(std::initializer_list<const Shown*> runs, const Shown* refusing, const std::string& refusal) {
  bool ok = true;
  for (const Shown* s : runs) {
    EXPECT_EQ(s->run.exit_code, 0) << s->run.out;
    EXPECT_GT(s->frame.w, 0) << s->run.out;
    EXPECT_EQ(s->run.Count(refusal), s == refusing ? 1 : 0) << s->run.out;
    ok = ok && s->run.exit_code == 0 && s->frame.w > 0 && s->run.Count(refusal) == (s == refusing ? 1 : 0);
  }
  return ok;
}

// The pixels where two frames differ, from row `top` down.
std::vector<std::pair<int, int>> Differences(const Frame24& a, const Frame24& b, int top = 0) {
  std::vector<std::pair<int, int>> d;
  for (int y = top; y < a.h; ++y)
    for (int x = 0; x < a.w; ++x)
      if (a.At(x, y) != b.At(x, y)) d.emplace_back(x, y);
  return d;
}

class VrlRlePictures : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(std::filesystem::exists("/usr/bin/convert")) << "ImageMagick is needed (scripts/install-deps.sh)";
  }
  const uint16_t port_ = vrltest::FreeGamePort(vrltest::OwnLoopbackAddress());
};

// ImageMagick's rose in 100 colours (run-length coded) and its uncompressed
// copy give the walls the same pixels; broken, it is refused with the
// palette's line and the walls are not drawn.
TEST_F(VrlRlePictures, BrickPaletteAsImageMagickWritesIt) {
  const auto with = [this](bool uncompressed, bool broken) {
    return Play(
        port_,
        [&](const std::string& home) {
          const std::string pal = home + "/custom/pal.bmp";
          ASSERT_TRUE(Shell("/usr/bin/convert rose: -colors 100 '" + pal + "'"));
          ASSERT_TRUE(IsRle8(pal));
          if (uncompressed) {
            ASSERT_TRUE(Shell("/usr/bin/convert '" + pal + "' -type TrueColor BMP3:'" + pal + "'"));
          }
          if (broken) {
            ASSERT_TRUE(BreakFirstRow(pal));
          }
        },
        "loadbrickpallette pal.bmp\n");
  };
  const Shown plain = with(true, false), coded = with(false, false), broken = with(false, true);
  ASSERT_TRUE(RanAndRefusedOnlyIn({&plain, &coded, &broken}, &broken, kPaletteRefused));
  EXPECT_TRUE(coded.run.Has("console: Loading brickpallette: pal.bmp")) << coded.run.out;
  EXPECT_EQ(Differences(plain.frame, coded.frame).size(), 0u);
  // 66 wall cells of 32 x 16 pixels: most of them on the screen.
  EXPECT_GT(Differences(plain.frame, broken.frame).size(), 20000u);
}

// A 4-bit run-length-coded palette from the test's writer draws as
// ImageMagick's uncompressed copy of it does, and not as the built-in
// bricks.
TEST_F(VrlRlePictures, FourBitBrickPalette) {
  const auto with = [this](bool uncompressed) {
    return Play(
        port_,
        [&](const std::string& home) {
          std::vector<uint8_t> indices(64 * 32);
          for (size_t i = 0; i < indices.size(); ++i) indices[i] = static_cast<uint8_t>((i % 64 / 6 + i / 64 / 4) % 16);
          std::vector<uint32_t> colours(16);
          for (size_t i = 0; i < colours.size(); ++i) colours[i] = static_cast<uint32_t>(0x102030 + i * 0x0C0A08);
          const std::vector<uint8_t> bmp = vrltest::EncodeRleBmp(indices, 64, 32, 4, colours);
          const std::string pal = home + "/custom/pal.bmp";
          ASSERT_TRUE(vrl::WriteWholeFile(pal, std::string(bmp.begin(), bmp.end())));
          if (uncompressed) {
            ASSERT_TRUE(Shell("/usr/bin/convert '" + pal + "' -type TrueColor BMP3:'" + pal + "'"));
          }
        },
        "loadbrickpallette pal.bmp\n");
  };
  const Shown plain = with(true), coded = with(false),
              none = Play(
                  port_, [](const std::string&) {}, "");
  ASSERT_TRUE(RanAndRefusedOnlyIn({&plain, &coded, &none}, nullptr, kPaletteRefused));
  EXPECT_EQ(Differences(plain.frame, coded.frame).size(), 0u);
  EXPECT_GT(Differences(none.frame, coded.frame).size(), 20000u);  // the walls are the palette's
}

// The kestrel's five sheets converted by ImageMagick to 200-colour
// run-length-coded files (without dithering, so the sheets drawn keep
// their colours) draw the standing player as the base data's sheets do;
// with a broken walk sheet the model says so and the player is not drawn:
// the frames then differ in one player-sized place.
TEST_F(VrlRlePictures, ModelSheetsAsImageMagickWritesThem) {
  const auto with = [this](bool convert, bool broken) {
    return Play(
        port_,
        [&](const std::string& home) {
          for (const char* sheet : kSheets) {
            const std::string path = home + "/models/kestrel/default_" + sheet + ".bmp";
            if (!convert) continue;
            ASSERT_TRUE(Shell("/usr/bin/convert '" + path + "' +dither -colors 200 -type Palette -compress RLE '" +
                              path + "'"));
            ASSERT_TRUE(IsRle8(path)) << path;
          }
          if (broken) {
            ASSERT_TRUE(BreakFirstRow(home + "/models/kestrel/default_walk.bmp"));
          }
        },
        "model kestrel+default\n");
  };
  const Shown base = with(false, false), coded = with(true, false), broken = with(true, true);
  ASSERT_TRUE(
      RanAndRefusedOnlyIn({&base, &coded, &broken}, &broken, "console: Error loading walk bitmap for kestrel+default"));
  // All five sheets load with the model, none refused.
  EXPECT_EQ(coded.run.out.find("Error loading"), std::string::npos) << coded.run.out;
  EXPECT_EQ(Differences(base.frame, coded.frame).size(), 0u);
  // Below the console's last lines, where the refusal is one more.
  const auto missing = Differences(base.frame, broken.frame, 60);
  ASSERT_GT(missing.size(), 200u);
  int x1 = base.frame.w, y1 = base.frame.h, x2 = -1, y2 = -1;
  for (const auto& [x, y] : missing)
    x1 = std::min(x1, x), y1 = std::min(y1, y), x2 = std::max(x2, x), y2 = std::max(y2, y);
  EXPECT_LE(x2 - x1, 60) << x1 << "," << y1 << " " << x2 << "," << y2;
  EXPECT_LE(y2 - y1, 60) << x1 << "," << y1 << " " << x2 << "," << y2;
}

}  // namespace
