// The player name and model commands reach the running game program, and
// what they set is what "writeconfig" saves.
#include <gtest/gtest.h>

#include "run_program.h"

namespace {

// Appends "writeconfig check" and "quit" to the console lines, so `lines` must end in a newline or
// its last command would run into "writeconfig". That "quit" ends the run, as no VRL_QUIT_AFTER is
// set here. Callers check r.exit_code before the returned text.
std::string Saved(const std::string& lines, vrltest::ProgramRun& r) {
  vrltest::TempDir dir;
  const std::string home = vrltest::CopyBase(dir);
  r = vrltest::RunVrl(dir, home, {"+nosound"}, {{"VRL_VIDEO", "null"}, {"VRL_FIXED_CLOCK", "1"}},
                      lines + "writeconfig check\nquit\n");
  return vrltest::ReadFile(home + "/check.cfg");
}

TEST(VrlPlayerCommands, ValidModelAndNameAreKeptAndSaved) {
  vrltest::ProgramRun r;
  const std::string saved = Saved("model kestrel+red\nname Tester\n", r);
  ASSERT_EQ(r.exit_code, 0) << r.out;
  EXPECT_TRUE(r.Has("console: player renamed to Tester")) << r.out;
  // The line breaks on both sides pin a whole line: "p2name Tester" would not match the name check
  // below.
  EXPECT_NE(saved.find("\nmodel kestrel+red\r\n"), std::string::npos) << saved;
  EXPECT_NE(saved.find("\nname Tester\r\n"), std::string::npos) << saved;
}

TEST(VrlPlayerCommands, UnknownModelIsRefused) {
  vrltest::ProgramRun r;
  const std::string saved = Saved("model nosuch+skin\n", r);
  ASSERT_EQ(r.exit_code, 0) << r.out;
  EXPECT_TRUE(r.Has("console: invalid model+skin name.")) << r.out;
  // The refused command leaves the model at its default.
  EXPECT_NE(saved.find("\nmodel dovav+default\r\n"), std::string::npos) << saved;
  EXPECT_EQ(saved.find("nosuch"), std::string::npos) << saved;
}

}  // namespace
