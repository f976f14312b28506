/*
 * Runs the map list of the menu pages: it draws the rows, moves the selection by key, wheel, press
 * or scroll thumb, loads the selected map and shows its preview and details. The list, Sel and Top
 * live in Menu().MapBrowser, and PreviewMapIndex records which entry was last given to the loader.
 * DrawMapSelectPage handles row presses and loading as well as drawing, so it has to run each
 * frame; MapListKeys is separate, and a page calls it when the list should react to keys.
 * SelectedMapReady tells whether the loaded map is really the selected one.
 */
#include "game/menu/map_select.h"

#include <algorithm>

#include "game/frame/frame_state.h"
#include "game/frame/texture_upload.h"
#include "game/menu/file_browser.h"
#include "game/menu/map_preview.h"
#include "game/menu/menu_draw.h"
#include "game/menu/menu_palette.h"
#include "game/menu/menu_panel.h"
#include "game/menu/menu_state.h"
#include "game/world/map/map_grid.h"
#include "game/world/map/map_loading.h"

namespace vrl {

namespace {

constexpr int kPanelX = 7, kPanelY = 54, kPanelW = 259, kPanelH = 168;
constexpr int kMapRows = 9;
constexpr int kMapRowY = 72, kMapRowH = 16;
// The frame is one pixel larger on each side than the 160 x 120 preview, which is why the cells
// are drawn at an offset of 1.
constexpr int kPreviewX = 43, kPreviewY = 272, kPreviewW = 162, kPreviewH = 122;
constexpr int kThumbY = 85, kThumbTravel = 100;
constexpr uint32_t kFxMultiply = 4;

FileBrowser& MapBrowser() { return Menu().MapBrowser; }
int32_t MapCount() { return static_cast<int32_t>(MapBrowser().List.size()); }
int32_t Last() { return std::max(0, MapCount() - 1); }
bool SelectionValid() { return MapBrowser().Sel >= 0 && MapBrowser().Sel < MapCount(); }
std::string SelectedPath() { return MapBrowser().Folder + "/" + SelectedMapEntry(); }
bool SelectedGameFile() { return SelectionValid() && IsBrowserGameFile(SelectedMapEntry()); }

// With 11 entries and selection 5 the thumb is at 85 + 100 * 5 / 10 = 135. The lower limit of 1
// prevents a division by zero with one entry or none.
int ThumbY() { return kThumbY + kThumbTravel * MapBrowser().Sel / std::max(1, MapCount() - 1); }

void StepUp(int delay) {
  auto& b = MapBrowser();
  if (b.Sel > 0) {
    MenuMoveSound();
    --b.Sel;
    if (b.Sel < b.Top) --b.Top;
  }
  Menu().MenuInputDelay = delay;
}

void StepDown(int delay) {
  auto& b = MapBrowser();
  if (b.Sel < Last()) {
    MenuMoveSound();
    ++b.Sel;
  }
  // The selection is held on the eighth of the nine rows, so the entry after it stays visible: at
  // top 0, moving to selection 8 makes the top 1.
  if (b.Sel - b.Top > kMapRows - 2) ++b.Top;
  Menu().MenuInputDelay = delay;
}

// The selected row's bar: its left corners at one glow alpha, its right
// corners at the mirrored one.
void DrawSelectionBar(int y) { DrawRowGlowBar(12, y, 246, y + 17, kMenuColour202); }

void DrawMapRows() {
  auto& m = Menu();
  auto& g = Frame().PowerGraph;
  const auto& b = MapBrowser();
  int cx, cy, cw, ch;
  // The old clip rectangle is put back at the end of the function; without that, later drawing
  // would be cut to the list. The menu origin has to be added by hand here, while the drawing
  // calls below take menu coordinates.
  g.GetClipRect(cx, cy, cw, ch);
  g.SetClipRect(m.OriginX + kPanelX, m.OriginY + kPanelY, 246 - kPanelX + 1, 222 - kPanelY + 1);
  for (int i = 0; i < kMapRows; ++i) {
    const int32_t e = b.Top + i;
    if (e < 0 || e >= MapCount()) break;
    const int y = kMapRowY + kMapRowH * i;
    const std::string& name = b.List[static_cast<size_t>(e)];
    if (e == b.Sel) DrawSelectionBar(y);
    // The way up is shown by its icon alone, without text.
    if (name == "..") {
      g.Draw(Img(IMG_16X16), 14, y + 2, 10, kFxAlpha);
    } else if (IsBrowserFolderEntry(name)) {
      g.DrawColored(Img(IMG_16X16), 13, y, kMenuTint234, e == b.Sel ? 11 : 9, kFxAlpha);
      MenuText(name, 30, y + 2, kFont2);
    } else {
      MenuText(name, 14, y + 2, kFont2);
    }
  }
  g.SetClipRect(cx, cy, cw, ch);
}

void SelectRowUnderPress() {
  auto& m = Menu();
  auto& b = MapBrowser();
  if (m.MenuEditField != 0 || !MenuPress()) return;
  for (int i = 0; i < kMapRows; ++i) {
    const int32_t e = b.Top + i;
    const int y = kMapRowY + kMapRowH * i;
    // A press on the row already selected does nothing, so holding the button there does not
    // repeat the sound.
    if (e >= MapCount() || e == b.Sel || !PointerIn(15, y, 246, y + kMapRowH - 1)) continue;
    b.Sel = e;
    MenuMoveSound();
    m.MenuInputDelay = i == 0 ? 2 : 1;
    return;
  }
}

// The selection changed to a game file: load it. A file the loader refused
// is not offered again until another entry was selected, so coming back to
// the page does not refuse it over and over.
void LoadSelectedMap() {
  auto& m = Menu();
  // This runs on every draw of the page; the index test is what keeps the same map from being
  // loaded again each frame.
  if (!SelectedGameFile() || m.PreviewMapIndex == MapBrowser().Sel) return;
  const std::string path = SelectedPath();
  if (path == m.PreviewRefusedPath) return;
  // Set before the result is known, so a refused file counts as tried too. SelectedMapReady still
  // gives false for it unless the loaded map's path matches.
  m.PreviewMapIndex = MapBrowser().Sel;
  // The refused path is remembered until another file loads, or is refused and takes its place.
  if (LoadMap(path)) m.PreviewRefusedPath.clear();
  else m.PreviewRefusedPath = path;
}

void DrawKindIcons() {
  const auto& info = MapInfo();
  auto& g = Frame().PowerGraph;
  int x = 184;
  constexpr uint32_t kIconColour = 0xAAFFFFFFu;
  // The icons are placed from right to left and close up over a missing one: with flags 2 and 0
  // set they stand at x 184 and 164.
  if (info.MapKindFlags[2]) {
    g.DrawColored(Img(IMG_CTF_ICONS), x, 276, kIconColour, 4, kFxText);
    x -= 20;
  }
  if (info.MapKindFlags[1]) {
    g.DrawColored(Img(IMG_CTF_ICONS), x, 276, kIconColour, 5, kFxText);
    x -= 20;
  }
  if (info.MapKindFlags[0]) g.DrawColored(Img(IMG_CTF_ICONS), x, 276, kIconColour, 6, kFxText);
}

}  // namespace

std::string SelectedMapEntry() {
  return SelectionValid() ? MapBrowser().List[static_cast<size_t>(MapBrowser().Sel)] : "";
}

bool SelectedMapReady() {
  // The index alone is not enough, since it is also set for a file the loader refused. Comparing
  // the path proves that the map in memory is this entry.
  return SelectedGameFile() && Menu().PreviewMapIndex == MapBrowser().Sel && MapInfo().MapPath == SelectedPath();
}

void EnterSelectedMapFolder() {
  if (!SelectionValid() || !IsBrowserFolderEntry(SelectedMapEntry())) return;
  // For ".." the path simply ends in it; BrowserChangeFolder resolves it and selects the folder
  // just left.
  MapBrowserChangeFolder(MapBrowser().Folder + "/" + SelectedMapEntry());
}

void DrawMapSelectPage() {
  auto& g = Frame().PowerGraph;
  DrawMenuPanel("Map", "", kPanelX, kPanelY, kPanelW, kPanelH, 0);
  const bool game_file = SelectedGameFile();
  if (game_file) {
    g.FillRect(kPreviewX, kPreviewY, kPreviewW, kPreviewH, 0xFF333333u, kFxMultiply);
    g.FillFrameRect(kPreviewX, kPreviewY, kPreviewW, kPreviewH, kMenuColour202, 0, kFxAdd);
  }
  if (MapCount() >= 2) g.DrawColored(Img(IMG_GUI), 249, ThumbY(), kMenuTint218, 5, kFxAlpha);
  DrawMapRows();
  // Selecting comes before loading, so a map that is pressed is loaded in the same frame and its
  // preview can already be drawn below.
  SelectRowUnderPress();
  LoadSelectedMap();
  // Whatever the loader did, the preview shows the map loaded last, and
  // only while it is the selected one.
  if (!SelectedMapReady()) return;
  if (MapInfo().MapPreviewValid) DrawMapPreviewCells(kPreviewX + 1, kPreviewY + 1, Frame().FrameTime);
  DrawKindIcons();
}

void MapListKeys() {
  auto& m = Menu();
  auto& b = MapBrowser();
  if (m.MenuInputDelay != 0) return;
  // The panel's hit test gives 2 for the upper arrow and 3 for the lower one; 0 stands for no
  // press.
  const uint8_t arrow = MenuPress() ? MenuPanelHitTest(kPanelX, kPanelY, kPanelW, kPanelH) : 0;
  if (MenuInputDown(kKeyUp) || MenuInputDown(kKeyWheelUp) || arrow == 2) {
    StepUp(MenuInputDown(kKeyWheelUp) ? 1 : 4);
  } else if (MenuInputDown(kKeyDown) || MenuInputDown(kKeyWheelDown) || arrow == 3) {
    StepDown(MenuInputDown(kKeyWheelDown) ? 1 : 4);
  } else if (MenuInputDown(kKeyPageDown)) {
    // A full page is jumped only if nine entries remain below. With 30 entries, selection 15 goes
    // to 24, while selection 25 goes to the last entry, 29, with top row 22.
    if (MapCount() - 1 - b.Sel >= kMapRows) {
      MenuMoveSound();
      b.Sel += kMapRows;
      b.Top += kMapRows;
      // Top stops at the count minus nine, so a full jump does not leave blank rows at the bottom.
      if (MapCount() > kMapRows - 1) b.Top = std::min(b.Top, MapCount() - kMapRows);
    } else {
      b.Sel = Last();
      b.Top = std::max(0, b.Sel - (kMapRows - 2));
    }
    m.MenuInputDelay = 5;
  } else if (MenuInputDown(kKeyPageUp)) {
    if (b.Sel >= kMapRows) {
      MenuMoveSound();
      b.Sel -= kMapRows;
      b.Top = std::max(0, b.Top - kMapRows);
    } else {
      b.Sel = 0;
      b.Top = 0;
    }
    m.MenuInputDelay = 5;
  } else if (MenuInputDown(kKeyHome)) {
    if (b.Sel > 0) MenuMoveSound();
    b.Sel = 0;
    b.Top = 0;
    m.MenuInputDelay = 5;
  } else if (MenuInputDown(kKeyEnd)) {
    if (b.Sel < Last()) MenuMoveSound();
    b.Sel = Last();
    // Places the last entry on the eighth row, as StepDown does: 30 entries give selection 29 and
    // top row 22.
    if (MapCount() >= kMapRows) b.Top = b.Sel - (kMapRows - 2);
    m.MenuInputDelay = 5;
  } else if (MapCount() >= 2 && MenuPress() && PointerIn(250, 85, 265, 200)) {
    // The thumb follows the pointer one entry a step.
    if (m.PointerY > ThumbY()) StepDown(2);
    else if (m.PointerY < ThumbY()) StepUp(2);
  }
}

void DrawSelectedMapInfo() {
  constexpr size_t kAuthorLineMax = 74;
  const auto& info = MapInfo();
  const auto& grid = Grid();
  MenuText(info.MapTitle.Str(), 10, 220, kFont4);
  // The limit includes the four characters of "BY: ", which leaves 70 for the author.
  MenuText(("BY: " + info.MapAuthor.Str()).substr(0, kAuthorLineMax), 10, 235, kFont4);
  MenuText("Size: " + std::to_string(grid.bricks_x) + " X " + std::to_string(grid.bricks_y), 10, 250, kFont4);
}

}  // namespace vrl
