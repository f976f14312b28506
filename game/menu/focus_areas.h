// The focus areas of the pages that pair the map list with option rows
// (the local game page and the server settings): the map list, the rows and
// the start button, the "+" markers that show where the focus is, the keys
// that move it, and the map list's folders entered from either page.
#pragma once
#include <cstdint>

namespace vrl {

constexpr uint8_t kFocusList = 0, kFocusRows = 1, kFocusStart = 2;
constexpr uint8_t kNoRow = 9;

// Moves the focus (and the selected row) with the move sound and 5
// frames of input delay.
void SetMenuFocus(uint8_t focus, uint8_t row);
// The marker of the list or the start button, or the selected row's at
// (marker_x, row_y[row] + dy) for a row below `rows`.
void DrawFocusMarkers(const int* row_y, uint8_t rows, int marker_x, int dy);
// Left, Tab and Right move the focus round list, rows and start; true when
// one was down.
bool FocusKeys();
// The option rows under the pointer: inside the area (x1..640, top..bottom)
// a move or a press gives the rows the focus and selects the shown row
// whose band (its y + band_top .. y + band_bottom) holds the pointer; true
// when a press there is to activate the selected row.
struct OptionRows {
  const int* y;
  uint8_t count;
  int x1, top, bottom, band_top, band_bottom;
  bool (*shown)(uint8_t row);
};
bool OptionRowsFromPointer(const OptionRows& rows);

// The pointer over the map list gives it the focus (no edit field open).
void MapListFocusFromPointer();
// The selected entry is a folder (or ".."): it is entered with the action
// sound and 10 frames of input delay; false when it is no folder.
bool EnterSelectedFolder();
// With the focus on the list: Enter, the right or the middle button
// enters the selected folder.
void MapListFolderKeys();

}  // namespace vrl
