// The map list panel that the local game page and the server settings
// share: the browser of the maps folder with its scroll bar, the preview
// frame of the selected map (loaded the moment it is selected), the map's
// kind icons, and the keys and presses that move the selection.
#pragma once
#include <string>

namespace vrl {

// The selected entry of the map browser, or empty when the list is empty.
std::string SelectedMapEntry();
// Whether the selection is a game file whose map loaded for the preview
// (the map a start would use).
bool SelectedMapReady();
// Enters the selected folder or "..".
void EnterSelectedMapFolder();

// Draws the panel, the rows and the preview; selects a row under a press
// and loads the selected map when the selection changed.
void DrawMapSelectPage();
// Up, Down, the wheel, the panel's arrows, Page Up and Down, Home, End and
// the scroll bar.
void MapListKeys();
// The loaded map's title, "BY: " + author and size below the list.
void DrawSelectedMapInfo();

}  // namespace vrl
