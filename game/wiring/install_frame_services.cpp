// What the frame asks of the console: start-up and shutdown steps, the
// main window's keys, the console drawing, and the console's input state
// that the hot keys read and change.
#include "game/app/startup.h"
#include "game/console/config_files.h"
#include "game/console/console_draw.h"
#include "game/console/console_paths.h"
#include "game/console/console_state.h"
#include "game/console/console_typing.h"
#include "game/console/key_binds.h"
#include "game/frame/frame_services.h"
#include "game/frame/frame_state.h"
#include "game/wiring/install_game.h"

namespace vrl {

namespace {

// The hot keys work on the console's own input state.
void LinkConsoleInput() {
  auto& ci = ConsoleInput();
  ci.ConsoleOpen = &Console().ConsoleOpen;
  ci.CommandHistory = &Console().CommandHistory;
  ci.NoHistory = &Console().NoHistory;
  ci.NoEcho = &Console().NoEcho;
}

}  // namespace

void InstallFrameServices() { LinkConsoleInput(); }

}  // namespace vrl
