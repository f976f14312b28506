// The run-time map: the cell grid, the special-object table, the locations
// and the globals that a map load sets. All storage is fixed and lives from
// start-up; a load overwrites it.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "common/game_math.h"
#include "common/map_file.h"
#include "common/short_string.h"

namespace vrl {

constexpr int kMapCellsMax = 251;  // the grid's storage per side
constexpr int kCellWidth = 32;     // pixels per cell
constexpr int kCellHeight = 16;

struct TMapCell {
  uint8_t code = 0;        // BRICK_ code
  uint8_t solid = 0;       // 1 = blocks movement
  int32_t countdown = 0;   // item cells: frames until the item is back (present while < 1)
  uint8_t pointindex = 0;  // domination point number; health items: pulse counter
  uint8_t state = 0;       // flag base / domination owner; health items: pulse direction
  double pickupfx = 0;     // domination points: pause after a capture
  uint8_t itemcell = 0;    // 1 = holds an item that can be picked up
  uint8_t animphase = 0;   // item fade-in alpha; domination pole frame
};

struct MapGridState {
  TMapCell MapCells[kMapCellsMax][kMapCellsMax];  // [column][row]
  uint8_t bricks_x = 0;                           // the loaded map's size in cells
  uint8_t bricks_y = 0;
};

struct SpecialObjectState {
  TSpecialObject SpecialObjects[kSpecialObjectSlots];
  uint8_t SpecialObjectMax = 0;  // highest slot the object pass visits
  uint8_t NoSpecialObjects = 1;  // 1: the loaded map has none
};

enum : int { RESPAWN_NEUTRAL = 0, RESPAWN_RED = 1, RESPAWN_BLUE = 2 };

struct MapInfoState {
  ShortString<70> MapTitle;
  ShortString<70> MapAuthor;
  ShortString<70> MapFileName;  // file name less its ".mapa"
  std::string MapPath;          // full path of the loaded file
  uint32_t MapCrc = 0;
  uint8_t MapBackground = 0;
  uint8_t MapKindFlags[3] = {};  // trix arena finish, CTF map, domination map
  uint8_t MapPreviewValid = 0;
  uint8_t CustomPalette = 0;
  uint8_t PaletteTransparent = 0;
  uint32_t PaletteTransColor = 0;
  std::vector<uint8_t> PaletteStream;  // the palette picture's BMP bytes
  int32_t RespawnCounts[3] = {};       // neutral, red, blue, strictly inside the border
  uint8_t MapWeapons[8] = {};
  uint8_t DemoVersion = 0;
  TMapLocation MapLocations[kMaxMapLocations + 1];  // entries 1..50; 0 unused
};

// The grid is one table that lives for the whole run; reaching it is inline.
inline MapGridState& Grid() {
  static MapGridState grid;
  return grid;
}
SpecialObjectState& SpecialObjs();
MapInfoState& MapInfo();

// Cell access. Only columns 0..bricks_x-1 and rows 0..bricks_y-1 belong to
// the map; everything outside counts as solid wall. Every movement and shot
// probes cells many times a frame, so these are inline.
// A negative index, seen unsigned, is beyond every size: one comparison
// takes both ends of each axis.
inline bool InMap(int x, int y) {
  const auto& g = Grid();
  return static_cast<unsigned>(x) < g.bricks_x && static_cast<unsigned>(y) < g.bricks_y && x < kMapCellsMax &&
         y < kMapCellsMax;
}
inline TMapCell* MapCell(int x, int y) { return InMap(x, y) ? &Grid().MapCells[x][y] : nullptr; }  // null outside
inline bool CellSolid(int x, int y) {
  const TMapCell* c = MapCell(x, y);
  return c == nullptr || c->solid != 0;
}

// Whether the pixel (x, y) lies in a solid cell (outside the map counts).
inline bool SolidAtPixel(double x, double y) {
  return CellSolid(Div(Trunc32(x), kCellWidth), Div(Trunc32(y), kCellHeight));
}
inline uint8_t CellCode(int x, int y) {  // 255 (a wall) outside the map
  const TMapCell* c = MapCell(x, y);
  return c ? c->code : 255;
}

// One cell of the grid by its column and row.
struct CellPos {
  uint8_t x = 0, y = 0;
};
// The cells that carry rules every frame wherever the view is: item cells
// (respawn countdown, fade-in) and domination points (pole animation,
// capture pause). Column by column, each top to bottom, the order in which
// the cell pass meets them. Built when a map is loaded; after a reset of
// the grid it is built again at its next use.
const std::vector<CellPos>& RuleCells();

void ClearBrickGrid();
void PrepareBricks();
// Copies one file record into slot `counter` and advances the counter;
// records of an unknown type are dropped.
void LoadSpecialObject(const TSpecialObject& record, int& counter);
void CollectMapWeapons();
void FitViewToMap();
// The map is exactly one 640 x 480 screen (20 x 30 bricks).
bool MapIsOneScreen();
bool ItemCellTick(int x, int y);
int CountLocations();
// Name of the used location nearest to the point (pixels), or empty; a
// view of the loaded map's table (every player asks each frame: nothing is
// copied or allocated).
std::string_view GetLocationNameAt(double px, double py);

// What decides the game types a map can run: respawn points strictly inside
// the border (neutral, red, blue), flag bases, domination points and whether
// a trick arena finish exists. The same facts are taken from the loaded map
// and from a map file before it is loaded, so both are judged alike.
struct MapKindFacts {
  int respawn[3] = {};  // RESPAWN_NEUTRAL, RESPAWN_RED, RESPAWN_BLUE
  int blue_flags = 0, red_flags = 0, dom_points = 0;
  bool trix_end = false;
};
// The facts of a grid of codes (rows of `width`) and its special objects.
MapKindFacts MapFactsOf(const uint8_t* codes, int width, int height, bool trix_end);
// The facts of the loaded map.
MapKindFacts LoadedMapFacts();
// Capture the flag: one code-40 and one code-41 cell and at least one red
// and one blue respawn point inside the border. Domination: three points.
bool FactsFitCtf(const MapKindFacts& facts);
bool FactsFitDom(const MapKindFacts& facts);

// The same rules for the loaded map.
bool IsCtfMap();
bool IsDomMap();
int CountCellsWithCode(uint8_t code);

void ResetLoadedMap();  // tests: an empty map, empty tables (not the round reset)

}  // namespace vrl
