// The console's debugging aids (dee, dsj, hidep2statusbar, sndrestart;
// objdump and sobjdump are in object_dump.h) and the local-game group of fun words
// (gottago, gorehunger, the twelve fun modes, slowgame, god), with the one
// word that prints "lol" in every game.
#pragma once

namespace vrl {

void RegisterDebugCommands();
void RegisterFunCommands();

// The word that prints "lol".
extern const char* const kLolWord;

}  // namespace vrl
