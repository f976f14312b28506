// The menu frame that every page shares: the background, the page change
// with its black fade, the input delay, the highlight glows, the standard
// buttons, the pointer and the console over the menu; and the menu's part
// of the message box.
#pragma once
#include <cstdint>

#include "game/menu/menu_state.h"

namespace vrl {

// One menu frame; it draws and presents the frame itself.
void MenuFrame();
// The menu area's origin on the drawing surface and the pointer in menu
// coordinates, as the frame finds them (the start of every menu frame).
void TakeMenuPointer();
// Starts the change to another page (or to 33, which starts the game).
void GoToMenuPage(uint8_t page);
// FadeStep: draws the fade overlay and moves FadeLevel one step (end of
// every menu frame, and of every game frame through the frame's services,
// so a fade begun in the menu finishes over the game).
void MenuFadeStep();
// The menu's part of ShowMessageBox: the input delay, and a fade-out in
// progress ends at once on the main page, where the box is shown.
void MenuShowMessageBox();
// The fade starts from black and clears step by step (a new page, a game
// or a demo begins).
void MenuFadeFromBlack();
// Ending a game brought the menu back: the main page, no fade pending.
void MenuReturned();

// The highlight of one element for this frame.
void UpdateGlow(MenuGlow& glow, bool pointer_inside);
// The glow colour: white with the glow value as alpha.
uint32_t GlowColour(const MenuGlow& glow);

// The back button (0, 410) and the right-hand button (510, 410) with
// their glows; true when the pointer is over the button.
bool DrawBackButton();
bool DrawRightButton(int face_pattern);
bool PointerOnBackButton();
bool PointerOnRightButton();

}  // namespace vrl
