// One key press acts once, however long the frames: the menus driven by a
// script with the fixed clock, where a press comes right after a long frame
// (the script's "frame" line: the pass runs the eight ticks a real clock
// owes for 160 ms back to back) and is let go a few frames later, act as
// the same press does between even frames. And the Enter that joins a
// server from the direct-connect box, still held when the game starts,
// opens no chat line there.
#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "bmp_pixels.h"
#include "input_script.h"
#include "menu_player.h"
#include "run_program.h"
#include "vrl_net_host.h"

namespace long_frames_test {
namespace {

using vrltest::Alike;
using vrltest::Frame24;
using vrltest::InputScript;
using vrltest::Rect;

constexpr Rect kWhole{0, 0, 639, 479};
constexpr Rect kScreen{300, 40, 639, 330};       // the multiplayer page's right half
constexpr Rect kHostnameRow{280, 95, 639, 119};  // the server settings' first row
constexpr Rect kLowerRows{280, 125, 639, 330};   // and the rows below it

// A long frame of 160 ms runs eight ticks in one pass: a key pressed
// during it is first read in the pass's last tick, seven ticks on.
constexpr int kLongFrameMs = 160, kLongFrameTicks = 8;
// A press held for four even frames (80 ms) after it is read.
constexpr int kHeld = 4;

struct Press {
  int tick;
  const char* key;
  bool after_long_frame;
};

// The server settings: Enter on NEXT comes to them (and opens no field),
// Enter commits an edit field (and opens it no more), Esc cancels one (and
// leaves the screen no more), Enter on NEXT again (no field opens).
const Press kPresses[] = {
    {5, "m", false},           {30, "downarrow", false},  // "Create game"
    {40, "enter", true},                                  // next
    {80, "rightarrow", false}, {90, "enter", false},      // the host name's field
    {110, "enter", true},                                 // commits it
    {150, "enter", false},                                // opens it again
    {170, "escape", true},                                // cancels it
    {205, "escape", false},                               // back to the choice
    {225, "enter", true},                                 // next
};
constexpr int kChoice = 28, kSettings = 75, kEditing = 100, kCommitted = 140, kCancelled = 200, kSettingsAgain = 260;

struct MenusRun {
  vrltest::ProgramRun run;
  std::map<int, Frame24> frames;
  const Frame24& At(int tick) const {
    static const Frame24 none;
    const auto it = frames.find(tick);
    return it == frames.end() ? none : it->second;
  }
};

// With long frames the press goes down before the long pass and up after
// the frames it is held for; between even frames it goes down where the
// long pass would first read it.
MenusRun RunMenus(bool long_frames) {
  vrltest::TempDir dir;
  const std::string home = vrltest::CopyBase(dir);
  InputScript s;
  s.Line(1, "move 5000 5000");  // the pointer out of the way
  for (const Press& p : kPresses) {
    const int read = p.tick + (p.after_long_frame ? kLongFrameTicks - 1 : 0);
    if (p.after_long_frame && long_frames) {
      s.Line(p.tick, "frame " + std::to_string(kLongFrameMs));
      s.Line(p.tick, std::string("key down ") + p.key);
    } else {
      s.Line(read, std::string("key down ") + p.key);
    }
    s.Line(read + kHeld, std::string("key up ") + p.key);
  }
  s.Line(105, "text Z");
  for (int t : {kChoice, kSettings, kEditing, kCommitted, kCancelled, kSettingsAgain}) s.Capture(t);
  const std::string script_file = dir / "input.txt";
  std::ofstream(script_file) << s.Text();
  MenusRun r;
  r.run = vrltest::RunVrl(dir, home, {"+nosound"},
                          {{"VRL_VIDEO", "soft"},
                           {"VRL_FIXED_CLOCK", "1"},
                           {"VRL_QUIT_AFTER", std::to_string(kSettingsAgain + 5)},
                           {"VRL_INPUT_SCRIPT", script_file},
                           {"VRL_SHOT_TICKS", s.Captures()}});
  r.frames = vrltest::ReadShots(home);
  return r;
}

TEST(VrlLongFrames, EachPressOfEnterOrEscActsOnceAfterALongFrame) {
  const MenusRun even = RunMenus(false);
  const MenusRun uneven = RunMenus(true);
  ASSERT_EQ(even.run.exit_code, 0) << even.run.out;
  ASSERT_EQ(uneven.run.exit_code, 0) << uneven.run.out;
  ASSERT_EQ(even.At(kSettingsAgain).w, 640) << even.run.out;
  // Between even frames: the settings screen, its field open, committed,
  // cancelled, and the screen again.
  EXPECT_LT(Alike(even.At(kSettings), even.At(kChoice), kScreen), 0.9);
  EXPECT_LT(Alike(even.At(kCommitted), even.At(kEditing), kHostnameRow), 0.99);
  EXPECT_GT(Alike(even.At(kCancelled), even.At(kCommitted), kScreen), 0.99);
  EXPECT_GT(Alike(even.At(kSettingsAgain), even.At(kCancelled), kLowerRows), 0.97);
  // With the long frames every press did the same, once: the same frames.
  for (int t : {kSettings, kEditing, kCommitted, kCancelled, kSettingsAgain})
    EXPECT_GT(Alike(uneven.At(t), even.At(t), kWhole), 0.9999) << "frame " << t;
}

// The Enter that joins, held until the game runs: let go there, it opens
// no chat line (the text typed next is no chat), and the next Enter does.
TEST(VrlLongFrames, TheEnterThatJoinedOpensNoChatLineInTheGame) {
  vrltest::NetHost server;
  ASSERT_TRUE(server.Start("127.200.39.121")) << server.Output();
  InputScript s = vrltest::ToConnectionRow(3);  // "Join to specified IP Address"
  s.Click(80, 570, 440);                        // next: the address box
  s.Line(100, "text 127.200.39.121");
  s.Key(120, "enter", 150);  // joins; let go three seconds on, in the game
  s.Line(300, "text hello");
  s.Key(305, "enter");  // sends an open chat line, or opens it
  s.Line(320, "text world");
  s.Key(325, "enter");
  vrltest::MenuPlayer player;
  ASSERT_TRUE(player.Start("127.200.39.122", server.Address().port, "joiner", s)) << player.Output();
  ASSERT_TRUE(server.WaitFor("console: joiner join the game", vrltest::MenuPlayer::kWaitMs))
      << server.Output() << player.Output();
  EXPECT_TRUE(server.WaitFor("console: joiner: world", vrltest::MenuPlayer::kWaitMs))
      << server.Output() << player.Output();
  EXPECT_EQ(server.Output().find("joiner: hello"), std::string::npos) << server.Output();
  player.Stop();
  EXPECT_EQ(server.Quit(), 0);
}

}  // namespace
}  // namespace long_frames_test
