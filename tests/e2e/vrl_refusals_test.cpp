// What the running game says about input it refuses, and what it keeps
// across a restart: keys unbound on purpose stay unbound, files too large
// are called too large, damaged fonts and maps that cannot be loaded are
// named with the reason.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "run_program.h"

namespace {

using vrltest::ProgramRun;

const std::map<std::string, std::string> kRefusalsHeadless = {{"VRL_VIDEO", "null"}, {"VRL_FIXED_CLOCK", "1"}};

bool RefusalsShows(const ProgramRun& r, const std::string& text) { return r.out.find(text) != std::string::npos; }

TEST(VrlRefusals, KeysUnboundOnPurposeStayUnboundAfterARestart) {
  vrltest::TempDir dir;
  const std::string home = vrltest::CopyBase(dir);
  const ProgramRun first =
      vrltest::RunVrl(dir, home, {"+nosound"}, kRefusalsHeadless, "unbind f2\nunbind f10\nbind f1 kill\nquit\n");
  ASSERT_EQ(first.exit_code, 0) << first.out;
  const ProgramRun second =
      vrltest::RunVrl(dir, home, {"+nosound"}, kRefusalsHeadless, "bind f2\nbind f10\nbind f1\nquit\n");
  ASSERT_EQ(second.exit_code, 0) << second.out;
  EXPECT_TRUE(second.Has("console: \"f2\" is unbinded")) << second.out;
  EXPECT_TRUE(second.Has("console: \"f10\" is unbinded")) << second.out;
  EXPECT_TRUE(second.Has("console: \"f1\" binded to \"kill\"")) << second.out;
}

TEST(VrlRefusals, RefusedFilesAreNamedWithTheReason) {
  vrltest::TempDir dir;
  const std::string home = vrltest::CopyBase(dir);
  // A main configuration file over 1 MB, a font cut short, a map that is
  // not a map.
  std::ofstream(home + "/vrlconfig.cfg") << std::string((1u << 20) + 1, '\n');
  std::filesystem::resize_file(home + "/system/verdana10.fnt", 100);
  std::ofstream(home + "/maps/junk.mapa") << "this is no map";
  const ProgramRun r =
      vrltest::RunVrl(dir, home, {"+nosound", "+dontsavecfg", "+map", "junk"}, kRefusalsHeadless, "quit\n");
  ASSERT_EQ(r.exit_code, 0) << r.out;
  EXPECT_TRUE(RefusalsShows(r, "vrlconfig.cfg not run: it is too large")) << r.out;
  EXPECT_FALSE(RefusalsShows(r, "vrlconfig.cfg not found")) << r.out;
  EXPECT_TRUE(RefusalsShows(r, "verdana10.fnt not loaded: not a font file")) << r.out;
  EXPECT_TRUE(RefusalsShows(r, "Could not load map " + home + "/maps/junk.mapa: ")) << r.out;

  // An input script over 64 MB, and a map that does not exist.
  const std::string script = dir / "big.txt";
  std::ofstream(script) << "0 key down a\n";
  std::filesystem::resize_file(script, (64u << 20) + 1);
  const ProgramRun r2 =
      vrltest::RunVrl(dir, home, {"+nosound", "+dontsavecfg", "+map", "nosuchmap"},
                      {{"VRL_VIDEO", "null"}, {"VRL_FIXED_CLOCK", "1"}, {"VRL_INPUT_SCRIPT", script}}, "quit\n");
  ASSERT_EQ(r2.exit_code, 0) << r2.out;
  EXPECT_TRUE(RefusalsShows(r2, "input script too large (more than 64 MB): " + script)) << r2.out;
  EXPECT_TRUE(RefusalsShows(r2, "Could not find map nosuchmap.mapa")) << r2.out;
}

}  // namespace
