// The main window: its device events, the video mode change, the random
// models and the close request.
#pragma once
#include <cstdint>
#include <string>

namespace vrl {

// The renderer's device-lost event: with the focus (`active`), the device
// is reset.
void PowerGraphDeviceLost(bool active);

// The video mode change (r_mode and the periodic mode check).
void SetResolution(int width, int height);

// The video commands: vid_restart, gofullscreen, gowindow, r_mode (word 1
// "1", "2", "3" or empty), zoomwindow and minimize.
void VidRestart();
void GoFullScreen();
void GoWindow();
void RModeCommand(const std::string& word1);
// "wireframe": toggles the fill mode of quads between solid and edges.
void WireframeCommand();
// "r_displayrefresh": a full-screen refresh rate in Hz; the device is made
// again with it, and the program ends when that fails. is_number is false
// when word 1 is not a number.
void DisplayRefreshCommand(bool is_number, int32_t hz);
void ZoomWindow();
void MinimizeWindow();
// Restores and raises the game's own window when its title is `title` or
// begins with it (letter case ignored); false when there is no such window.
bool RestoreOwnWindow(const std::string& title);
// "r": the window's client size and the device size; "rr": the window
// becomes 1200 x 1200; "test90": 320 x 200 at 100, 100.
void WindowSizesCommand();
void BigWindowCommand();
void SmallWindowCommand();

// Puts the game's own pointer at (x, y) of the surface, held inside it.
void PlacePointer(int64_t x, int64_t y);
// Moves the pointer to (x, y) of the surface: the game's own, and the
// system's over the window when there is one.
void WarpPointer(int x, int y);

// The randommodels command.
void RandomModels();

// Asks the program to end after the current pass (the quit command).
void RequestClose();
// The halfquit command's part of the window: the frame loop stops and the
// window is hidden; the program lives on with its console (standard input
// and output) until "quit" or a stop signal ends it.
void HalfQuit();

}  // namespace vrl
