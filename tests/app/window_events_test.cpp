// The main window's input events: the device state, the key handlers, the
// mouse, closing and activation.
#include "game/app/window_events.h"

#include <string>

#include "game/app/app_state.h"
#include "tests/app/app_fixture.h"

namespace {

using namespace vrl;

class WindowEvents : public vrltest::AppTest {};

TEST_F(WindowEvents, LeftButtonReleaseSetsMouseClicked) {
  InputEvent e;
  e.kind = InputKind::ButtonUp;
  e.code = 2;
  HandleInputEvent(e);
  EXPECT_EQ(Frame().MouseClicked, 0);
  e.code = 1;
  HandleInputEvent(e);
  EXPECT_EQ(Frame().MouseClicked, 1);
}

TEST_F(WindowEvents, KeysReachTheConsoleHandlers) {
  // Key presses reach the open console's editing keys (with the generic
  // code of a modifier) and the characters that Enter, Backspace, Tab and
  // Esc type; typed characters reach the line.
  Frame().ConsoleOpen = 1;
  InputEvent e;
  e.kind = InputKind::Char;
  for (char c : std::string("ab")) {
    e.code = c;
    HandleInputEvent(e);
  }
  e.kind = InputKind::KeyDown;
  e.code = 37;  // Left
  HandleInputEvent(e);
  e.code = 8;  // Backspace types its character on the key press
  HandleInputEvent(e);
  EXPECT_EQ(Console().ConsoleLine, "b");
  EXPECT_EQ(Console().ConsoleCursor, 0);
  e.code = 163;  // right Ctrl held: Ctrl+V pastes
  HandleInputEvent(e);
  TestClipboard() = std::string("x");
  e.code = 'V';
  HandleInputEvent(e);
  EXPECT_EQ(Console().ConsoleLine, "xb");
  e.kind = InputKind::KeyUp;
  e.code = 163;
  HandleInputEvent(e);
  e.kind = InputKind::KeyDown;
  e.code = 13;  // Enter types its character: the line runs
  HandleInputEvent(e);
  EXPECT_EQ(Console().ConsoleLine, "");
  EXPECT_EQ(Console().CommandHistory.at(1), "xb");
}

TEST_F(WindowEvents, QuitAndActivation) {
  InputEvent e;
  e.kind = InputKind::Quit;
  HandleInputEvent(e);
  EXPECT_EQ(Frame().CloseRequested, 1);
  e.kind = InputKind::Deactivate;
  HandleInputEvent(e);
  EXPECT_EQ(App().Active, 0);
}

}  // namespace
