#include "game/console/console_reset.h"

#include "game/console/console_draw.h"
#include "game/console/console_exec.h"
#include "game/console/console_state.h"
#include "game/console/console_typing.h"

namespace vrl {

void ResetConsole() {
  ResetConsoleState();  // with the service tables, the paths and the key binds
  ClearConsoleCommands();
  ResetConsoleTyping();
  ResetConsoleDraw();
}

}  // namespace vrl
