// The window's hot keys and the keys of the in-game menus: what a key does
// once the key router (key_router.h) has handed it on.
#pragma once

namespace vrl {

// The frame timer rate of a demo playback speed 0..40 (20 gives 50).
int DemoSpeedRate(int speeddemo);

// The full-screen switch (Alt+Enter): the device is rebuilt and every
// texture and font loaded again. False when the renderer could not start
// again (the program then ends).
bool ToggleFullScreen();

// Keypad plus and minus during demo playback: two steps of speed each, the
// new speed printed and the frame timer set to its rate.
void DemoSpeedKeys(int key);

// Esc in a game: the in-game menu shows or hides, at its first row, and
// the chat line closes.
void ToggleGameMenu();

// The join choice overlay: Up and Down choose auto, red or blue; Enter
// joins that team and locks the keys for 500 ms.
void JoinChoiceKeys(int key);

// The in-game menu's rows: resume, (change team,) restart, leave the game.
// Enter closes the menu, runs its row and locks the keys for 500 ms, with
// or without the team row: the same key runs its bind afterwards, and the
// lock keeps that from opening the chat line, so Enter runs only the
// chosen row.
void GameMenuKeys(int key);

}  // namespace vrl
