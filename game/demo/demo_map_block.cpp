/*
 * Writes the running map as the opening block of a demo stream: header, grid, used special
 * objects, then the optional palette and location sections. The object count is settled before the
 * header is written, because the header announces it and the object loop must deliver exactly that
 * many. The block is built in a local writer and appended to the caller's bytes in one piece at
 * the end.
 */
#include "game/demo/demo_map_block.h"

#include "common/byte_io.h"
#include "common/map_file.h"
#include "game/world/map/map_grid.h"
#include "game/world/state/game_vars.h"

namespace vrl {

namespace {

TMapHeader RunningHeader(int used_objects) {
  const auto& info = MapInfo();
  const auto& g = Grid();
  TMapHeader h;
  h.SetMagic("VDEM");
  h.version = kDemoStreamVersion;
  h.title = info.MapTitle.View();
  h.author = info.MapAuthor.View();
  h.width = g.bricks_x;
  h.height = g.bricks_y;
  h.background = info.MapBackground;
  h.gametype = Vars().gametype;
  h.objectcount = static_cast<uint8_t>(used_objects);
  return h;
}

uint8_t GridCode(const TMapCell& c) {
  // A neutral respawn point that the loader emptied.
  if (c.code == BRICK_NONE && c.countdown == -1) return BRICK_RESPAWN;
  return c.code;
}

}  // namespace

void WriteDemoMapBlock(std::vector<uint8_t>& out) {
  const auto& so = SpecialObjs().SpecialObjects;
  int used = 0;
  for (const auto& o : so) used += o.active == 1;
  // The cap must come before the header is made, which stores the count in a single byte.
  if (used > kMaxFileObjects) used = kMaxFileObjects;

  ByteWriter w;
  WriteMapHeader(w, RunningHeader(used));
  const auto& g = Grid();
  // Cells go out row by row, although the grid is indexed column first; swapping the loops would
  // transpose the map.
  for (int y = 0; y < g.bricks_y; ++y)
    for (int x = 0; x < g.bricks_x; ++x) w.U8(GridCode(g.MapCells[x][y]));
  int written = 0;
  for (const auto& o : so) {
    // Objects beyond the announced count are passed over; a reader would otherwise take their
    // bytes for the sections that follow.
    if (o.active != 1 || written == used) continue;
    WriteSpecialObject(w, o);
    ++written;
  }
  const auto& info = MapInfo();
  MapSectionData section;
  if (info.CustomPalette && MakePaletteSection(info.PaletteStream, static_cast<int32_t>(info.PaletteTransColor),
                                               info.PaletteTransparent, false, section)) {
    WriteMapSection(w, section.head);
    w.Bytes(section.payload.data(), section.payload.size());
  }
  // Slot 0 of the locations is left out; the section is made from slot 1 on.
  if (MakeLocationSection(info.MapLocations + 1, kMaxMapLocations, section)) {
    WriteMapSection(w, section.head);
    w.Bytes(section.payload.data(), section.payload.size());
  }
  const std::vector<uint8_t> block = w.Take();
  out.insert(out.end(), block.begin(), block.end());
}

}  // namespace vrl
