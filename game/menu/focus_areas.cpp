/*
 * Moves the menu focus between map list, option rows and start button, from keys and from the
 * pointer, and enters folders of the map list. All functions share MenuFocus and MenuItem in
 * Menu(): MenuItem is a row number while the rows have the focus and kNoRow otherwise.
 * SetMenuFocus changes both together for the key handling, while the pointer functions write them
 * directly and play the move sound only on a change.
 */
#include "game/menu/focus_areas.h"

#include <string>

#include "game/frame/frame_state.h"
#include "game/menu/file_browser.h"
#include "game/menu/map_select.h"
#include "game/menu/menu_draw.h"
#include "game/menu/menu_state.h"

namespace vrl {

void SetMenuFocus(uint8_t focus, uint8_t row) {
  auto& m = Menu();
  m.MenuFocus = focus;
  m.MenuItem = row;
  MenuMoveSound();
  m.MenuInputDelay = 5;
}

void DrawFocusMarkers(const int* row_y, uint8_t rows, int marker_x, int dy) {
  auto& m = Menu();
  if (m.MenuFadeState != 0) return;
  if (m.MenuFocus == kFocusList || m.MenuFocus == kFocusStart) {
    MenuText("+", m.MenuFocus == kFocusList ? 5 : 540, m.MenuFocus == kFocusList ? 30 : 395, kFont3);
    // Clears a row left over from earlier, so that the test below does not draw a second marker
    // beside a row.
    if (m.MenuItem < kNoRow) m.MenuItem = kNoRow;
  }
  if (m.MenuItem < rows) MenuText("+", marker_x, row_y[m.MenuItem] + dy, kFont3);
}

bool FocusKeys() {
  const auto& m = Menu();
  if (MenuInputDown(kKeyLeft)) {
    // Left goes from start to rows to list and round to start; Tab and Right go the other way.
    // Entering the rows selects row 0.
    if (m.MenuFocus == kFocusStart) SetMenuFocus(kFocusRows, 0);
    else if (m.MenuFocus == kFocusRows) SetMenuFocus(kFocusList, kNoRow);
    else SetMenuFocus(kFocusStart, kNoRow);
    return true;
  }
  if (MenuInputDown(kKeyTab) || MenuInputDown(kKeyRight)) {
    if (m.MenuFocus == kFocusList) SetMenuFocus(kFocusRows, 0);
    else if (m.MenuFocus == kFocusRows) SetMenuFocus(kFocusStart, kNoRow);
    else SetMenuFocus(kFocusList, kNoRow);
    return true;
  }
  return false;
}

bool OptionRowsFromPointer(const OptionRows& rows) {
  auto& m = Menu();
  const bool moved = MenuPointerMoved();
  const bool pressed = MenuInputDown(kKeyMouse1);
  if (!(moved || pressed) || !PointerIn(rows.x1, rows.top, 640, rows.bottom)) return false;
  m.MenuFocus = kFocusRows;
  // Coming from the list or the start button there is no row yet. Row 0 is taken first, so a press
  // between two bands still has a row to activate.
  if (m.MenuItem == kNoRow) m.MenuItem = 0;
  for (uint8_t row = 0; row < rows.count; ++row) {
    // The row already selected is skipped, so the sound does not repeat while the pointer moves
    // within its band.
    if ((rows.shown && !rows.shown(row)) || m.MenuItem == row ||
        !PointerIn(rows.x1, rows.y[row] + rows.band_top, 640, rows.y[row] + rows.band_bottom))
      continue;
    m.MenuItem = row;
    MenuMoveSound();
  }
  if (!pressed) return false;
  m.MenuInputDelay = 4;
  return true;
}

void MapListFocusFromPointer() {
  auto& m = Menu();
  // While a field is being edited the pointer must not take the focus away from it.
  if (m.MenuEditField != 0 || !PointerIn(10, 70, 270, 220)) return;
  if (m.MenuFocus != kFocusList) MenuMoveSound();
  m.MenuFocus = kFocusList;
  m.MenuItem = kNoRow;
}

bool EnterSelectedFolder() {
  const std::string entry = SelectedMapEntry();
  if (entry.empty() || !IsBrowserFolderEntry(entry)) return false;
  EnterSelectedMapFolder();
  Menu().MenuInputDelay = 10;
  MenuActionSound();
  return true;
}

void MapListFolderKeys() {
  if (Menu().MenuFocus == kFocusList &&
      (MenuInputDown(kKeyEnter) || MenuInputDown(kKeyMouse2) || MenuInputDown(kKeyMouse3)))
    EnterSelectedFolder();
}

}  // namespace vrl
