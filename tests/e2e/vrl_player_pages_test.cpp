// The player properties and controls pages of the running game, driven by
// scripted keys on the software surface with a fixed clock: every setting
// of both local players is changed through the pages, "writeconfig" keeps
// it, and a program started again with that file shows the same pages and
// holds the same values. The controls pages take the generic Shift,
// Control and Alt whichever side is pressed; the edge cases of names and
// keys are a table.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <sstream>

#include "bmp_pixels.h"
#include "input_script.h"
#include "run_program.h"

namespace {

using vrltest::Alike;
using vrltest::Frame24;
using vrltest::Rect;

// A script written in the order it is played: each step starts where the
// previous one left off.
class Steps {
 public:
  static constexpr int kPageChange = 32;  // fade out, change, input delay
  static constexpr int kActivation = 12;  // an activated row waits 10 frames
  static constexpr int kMove = 7;         // a row step waits 5 frames

  explicit Steps(int start = 5) : t_(start) { Line(1, "move 5000 5000"); }  // the pointer out of the way

  void Key(const std::string& name, int then = kActivation) {
    script_.Key(t_, name);
    t_ += then;
  }
  void Down(int n = 1) {
    for (int i = 0; i < n; ++i) Key("downarrow", kMove);
  }
  // Replaces the text of the edit field that Enter opened and commits it.
  void Edit(int erase, const std::string& text) {
    for (int i = 0; i < erase; ++i) {
      Line(t_, "key down backspace");
      Line(t_, "key up backspace");
    }
    if (!text.empty()) Line(t_ + 1, "text " + text);
    t_ += 3;
    Key("enter");
  }
  // A console line typed while the console is open over the menu.
  void Console(const std::string& line) {
    Key("console", 6);
    Line(t_, "text " + line);
    t_ += 2;
    Key("enter", 4);
    Key("console", 6);
  }
  // The frame of this tick is saved; the next step starts a tick later, so
  // that its input is not in the frame.
  int Capture() {
    script_.Capture(t_);
    return t_++;
  }
  int Now() const { return t_; }

  std::string Captures() const { return script_.Captures(); }
  std::string Text() const { return script_.Text(); }

 private:
  void Line(int tick, const std::string& l) { script_.Line(tick, l); }
  vrltest::InputScript script_;
  int t_;
};

struct PageRun {
  vrltest::ProgramRun run;
  std::map<int, Frame24> frames;
  const Frame24& At(int tick) const {
    static const Frame24 none;
    const auto it = frames.find(tick);
    return it == frames.end() ? none : it->second;
  }
};

// Runs vrl in `home` with the script and console lines on standard input
// until a few frames after the script's last step.
PageRun RunSteps(const vrltest::TempDir& dir, const std::string& home, const Steps& steps, const std::string& input) {
  PageRun r;
  const std::string script_file = dir / "input.txt";
  std::ofstream(script_file) << steps.Text();
  r.run = vrltest::RunVrl(dir, home, {"+nosound"},
                          {{"VRL_VIDEO", "soft"},
                           {"VRL_FIXED_CLOCK", "1"},
                           {"VRL_QUIT_AFTER", std::to_string(steps.Now() + 5)},
                           {"VRL_INPUT_SCRIPT", script_file},
                           {"VRL_SHOT_TICKS", steps.Captures()}},
                          input);
  r.frames = vrltest::ReadShots(home, true);
  return r;
}

std::vector<std::string> FileLines(const std::string& path) {
  std::vector<std::string> lines;
  std::istringstream in(vrltest::ReadFile(path));
  for (std::string l; std::getline(in, l);) {
    if (!l.empty() && l.back() == '\r') l.pop_back();
    lines.push_back(l);
  }
  return lines;
}

bool HasLine(const std::vector<std::string>& lines, const std::string& line) {
  return std::find(lines.begin(), lines.end(), line) != lines.end();
}

// The model after `model` in the table that "modelslist" printed.
std::string NextModel(const vrltest::ProgramRun& run, const std::string& model) {
  std::vector<std::string> table;
  bool in = false;
  for (const auto& l : run.Lines()) {
    if (l.find("Models List") != std::string::npos) {
      in = true;
      continue;
    }
    if (!in || l.rfind("console: ", 0) != 0) continue;
    if (l.find("------") != std::string::npos) break;
    table.push_back(l.substr(9));
  }
  const auto at = std::find(table.begin(), table.end(), model);
  if (at == table.end()) return "";
  return at + 1 == table.end() ? table.front() : *(at + 1);
}

uint32_t Red(uint32_t p) { return (p >> 16) & 255; }
uint32_t Green(uint32_t p) { return (p >> 8) & 255; }
uint32_t Blue(uint32_t p) { return p & 255; }

// The rows and previews of a properties page (the "+" marker left of them
// is not compared), and the labels and key names of a controls page.
constexpr Rect kPropertyRows{45, 65, 470, 275};
constexpr Rect kControlRows{195, 58, 600, 415};
// The crosshair preview box's outline and the inside of the rail swatch.
constexpr int kCrossBoxX = 309, kCrossBoxY = 107;
constexpr int kRailX = 317, kRailY = 158;

TEST(VrlPlayerPages, Player1SetsEverythingThroughThePagesAndWriteconfigKeepsIt) {
  vrltest::TempDir dir;
  const std::string home = vrltest::CopyBase(dir);
  Steps s;
  s.Key("s", Steps::kPageChange);      // setup
  s.Key("enter", Steps::kPageChange);  // player 1 properties
  s.Key("enter");                      // name
  s.Edit(30, "Big Bad Wolf");
  s.Down();
  s.Key("enter");  // crosshair type 1 -> 2 -> 3
  s.Key("enter");
  s.Down();
  s.Key("enter");  // crosshair colour 7 -> 8 -> 1
  s.Key("enter");
  s.Down();
  s.Key("enter");  // mouse sensitivity
  s.Edit(3, "7");
  s.Down();
  s.Key("enter");  // rail colour 1 -> 2 -> 3 (yellow)
  s.Key("enter");
  const int previews = s.Capture();
  s.Down();
  s.Key("enter");  // the next model
  s.Down();
  s.Key("enter");  // mouse look off
  s.Down();
  s.Key("enter");  // keylook accelerate
  s.Edit(3, "5");
  s.Down();
  s.Key("enter");  // weapon switch 1 -> 2
  s.Down();
  s.Key("enter", Steps::kPageChange);  // customize controls
  s.Key("enter");                      // Jump: waits for a key ...
  const int waiting = s.Capture();
  s.Key("lshift");  // ... and takes the generic Shift
  s.Down();
  s.Key("enter");  // Left
  s.Key("rctrl");
  s.Down();
  s.Key("enter");  // Right
  s.Key("ralt");
  const int controls = s.Capture();
  s.Key("escape", Steps::kPageChange);  // back to the properties ...
  const int properties = s.Capture();
  s.Key("escape", Steps::kPageChange);  // ... and to the setup page it came from
  const int setup = s.Capture();
  s.Console("writeconfig mine");
  const PageRun r = RunSteps(dir, home, s, "modelslist\n");
  ASSERT_EQ(r.run.exit_code, 0) << r.run.out;
  const std::string model = NextModel(r.run, "dovav+default");
  ASSERT_FALSE(model.empty()) << r.run.out;

  const auto cfg = FileLines(home + "/mine.cfg");
  for (const std::string& line :
       std::vector<std::string>{"name Big Bad Wolf", "crosstype 3", "crosscolor 1", "sensitivity 7", "railcolor 3",
                                "model " + model, "mouselook 0", "keybaccelerate 5", "weaponswitch_on_end 2",
                                "bind shift moveup", "bind ctrl moveleft", "bind alt moveright"})
    EXPECT_TRUE(HasLine(cfg, line)) << line << "\n" << vrltest::ReadFile(home + "/mine.cfg");
  EXPECT_FALSE(HasLine(cfg, "bind uparrow moveup"));
  EXPECT_FALSE(HasLine(cfg, "bind rightarrow moveright"));

  // The previews: the crosshair box with its grey outline, the rail swatch
  // in yellow.
  const Frame24& p = r.At(previews);
  ASSERT_EQ(p.w, 640) << r.run.out;
  EXPECT_EQ(p.At(kCrossBoxX, kCrossBoxY), 0xAAAAAAu);
  const uint32_t rail = p.At(kRailX, kRailY);
  EXPECT_TRUE(Red(rail) > 200 && Green(rail) > 200 && Blue(rail) < 80) << std::hex << rail;
  // Waiting for a key changes the hint; the keys taken change the names.
  EXPECT_LT(Alike(r.At(waiting), r.At(controls), {100, 445, 540, 470}), 0.9);
  EXPECT_LT(Alike(r.At(waiting), r.At(controls), {400, 60, 600, 108}), 0.9);
  EXPECT_LT(Alike(r.At(properties), r.At(setup), kPropertyRows), 0.9);

  // Started again with that file as its configuration, the program holds
  // the same values and shows the same pages.
  vrltest::TempDir dir2;
  const std::string home2 = vrltest::CopyBase(dir2);
  std::filesystem::copy_file(home + "/mine.cfg", home2 + "/vrlconfig.cfg");
  Steps again(20);
  const int properties2 = again.Capture();
  again.Key("uparrow");                    // the last row, "Customize controls"
  again.Key("enter", Steps::kPageChange);  // the controls page
  again.Down(2);                           // the marker on the same row as before
  const int controls2 = again.Capture();
  const PageRun r2 = RunSteps(dir2, home2, again, "mo 2\nname\nmodel\nbind shift\nbind ctrl\nbind alt\n");
  ASSERT_EQ(r2.run.exit_code, 0) << r2.run.out;
  for (const std::string& line : std::vector<std::string>{
           "\"name\" is \"Big Bad Wolf\"", "\"model\" is \"" + model + "\"", "\"shift\" binded to \"moveup\"",
           "\"ctrl\" binded to \"moveleft\"", "\"alt\" binded to \"moveright\""})
    EXPECT_NE(r2.run.out.find(line), std::string::npos) << line << "\n" << r2.run.out;
  EXPECT_GT(Alike(r.At(properties), r2.At(properties2), kPropertyRows), 0.999);
  EXPECT_GT(Alike(r.At(controls), r2.At(controls2), kControlRows), 0.999);
}

TEST(VrlPlayerPages, Player2SetsEverythingThroughThePagesAndWriteconfigKeepsIt) {
  vrltest::TempDir dir;
  const std::string home = vrltest::CopyBase(dir);
  Steps s(20);
  const int nine = s.Capture();
  s.Key("enter");  // name
  s.Edit(30, "Zed");
  s.Down();
  s.Key("enter");  // crosshair type 9 -> 0: the preview box goes
  const int zero = s.Capture();
  s.Down();
  s.Key("enter");  // crosshair colour 7 -> 8
  s.Down();
  s.Key("enter");  // keylook speed
  s.Edit(3, "6");
  s.Down();
  s.Key("enter");  // keylook accelerate
  s.Edit(3, "2");
  s.Down();
  s.Key("enter");  // rail colour 1 -> 2
  s.Down();
  s.Key("enter");  // the next model
  s.Down();
  s.Key("enter");  // weapon switch 1 -> 2 -> 0
  s.Key("enter");
  s.Down();
  s.Key("enter", Steps::kPageChange);  // customize controls
  s.Key("enter");                      // Jump
  s.Key("lalt");
  s.Down(4);
  s.Key("enter");  // Fire
  s.Key("rshift");
  s.Down();
  s.Key("enter");  // Nextweapon
  s.Key("lctrl");
  s.Console("writeconfig two");
  const PageRun r = RunSteps(dir, home, s, "modelslist\np2crosstype 9\nmo 3\n");
  ASSERT_EQ(r.run.exit_code, 0) << r.run.out;
  const std::string model = NextModel(r.run, "dovav+blue");
  ASSERT_FALSE(model.empty()) << r.run.out;
  const auto cfg = FileLines(home + "/two.cfg");
  for (const std::string& line :
       std::vector<std::string>{"p2name Zed", "p2crosstype 0", "p2crosscolor 8", "keybsensitivity 6",
                                "p2keybaccelerate 2", "p2railcolor 2", "p2model " + model, "p2weaponswitch_on_end 0",
                                "bind alt p2moveup", "bind shift p2fire", "bind ctrl p2nextweapon"})
    EXPECT_TRUE(HasLine(cfg, line)) << line << "\n" << vrltest::ReadFile(home + "/two.cfg");
  // Player 1 keeps what it had.
  EXPECT_TRUE(HasLine(cfg, "name player"));
  EXPECT_TRUE(HasLine(cfg, "bind uparrow moveup"));
  // Crosshair type 9 shows the preview box, 0 hides it.
  ASSERT_EQ(r.At(zero).w, 640) << r.run.out;
  EXPECT_EQ(r.At(nine).At(kCrossBoxX, kCrossBoxY), 0xAAAAAAu);
  EXPECT_NE(r.At(zero).At(kCrossBoxX, kCrossBoxY), 0xAAAAAAu);

  vrltest::TempDir dir2;
  const std::string home2 = vrltest::CopyBase(dir2);
  std::filesystem::copy_file(home + "/two.cfg", home2 + "/vrlconfig.cfg");
  Steps again(20);
  const PageRun r2 = RunSteps(dir2, home2, again, "p2name\np2model\nbind alt\nbind shift\nbind ctrl\n");
  ASSERT_EQ(r2.run.exit_code, 0) << r2.run.out;
  for (const std::string& line : std::vector<std::string>{
           "\"p2name\" is \"Zed\"", "\"p2model\" is \"" + model + "\"", "\"alt\" binded to \"p2moveup\"",
           "\"shift\" binded to \"p2fire\"", "\"ctrl\" binded to \"p2nextweapon\""})
    EXPECT_NE(r2.run.out.find(line), std::string::npos) << line << "\n" << r2.run.out;
}

// Names and keys at their edges; each case starts from the default
// configuration and reads back the configuration written at exit.
TEST(VrlPlayerPages, EdgesOfNamesAndKeys) {
  const std::string long_name = "Abcdefghijklmnopqrstuvwxyz0123456789";  // 36 characters
  struct Case {
    const char* what;
    const char* page;  // console line that opens the page
    std::function<void(Steps&)> steps;
    std::vector<std::string> present, absent;
  };
  const Case cases[] = {
      {"an empty name keeps the old one",
       "mo 2",
       [](Steps& s) {
         s.Key("enter");
         s.Edit(30, "");
       },
       {"name player"},
       {"name "}},
      {"an overlong name keeps its first 30 characters",
       "mo 2",
       [&](Steps& s) {
         s.Key("enter");
         s.Edit(30, long_name);
       },
       {"name " + long_name.substr(0, 30)},
       {}},
      {"a key taken from another action and from a console bind",
       "mo 9",
       [](Steps& s) {
         s.Key("enter");  // Jump takes X
         s.Key("x");
         s.Down(4);
         s.Key("enter");  // Fire takes X from Jump
         s.Key("x");
         s.Down();
         s.Key("enter");  // Nextweapon takes F1 from its "vote yes" bind
         s.Key("f1");
       },
       {"bind X fire", "bind f1 nextweapon"},
       {"bind X moveup", "bind uparrow moveup", "bind f1 vote yes", "bind mbutton1 fire"}},
      {"Esc while waiting leaves the action without a key",
       "mo 9",
       [](Steps& s) {
         s.Down();
         s.Key("enter");  // Left
         s.Key("escape");
       },
       {"bind rightarrow moveright"},
       {"bind leftarrow moveleft"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    vrltest::TempDir dir;
    const std::string home = vrltest::CopyBase(dir);
    Steps s(20);
    c.steps(s);
    const PageRun r = RunSteps(dir, home, s, std::string(c.page) + "\n");
    ASSERT_EQ(r.run.exit_code, 0) << r.run.out;
    const auto cfg = FileLines(home + "/vrlconfig.cfg");
    for (const auto& line : c.present) EXPECT_TRUE(HasLine(cfg, line)) << line;
    for (const auto& line : c.absent) EXPECT_FALSE(HasLine(cfg, line)) << line;
    // Whatever happened to the keys, no action shares a key with another.
    std::map<std::string, int> keys;
    for (const auto& line : cfg)
      if (line.rfind("bind ", 0) == 0) ++keys[line.substr(5, line.find(' ', 5) - 5)];
    for (const auto& [key, n] : keys) EXPECT_EQ(n, 1) << key;
  }
}

}  // namespace
