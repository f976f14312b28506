// The drawing tests' known state plus the console's own: its variables,
// its input line, its commands and its drawing state.
#pragma once
#include "game/console/console_draw.h"
#include "game/console/console_reset.h"
#include "game/console/console_state.h"
#include "game/console/console_typing.h"
#include "game/console/key_binds.h"
#include "tests/frame/screen_fixture.h"

namespace vrltest {

class ConsoleScreenTest : public ScreenTest {
 protected:
  void SetUp() override {
    ScreenTest::SetUp();
    vrl::ResetConsole();
  }
};

}  // namespace vrltest
