// The game program's frame capture and its end on a stop signal.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <set>

#include "bmp_pixels.h"
#include "common/ini_file.h"
#include "run_program.h"

namespace {

// Filled by ReadBmp. The tests use the size of the colour set to tell a drawn map from a flat
// frame: a single-colour picture leaves exactly one entry, however large it is.
struct Picture {
  int w = 0, h = 0, bits = 0;
  std::set<uint32_t> colours;  // distinct colours of a sample of pixels
};

// Reads a 24-bit BMP and samples its pixels.
bool ReadBmp(const std::string& path, Picture& pic) {
  vrltest::Frame24 f;
  // On a failed load pic keeps what it held before, so callers assert the result before they look
  // at the sizes.
  if (!vrltest::LoadBmp24(path, f)) return false;
  pic.w = f.w;
  pic.h = f.h;
  pic.bits = 24;
  // Every seventh pixel in both directions is enough to count colours: a 640x480 frame gives 92
  // columns by 69 rows, 6348 samples instead of 307200.
  for (int y = 0; y < f.h; y += 7)
    for (int x = 0; x < f.w; x += 7) pic.colours.insert(f.At(x, y));
  return true;
}

// Has to run after CopyBase and before the game starts, since the mode is passed through the
// settings file in home. A failed ASSERT here returns from this helper only; the calling test goes
// on, already marked as failed.
void SetMode(const std::string& home, const char* mode) {
  vrl::IniFile ini(home + "/vrlsetup.ini");
  ini.WriteString("video", "r_mode", mode);
  ASSERT_TRUE(ini.Save());
}

// The console input of these tests holds no "quit", so VRL_QUIT_AFTER is what ends each run.
const std::map<std::string, std::string> kSoft = {
    {"VRL_VIDEO", "soft"}, {"VRL_FIXED_CLOCK", "1"}, {"VRL_QUIT_AFTER", "6"}};

TEST(VrlCapture, SoftFramesAreSavedAtTheModeSize) {
  const struct {
    const char* mode;
    int w, h;
  } modes[] = {{"1", 640, 480}, {"2", 800, 600}, {"3", 1024, 768}};
  for (const auto& m : modes) {
    vrltest::TempDir dir;
    const std::string home = vrltest::CopyBase(dir);
    SetMode(home, m.mode);
    // "cl_avimode 1" comes before the capture starts and selects BMP; without it, as in the next
    // test, the frames are JPEG files.
    const auto r = vrltest::RunVrl(dir, home, {"+nosound", "+map", "dm1"}, kSoft, "cl_avimode 1\ncl_avidemo\n");
    ASSERT_EQ(r.exit_code, 0) << r.out;
    ASSERT_TRUE(std::filesystem::exists(home + "/0000.bmp")) << r.out;
    Picture pic;
    ASSERT_TRUE(ReadBmp(home + "/0000.bmp", pic));
    EXPECT_EQ(pic.w, m.w);
    EXPECT_EQ(pic.h, m.h);
    // The game's frame: the map drawn, not one flat colour.
    EXPECT_GT(pic.colours.size(), 20u);
  }
}

TEST(VrlCapture, JpegFramesAreNumberedAndWhole) {
  vrltest::TempDir dir;
  const std::string home = vrltest::CopyBase(dir);
  {
    // The inner block closes the stream, so the text is on disk before the game looks for a free
    // number.
    std::ofstream keep(home + "/0001.jpg");
    keep << "kept";
  }
  const auto r = vrltest::RunVrl(dir, home, {"+nosound", "+map", "dm1"}, kSoft, "cl_avidemo\n");
  ASSERT_EQ(r.exit_code, 0) << r.out;
  EXPECT_EQ(vrltest::ReadFile(home + "/0001.jpg"), "kept");
  // With 0001 taken, the second frame must go to 0002 rather than overwrite the file or stop.
  for (const char* name : {"0000.jpg", "0002.jpg"}) {
    const std::string d = vrltest::ReadFile(home + "/" + name);
    ASSERT_GT(d.size(), 4u) << name;
    // A JPEG stream starts with FF D8 and ends with FF D9, so a file cut short fails the last two
    // checks. The casts matter where char is signed: 0xFF would otherwise compare as -1.
    EXPECT_EQ(static_cast<uint8_t>(d[0]), 0xFF);
    EXPECT_EQ(static_cast<uint8_t>(d[1]), 0xD8);
    EXPECT_EQ(static_cast<uint8_t>(d[d.size() - 2]), 0xFF);
    EXPECT_EQ(static_cast<uint8_t>(d[d.size() - 1]), 0xD9);
  }
}

TEST(VrlCapture, NothingIsCapturedInTheMenu) {
  vrltest::TempDir dir;
  const std::string home = vrltest::CopyBase(dir);
  const auto r = vrltest::RunVrl(dir, home, {"+nosound"}, kSoft, "cl_avidemo\n");
  ASSERT_EQ(r.exit_code, 0) << r.out;
  EXPECT_FALSE(std::filesystem::exists(home + "/0000.jpg"));
}

TEST(VrlSignal, StopSignalEndsThroughTheShutdown) {
  vrltest::TempDir dir;
  const std::string home = vrltest::CopyBase(dir);
  // The shell polls out.txt for up to about 30 seconds, so that the signal comes after video
  // start-up. env replaces itself with the game, which makes $! the game's own process. The final
  // echo succeeds whatever the game returned, so its status travels in rc.txt; death by an
  // unhandled TERM would show there as 143.
  const std::string cmd = "cd '" + dir.Path() + "' && (env SDL_AUDIODRIVER=dummy " + vrltest::OwnAddressWords() +
                          " VRL_VIDEO=null VRL_HOME='" + home + "' '" + vrltest::BinaryDir() +
                          "/game/vrl' +nosound < /dev/null > out.txt 2>&1 & pid=$!; " +
                          "for i in $(seq 300); do grep -q 'Fs_Video' out.txt && break; sleep 0.1; done; sleep 0.5; " +
                          "kill -TERM $pid; wait $pid; echo $? > rc.txt)";
  ASSERT_EQ(std::system(cmd.c_str()), 0);
  const std::string out = vrltest::ReadFile(dir / "out.txt");
  EXPECT_EQ(vrltest::ReadFile(dir / "rc.txt"), "0\n") << out;
  EXPECT_NE(out.find("-- Direct3D8 closed --"), std::string::npos) << out;
  EXPECT_TRUE(std::filesystem::exists(home + "/LOG.txt"));
  EXPECT_TRUE(std::filesystem::exists(home + "/vrlconfig.cfg"));
}

}  // namespace

namespace {

TEST(VrlWindow, OpensAWindowUnderAVirtualDisplayAndCapturesItsFrame) {
  if (!std::filesystem::exists("/usr/bin/xvfb-run")) GTEST_SKIP() << "no xvfb-run";
  vrltest::TempDir dir;
  const std::string home = vrltest::CopyBase(dir);
  SetMode(home, "2");
  {
    std::ofstream in(dir / "stdin.txt");
    in << "cl_avimode 1\ncl_avidemo\n";
  }
  // The X client libraries keep some allocations for the whole process.
  const std::string cmd = "cd '" + dir.Path() + "' && env SDL_AUDIODRIVER=dummy " + vrltest::OwnAddressWords() +
                          " VRL_VIDEO=window VRL_FIXED_CLOCK=1 VRL_QUIT_AFTER=6 "
                          "ASAN_OPTIONS=detect_leaks=0 VRL_HOME='" +
                          home + "' timeout 120 xvfb-run -a -s '-screen 0 1280x1024x24' '" + vrltest::BinaryDir() +
                          "/game/vrl' +nosound software +map dm1 < stdin.txt > out.txt 2>&1";
  const int status = std::system(cmd.c_str());
  const std::string out = vrltest::ReadFile(dir / "out.txt");
  // timeout exits with 124 when the 120 seconds run out, so a hanging game fails here too.
  ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << out;
  Picture pic;
  ASSERT_TRUE(ReadBmp(home + "/0000.bmp", pic)) << out;
  EXPECT_EQ(pic.w, 800);
  EXPECT_EQ(pic.h, 600);
  EXPECT_GT(pic.colours.size(), 20u);
}

}  // namespace
