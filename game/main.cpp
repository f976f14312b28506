// The game program vrl: wires the layers together, then runs the program.
#include "game/app/program.h"
#include "game/platform/allocation.h"
#include "game/wiring/install_game.h"

// SDL opens the session bus beside a named display (one it starts through
// that display when none is running), and the bus library keeps one buffer
// for the life of the process; a sanitizer build is not to report it.
extern "C" const char* __lsan_default_suppressions() { return "leak:libdbus-1\n"; }

int main(int argc, char** argv) {
  vrl::UseOneAllocationArena();
  vrl::InstallGame();
  return vrl::RunProgram(argc, argv);
}
