// The program's composition root: every service table of every layer is
// filled here and nowhere else, in one readable order, and the layers above
// the console register their console words. main() calls InstallGame once
// before the program runs; tests that want the real program's wiring call
// it too.
#pragma once

namespace vrl {

void InstallGame();

// The steps of InstallGame, one per boundary (each in its own file).
void InstallWorldServices();  // world -> sound, frame, console
void InstallSoundServices();  // sound -> frame
void RegisterConsoleWords();  // the console's words and those of the frame and sound
void InstallMenuServices();   // world, frame, console -> menus; the menus' words

}  // namespace vrl
