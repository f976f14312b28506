// Features of the running program that live in one layer and are reached
// from another through the program's wiring: the corpse a death leaves is
// drawn, and a weapon that runs dry is switched by itself.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "bmp_pixels.h"
#include "run_program.h"

namespace {

using vrltest::ProgramRun;

std::map<std::string, std::string> SoftMatch(const std::string& script, int ticks) {
  return {{"VRL_VIDEO", "soft"},
          {"VRL_FIXED_CLOCK", "1"},
          {"VRL_SEED", "1"},
          {"VRL_INPUT_SCRIPT", script},
          {"VRL_QUIT_AFTER", std::to_string(ticks)}};
}

std::string WriteScript(const vrltest::TempDir& dir, const std::string& text) {
  const std::string path = dir / "input.txt";
  std::ofstream(path) << text;
  return path;
}

// Pixels where two frames of one size differ, and their bounding box.
struct Difference {
  int count = 0;
  int left = 1 << 30, top = 1 << 30, right = -1, bottom = -1;
};
Difference Compare(const vrltest::Frame24& a, const vrltest::Frame24& b) {
  Difference d;
  for (int y = 0; y < a.h; ++y)
    for (int x = 0; x < a.w; ++x)
      if (a.At(x, y) != b.At(x, y)) {
        ++d.count;
        d.left = std::min(d.left, x);
        d.right = std::max(d.right, x);
        d.top = std::min(d.top, y);
        d.bottom = std::max(d.bottom, y);
      }
  return d;
}

// Every model's death sheet replaced by a fully transparent picture of the
// same size: a corpse is then drawn as nothing, and nothing else changes.
void HideDeathSheets(const std::string& home) {
  for (const auto& model : std::filesystem::directory_iterator(home + "/models"))
    for (const auto& file : std::filesystem::directory_iterator(model.path())) {
      const std::string name = file.path().filename().string();
      if (name.size() < 8 || name.compare(name.size() - 8, 8, "_die.tga") != 0) continue;
      const std::string old = vrltest::ReadFile(file.path().string());
      ASSERT_GE(old.size(), 18u);
      std::string tga(18, '\0');
      tga[2] = 2;  // uncompressed true colour
      for (int i = 12; i < 16; ++i) tga[static_cast<size_t>(i)] = old[static_cast<size_t>(i)];  // width, height
      tga[16] = 32;
      tga[17] = 0x28;  // 8 alpha bits, rows top down
      const auto w = static_cast<uint8_t>(old[12]) | static_cast<uint8_t>(old[13]) << 8;
      const auto h = static_cast<uint8_t>(old[14]) | static_cast<uint8_t>(old[15]) << 8;
      tga.append(static_cast<size_t>(w) * static_cast<size_t>(h) * 4, '\0');
      std::ofstream(file.path(), std::ios::binary) << tga;
    }
}

// The last frame of a run of "+map dm1" with a script and console lines;
// `hidden_corpses` makes every death sheet transparent first.
struct Captured {
  ProgramRun run;
  vrltest::Frame24 last;
};
Captured Play(const std::string& script, const std::string& lines, int ticks, bool hidden_corpses = false) {
  vrltest::TempDir dir;
  const std::string home = vrltest::CopyBase(dir);
  if (hidden_corpses) HideDeathSheets(home);
  Captured c;
  c.run = vrltest::RunVrl(dir, home, {"+nosound", "+map", "dm1"}, SoftMatch(WriteScript(dir, script), ticks),
                          "cl_avimode 1\nbind x cl_avidemo\n" + lines);
  const std::string path = vrltest::LastCapture(home);
  if (!path.empty()) vrltest::LoadBmp24(path, c.last);
  return c;
}

// Rockets of the warm-up's launcher fired at one's own feet kill the
// player; the corpse stays a minute. The capture starts just before the
// end (key x). Two runs that differ only in the death sheet's pixels show
// the corpse drawn, where the player died.
TEST(VrlWiring, CorpseIsDrawnAfterADeath) {
  const std::string script =
      "5 move 0 400\n6 move 0 400\n10 key down 4\n12 key up 4\n40 button down 1\n"
      "580 key down x\n581 key up x\n";
  const std::string lines = "bind 4 weapon4\ncorpsetime 60\n";
  const Captured shown = Play(script, lines, 590);
  const Captured hidden = Play(script, lines, 590, true);
  for (const Captured* c : {&shown, &hidden}) {
    ASSERT_EQ(c->run.exit_code, 0) << c->run.out;
    ASSERT_EQ(c->last.w, 640) << c->run.out;
  }
  ASSERT_TRUE(shown.run.Has("console: player blew himself up.")) << shown.run.out;
  const Difference d = Compare(shown.last, hidden.last);
  // A corpse of 52 x 48 pixels at most, partly transparent itself.
  EXPECT_GT(d.count, 200) << "no corpse drawn";
  EXPECT_LE(d.right - d.left + 1, 52 * 2);  // at most two corpses side by side
  EXPECT_LE(d.bottom - d.top + 1, 48 * 2);
}

// The machine gun fired until it is empty: with the automatic switch on,
// the player holds another weapon afterwards; with it off, the empty
// machine gun stays. Fire is let go and the weapon bar is off, so the two
// pictures can only differ by the weapon held.
TEST(VrlWiring, EmptyWeaponIsSwitchedByItself) {
  const std::string script =
      "5 move 0 400\n6 move 0 400\n40 button down 1\n620 button up 1\n"
      "640 key down x\n641 key up x\n";
  const Captured off = Play(script, "weapbartime 0\nweaponswitch_on_end 0\n", 650);
  const Captured again = Play(script, "weapbartime 0\nweaponswitch_on_end 0\n", 650);
  const Captured on = Play(script, "weapbartime 0\nweaponswitch_on_end 1\n", 650);
  for (const Captured* c : {&off, &again, &on}) {
    ASSERT_EQ(c->run.exit_code, 0) << c->run.out;
    ASSERT_EQ(c->last.w, 640) << c->run.out;
  }
  EXPECT_EQ(Compare(off.last, again.last).count, 0) << "the runs are not repeatable";
  EXPECT_GT(Compare(off.last, on.last).count, 0) << "the weapon did not change";
}

}  // namespace
