// Text files saved with a UTF-8 byte-order mark before their first line, as
// Windows editors write them: the game reads that first line or section,
// and the files it writes back keep it (and no second mark).
#include <gtest/gtest.h>

#include <fstream>

#include "run_program.h"

namespace {

using vrltest::ProgramRun;

const std::string kMark = "\xEF\xBB\xBF";

int Occurrences(const std::string& text, const std::string& part) {
  int n = 0;
  for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++n;
  return n;
}

TEST(VrlByteOrderMark, TheSettingsFilesFirstSectionIsRead) {
  vrltest::TempDir dir;
  const std::string home = vrltest::CopyBase(dir);
  std::ofstream(home + "/vrlsetup.ini", std::ios::binary)
      << kMark << "[sound]\r\nsoundtype=0\r\n[DirectConnectHistory]\r\nIP0=127.0.0.9\r\n";
  const ProgramRun r =
      vrltest::RunVrl(dir, home, {"+dontsavecfg"}, {{"VRL_VIDEO", "null"}, {"VRL_FIXED_CLOCK", "1"}}, "quit\n");
  ASSERT_EQ(r.exit_code, 0) << r.out;
  EXPECT_TRUE(r.Has("Sound disabled.")) << r.out;
  // Written back at exit with the connect history it read: one mark, the
  // first section kept.
  const std::string ini = vrltest::ReadFile(home + "/vrlsetup.ini");
  EXPECT_EQ(ini.rfind(kMark + "[sound]\r\nsoundtype=0\r\n[DirectConnectHistory]\r\nIP0=127.0.0.9\r\nIP1=\r\n", 0), 0u)
      << ini;
  EXPECT_EQ(Occurrences(ini, kMark), 1) << ini;
  EXPECT_EQ(Occurrences(ini, "[sound]"), 1) << ini;
}

// A marked first line of either configuration file runs, and the settings
// file written at exit holds its setting.
TEST(VrlByteOrderMark, TheConfigurationFilesFirstLineRuns) {
  for (const char* file : {"autoexec.cfg", "vrlconfig.cfg"}) {
    SCOPED_TRACE(file);
    vrltest::TempDir dir;
    const std::string home = vrltest::CopyBase(dir);
    std::ofstream(home + "/" + file, std::ios::binary) << kMark << "name Alpha\r\n";
    const ProgramRun r =
        vrltest::RunVrl(dir, home, {"+nosound"}, {{"VRL_VIDEO", "null"}, {"VRL_FIXED_CLOCK", "1"}}, "name\nquit\n");
    ASSERT_EQ(r.exit_code, 0) << r.out;
    EXPECT_TRUE(r.Has("console: \"name\" is \"Alpha\"")) << r.out;
    const std::string saved = vrltest::ReadFile(home + "/vrlconfig.cfg");
    EXPECT_NE(saved.find("\nname Alpha\r\n"), std::string::npos) << saved;
    EXPECT_EQ(saved.find(kMark), std::string::npos) << saved;
  }
}

}  // namespace
