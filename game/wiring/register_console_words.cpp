// The console's own words, then the words whose routines live in the frame
// and in the sound folder: the console layer registers them all itself.
#include "game/console/console_exec.h"
#include "game/wiring/install_game.h"

namespace vrl {

void RegisterConsoleWords() { RegisterAllConsoleWords(); }

}  // namespace vrl
