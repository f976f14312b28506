// The program's composition root: every service table of every layer is
// filled here and nowhere else, in one readable order, and the layers above
// the console register their console words. main() calls InstallGame once
// before the program runs; tests that want the real program's wiring call
// it too. An installer only wires: each entry gets a named routine of the
// layer that answers it, never a body of its own. The program shell
// (game/app) sits on top and calls every layer directly, so nothing is
// installed for it.
#pragma once

namespace vrl {

void InstallGame();

// The steps of InstallGame, one per boundary (each in its own file).
void InstallWorldServices();  // world -> sound, frame, console; the players' action keys
void InstallSoundServices();  // sound -> frame
void RegisterConsoleWords();  // the console's words and those of the frame and sound
void InstallNetServices();    // the net port: world, frame, console -> network and lobby
void InstallDemoServices();   // the demo port: world, frame, console -> demos
void InstallBotServices();    // the bot port: world, frame, console -> bot plug-in host; its words
void InstallMenuServices();   // world, console -> menus; the menus' words

}  // namespace vrl
