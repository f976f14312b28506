// Key codes, the input script and the device state of one poll.
#include <SDL_keyboard.h>
#include <SDL_scancode.h>
#include <gtest/gtest.h>

#include "game/platform/dx_input.h"
#include "game/platform/input_events.h"
#include "game/platform/scancode_keys.h"

namespace {

using namespace vrl;

// The two Enter keys share code 13, while the left and right Shift, Ctrl and Alt keys each have a
// code of their own. A scancode without a key gives 0.
TEST(KeyCodes, ScancodesGiveWindowsVirtualKeys) {
  const struct {
    SDL_Scancode sc;
    int code;
  } cases[] = {
      {SDL_SCANCODE_A, 65},
      {SDL_SCANCODE_Z, 90},
      {SDL_SCANCODE_1, 49},
      {SDL_SCANCODE_9, 57},
      {SDL_SCANCODE_0, 48},
      {SDL_SCANCODE_F1, 112},
      {SDL_SCANCODE_F12, 123},
      {SDL_SCANCODE_KP_0, 96},
      {SDL_SCANCODE_KP_1, 97},
      {SDL_SCANCODE_KP_9, 105},
      {SDL_SCANCODE_KP_MULTIPLY, 106},
      {SDL_SCANCODE_KP_PLUS, 107},
      {SDL_SCANCODE_KP_MINUS, 109},
      {SDL_SCANCODE_KP_PERIOD, 110},
      {SDL_SCANCODE_KP_DIVIDE, 111},
      {SDL_SCANCODE_KP_ENTER, 13},
      {SDL_SCANCODE_RETURN, 13},
      {SDL_SCANCODE_ESCAPE, 27},
      {SDL_SCANCODE_TAB, 9},
      {SDL_SCANCODE_BACKSPACE, 8},
      {SDL_SCANCODE_SPACE, 32},
      {SDL_SCANCODE_PAUSE, 19},
      {SDL_SCANCODE_UP, 38},
      {SDL_SCANCODE_DOWN, 40},
      {SDL_SCANCODE_LEFT, 37},
      {SDL_SCANCODE_RIGHT, 39},
      {SDL_SCANCODE_DELETE, 46},
      {SDL_SCANCODE_GRAVE, 192},
      {SDL_SCANCODE_BACKSLASH, 220},
      {SDL_SCANCODE_LSHIFT, 160},
      {SDL_SCANCODE_RSHIFT, 161},
      {SDL_SCANCODE_LCTRL, 162},
      {SDL_SCANCODE_RCTRL, 163},
      {SDL_SCANCODE_LALT, 164},
      {SDL_SCANCODE_RALT, 165},
      {SDL_SCANCODE_UNKNOWN, 0},
  };
  for (const auto& c : cases) EXPECT_EQ(VirtualKeyFromScancode(c.sc), c.code) << SDL_GetScancodeName(c.sc);
  // Numbers outside the scancode range must give 0 as well, below it and far above it.
  EXPECT_EQ(VirtualKeyFromScancode(-1), 0);
  EXPECT_EQ(VirtualKeyFromScancode(100000), 0);
}

// Every key the game reads has a name the input script accepts, the
// hot keys' Escape, Pause and console key among them.
TEST(KeyCodes, EveryKeyTheGameReadsHasAScriptName) {
  // The round trip runs from code to name and back to code, not to the scancode, because two
  // scancodes can share one code, as the Enter keys do.
  for (int sc = 0; sc < SDL_NUM_SCANCODES; ++sc) {
    const int code = VirtualKeyFromScancode(sc);
    if (code == 0) continue;
    const std::string name = ScriptKeyName(code);
    EXPECT_FALSE(name.empty()) << "scancode " << sc << " code " << code;
    EXPECT_EQ(ScriptKeyCode(name), code) << name;
  }
  std::vector<InputEvent> ev;
  std::string error;
  // Names are taken in either case, and the keypad plus is written num+, giving the same 107 as
  // its scancode does.
  ASSERT_TRUE(ParseInputScript("1 key down Escape\n2 key up pause\n3 key down console\n4 key up num+\n", ev, error))
      << error;
  ASSERT_EQ(ev.size(), 4u);
  EXPECT_EQ(ev[0].code, 27);
  EXPECT_EQ(ev[1].code, 19);
  EXPECT_EQ(ev[2].code, 192);
  EXPECT_EQ(ev[3].code, 107);
}

// The comment and the blank line give no event, a line may end in a carriage return and line feed,
// and key names ignore case.
TEST(InputScript, ParsesEveryForm) {
  const char* text =
      "# comment\n"
      "\n"
      "3 key down enter\r\n"
      "3 key up ENTER\n"
      "1 text say hi\n"
      "5 move -4 7\n"
      "5 button down 2\n"
      "6 button up 2\n"
      "7 wheel -1\n"
      "8 frame 160\n";
  std::vector<InputEvent> ev;
  std::string err;
  ASSERT_TRUE(ParseInputScript(text, ev, err)) << err;
  // Six characters of text plus one event for each of the seven other lines make 13.
  ASSERT_EQ(ev.size(), 13u);
  // Sorted by tick; the text line (tick 1) comes first, one event per byte.
  const std::string typed = "say hi";
  for (size_t i = 0; i < typed.size(); ++i) {
    EXPECT_EQ(ev[i].kind, InputKind::Char);
    EXPECT_EQ(ev[i].tick, 1);
    EXPECT_EQ(ev[i].code, typed[i]);
  }
  // Events of the same tick keep the order they were written in: down before up at tick 3, the
  // move before the button at tick 5.
  EXPECT_EQ(ev[6].kind, InputKind::KeyDown);
  EXPECT_EQ(ev[6].code, 13);
  EXPECT_EQ(ev[7].kind, InputKind::KeyUp);
  EXPECT_EQ(ev[8].kind, InputKind::Move);
  EXPECT_EQ(ev[8].dx, -4);
  EXPECT_EQ(ev[8].dy, 7);
  EXPECT_EQ(ev[9].kind, InputKind::ButtonDown);
  EXPECT_EQ(ev[9].code, 2);
  EXPECT_EQ(ev[10].kind, InputKind::ButtonUp);
  EXPECT_EQ(ev[11].kind, InputKind::Wheel);
  EXPECT_EQ(ev[11].code, -1);
  EXPECT_EQ(ev[11].tick, 7);
  EXPECT_EQ(ev[12].kind, InputKind::LongFrame);
  EXPECT_EQ(ev[12].code, 160);
  EXPECT_EQ(ev[12].tick, 8);
}

TEST(InputScript, AByteOrderMarkBeforeTheFirstLineIsSkipped) {
  std::vector<InputEvent> ev;
  std::string err;
  // The literal is split after the mark because a hex escape takes in every hex digit that
  // follows; joined up, the 3 would become part of the last escape.
  ASSERT_TRUE(
      ParseInputScript("\xEF\xBB\xBF"
                       "3 key down enter\n",
                       ev, err))
      << err;
  ASSERT_EQ(ev.size(), 1u);
  EXPECT_EQ(ev[0].tick, 3);
  // Anywhere else the mark is text, and the line is not understood.
  EXPECT_FALSE(
      ParseInputScript("3 key down enter\n\xEF\xBB\xBF"
                       "4 key up enter\n",
                       ev, err));
  EXPECT_EQ(err, "input script line 2 not understood");
}

// Values just outside the accepted ones are refused (button 0 and 9, wheel 0 and 2, frame 0 and
// 1001), and so are missing or surplus fields and a tick too large for a 32-bit int.
TEST(InputScript, RefusesBadLinesWhole) {
  const char* bad[] = {
      "x key down a",
      "1 key down",
      "1 key sideways a",
      "1 key down nosuchkey",
      "1 button down 9",
      "1 button down 0",
      "1 wheel 0",
      "1 wheel 2",
      "1 move 1",
      "1 move a b",
      "-1 key down a",
      "1 jump",
      "99999999999 key down a",
      "1 move 1 2 3",
      "1",
      "1 frame 0",
      "1 frame 1001",
      "1 frame",
      "1 frame 20 40",
  };
  for (const char* line : bad) {
    std::vector<InputEvent> ev;
    std::string err;
    // A good line goes first, so an empty list afterwards shows that events already read are
    // dropped when a later line fails. It also makes the bad line number 2, as lines are counted
    // from 1.
    const std::string text = std::string("0 key down a\n") + line + "\n";
    EXPECT_FALSE(ParseInputScript(text, ev, err)) << line;
    EXPECT_TRUE(ev.empty()) << line;
    EXPECT_NE(err.find("line 2"), std::string::npos) << err;
  }
}

// Each typed character is one event; the cap on events holds while a text
// line is read, so an overlong line is refused before it takes memory.
TEST(InputScript, TextBeyondTheEventCapIsRefusedBeforeItIsTaken) {
  const size_t max = vrl::kInputScriptMaxEvents;
  struct Case {
    std::string text;
    bool ok;
  };
  // The cap counts events of all kinds together: one key and max - 1 characters fill it exactly,
  // and the two further characters of the last case are then refused along with everything before
  // them.
  const Case cases[] = {
      {"0 text " + std::string(max, 'a') + "\n", true},
      {"0 text " + std::string(max + 1, 'a') + "\n", false},
      {"0 key down a\n1 text " + std::string(max - 1, 'b') + "\n", true},
      {"0 key down a\n1 text " + std::string(max - 1, 'b') + "\n2 text cd\n", false},
  };
  for (const Case& c : cases) {
    std::vector<InputEvent> ev;
    std::string err;
    EXPECT_EQ(ParseInputScript(c.text, ev, err), c.ok) << c.text.size();
    EXPECT_EQ(ev.size(), c.ok ? max : 0u);
  }
  // A fresh vector is needed here, since the capacity check below would otherwise see room taken
  // by an earlier parse.
  std::vector<InputEvent> ev;
  std::string err;
  ASSERT_FALSE(ParseInputScript("0 key down a\n1 text " + std::string(max + 1, 'x'), ev, err));
  EXPECT_NE(err.find("line 2"), std::string::npos) << err;
  // The size alone would not tell, because a vector that grew and was then cleared keeps its
  // capacity.
  EXPECT_LT(ev.capacity(), 1000u);
}

// Due hands out one event a call and returns false once nothing is left for that tick, so a caller
// asks again until it does. The script is written out of order, and parsing has sorted it before
// Load.
TEST(InputScript, PlaysEventsAtTheirTick) {
  std::vector<InputEvent> ev;
  std::string err;
  ASSERT_TRUE(ParseInputScript("2 key down a\n0 key down b\n2 key up a\n", ev, err));
  InputScript s;
  s.Load(ev);
  InputEvent e;
  ASSERT_TRUE(s.Due(0, e));
  EXPECT_EQ(e.code, 'B');
  EXPECT_FALSE(s.Due(1, e));
  ASSERT_TRUE(s.Due(2, e));
  EXPECT_EQ(e.kind, InputKind::KeyDown);
  ASSERT_TRUE(s.Due(2, e));
  EXPECT_EQ(e.kind, InputKind::KeyUp);
  // Each event is given out once, so even a much later tick finds nothing.
  EXPECT_FALSE(s.Due(100, e));
}

// The tick is left at its default, as these events go straight to Feed without passing through a
// script.
InputEvent Ev(InputKind k, int code, int dx = 0, int dy = 0) {
  InputEvent e;
  e.kind = k;
  e.code = code;
  e.dx = dx;
  e.dy = dy;
  return e;
}

// Feed only gathers; Update is what makes keys and motion visible. Moves between two polls add up:
// 3 + 4 = 7 across and -2 + 1 = -1 down.
TEST(DXInput, PollTakesHeldKeysAndMotion) {
  TDXInput in;
  in.Feed(Ev(InputKind::KeyDown, 'W'));
  EXPECT_FALSE(in.KeyDown('W'));  // not before the poll
  in.Feed(Ev(InputKind::Move, 0, 3, -2));
  in.Feed(Ev(InputKind::Move, 0, 4, 1));
  in.Update();
  EXPECT_TRUE(in.KeyDown('W'));
  EXPECT_EQ(in.MouseDX(), 7);
  EXPECT_EQ(in.MouseDY(), -1);
  in.Update();
  EXPECT_TRUE(in.KeyDown('W'));  // still held
  EXPECT_EQ(in.MouseDX(), 0);    // motion is per poll
  in.Feed(Ev(InputKind::KeyUp, 'W'));
  in.Update();
  EXPECT_FALSE(in.KeyDown('W'));
}

// The generic code follows both sides: letting go of the left key leaves it held as long as the
// right one is down.
TEST(DXInput, GenericModifierHoldsWhileEitherSideIsHeld) {
  TDXInput in;
  in.Feed(Ev(InputKind::KeyDown, kKeyLShift));
  in.Feed(Ev(InputKind::KeyDown, kKeyRShift));
  in.Feed(Ev(InputKind::KeyUp, kKeyLShift));
  in.Update();
  EXPECT_TRUE(in.KeyDown(kKeyShift));
  EXPECT_TRUE(in.KeyDown(kKeyRShift));
  EXPECT_FALSE(in.KeyDown(kKeyLShift));
  in.Feed(Ev(InputKind::KeyUp, kKeyRShift));
  in.Update();
  EXPECT_FALSE(in.KeyDown(kKeyShift));
  // A generic code alone (from a script) holds the left key too.
  in.Feed(Ev(InputKind::KeyDown, kKeyCtrl));
  in.Update();
  EXPECT_TRUE(in.KeyDown(kKeyCtrl));
  EXPECT_TRUE(in.KeyDown(kKeyLCtrl));
}

// Button numbers start at 1 when fed but at 0 in MouseButton. Buttons can also be read as key
// codes that run downwards, button 1 as 250 and button 5 as 246.
TEST(DXInput, ButtonsAndWheelForOnePoll) {
  TDXInput in;
  in.Feed(Ev(InputKind::ButtonDown, 1));
  in.Feed(Ev(InputKind::ButtonDown, 5));
  in.Feed(Ev(InputKind::Wheel, 1));
  in.Update();
  EXPECT_TRUE(in.KeyDown(250));
  EXPECT_TRUE(in.KeyDown(246));
  EXPECT_TRUE(in.MouseButton(0));
  EXPECT_TRUE(in.MouseButton(4));
  EXPECT_FALSE(in.MouseButton(1));
  EXPECT_TRUE(in.KeyDown(kKeyWheelUp));
  EXPECT_FALSE(in.KeyDown(kKeyWheelDown));
  // With nothing new fed, the wheel's key is up again after one poll, while a held button stays
  // down.
  in.Update();
  EXPECT_FALSE(in.KeyDown(kKeyWheelUp));
  EXPECT_TRUE(in.KeyDown(250));
  in.Feed(Ev(InputKind::Wheel, -1));
  in.Update();
  EXPECT_TRUE(in.KeyDown(kKeyWheelDown));
  // Reset takes effect at once, without another Update.
  in.Reset();
  EXPECT_FALSE(in.KeyDown(250));
}

// The ticks a pass makes up before its last one stand for the time before
// the pass's events: a key pressed meanwhile is held first in the last
// tick, a key let go meanwhile in none; motion and the wheel wait for the
// last tick too.
TEST(DXInput, AMissedTickHoldsOnlyKeysHeldBeforeAndAfterTheEvents) {
  TDXInput in;
  in.Feed(Ev(InputKind::KeyDown, 'W'));
  in.Feed(Ev(InputKind::KeyDown, 'A'));
  // This poll makes W and A the keys held before the pass. Of the events that follow, none may
  // show until the Update after the loop.
  in.Update();
  in.Feed(Ev(InputKind::KeyUp, 'A'));
  in.Feed(Ev(InputKind::KeyDown, kKeyEnter));
  in.Feed(Ev(InputKind::ButtonDown, 1));
  in.Feed(Ev(InputKind::Move, 0, 5, 0));
  in.Feed(Ev(InputKind::Wheel, 1));
  // A missed tick holds a key that was down at the last poll and is still down after the waiting
  // events. W passes both tests, A fails the second and Enter the first. Several ticks are run to
  // show that they do not use up the motion or the wheel.
  for (int tick = 0; tick < 3; ++tick) {
    in.UpdateMissed();
    EXPECT_TRUE(in.KeyDown('W')) << tick;
    EXPECT_FALSE(in.KeyDown('A')) << tick;
    EXPECT_FALSE(in.KeyDown(kKeyEnter)) << tick;
    EXPECT_FALSE(in.MouseButton(0)) << tick;
    EXPECT_FALSE(in.KeyDown(kKeyWheelUp)) << tick;
    EXPECT_EQ(in.MouseDX(), 0) << tick;
  }
  in.Update();
  EXPECT_TRUE(in.KeyDown('W'));
  EXPECT_FALSE(in.KeyDown('A'));
  EXPECT_TRUE(in.KeyDown(kKeyEnter));
  EXPECT_TRUE(in.MouseButton(0));
  EXPECT_TRUE(in.KeyDown(kKeyWheelUp));
  EXPECT_EQ(in.MouseDX(), 5);
  // Held through the next pass: its made-up ticks hold it too.
  in.UpdateMissed();
  EXPECT_TRUE(in.KeyDown(kKeyEnter));
  // Reset forgets the keys of the last poll as well as the gathered ones, so a missed tick right
  // after it holds nothing.
  in.Reset();
  in.UpdateMissed();
  EXPECT_FALSE(in.KeyDown('W'));
}

TEST(DXInput, OutOfRangeCodesAreIgnored) {
  TDXInput in;
  in.Feed(Ev(InputKind::KeyDown, 0));
  in.Feed(Ev(InputKind::KeyDown, 256));
  in.Feed(Ev(InputKind::KeyDown, -3));
  in.Feed(Ev(InputKind::ButtonDown, 9));
  in.Update();
  // The whole range of codes is searched, so an ignored event that landed on some other key or
  // button code would be found.
  for (int c = 0; c < 256; ++c) EXPECT_FALSE(in.KeyDown(c)) << c;
  // Asking for a code out of range is allowed too and answers false.
  EXPECT_FALSE(in.KeyDown(300));
}

}  // namespace
