// The console's own words, then the words whose routines live in the frame
// and in the sound folder (the layers above the console add theirs here as
// they are built).
#include "game/console/console_exec.h"
#include "game/console/console_typing.h"
#include "game/console/lower_layer_words.h"
#include "game/console/object_dump.h"
#include "game/wiring/install_game.h"

namespace vrl {

void RegisterConsoleWords() {
  RegisterConsoleCommands();
  RegisterTypingCommands();
  RegisterObjectDumpCommands();
  RegisterFrameWords();
  RegisterSoundWords();
}

}  // namespace vrl
