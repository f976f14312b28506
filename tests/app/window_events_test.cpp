// The main window's input events: the device state, the key handlers, the
// mouse, closing and activation.
#include "game/app/window_events.h"

#include <vector>

#include "tests/frame/frame_fixture.h"

namespace {

using namespace vrl;

class WindowEvents : public vrltest::FrameTest {};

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
  static std::vector<int> down, typed;
  down.clear();
  typed.clear();
  FrameToConsole().FormKeyDown = [](int key, bool, bool, bool) { down.push_back(key); };
  FrameToConsole().FormKeyPress = [](int ch) { typed.push_back(ch); };
  InputEvent e;
  e.kind = InputKind::KeyDown;
  e.code = 164;  // left Alt: the handler sees the generic code
  HandleInputEvent(e);
  e.code = 13;
  HandleInputEvent(e);
  e.kind = InputKind::Char;
  e.code = 'q';
  HandleInputEvent(e);
  EXPECT_EQ(down, (std::vector<int>{18, 13}));
  EXPECT_EQ(typed, (std::vector<int>{13, 'q'}));
}

TEST_F(WindowEvents, QuitAndActivation) {
  InputEvent e;
  e.kind = InputKind::Quit;
  HandleInputEvent(e);
  EXPECT_EQ(Frame().CloseRequested, 1);
  e.kind = InputKind::Deactivate;
  HandleInputEvent(e);
  EXPECT_EQ(Frame().Active, 0);
}

}  // namespace
