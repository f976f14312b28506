// The game program vrl: wires the layers together, then runs the program.
#include "game/app/program.h"
#include "game/platform/allocation.h"
#include "game/wiring/install_game.h"

int main(int argc, char** argv) {
  vrl::UseOneAllocationArena();
  vrl::InstallGame();
  return vrl::RunProgram(argc, argv);
}
