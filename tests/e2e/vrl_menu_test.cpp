// The front-end menus of the running game, driven by scripted keys and
// mouse on the software surface with a fixed clock: the main page shows at
// once, keys and clicks move between pages through the black fade, the
// input delay holds, a refused map's message box shows over the menu and
// closes, the demo browser lists its folders sorted without leaving its
// root and deletes only demos after a confirmation, and the credits scroll.
// VRL_SHOT_TICKS saves the frames of the ticks a test looks at.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>

#include "bmp_pixels.h"
#include "input_script.h"
#include "run_program.h"

namespace {

using vrltest::Alike;
using vrltest::Frame24;
using vrltest::Rect;

// The six main-page items, the back button, the demo list.
constexpr Rect kItems{170, 130, 470, 395};
constexpr Rect kBackButton{12, 417, 108, 463};
constexpr Rect kMessageBox{140, 190, 500, 300};

// The menus' script, with Ctrl+Delete.
class MenuScript : public vrltest::InputScript {
 public:
  void CtrlDelete(int tick) {
    Line(tick, "key down ctrl");
    Line(tick, "key down delete");
    Line(tick + 1, "key up delete");
    Line(tick + 1, "key up ctrl");
  }
};

struct MenuRun {
  vrltest::ProgramRun run;
  std::string home;
  std::map<int, Frame24> frames;
  const Frame24& At(int tick) const {
    static const Frame24 none;
    const auto it = frames.find(tick);
    return it == frames.end() ? none : it->second;
  }
};

// Runs vrl with the script until `quit_after` ticks and reads back every
// capture. `prepare` may change the base directory first.
MenuRun RunMenus(const vrltest::TempDir& dir, const MenuScript& script, int quit_after,
                 const std::vector<std::string>& args = {"+nosound"},
                 const std::function<void(const std::string&)>& prepare = nullptr) {
  MenuRun r;
  r.home = vrltest::CopyBase(dir);
  if (prepare) prepare(r.home);
  const std::string script_file = dir / "input.txt";
  std::ofstream(script_file) << script.Text();
  r.run = vrltest::RunVrl(dir, r.home, args,
                          {{"VRL_VIDEO", "soft"},
                           {"VRL_FIXED_CLOCK", "1"},
                           {"VRL_QUIT_AFTER", std::to_string(quit_after)},
                           {"VRL_INPUT_SCRIPT", script_file},
                           {"VRL_SHOT_TICKS", script.Captures()}});
  r.frames = vrltest::ReadShots(r.home);
  return r;
}

double MenuBrightness(const Frame24& f, Rect r = {0, 0, 639, 479}) {
  if (f.w == 0) return -1;
  double sum = 0;
  int n = 0;
  for (int y = r.y1; y <= r.y2; y += 2)
    for (int x = r.x1; x <= r.x2; x += 2, ++n) {
      const uint32_t p = f.At(x, y);
      sum += ((p >> 16) & 255) + ((p >> 8) & 255) + (p & 255);
    }
  return sum / (3.0 * n);
}

// Page checks against the main page of the same run: its items are there,
// or the back button is where the main page has none.
bool LooksLikeMain(const Frame24& f, const Frame24& main) { return Alike(f, main, kItems) > 0.97; }
bool HasBackButton(const Frame24& f, const Frame24& main) { return Alike(f, main, kBackButton) < 0.5; }

TEST(VrlMenus, MainPageShowsFromTheFirstFrameWithoutArguments) {
  vrltest::TempDir dir;
  MenuScript s;
  s.Capture(0);
  s.Capture(45);
  // The pointer on "SETUP": its glow comes up.
  s.Point(46, 320, 240);
  s.Capture(56);
  // No arguments at all: the front door of the game.
  const MenuRun r = RunMenus(dir, s, 58, {});
  ASSERT_EQ(r.run.exit_code, 0) << r.run.out;
  for (int tick : {0, 45}) {
    const Frame24& f = r.At(tick);
    ASSERT_EQ(f.w, 640) << tick << r.run.out;
    EXPECT_GT(MenuBrightness(f), 20) << tick;  // no black frame
    // The six items: bright letters in the middle, the logo above them.
    int white = 0;
    for (int y = kItems.y1; y <= kItems.y2; ++y)
      for (int x = kItems.x1; x <= kItems.x2; ++x) white += (f.At(x, y) & 0xE0E0E0) == 0xE0E0E0 ? 1 : 0;
    EXPECT_GT(white, 2000) << tick;
    EXPECT_GT(MenuBrightness(f, {150, 40, 590, 110}), MenuBrightness(f, {0, 200, 100, 400}) + 20) << tick;
  }
  EXPECT_GT(Alike(r.At(0), r.At(45), kItems), 0.99);
  // Glow on the item under the pointer (its box away from the pointer
  // itself), none on the others.
  const Rect setup_left{220, 222, 300, 258}, demos{220, 267, 420, 303};
  EXPECT_GT(MenuBrightness(r.At(56), setup_left), MenuBrightness(r.At(45), setup_left) + 5);
  EXPECT_GT(Alike(r.At(56), r.At(45), demos), 0.99);
}

TEST(VrlMenus, KeysAndClicksMoveBetweenPagesThroughTheFade) {
  vrltest::TempDir dir;
  MenuScript s;
  s.Capture(5);
  s.Key(10, "c");  // credits: the fade-out runs frames 11..18, the page changes at 19
  for (int t : {14, 18, 22, 30}) s.Capture(t);
  // A click on the back button, once the input delay is over: the main page.
  s.Click(40, 60, 440);
  s.Capture(70);
  // A click on "SETUP", then on the back button.
  s.Click(80, 320, 240);
  s.Capture(115);
  s.Click(120, 60, 440);
  s.Capture(150);
  // "DEMOS" by its key, then Esc (the demo root has nothing to climb to).
  s.Point(155, 639, 479);
  s.Key(160, "d");
  s.Capture(190);
  s.Key(195, "escape");
  s.Capture(225);
  const MenuRun r = RunMenus(dir, s, 227);
  ASSERT_EQ(r.run.exit_code, 0) << r.run.out;
  const Frame24& main = r.At(5);
  ASSERT_EQ(main.w, 640) << r.run.out;
  // Darker and darker while fading out, black at the change, brighter again
  // on the new page.
  EXPECT_LT(MenuBrightness(r.At(14)), MenuBrightness(main) - 10);
  EXPECT_GT(MenuBrightness(r.At(14)), 5);
  EXPECT_LT(MenuBrightness(r.At(18)), 1);
  EXPECT_GT(MenuBrightness(r.At(22)), 2);
  EXPECT_LT(MenuBrightness(r.At(22)), MenuBrightness(r.At(30)) - 10);
  EXPECT_FALSE(LooksLikeMain(r.At(30), main));
  EXPECT_TRUE(HasBackButton(r.At(30), main));  // credits
  EXPECT_TRUE(LooksLikeMain(r.At(70), main));
  EXPECT_FALSE(LooksLikeMain(r.At(115), main));
  EXPECT_TRUE(HasBackButton(r.At(115), main));                         // setup
  EXPECT_FALSE(Alike(r.At(115), r.At(30), {20, 75, 400, 180}) > 0.9);  // not the credits
  EXPECT_TRUE(LooksLikeMain(r.At(150), main));
  EXPECT_TRUE(HasBackButton(r.At(190), main));  // demos
  EXPECT_FALSE(LooksLikeMain(r.At(190), main));
  EXPECT_TRUE(LooksLikeMain(r.At(225), main));
}

TEST(VrlMenus, TheInputDelayHoldsKeysAfterAPageChange) {
  vrltest::TempDir dir;
  MenuScript s;
  s.Capture(5);
  s.Key(10, "d");          // demos; the delay of 20 frames runs until frame 30
  s.Key(24, "escape", 3);  // inside the delay: ignored
  s.Capture(40);
  s.Key(42, "escape");  // back to the main page at frame 51, delay until 62
  s.Key(56, "c", 4);    // inside the delay: ignored
  s.Capture(70);
  s.Key(72, "c");
  s.Capture(100);
  const MenuRun r = RunMenus(dir, s, 102);
  ASSERT_EQ(r.run.exit_code, 0) << r.run.out;
  const Frame24& main = r.At(5);
  EXPECT_FALSE(LooksLikeMain(r.At(40), main));
  EXPECT_TRUE(LooksLikeMain(r.At(70), main));
  EXPECT_FALSE(LooksLikeMain(r.At(100), main));
}

TEST(VrlMenus, ARefusedMapShowsItsMessageBoxOverTheMenuUntilEnter) {
  vrltest::TempDir dir;
  MenuScript s;
  s.Capture(5);
  s.Key(8, "enter");  // inside the box's delay of 15 frames: ignored
  s.Capture(12);
  s.Key(20, "enter");
  s.Capture(25);
  s.Key(28, "c");  // the next key waits 15 frames after the box closed
  s.Capture(45);
  // A trick arena map cannot be hosted.
  const MenuRun r = RunMenus(dir, s, 47, {"+nosound", "+map", "trix1"});
  ASSERT_EQ(r.run.exit_code, 0) << r.run.out;
  EXPECT_NE(r.run.out.find("Can't use trick arena maps for multiplayer"), std::string::npos) << r.run.out;
  vrltest::TempDir plain_dir;
  MenuScript plain;
  plain.Capture(5);
  const MenuRun p = RunMenus(plain_dir, plain, 7);
  const Frame24& main = p.At(5);
  ASSERT_EQ(main.w, 640) << p.run.out;
  // The box: a dark panel over the items, with its lines in bright letters.
  for (int tick : {5, 12}) {
    EXPECT_LT(Alike(r.At(tick), main, kMessageBox), 0.5) << tick;
    EXPECT_LT(MenuBrightness(r.At(tick), {150, 240, 490, 290}), MenuBrightness(main, {150, 240, 490, 290})) << tick;
  }
  EXPECT_GT(Alike(r.At(25), main, kItems), 0.97);
  EXPECT_TRUE(LooksLikeMain(r.At(45), main));
}

TEST(VrlMenus, DemoBrowserListsSortedStaysInItsRootAndDeletesOnlyConfirmedDemos) {
  vrltest::TempDir dir;
  auto prepare = [](const std::string& home) {
    const std::string demos = home + "/demos";
    std::filesystem::create_directories(demos + "/beta");
    std::filesystem::create_directories(demos + "/Alpha");
    std::filesystem::create_directories(demos + "/!old");  // sorts before ".."
    for (const char* f : {"b.vdm", "A.vdm", "notes.txt", "m.mapa"}) std::ofstream(demos + "/" + f) << "x";
    std::ofstream(demos + "/beta/c.vdm") << "x";
  };
  // Root list: !old, Alpha, beta, A.vdm, b.vdm, m.mapa (no "..").
  MenuScript s;
  s.Point(1, 639, 479);
  s.Key(5, "d");
  s.Key(40, "downarrow");  // Alpha
  s.Key(46, "downarrow");  // beta
  s.Key(52, "enter");      // into beta: "..", c.vdm
  s.Key(70, "escape");     // back up: beta selected
  s.Key(85, "downarrow");  // A.vdm
  s.CtrlDelete(92);        // asks first ...
  s.Key(105, "escape");    // ... and Esc keeps the file
  s.CtrlDelete(120);
  s.Key(135, "enter");  // now it goes
  s.Key(150, "end");    // m.mapa: a map is never deleted from here
  s.CtrlDelete(160);
  s.Key(175, "enter");
  s.Key(190, "escape");  // at the root: back to the main page
  s.Capture(2);
  s.Capture(230);
  const MenuRun r = RunMenus(dir, s, 232, {"+nosound"}, prepare);
  ASSERT_EQ(r.run.exit_code, 0) << r.run.out;
  const std::string demos = r.home + "/demos";
  EXPECT_FALSE(std::filesystem::exists(demos + "/A.vdm")) << r.run.out;
  EXPECT_TRUE(r.run.Has("console: Deleted \"A.vdm\"")) << r.run.out;
  EXPECT_EQ(r.run.out.find("Deleted \"m.mapa\""), std::string::npos);
  for (const char* kept : {"b.vdm", "m.mapa", "notes.txt", "beta/c.vdm"})
    EXPECT_TRUE(std::filesystem::exists(demos + "/" + kept)) << kept;
  EXPECT_TRUE(LooksLikeMain(r.At(230), r.At(2)));
}

TEST(VrlMenus, CreditsScrollUpAndFasterWithSpace) {
  vrltest::TempDir dir;
  MenuScript s;
  s.Point(1, 639, 479);
  s.Key(5, "c");
  s.Key(12, "space", 58);  // the text comes up from below the screen
  s.Capture(72);
  s.Capture(92);
  s.Key(92, "space", 20);
  s.Capture(112);
  const MenuRun r = RunMenus(dir, s, 114);
  ASSERT_EQ(r.run.exit_code, 0) << r.run.out;
  // The logo rides up with the text: 10 pixels in 20 frames, then 40 with
  // Space held. Its top edge is its highest orange row.
  const auto logo_top = [](const Frame24& f) {
    for (int y = 0; y < f.h; ++y)
      for (int x = 200; x < 560; ++x) {
        const uint32_t p = f.At(x, y);
        if (((p >> 16) & 255) > 200 && ((p >> 8) & 255) > 80 && (p & 255) < 90) return y;
      }
    return -1;
  };
  ASSERT_EQ(r.At(112).w, 640) << r.run.out;
  const int top72 = logo_top(r.At(72)), top92 = logo_top(r.At(92)), top112 = logo_top(r.At(112));
  ASSERT_GT(top112, 0);
  EXPECT_EQ(top72 - top92, 10);
  EXPECT_EQ(top92 - top112, 40);
}

}  // namespace
