// A known state of every layer the program shell drives: the frame, the
// world and the settings (the frame tests' fixture), the console with its
// own words, key binds and typing, and the menus.
#pragma once
#include "game/console/console_draw.h"
#include "game/console/console_exec.h"
#include "game/console/console_state.h"
#include "game/console/console_typing.h"
#include "game/menu/menu_state.h"
#include "tests/frame/frame_fixture.h"

namespace vrltest {

class AppTest : public FrameTest {
 protected:
  void SetUp() override {
    FrameTest::SetUp();
    vrl::ResetConsoleState();
    vrl::ResetConsoleTyping();
    vrl::ResetConsoleDraw();
    vrl::ResetMenuState();
    vrl::ClearConsoleCommands();
    vrl::RegisterConsoleCommands();
  }
  void TearDown() override {
    vrl::ResetConsoleState();
    vrl::ResetMenuState();
    FrameTest::TearDown();
  }
};

}  // namespace vrltest
