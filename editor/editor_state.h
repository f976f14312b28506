// The map editor's state: one instance holds the map being edited (cells,
// size, title, objects, locations, custom palette), the view (offset,
// cursor, info bar), the brush, the selection and the copy buffer. The
// window owns one and hands it to the routines of this library, which know
// nothing of widgets, so tests drive them directly.
#pragma once
#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "common/map_file.h"

namespace vrl::editor {

// The editor's grid is 255 x 255 cells whatever the map's size; only the
// map's own columns and rows are saved.
constexpr int kGridSide = 255;
constexpr int kCellWidth = 32;   // pixels
constexpr int kCellHeight = 16;  // pixels
constexpr int kMaxBrush = 254;
constexpr int kMinMapWidth = 20, kMinMapHeight = 30;
constexpr int kBrushRepeatFrames = 5;
// The colour a new palette makes see-through until the mapper picks one.
constexpr int32_t kDefaultTransColor = 0x000FFFFF;

using Grid = std::array<std::array<uint8_t, kGridSide>, kGridSide>;  // [column][row]

struct EditorState {
  // The map.
  Grid EdBricks{};
  uint8_t EdMapWidth = kMinMapWidth;
  uint8_t EdMapHeight = kMinMapHeight;
  std::string EdMapName = "test map";
  std::string EdMapAuthor = "unnamed";
  uint8_t EdBackground = 0;
  std::array<TSpecialObject, kSpecialObjectSlots> EdSpecialObjects{};
  std::array<TMapLocation, kMaxMapLocations + 1> EdLocations{};  // slots 1..50; 0 unused

  // The custom brick palette: the BMP file's bytes as loaded, and its
  // transparency.
  uint8_t EdCustomPalette = 0;
  std::vector<uint8_t> EdPaletteData;
  uint8_t EdTransparent = 0;
  int32_t EdTransColor = kDefaultTransColor;
  std::string EdPaletteFileName;  // the picture loaded, empty when none

  // The view.
  int32_t EdScrollX = 32, EdScrollY = 32;
  int32_t EdCursorX = 0, EdCursorY = 0;
  int32_t EdInfoBarState = 1;
  int32_t EdInfoBarAlpha = 255;
  uint8_t EdShowCrosslines = 1, EdShowSpecialObjects = 1;
  bool ShowAllTeleportLinks = false;
  bool ShowLocations = true;
  bool TestLocations = false;  // the nearest location's name is drawn

  // The brush.
  int32_t EdBrush = 1;
  int32_t EdBrushRepeat = 0;

  // Selection and copy buffer.
  uint8_t EdSelecting = 0;
  uint16_t EdSelX1 = 0, EdSelY1 = 0, EdSelX2 = 0, EdSelY2 = 0;
  Grid EdCopyBuffer{};
  uint8_t EdCopyWidth = 0, EdCopyHeight = 0;

  // What is being edited.
  int32_t EdSelectedObject = -1;
  int32_t EdSelectedLocation = 0;

  uint8_t& Cell(int x, int y) { return EdBricks[static_cast<size_t>(x)][static_cast<size_t>(y)]; }
  uint8_t Cell(int x, int y) const { return EdBricks[static_cast<size_t>(x)][static_cast<size_t>(y)]; }
  bool InMap(int x, int y) const { return x >= 0 && y >= 0 && x < EdMapWidth && y < EdMapHeight; }
  bool CopyBufferEmpty() const { return EdCopyWidth == 0 || EdCopyHeight == 0; }
};

// Empties the whole 255 x 255 grid, so bricks painted beyond an earlier
// map's edge cannot reappear when a later map is enlarged.
void ClearGrid(EditorState& s);
// A new map: every cell empty, no objects, no locations, no palette, size
// 20 x 30, "test map" by "unnamed", background 0, crosslines and special
// objects shown, nothing edited. The view, the brush and the copy buffer
// stay.
void NewMap(EditorState& s);
// Frees every location slot and ends location editing.
void ClearLocations(EditorState& s);
// Drops the custom palette.
void ClearPalette(EditorState& s);

}  // namespace vrl::editor
