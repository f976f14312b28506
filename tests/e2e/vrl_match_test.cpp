// A local match played by the real program: "+map" loads the map and
// spawns the player, scripted keys move him, scripted fire shoots, and the
// same seed gives the same run.
#include <gtest/gtest.h>

#include <fstream>

#include "bmp_pixels.h"
#include "run_program.h"

namespace {

using vrltest::ProgramRun;

std::map<std::string, std::string> MatchEnv(const std::string& script, const std::string& video, int ticks) {
  return {{"VRL_VIDEO", video},
          {"VRL_FIXED_CLOCK", "1"},
          {"VRL_SEED", "1"},
          {"VRL_INPUT_SCRIPT", script},
          {"VRL_QUIT_AFTER", std::to_string(ticks)}};
}

std::string WriteScript(const vrltest::TempDir& dir, const std::string& name, const std::string& text) {
  const std::string path = dir / name;
  std::ofstream(path) << text;
  return path;
}

// The output without the start-up lines that carry the wall clock and the
// temporary base directory.
std::string WithoutClockLine(const ProgramRun& r) {
  std::string out;
  for (const auto& l : r.Lines())
    if (l.rfind("--- Fs_startup : ", 0) != 0 && l.rfind("Base directory: ", 0) != 0) out += l + "\n";
  return out;
}

// The columns where two frames of one size differ: [first, last], or
// first > last when they are the same.
struct Columns {
  int first = 1 << 30, last = -1;
};
Columns DifferingColumns(const vrltest::Frame24& a, const vrltest::Frame24& b) {
  Columns c;
  for (int y = 0; y < a.h; ++y)
    for (int x = 0; x < a.w; ++x)
      if (a.At(x, y) != b.At(x, y)) {
        c.first = std::min(c.first, x);
        c.last = std::max(c.last, x);
      }
  return c;
}

// One run of "+map dm1" with frame capture; the last captured frame.
struct CapturedRun {
  ProgramRun run;
  vrltest::Frame24 last;
  std::string last_bytes;
};
// The same with console lines run before the capture starts.
CapturedRun PlayDm1WithLines(const std::string& lines) {
  vrltest::TempDir dir;
  const std::string home = vrltest::CopyBase(dir);
  const std::string script = WriteScript(dir, "input.txt", "# no input\n");
  CapturedRun c;
  c.run = vrltest::RunVrl(dir, home, {"+nosound", "+map", "dm1"}, MatchEnv(script, "soft", 50),
                          lines + "cl_avimode 1\ncl_avidemo\n");
  const std::string path = vrltest::LastCapture(home);
  if (!path.empty() && vrltest::LoadBmp24(path, c.last)) c.last_bytes = vrltest::ReadFile(path);
  return c;
}

// The seed 2 puts the player at a spawn point with room to walk right.
CapturedRun PlayDm1(const std::string& script_text) {
  vrltest::TempDir dir;
  const std::string home = vrltest::CopyBase(dir);
  const std::string script = WriteScript(dir, "input.txt", script_text);
  CapturedRun c;
  auto env = MatchEnv(script, "soft", 50);
  env["VRL_SEED"] = "2";
  c.run = vrltest::RunVrl(dir, home, {"+nosound", "+map", "dm1"}, env, "cl_avimode 1\ncl_avidemo\n");
  const std::string path = vrltest::LastCapture(home);
  if (!path.empty() && vrltest::LoadBmp24(path, c.last)) c.last_bytes = vrltest::ReadFile(path);
  return c;
}

TEST(VrlMatch, MapStartsTheMatchAndSpawnsThePlayer) {
  vrltest::TempDir dir;
  const std::string home = vrltest::CopyBase(dir);
  const std::string script = WriteScript(dir, "input.txt", "# no input\n");
  const ProgramRun r = vrltest::RunVrl(dir, home, {"+nosound", "+map", "dm1"}, MatchEnv(script, "null", 10));
  ASSERT_EQ(r.exit_code, 0) << r.out;
  EXPECT_TRUE(r.Has("Player created: #0 player")) << r.out;
  EXPECT_TRUE(r.Has("console: Map reborned (Foundry Duel)")) << r.out;
}

TEST(VrlMatch, TheRightMoveKeyMovesThePlayerTheSameWayEveryRun) {
  // Idle, the move key held for 15 ticks, and held for 35 ticks (twice).
  const CapturedRun idle = PlayDm1("# no input\n");
  const CapturedRun shorter = PlayDm1("10 key down rightarrow\n25 key up rightarrow\n");
  const CapturedRun longer = PlayDm1("10 key down rightarrow\n45 key up rightarrow\n");
  const CapturedRun again = PlayDm1("10 key down rightarrow\n45 key up rightarrow\n");
  for (const CapturedRun* c : {&idle, &shorter, &longer, &again}) {
    ASSERT_EQ(c->run.exit_code, 0) << c->run.out;
    ASSERT_EQ(c->last.w, 640) << c->run.out;
    ASSERT_EQ(c->last.h, 480);
  }
  // The same seed and input give the same picture, byte for byte.
  EXPECT_EQ(longer.last_bytes, again.last_bytes);
  // Holding the key changes the picture, and holding it longer carries the
  // change further to the right.
  const Columns s = DifferingColumns(idle.last, shorter.last);
  const Columns l = DifferingColumns(idle.last, longer.last);
  ASSERT_LE(s.first, s.last) << "the move key changed nothing";
  ASSERT_LE(l.first, l.last);
  EXPECT_GT(l.last, s.last);
  EXPECT_NE(shorter.last_bytes, longer.last_bytes);
}

// Rockets fired into the floor at one's own feet, with the health and
// armour of "give all": the player blows himself up; the same run without
// the fire button kills nobody.
TEST(VrlMatch, GivenRocketsFiredAtTheFloorKillTheShooter) {
  const std::string aim = "5 move 0 400\n6 move 0 400\n10 key down 4\n12 key up 4\n";
  const std::string script = aim + "40 button down 1\n1400 button up 1\n";
  const std::string obituary = "console: player blew himself up.";
  ProgramRun armed[2];
  // One game port for both runs, which the match's set-up prints.
  const std::string port = std::to_string(vrltest::FreeGamePort(vrltest::OwnLoopbackAddress()));
  for (auto& r : armed) {
    vrltest::TempDir dir;
    const std::string home = vrltest::CopyBase(dir);
    auto env = MatchEnv(WriteScript(dir, "input.txt", script), "null", 1400);
    env["VRL_PORT"] = port;
    r = vrltest::RunVrl(dir, home, {"+nosound", "+map", "dm1"}, env, "bind 4 weapon4\ngive all\n");
    ASSERT_EQ(r.exit_code, 0) << r.out;
  }
  EXPECT_EQ(armed[0].Count(obituary), 1) << armed[0].out;
  // The same seed gives the same run.
  EXPECT_EQ(WithoutClockLine(armed[0]), WithoutClockLine(armed[1]));

  vrltest::TempDir dir;
  const std::string home = vrltest::CopyBase(dir);
  const ProgramRun idle =
      vrltest::RunVrl(dir, home, {"+nosound", "+map", "dm1"},
                      MatchEnv(WriteScript(dir, "input.txt", aim), "null", 1400), "bind 4 weapon4\ngive all\n");
  ASSERT_EQ(idle.exit_code, 0) << idle.out;
  EXPECT_EQ(idle.Count(obituary), 0) << idle.out;
}

// The fixed camera is kept only on a map of exactly one screen.
TEST(VrlMatch, FixedCameraOnlyOnAOneScreenMap) {
  const struct {
    const char* map;
    const char* line;
  } cases[] = {{"dm1", "console: \"cameratype\" is set to \"0\""}, {"dm2", "console: \"cameratype\" is set to \"1\""}};
  for (const auto& c : cases) {
    vrltest::TempDir dir;
    const std::string home = vrltest::CopyBase(dir);
    const ProgramRun r = vrltest::RunVrl(dir, home, {"+nosound", "+map", c.map},
                                         {{"VRL_VIDEO", "null"}, {"VRL_FIXED_CLOCK", "1"}}, "cameratype 0\nquit\n");
    ASSERT_EQ(r.exit_code, 0) << r.out;
    EXPECT_TRUE(r.Has(c.line)) << c.map << "\n" << r.out;
  }
}

// A team game opens the team choice: Down picks the red row, Enter joins
// it, and the player then moves with his keys.
TEST(VrlMatch, TeamChoiceByKeysThenThePlayerMoves) {
  const std::string choose = "50 key down downarrow\n51 key up downarrow\n60 key down enter\n61 key up enter\n";
  CapturedRun runs[2];
  const std::string scripts[2] = {choose, choose + "70 key down rightarrow\n110 key up rightarrow\n"};
  for (int i = 0; i < 2; ++i) {
    vrltest::TempDir dir;
    const std::string home = vrltest::CopyBase(dir);
    runs[i].run =
        vrltest::RunVrl(dir, home, {"+nosound"}, MatchEnv(WriteScript(dir, "input.txt", scripts[i]), "soft", 120),
                        "map ctf1 ctf\ncl_avimode 1\ncl_avidemo\n");
    ASSERT_EQ(runs[i].run.exit_code, 0) << runs[i].run.out;
    EXPECT_TRUE(runs[i].run.Has("console: player joined RED team")) << runs[i].run.out;
    const std::string path = vrltest::LastCapture(home);
    ASSERT_TRUE(!path.empty() && vrltest::LoadBmp24(path, runs[i].last)) << runs[i].run.out;
  }
  const Columns moved = DifferingColumns(runs[0].last, runs[1].last);
  EXPECT_LE(moved.first, moved.last) << "the move key changed nothing after the team was chosen";
}

// A map with its own brick palette draws its walls from it, also after the
// textures were loaded again by a device restart. Without the background
// picture, the walls are most of what is not black above the HUD.
TEST(VrlMatch, AMapsOwnBrickPaletteDrawsItsWalls) {
  for (const std::string restart : {"", "vid_restart\n"}) {
    vrltest::TempDir dir;
    const std::string home = vrltest::CopyBase(dir);
    const ProgramRun r = vrltest::RunVrl(dir, home, {"+nosound", "+map", "rail1"},
                                         MatchEnv(WriteScript(dir, "input.txt", "# no input\n"), "soft", 20),
                                         restart + "drawbackground 0\ncl_avimode 1\ncl_avidemo\n");
    ASSERT_EQ(r.exit_code, 0) << r.out;
    vrltest::Frame24 last;
    ASSERT_TRUE(vrltest::LoadBmp24(vrltest::LastCapture(home), last)) << r.out;
    int lit = 0;
    for (int y = 0; y < 400; ++y)
      for (int x = 0; x < last.w; ++x) lit += last.At(x, y) != 0 ? 1 : 0;
    EXPECT_GT(lit, 20000) << "walls missing (" << restart << ")";
  }
}

// Every device rebuild loads the player's sprite sheets again: the picture
// of the match below the message lines is the same as without the rebuild.
TEST(VrlMatch, PlayerSpritesSurviveADeviceRebuild) {
  const auto below_messages = [](const vrltest::Frame24& f) {
    std::vector<uint32_t> rows(f.px.begin() + 64 * f.w, f.px.end());
    return rows;
  };
  const CapturedRun plain = PlayDm1WithLines("");
  ASSERT_EQ(plain.run.exit_code, 0) << plain.run.out;
  ASSERT_EQ(plain.last.w, 640) << plain.run.out;
  for (const std::string command : {"vid_restart", "r_mode 1"}) {
    const CapturedRun rebuilt = PlayDm1WithLines(command + "\n");
    ASSERT_EQ(rebuilt.run.exit_code, 0) << rebuilt.run.out;
    ASSERT_EQ(rebuilt.last.w, 640) << command << rebuilt.run.out;
    EXPECT_TRUE(below_messages(plain.last) == below_messages(rebuilt.last)) << command;
  }
}

// "help" shows its picture over the match: the frame below the message
// lines differs from the same run without it.
TEST(VrlMatch, HelpShowsItsPicture) {
  const CapturedRun plain = PlayDm1WithLines("");
  const CapturedRun help = PlayDm1WithLines("help\n");
  for (const CapturedRun* c : {&plain, &help}) {
    ASSERT_EQ(c->run.exit_code, 0) << c->run.out;
    ASSERT_EQ(c->last.w, 640) << c->run.out;
  }
  const Columns changed = DifferingColumns(plain.last, help.last);
  ASSERT_LE(changed.first, changed.last) << "nothing drawn";
  int rows_changed = 0;
  for (int y = 64; y < plain.last.h; ++y)
    for (int x = 0; x < plain.last.w; ++x)
      if (plain.last.At(x, y) != help.last.At(x, y)) {
        ++rows_changed;
        break;
      }
  EXPECT_GT(rows_changed, 100);
}

}  // namespace
