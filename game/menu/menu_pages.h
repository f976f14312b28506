// The pages of the menus, drawn and handled once per menu frame.
#pragma once

namespace vrl {

// Draws and handles the current page (MenuPage); a number without a page
// draws nothing.
void DrawMenuPage();

void MainPage();
void SetupPage();
void CreditsPage();
void DemosPage();
void LocalGamePage();
// The properties of local player 1 and 2, and their controls.
void Player1Page();
void Player2Page();
void Controls1Page();
void Controls2Page();
// The way into network play (multiplayer_screens.h).
void MultiplayerPage();

// The main page's item actions, as the keys and the presses run them.
void OpenLocalGame();
void OpenMultiplayer();
void OpenSetup();
void OpenDemos();
void OpenCredits();

// Ctrl+Delete on the demos page: asks before a demo file is deleted; a
// folder or ".." is entered instead.
void DeleteSelectedDemo();

}  // namespace vrl
