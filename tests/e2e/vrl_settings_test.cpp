// The settings the settings program saves are the ones the game starts
// with: the display formats, the video mode and the sound type show in the
// game's start-up lines and its captured frames.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "bmp_pixels.h"
#include "run_program.h"

#ifdef VRL_HAVE_SETUP_CORE
#include "common/ini_file.h"
#include "setup/setup_paths.h"
#include "setup/setup_settings.h"

namespace {

using vrltest::ProgramRun;

TEST(VrlSettings, TheGameStartsWithWhatSetupSaved) {
  const struct Case {
    bool bitdepth16;
    int resolution;
    int soundtype;
    const char *opaque, *alpha;
    bool sound_off;
    int w, h;
  } cases[] = {
      {true, 1, vrl::kSoundNone, "R5G6B5", "A4R4G4B4", true, 800, 600},
      {false, 2, vrl::kSoundSoftware, "X8R8G8B8", "A8R8G8B8", false, 1024, 768},
      {false, 0, vrl::kSoundHardware, "X8R8G8B8", "A8R8G8B8", false, 640, 480},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.w);
    vrltest::TempDir dir;
    const std::string home = vrltest::CopyBase(dir);
    // The file the settings program edits for this base directory.
    const vrl::SetupPaths paths = vrl::FindSetupPaths(vrltest::BinaryDir() + "/setup", home.c_str());
    ASSERT_EQ(paths.ini_name, home + "/vrlsetup.ini");
    vrl::SetupSettings s;
    s.fullscreen = false;
    s.bitdepth16 = c.bitdepth16;
    s.resolution = c.resolution;
    s.soundtype = c.soundtype;
    ASSERT_TRUE(vrl::SaveSetupSettings(paths.ini_name, s));

    const ProgramRun r = vrltest::RunVrl(dir, home, {"+map", "dm1"},
                                         {{"VRL_VIDEO", "soft"}, {"VRL_FIXED_CLOCK", "1"}, {"VRL_QUIT_AFTER", "4"}},
                                         "cl_avimode 1\ncl_avidemo\n");
    ASSERT_EQ(r.exit_code, 0) << r.out;
    const auto lines = r.Lines();
    const auto at = std::find(lines.begin(), lines.end(), "Direct3D initialized... Using texture mode:");
    ASSERT_LT(at + 2, lines.end()) << r.out;
    EXPECT_EQ(at[1], c.opaque);
    EXPECT_EQ(at[2], c.alpha);
    EXPECT_EQ(r.Has("Sound disabled."), c.sound_off) << r.out;
    vrltest::Frame24 frame;
    ASSERT_TRUE(vrltest::LoadBmp24(home + "/0000.bmp", frame)) << r.out;
    EXPECT_EQ(frame.w, c.w);
    EXPECT_EQ(frame.h, c.h);
  }
}

// Without VRL_HOME, in a tree laid out as the build lays it out (programs
// in folders of their own, the base data beside those folders), the game
// starts from the base directory whose settings file the settings program
// edits.
TEST(VrlSettings, GameAndSetupFindTheSameBaseDirectory) {
  vrltest::TempDir dir;
  const std::string tree = dir / "tree";
  std::filesystem::create_directories(tree + "/game");
  std::filesystem::create_directories(tree + "/setup");
  std::filesystem::copy(vrltest::BinaryDir() + "/basevrl", tree + "/basevrl", std::filesystem::copy_options::recursive);
  std::filesystem::copy_file(vrltest::BinaryDir() + "/game/vrl", tree + "/game/vrl");
  const vrl::SetupPaths paths = vrl::FindSetupPaths(tree + "/setup", nullptr);
  EXPECT_EQ(paths.game_program, tree + "/game/vrl");
  ASSERT_EQ(paths.ini_name, tree + "/basevrl/vrlsetup.ini");
  vrl::SetupSettings s;
  s.bitdepth16 = true;
  s.soundtype = vrl::kSoundNone;
  ASSERT_TRUE(vrl::SaveSetupSettings(paths.ini_name, s));

  const std::string cmd =
      "cd '" + dir.Path() + "' && env -u VRL_HOME SDL_AUDIODRIVER=dummy VRL_VIDEO=null VRL_FIXED_CLOCK=1 " +
      vrltest::OwnAddressWords() + " timeout 120 '" + paths.game_program + "' +dontsavecfg > out.txt 2>&1 <<< quit";
  const std::string script = dir / "run.sh";
  std::ofstream(script) << cmd << "\n";
  const int status = std::system(("bash '" + script + "'").c_str());
  const std::string out = vrltest::ReadFile(dir / "out.txt");
  ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << out;
  EXPECT_NE(out.find("Base directory: \"" + tree + "/basevrl\""), std::string::npos) << out;
  EXPECT_NE(out.find("\nR5G6B5\n"), std::string::npos) << out;
  EXPECT_NE(out.find("\nSound disabled.\n"), std::string::npos) << out;
}

}  // namespace
#endif
