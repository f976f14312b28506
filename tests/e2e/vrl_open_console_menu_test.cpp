// The menus with the drop-down console open over them, driven by scripted
// keys and mouse on the software surface with a fixed clock. The input the
// pages take with the console open as well (Esc and the back button of the
// setup, credits and demos pages, Esc on the second player's page, a press
// on a connection row, Enter on the main page's message box) acts as with
// the console closed, and the console stays down (Esc is not its key in the
// menu). Each case runs twice, once with the console opened before the
// input and closed after it, once without the console: the frames after it
// match, and the run without the console shows where the case leads.
#include <gtest/gtest.h>
#include <unistd.h>

#include <fstream>
#include <map>
#include <string>
#include <thread>
#include <vector>

#include "bmp_pixels.h"
#include "input_script.h"
#include "run_program.h"

namespace {

using vrltest::Alike;
using vrltest::Frame24;
using vrltest::InputScript;
using vrltest::Rect;

// The timeline of every case: the page is reached by kReady, the console
// comes down at kConsoleDown (in the run with the console), the input under
// test comes at kAct, the console goes up at kConsoleUp, what follows comes
// at kAfter and the frames are compared at kEnd.
constexpr int kReady = 66, kConsoleDown = 68, kAct = 80, kConsoleShown = 95, kConsoleUp = 100, kAfter = 120, kEnd = 160;

constexpr Rect kWhole{0, 0, 639, 479};
constexpr Rect kItems{170, 130, 470, 395};       // the main page's items
constexpr Rect kMessageBox{140, 190, 500, 300};  // the message box over them
constexpr Rect kScreen{300, 40, 639, 330};       // the multiplayer page's right half
constexpr Rect kConsoleArea{0, 0, 639, 60};

struct Case {
  const char* what;
  std::vector<std::string> args;
  void (*reach)(InputScript&);  // from the main page, by kReady
  void (*act)(InputScript&);    // at kAct
  void (*after)(InputScript&);  // at kAfter, or nothing
  int reference;                // a frame of the closed run ...
  bool leads_there;             // ... that its end shows (or no longer shows)
  Rect region;                  // in this part of the screen
};

void Nothing(InputScript&) {}

const Case kCases[] = {
    {"setup page: Esc",
     {},
     [](InputScript& s) { s.Key(5, "s"); },
     [](InputScript& s) { s.Key(kAct, "escape"); },
     nullptr,
     3,
     true,
     kItems},
    {"setup page: a click on the back button",
     {},
     [](InputScript& s) { s.Key(5, "s"); },
     [](InputScript& s) { s.Click(kAct, 60, 440); },
     nullptr,
     3,
     true,
     kItems},
    {"credits page: Esc",
     {},
     [](InputScript& s) { s.Key(5, "c"); },
     [](InputScript& s) { s.Key(kAct, "escape"); },
     nullptr,
     3,
     true,
     kItems},
    {"demos page: Esc",
     {},
     [](InputScript& s) { s.Key(5, "d"); },
     [](InputScript& s) { s.Key(kAct, "escape"); },
     nullptr,
     3,
     true,
     kItems},
    {"demos page: a click on the back button",
     {},
     [](InputScript& s) { s.Key(5, "d"); },
     [](InputScript& s) { s.Click(kAct, 60, 440); },
     nullptr,
     3,
     true,
     kItems},
    // The local game page, its option rows, the row of the second player;
    // Esc on that page goes back to the local game page as it was.
    {"player 2 properties: Esc",
     {},
     [](InputScript& s) {
       s.Key(5, "h");
       s.Key(30, "rightarrow");
       s.Key(38, "downarrow");
       s.Capture(44);
       s.Key(46, "enter");
     },
     [](InputScript& s) { s.Key(kAct, "escape"); },
     nullptr,
     44,
     true,
     kWhole},
    // A press on "Create game" highlights it; the Enter after the console
    // went up proceeds to the server settings (not to the lobby).
    {"connection choice: a press on a row",
     {},
     [](InputScript& s) {
       s.Click(5, 320, 195);  // MULTIPLAYER
       s.Point(30, 639, 479);
       s.Capture(kReady);
     },
     [](InputScript& s) {
       s.Click(kAct, 320, 175);
       s.Point(kAct + 4, 639, 479);
     },
     [](InputScript& s) { s.Key(kAfter, "enter"); },
     kReady,
     false,
     kScreen},
    // A refused map: the message box shows over the main page.
    {"main page's message box: Enter",
     {"+map", "trix1"},
     Nothing,
     [](InputScript& s) { s.Key(kAct, "enter"); },
     nullptr,
     3,
     false,
     kMessageBox},
};

struct CaseRun {
  vrltest::ProgramRun run;
  std::map<int, Frame24> frames;
  const Frame24& At(int tick) const {
    static const Frame24 none;
    const auto it = frames.find(tick);
    return it == frames.end() ? none : it->second;
  }
};

// The run with the console binds an address of its own beside the other:
// both run at once. Second parts of 128 and above are no process's own
// address (run_program.h) and none of the addresses tests name.
std::string ConsoleRunAddress() {
  const unsigned id = static_cast<unsigned>(getpid());
  return "127." + std::to_string(128 + ((id >> 16) & 63)) + "." + std::to_string((id >> 8) & 255) + "." +
         std::to_string(id & 255);
}

CaseRun RunCase(const Case& c, bool console) {
  vrltest::TempDir dir;
  const std::string home = vrltest::CopyBase(dir);
  // The lobby, should a run reach it: a closed port on the loopback net.
  std::ofstream(home + "/vrlsetup.ini", std::ios::app) << "\n[orbana]\naddress=127.0.0.1\nport=1\n";
  InputScript s;
  s.Line(1, "move 5000 5000");  // the pointer out of the way
  s.Capture(3);
  c.reach(s);
  c.act(s);
  if (c.after != nullptr) c.after(s);
  if (console) {
    s.Key(kConsoleDown, "console");
    s.Key(kConsoleUp, "console");
  }
  s.Capture(kConsoleShown);
  s.Capture(kEnd);
  const std::string script_file = dir / "input.txt";
  std::ofstream(script_file) << s.Text();
  std::vector<std::string> args = {"+nosound"};
  args.insert(args.end(), c.args.begin(), c.args.end());
  CaseRun r;
  r.run = vrltest::RunVrl(dir, home, args,
                          {{"VRL_VIDEO", "soft"},
                           {"VRL_BIND", console ? ConsoleRunAddress() : vrltest::OwnLoopbackAddress()},
                           {"VRL_FIXED_CLOCK", "1"},
                           {"VRL_QUIT_AFTER", std::to_string(kEnd + 2)},
                           {"VRL_INPUT_SCRIPT", script_file},
                           {"VRL_SHOT_TICKS", s.Captures()}});
  r.frames = vrltest::ReadShots(home);
  return r;
}

TEST(VrlOpenConsoleMenus, WhatThePagesTakeWithTheConsoleOpenActsAsWithItClosed) {
  for (const Case& c : kCases) {
    CaseRun open;
    std::thread with_console([&] { open = RunCase(c, true); });
    const CaseRun closed = RunCase(c, false);
    with_console.join();
    ASSERT_EQ(closed.run.exit_code, 0) << c.what << closed.run.out;
    ASSERT_EQ(open.run.exit_code, 0) << c.what << open.run.out;
    ASSERT_EQ(closed.At(kEnd).w, 640) << c.what << closed.run.out;
    // Without the console: the page the case leads to.
    const double to_reference = Alike(closed.At(kEnd), closed.At(c.reference), c.region);
    if (c.leads_there) EXPECT_GT(to_reference, 0.97) << c.what;
    else EXPECT_LT(to_reference, 0.9) << c.what;
    // The console was down over the page after the input ...
    EXPECT_LT(Alike(open.At(kConsoleShown), closed.At(kConsoleShown), kConsoleArea), 0.5) << c.what;
    // ... and once it is up the screen is the one the run without it shows.
    EXPECT_GT(Alike(open.At(kEnd), closed.At(kEnd), kWhole), 0.99) << c.what;
  }
}

}  // namespace
