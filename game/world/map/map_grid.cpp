/*
 * Keeps the run-time map in function-local statics and gives it its working form: raw brick codes
 * become solid, item or respawn cells, and file records become special objects. A load sets the
 * grid size, clears the grid, writes the codes, runs PrepareBricks and then passes the records to
 * LoadSpecialObject. After that, ItemCellTick moves the item countdowns on, and the query
 * functions read the same tables to judge weapons, locations and game types. A cached list of rule
 * cells hangs on the grid and is marked stale when the grid is cleared or reset.
 */
#include "game/world/map/map_grid.h"

#include <cmath>

#include "common/game_math.h"
#include "game/protocol/game_type.h"
#include "game/protocol/sounds.h"
#include "game/world/map/screen_view.h"
#include "game/world/map/shootables.h"
#include "game/world/ports/demo_port.h"
#include "game/world/ports/event_out.h"
#include "game/world/ports/world_services.h"
#include "game/world/state/game_vars.h"
#include "game/world/state/match_state.h"

namespace vrl {

SpecialObjectState& SpecialObjs() {
  static SpecialObjectState objects;
  return objects;
}

MapInfoState& MapInfo() {
  static MapInfoState info;
  return info;
}

namespace {

struct RuleCellList {
  std::vector<CellPos> cells;
  // Starts true so that a request made before any load builds the list instead of trusting an
  // empty one.
  bool stale = true;
};

RuleCellList& RuleList() {
  static RuleCellList list;
  return list;
}

// A cell whose rules the cell pass runs even when it is off screen.
bool CarriesRules(const TMapCell& c) {
  // Reads itemcell, which PrepareBricks fills in, so the answer is right only once the codes have
  // been prepared.
  return c.code >= 1 && c.code <= 53 && (c.itemcell == 1 || c.code == BRICK_DOMINATION_POINT);
}

void BuildRuleCells() {
  auto& list = RuleList();
  const auto& g = Grid();
  list.cells.clear();
  // The size fields are bytes and can hold up to 255, while the storage has 251 cells per side;
  // the second test keeps the scan inside the array.
  for (int x = 0; x < g.bricks_x && x < kMapCellsMax; ++x)
    for (int y = 0; y < g.bricks_y && y < kMapCellsMax; ++y)
      if (CarriesRules(g.MapCells[x][y])) list.cells.push_back({static_cast<uint8_t>(x), static_cast<uint8_t>(y)});
  list.stale = false;
}

}  // namespace

const std::vector<CellPos>& RuleCells() {
  // The vector is rebuilt in place, so a reference held by a caller stays valid but its contents
  // change after a new load.
  if (RuleList().stale) BuildRuleCells();
  return RuleList().cells;
}

// Clears just the cells inside the current bricks_x by bricks_y, so the new size must be set
// before the call. Cells beyond it keep their old contents, which InMap hides from the cell
// accessors.
void ClearBrickGrid() {
  RuleList().stale = true;
  auto& g = Grid();
  for (int x = 0; x < g.bricks_x && x < kMapCellsMax; ++x)
    for (int y = 0; y < g.bricks_y && y < kMapCellsMax; ++y) {
      g.MapCells[x][y] = TMapCell{};
      // 255 is the end of the fade-in, so items of a fresh map show at full strength; ItemCellTick
      // puts the phase back to 0 when an item returns.
      g.MapCells[x][y].animphase = 255;
    }
}

// Gives each cell its solid and itemcell values from its code. The tests run in sequence and a
// later match overrides an earlier one. RespawnCounts is added to, not reset, so the caller must
// zero it first, as CommitGrid does.
void PrepareBricks() {
  auto& g = Grid();
  auto& info = MapInfo();
  const int bx = g.bricks_x, by = g.bricks_y;
  for (int x = 0; x < bx; ++x) {
    for (int y = 0; y < by; ++y) {
      TMapCell& c = g.MapCells[x][y];
      const bool inside = x > 0 && x < bx - 1 && y > 0 && y < by - 1;
      auto set = [&c](uint8_t solid, uint8_t itemcell) {
        c.solid = solid;
        c.itemcell = itemcell;
        c.countdown = 0;
      };
      if (c.code >= 1 && c.code <= 30) set(0, 1);
      if (c.code == BRICK_RESPAWN) {
        set(0, 0);
        // The code is wiped, so from here on a neutral respawn point can be told from an empty
        // cell only by its countdown of -1.
        c.code = 0;
        if (inside) {
          // Must follow set(), which zeroes the countdown. LoadedMapFacts counts the cells holding
          // -1.
          c.countdown = -1;
          ++info.RespawnCounts[RESPAWN_NEUTRAL];
        }
      }
      if (c.code == BRICK_RESPAWN_RED || c.code == BRICK_RESPAWN_BLUE) {
        set(0, 0);
        if (inside) ++info.RespawnCounts[c.code == BRICK_RESPAWN_RED ? RESPAWN_RED : RESPAWN_BLUE];
      }
      if (c.code > 53) set(1, 0);
      if (c.code >= 31 && c.code <= 39) set(0, 0);
      // Inside the map this brick blocks movement though its code marks it as empty; on the border
      // its code is cleared below and the cell stays solid.
      if (c.code == BRICK_EMPTY) set(1, 0);
    }
  }
  // The border ring is solid; an invisible brick there becomes empty.
  auto make_border = [](TMapCell& c) {
    c.solid = 1;
    if (c.code == BRICK_EMPTY) c.code = 0;
  };
  if (bx > 0 && by > 0) {
    for (int x = 0; x < bx; ++x) {
      make_border(g.MapCells[x][0]);
      make_border(g.MapCells[x][by - 1]);
    }
    // Rows 0 and by - 1 were done above, corners included, so the side columns start at 1 and stop
    // before the last row.
    for (int y = 1; y < by - 1; ++y) {
      make_border(g.MapCells[0][y]);
      make_border(g.MapCells[bx - 1][y]);
    }
  }
  CollectMapWeapons();
  // Needs the itemcell values set in the loop above; run earlier, it would miss the item cells.
  BuildRuleCells();
  auto& frame = WorldToFrame();
  frame.HideStatsPage();
  // FitViewToMap sets an offset only for a map that fits the surface. Without this reset a larger
  // map would keep the centring of the one before.
  frame.SetViewOffset(0, 0);
  RefreshHeldView();
  FitViewToMap();
  frame.StartBrickEffect();
}

// Builds the slot from a fresh object and copies just the fields its type uses, so other fields of
// the record do not leak in. A dropped record leaves the counter alone, which keeps the filled
// slots contiguous.
void LoadSpecialObject(const TSpecialObject& rec, int& counter) {
  DropShootableLists();
  if (rec.objtype < 1 || rec.objtype > 10) return;
  if (counter < 0 || counter >= kSpecialObjectSlots) return;
  TSpecialObject o;
  o.active = 1;
  o.objtype = rec.objtype;
  o.x = rec.x;
  o.y = rec.y;
  switch (rec.objtype) {
    case SOBJ_TELEPORT:  // goto_x, goto_y
      o.lenght = rec.lenght;
      o.dir = rec.dir;
      break;
    case SOBJ_BUTTON:  // target, wait, color, shootable; pressed and glow 0
      o.target = rec.target;
      o.wait = rec.wait;
      o.orient = rec.orient;
      o.aux = rec.aux;
      break;
    case SOBJ_DOOR:  // targetname, lenght, fastclose, orientation, wait
      o.targetname = rec.targetname;
      o.lenght = rec.lenght;
      o.aux = rec.aux;
      o.orient = rec.orient;
      // A door record without a wait gets 100; a wait of 30 stays 30.
      o.wait = rec.wait == 0 ? 100 : rec.wait;
      o.dir = 1;                           // doortime
      // Orientations 0 and 1 start with target 1 (closed), higher ones with 0.
      o.target = rec.orient <= 1 ? 1 : 0;  // closed
      o.nowanim = 0;
      break;
    case SOBJ_TRIGGER:  // target, wait, lenght_x, lenght_y
      o.target = rec.target;
      o.wait = rec.wait;
      o.lenght = rec.lenght;
      o.dir = rec.dir;
      break;
    case SOBJ_AREA_PUSH:  // the trigger's words, direction, pushspeed
      o.target = rec.target;
      o.wait = rec.wait;
      o.lenght = rec.lenght;
      o.dir = rec.dir;
      o.orient = rec.orient;
      o.aux = rec.aux;
      break;
    case SOBJ_AREA_PAIN:  // lenght_x, activetime, lenght_y, targetname, dmginterval, dmg
      o.aux = rec.aux;
      o.lenght = rec.lenght;
      o.orient = rec.orient;
      o.targetname = rec.targetname;
      o.nowanim = rec.nowanim;
      o.dir = rec.dir;
      // Takes the value from lenght, not from the record's own wait: a record with lenght 40 and
      // wait 7 ends with 40 in both fields.
      o.wait = o.lenght;  // word 10 (wait) holds the active time
      break;
    case SOBJ_AREA_TRICKARENA_END:
    case SOBJ_AREA_WATERILLUSION:  // lenght_x, lenght_y
      o.aux = rec.aux;
      o.orient = rec.orient;
      break;
    case SOBJ_AREA_TELEPORT:  // lenght_x, lenght_y, goto_x, goto_y
      o.aux = rec.aux;
      o.orient = rec.orient;
      o.dir = rec.dir;
      o.wait = rec.wait;
      break;
    case SOBJ_DOORTRIGGER:  // target, orientation, lenght; word 10 (wait) is 5
      o.target = rec.target;
      o.orient = rec.orient;
      o.lenght = rec.lenght;
      o.wait = 5;
      break;
  }
  SpecialObjs().SpecialObjects[counter] = o;
  ++counter;
}

// Codes 1 to 7 double as indexes into MapWeapons, so one matching brick anywhere marks that
// weapon. Entry 0 is set without a brick, except in rail arena, which ignores the bricks
// altogether.
void CollectMapWeapons() {
  auto& w = MapInfo().MapWeapons;
  w[0] = 1;
  for (int i = 1; i < 8; ++i) w[i] = 0;
  if (Vars().gametype == GT_RAILARENA) {  // the railgun only
    w[0] = 0;
    w[5] = 1;
    return;
  }
  const auto& g = Grid();
  for (int x = 0; x < g.bricks_x; ++x)
    for (int y = 0; y < g.bricks_y; ++y) {
      const uint8_t k = g.MapCells[x][y].code;
      if (k >= 1 && k <= 7) w[k] = 1;
    }
}

bool MapIsOneScreen() { return Grid().bricks_x == 20 && Grid().bricks_y == 30; }

// Compares whole cells: a 640 x 480 surface shows 20 columns and 30 rows. A 10 x 30 map is centred
// at offset (640 - 320) / 2 = 160, 0, while a 21-column map gets camera type 1 and leaves the
// offset as it was.
void FitViewToMap() {
  int w = 640, h = 480;
  auto& frame = WorldToFrame();
  frame.RenderSurfaceSize(w, h);
  const auto& g = Grid();
  if (w / kCellWidth < g.bricks_x || h / kCellHeight < g.bricks_y) {
    Vars().cameratype = 1;
  } else {
    frame.SetViewOffset((w - kCellWidth * g.bricks_x) / 2, (h - kCellHeight * g.bricks_y) / 2);
    RefreshHeldView();
    Vars().cameratype = 0;
  }
  if (w != 640) frame.ResetBrickEffect();
}

// Returns true while the item is present. On the side that counts, a countdown of 3 gives false
// three times; the third call sees 1, announces the return and stores 0, and the fourth gives
// true.
bool ItemCellTick(int x, int y) {
  TMapCell* c = MapCell(x, y);
  if (c == nullptr) return false;
  const NetRole role = NetworkRole();
  const bool powerup = c->code >= BRICK_REGENERATION && c->code <= BRICK_INVISIBILITY;
  // With powerups switched off the cell reports no item and its countdown stands still. A client
  // skips this test.
  if (powerup && role != NetRole::kClient && Vars().sv_powerup == 0) return false;
  const auto cx = static_cast<uint8_t>(x), cy = static_cast<uint8_t>(y);
  // Tested before the decrement, so the counting side announces each return once.
  if (c->countdown == 1) {
    c->animphase = 0;
    if (role == NetRole::kServer) SendToAll(ItemRespawnMsg{.column = cx, .row = cy});
    ItemRespawnRecord rec;
    rec.column = cx;
    rec.row = cy;
    rec.code = c->code;
    DemoPort().WriteItemRespawn(rec);
  }
  // Clients and demo playback do not count down here; they just report what the countdown says.
  if (role == NetRole::kClient || Match().DemoPlaying) return c->countdown < 1;
  if (c->countdown < 1) return true;
  --c->countdown;
  // Tested after the decrement, so the warning comes 50 calls before the return is announced. A
  // countdown that starts at 50 or less gives no warning.
  if (c->countdown == 50 && powerup) {
    PlaySoundAt(SND_POWERUPRESPAWN, kCellWidth * x, kCellHeight * y);
    if (role == NetRole::kServer) SendToAll(PowerupSoonMsg{.column = cx, .row = cy});
    DemoPort().WritePowerupSoon(
        PowerupSoonRecord{.x = static_cast<int16_t>(kCellWidth * x), .y = static_cast<int16_t>(kCellHeight * y)});
  }
  return false;
}

int CountLocations() {
  int n = 0;
  for (int i = 1; i <= kMaxMapLocations; ++i)
    if (MapInfo().MapLocations[i].used != 0) ++n;
  return n;
}

// Measures from the top left corner of each location's cell. Distances are rounded to whole pixels
// and compared with a strict less-than, so 99.8 and 100.3 tie at 100 and the lower slot wins.
std::string_view GetLocationNameAt(double px, double py) {
  if (!std::isfinite(px) || !std::isfinite(py)) return {};
  const auto& locs = MapInfo().MapLocations;
  int best = -1;
  int64_t best_dist = 0;
  // Most of the slots are unused and cost a test each: unrolled, the loop's
  // own counting is paid once per ten slots.
#pragma GCC unroll 10
  for (int i = 1; i <= kMaxMapLocations; ++i) {
    if (locs[i].used == 0) continue;
    const double dx = kCellWidth * double(locs[i].x) - px, dy = kCellHeight * double(locs[i].y) - py;
    const double d = std::sqrt(dx * dx + dy * dy);
    // A huge but finite point can overflow to infinity when squared. The limit of 1e15 also keeps
    // the value well within int64_t before it is rounded.
    if (!std::isfinite(d) || d > 1e15) continue;
    const int64_t r = Round(d);
    if (best < 0 || r < best_dist) {
      best = i;
      best_dist = r;
    }
  }
  return best < 0 ? std::string_view() : locs[best].name.View();
}

int CountCellsWithCode(uint8_t code) {
  const auto& g = Grid();
  int n = 0;
  for (int x = 0; x < g.bricks_x; ++x)
    for (int y = 0; y < g.bricks_y; ++y)
      if (g.MapCells[x][y].code == code) ++n;
  return n;
}

// Counts on raw codes what PrepareBricks counts while loading. The array is row by row, so in a
// map 20 wide the cell (3, 2) is at 43; it must hold width * height codes.
MapKindFacts MapFactsOf(const uint8_t* codes, int width, int height, bool trix_end) {
  MapKindFacts f;
  f.trix_end = trix_end;
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) {
      const uint8_t code = codes[static_cast<size_t>(y) * static_cast<size_t>(width) + static_cast<size_t>(x)];
      const bool inside = x > 0 && y > 0 && x < width - 1 && y < height - 1;
      if (inside && code == BRICK_RESPAWN) ++f.respawn[RESPAWN_NEUTRAL];
      if (inside && code == BRICK_RESPAWN_RED) ++f.respawn[RESPAWN_RED];
      if (inside && code == BRICK_RESPAWN_BLUE) ++f.respawn[RESPAWN_BLUE];
      if (code == BRICK_BLUE_FLAG) ++f.blue_flags;
      if (code == BRICK_RED_FLAG) ++f.red_flags;
      if (code == BRICK_DOMINATION_POINT) ++f.dom_points;
    }
  return f;
}

// Valid only after PrepareBricks, since it relies on its markers and counters. ItemCellTick stops
// counting at 0, so a waiting item does not reach -1 and pass for a respawn point.
MapKindFacts LoadedMapFacts() {
  const auto& g = Grid();
  MapKindFacts f;
  // Loading turned the neutral respawn points inside the border into empty
  // cells that hold -1.
  for (int x = 0; x < g.bricks_x; ++x)
    for (int y = 0; y < g.bricks_y; ++y)
      if (g.MapCells[x][y].countdown == -1) ++f.respawn[RESPAWN_NEUTRAL];
  const auto& counts = MapInfo().RespawnCounts;
  f.respawn[RESPAWN_RED] = counts[RESPAWN_RED];
  f.respawn[RESPAWN_BLUE] = counts[RESPAWN_BLUE];
  f.blue_flags = CountCellsWithCode(BRICK_BLUE_FLAG);
  f.red_flags = CountCellsWithCode(BRICK_RED_FLAG);
  f.dom_points = CountCellsWithCode(BRICK_DOMINATION_POINT);
  const auto& so = SpecialObjs();
  // SpecialObjectMax is the highest slot, not a count, hence the inclusive test.
  for (int i = 0; i <= so.SpecialObjectMax && i < kSpecialObjectSlots; ++i)
    if (so.SpecialObjects[i].active == 1 && so.SpecialObjects[i].objtype == SOBJ_AREA_TRICKARENA_END) f.trix_end = true;
  return f;
}

bool FactsFitCtf(const MapKindFacts& f) {
  return f.blue_flags == 1 && f.red_flags == 1 && f.respawn[RESPAWN_RED] > 0 && f.respawn[RESPAWN_BLUE] > 0;
}

bool FactsFitDom(const MapKindFacts& f) { return f.dom_points == 3; }

bool IsCtfMap() { return FactsFitCtf(LoadedMapFacts()); }

bool IsDomMap() { return FactsFitDom(LoadedMapFacts()); }

// Wipes the whole storage, not just the loaded area as ClearBrickGrid does. With both sizes 0,
// InMap fails everywhere and each cell probe reports solid wall.
void ResetLoadedMap() {
  DropShootableLists();
  RuleList().stale = true;
  auto& g = Grid();
  for (auto& column : g.MapCells)
    for (auto& cell : column) cell = TMapCell{};
  g.bricks_x = g.bricks_y = 0;
  SpecialObjs() = SpecialObjectState{};
  MapInfo() = MapInfoState{};
}

}  // namespace vrl
