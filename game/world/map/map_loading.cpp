/*
 * Turns map files and the map block of a demo into the run-time map in two stages. ReadMapFile
 * parses the bytes into MapData, and the staging functions gather the result in a local StagedMap;
 * a fault found up to there goes to Refuse with the run-time map untouched. The Commit functions
 * then write locations, grid, objects and palette to the shared tables, and a file load ends by
 * judging the map kinds from them. ReadMapFileFacts follows the same path but stops after staging,
 * so its answer matches what a load would produce.
 */
#include "game/world/map/map_loading.h"

#include <algorithm>
#include <optional>
#include <vector>

#include "common/file_paths.h"
#include "common/map_file.h"
#include "game/protocol/game_type.h"
#include "game/world/map/map_grid.h"
#include "game/world/map/map_search.h"
#include "game/world/map/shootables.h"
#include "game/world/ports/console_print.h"
#include "game/world/ports/world_services.h"
#include "game/world/state/game_vars.h"

namespace vrl {
namespace {

constexpr uint8_t kHighestGameType = GT_DOMINATION;

// Everything a load will commit, built and checked before anything changes.
struct StagedMap {
  // Must agree with codes: CommitGrid reads bricks_x * bricks_y entries without checking the
  // vector's length.
  uint8_t bricks_x = 0, bricks_y = 0;
  std::vector<uint8_t> codes;  // bricks_y rows of bricks_x codes
  std::vector<TSpecialObject> records;
  // Kept apart from records, because CommitObjects changes its flags by the declared count and not
  // by how many records survive.
  bool objects_given = false;  // a header count or a "sob" section above 0
  // Declared count less one, so it can point past the last filled slot when records are dropped.
  uint8_t object_max = 0;
  bool palette = false;
  std::vector<uint8_t> palette_bmp;
  uint8_t palette_transparent = 0;
  uint32_t palette_color = 0;
  TMapLocation locations[kMaxMapLocations + 1];
  // Cleared once a "brk" or "sob" section has been met.
  uint8_t preview_valid = 1;
};

// A refused map is reported even from a quiet line (the command line's
// +map, a configuration file): nothing else would tell why no game started.
void PrintRefusal(const std::string& line) {
  auto& print = PrintState();
  // The old value is put back afterwards, so a refusal does not end the quiet mode of the line
  // being run. A successful load, by contrast, leaves the output switched on.
  const uint8_t was_quiet = print.quiet_output;
  print.quiet_output = 0;
  ConsolePrint(line);
  print.quiet_output = was_quiet;
}

// The common end of a refused load. It returns nothing, so the caller still has to return false
// itself; EndGame comes last, after the player has been told.
void Refuse(const std::string& line, std::string_view title, const std::string& box1, std::string_view box2,
            bool error_sound) {
  PrintRefusal(line);
  ShowMessageBox(title, box1, box2);
  if (error_sound) PlayErrorSound();
  WorldToConsole().EndGame();
}

void StageLocations(const MapSectionData& s, StagedMap& st) {
  const auto recs = DecodeLocationSection(s);
  // Slot 0 is unused, so record 0 goes to slot 1. A second "loc" section starts at slot 1 again
  // and overwrites the first, leaving any further slots the first had filled.
  for (size_t i = 0; i < recs.size(); ++i) st.locations[1 + i] = recs[i];
}

// An object whose cell lies outside the map is dropped; teleport targets and
// extents are kept inside the map, so no later step reaches past the grid.
bool FitObjectToMap(TSpecialObject& o, int bx, int by) {
  // Must come before the room computation: it guarantees that at least one cell is left in each
  // direction.
  if (o.x >= bx || o.y >= by) return false;
  // Only lowers a value; anything within the limit passes unchanged.
  auto clamp = [](uint16_t& v, int limit) {
    if (v > limit) v = static_cast<uint16_t>(limit);
  };
  // Cells from the object's own to the edge, its own included: at column 17 of a map 20 wide the
  // room is 3, for columns 17, 18 and 19.
  const int room_x = bx - o.x, room_y = by - o.y;
  switch (o.objtype) {
    case SOBJ_TELEPORT:
      // A target is a cell index, so its limit is the last column or row and not the room left
      // from the object.
      clamp(o.lenght, bx - 1);  // goto_x
      clamp(o.dir, by - 1);     // goto_y
      break;
    case SOBJ_AREA_TELEPORT:
      clamp(o.dir, bx - 1);   // goto_x
      clamp(o.wait, by - 1);  // goto_y
      clamp(o.aux, room_x);
      clamp(o.orient, room_y);
      break;
    case SOBJ_DOOR:
    case SOBJ_DOORTRIGGER:  // lenght runs down for orientations 1 and 3, else right
      // A door of orientation 1 at row 28 in a map of 30 rows has room for 2 cells, so a lenght of
      // 5 becomes 2.
      clamp(o.lenght, (o.orient == 1 || o.orient == 3) ? room_y : room_x);
      break;
    case SOBJ_TRIGGER:
    case SOBJ_AREA_PUSH:
      clamp(o.lenght, room_x);
      clamp(o.dir, room_y);
      break;
    case SOBJ_AREA_PAIN:
    case SOBJ_AREA_TRICKARENA_END:
    case SOBJ_AREA_WATERILLUSION:
      clamp(o.aux, room_x);
      clamp(o.orient, room_y);
      break;
    // Types without an extent or target handled above pass unchanged, unknown ones too;
    // LoadSpecialObject drops those outside 1 to 10.
    default:
      break;
  }
  return true;
}

// The order matters: ClearBrickGrid works on the size just set, and PrepareBricks adds to the
// respawn counts, which would otherwise carry over from the last map. Codes are stored row by row
// but the grid is indexed by column first.
void CommitGrid(const StagedMap& st) {
  auto& g = Grid();
  g.bricks_x = st.bricks_x;
  g.bricks_y = st.bricks_y;
  ClearBrickGrid();
  auto& info = MapInfo();
  for (auto& c : info.RespawnCounts) c = 0;
  for (int y = 0; y < st.bricks_y; ++y)
    for (int x = 0; x < st.bricks_x; ++x) g.MapCells[x][y].code = st.codes[size_t(y) * st.bricks_x + x];
  PrepareBricks();
}

// Without objects from the header or a "sob" section, a map file sets
// NoSpecialObjects and a demo block leaves both flags as they were.
void CommitObjects(const StagedMap& st, bool from_demo) {
  DropShootableLists();
  auto& so = SpecialObjs();
  // The new map may fill fewer slots than the old one, so all are switched off first; a leftover
  // object would otherwise stay active.
  for (auto& o : so.SpecialObjects) o.active = 0;
  if (st.objects_given) {
    so.SpecialObjectMax = st.object_max;
    so.NoSpecialObjects = 0;
  } else if (!from_demo) {
    so.NoSpecialObjects = 1;
  }
  // Moves on only for records that are kept. With 5 declared objects and one outside the map,
  // slots 0 to 3 are filled, slot 4 stays inactive and SpecialObjectMax is still 4.
  int counter = 0;
  // Taken by value, because FitObjectToMap edits the record and the staged map is const.
  for (TSpecialObject rec : st.records)
    if (FitObjectToMap(rec, st.bricks_x, st.bricks_y)) LoadSpecialObject(rec, counter);
}

void CommitLocations(const StagedMap& st) {
  auto& locs = MapInfo().MapLocations;
  // Copies unused slots as well, which removes the names of the previous map.
  for (int i = 0; i <= kMaxMapLocations; ++i) locs[i] = st.locations[i];
  locs[0] = TMapLocation{};
}

void CommitPalette(const StagedMap& st) {
  auto& info = MapInfo();
  info.PaletteTransparent = st.palette_transparent;
  info.PaletteTransColor = st.palette_color;
  info.PaletteStream = st.palette_bmp;
  info.CustomPalette = 1;
  // The call takes no arguments, so the palette fields in MapInfo are all filled in before it.
  WorldToFrame().ReloadPaletteTexture();
}

void StageHeaderAndObjects(const MapData& m, StagedMap& st) {
  st.bricks_x = m.header.width;
  st.bricks_y = m.header.height;
  st.codes = m.grid;
  st.records = m.objects;
  if (m.header.objectcount > 0) {
    st.objects_given = true;
    // A count of 12 gives a highest slot of 11. The test above keeps a count of 0 from wrapping
    // round to 255.
    st.object_max = static_cast<uint8_t>(m.header.objectcount - 1);
  }
}

// The map as a map file's load commits it: the header's grid and objects,
// then each section in file order ("brk" and "sob" replace them). Fails only
// on a "pal" section that does not decompress, or on the "pal" sections
// passing the file's budget; the text says why.
std::string StageMapFile(const MapData& m, StagedMap& st) {
  // The header's data goes in first so that a section found later can replace it.
  StageHeaderAndObjects(m, st);
  // One unpacker serves the whole file, because the budget covers all its "pal" sections together.
  PaletteUnpacker palettes;
  for (const auto& s : m.sections) {
    const std::string_view kind = s.head.kind.View();
    if (kind == "pal") {
      // Each "pal" section unpacks into the same buffer, so the last one decides the palette.
      if (std::string fault = palettes.Unpack(s, st.palette_bmp); !fault.empty()) return fault;
      st.palette = true;
      st.palette_transparent = s.head.transparent;
      st.palette_color = static_cast<uint32_t>(s.head.transcolor);
    } else if (kind == "loc") {
      StageLocations(s, st);
    } else if (kind == "brk") {
      // The reader checked the size against 1..250 and the payload length.
      st.bricks_x = s.head.info1;
      st.bricks_y = static_cast<uint8_t>(s.head.info2);
      st.codes = s.payload;
      // PrepareBricks makes BRICK_EMPTY solid inside the map. Turned into 0 here, such cells of a
      // "brk" grid are open instead, unlike those of a header grid.
      for (auto& c : st.codes)
        if (c == BRICK_EMPTY) c = 0;
      st.preview_valid = 0;
    } else if (kind == "sob") {
      // A "sob" section with a count of 0 keeps the header's objects, yet still marks the preview
      // as invalid.
      if (s.head.info1 > 0) {
        st.records = DecodeObjectSection(s);
        st.objects_given = true;
        st.object_max = static_cast<uint8_t>(s.head.info1 - 1);
      }
      st.preview_valid = 0;
    }
  }
  return {};
}

}  // namespace

// Both separators count on any platform. A path that ends in one gives an empty name.
std::string PathFileName(const std::string& path) {
  const size_t cut = path.find_last_of("/\\");
  return cut == std::string::npos ? path : path.substr(cut + 1);
}

bool LoadBrickPalette(std::string_view name, bool transparent, uint32_t color) {
  // Only the file-name part is used, so the name cannot leave the folder.
  const std::string file = PathFileName(std::string(name));
  const auto& dirs = MapSearch();
  std::optional<std::string> found;
  if (IsSafeRelativeName(file) && file != "." && file != "..") {
    // The game directory is asked first, so its picture takes the place of one with the same name
    // in the base directory.
    if (!dirs.GameDir.empty()) found = ResolveName(dirs.GameDir, "custom/" + file);
    if (!found && !dirs.BaseDir.empty()) found = ResolveName(dirs.BaseDir, "custom/" + file);
  }
  std::string bytes;
  auto& info = MapInfo();
  if (!found || !ReadWholeFile(*found, bytes, kMaxPaletteBytes)) {
    // A failed load also turns off the custom palette used so far.
    info.CustomPalette = 0;
    ConsolePrint("Loading brickpallette: \\custom\\" + file);
    ConsolePrint("failed.");
    return false;
  }
  ConsolePrint("^3Loading brickpallette: ^5" + file + (transparent ? " ^7 (transparent)" : ""));
  // Serves just as a carrier for the palette fields that CommitPalette reads; the rest keeps its
  // defaults.
  StagedMap st;
  st.palette_bmp.assign(bytes.begin(), bytes.end());
  st.palette_transparent = transparent ? 1 : 0;
  st.palette_color = color;
  CommitPalette(st);
  return true;
}

bool LoadMap(const std::string& path) {
  if (!FileExists(path)) {
    // A missing file is only printed: there is no message box and no EndGame, so the current game
    // goes on. A file that exists but cannot be read takes the full refusal below.
    PrintRefusal("^1Could not find map " + path);
    return false;
  }
  std::string bytes;
  if (!ReadWholeFile(path, bytes, kMaxMapFileSize)) {
    Refuse("^1Could not read map " + path, "Error loading map", PathFileName(path) + " is not VRL map", "", true);
    return false;
  }
  return LoadMapFromBytes(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size(), path);
}

bool LoadMapFromBytes(const uint8_t* data, size_t size, const std::string& path) {
  const std::string file = PathFileName(path);
  ByteReader r(data, size);
  MapData m;
  const MapReadResult res = ReadMapFile(r, MapReader::kGame, m);
  // Returns false so that a caller can report and leave in one statement.
  auto damaged = [&](const std::string& detail) {
    Refuse("^1Could not load map " + path + ": " + detail, "Error loading map", file + " is damaged", detail, true);
    return false;
  };
  switch (res.error) {
    case MapFileError::kNone:
      break;
    case MapFileError::kBadMagic:
      Refuse(path + " is not VRL map", "Error loading map", file + " is not VRL map", "", true);
      return false;
    case MapFileError::kBadVersion: {
      const std::string v = std::to_string(res.version);
      Refuse(" incorrect map version (" + v + ") at the " + file + ". Only version 3,4 supported.",
             "Incorrect map version", "Incorrect " + file + " version (" + v + ")", "Only version 3, 4 supported.",
             false);
      return false;
    }
    default:
      return damaged(res.detail);
  }

  StagedMap st;
  // The last point at which the map can be refused; from here on the shared state is changed.
  if (const std::string fault = StageMapFile(m, st); !fault.empty()) return damaged(fault);

  // The whole file is good: commit.
  auto& info = MapInfo();
  info.MapCrc = MapContentCrc32(data, size);
  CommitLocations(st);
  auto& vars = Vars();
  // A background of 0 in the header means no wish of its own, so the current one stays.
  if (vars.allowmapschangebg != 0 && m.header.background > 0) vars.bg = m.header.background;
  info.MapTitle = m.header.title.View();
  info.MapBackground = m.header.background;
  info.MapPath = path;
  // Cuts the five characters of ".mapa": "arena.mapa" becomes "arena". A name shorter than five
  // characters gives an empty one.
  info.MapFileName = file.size() >= 5 ? std::string_view(file).substr(0, file.size() - 5) : std::string_view();
  info.MapAuthor = m.header.author.View();
  CommitGrid(st);
  info.MapPreviewValid = st.preview_valid;
  PrintState().quiet_output = 0;
  CommitObjects(st, false);
  // A map without a "pal" section must not keep the last map's palette. CommitPalette sets the
  // flag again when there is one.
  info.CustomPalette = 0;
  if (st.palette) CommitPalette(st);

  // The kinds are judged last, because the checks read the live grid, respawn counts and object
  // table.
  bool trix_end = false;
  const auto& so = SpecialObjs();
  for (const auto& o : so.SpecialObjects)
    if (o.active == 1 && o.objtype == SOBJ_AREA_TRICKARENA_END) trix_end = true;
  info.MapKindFlags[0] = trix_end ? 1 : 0;
  info.MapKindFlags[1] = IsCtfMap() ? 1 : 0;
  info.MapKindFlags[2] = IsDomMap() ? 1 : 0;
  return true;
}

// Leaves out untouched unless it returns true, and reports no refusal of its own to the player.
bool ReadMapFileFacts(const std::string& path, MapKindFacts& out) {
  std::string bytes;
  if (!ReadWholeFile(path, bytes, kMaxMapFileSize)) return false;
  ByteReader r(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size());
  MapData m;
  if (!ReadMapFile(r, MapReader::kGame, m).Ok()) return false;
  StagedMap st;
  if (!StageMapFile(m, st).empty()) return false;
  // The objects the load would enter: those inside the map, of a known type.
  bool trix_end = false;
  for (TSpecialObject rec : st.records)
    if (FitObjectToMap(rec, st.bricks_x, st.bricks_y) && rec.objtype == SOBJ_AREA_TRICKARENA_END) trix_end = true;
  // MapFactsOf reads width * height codes without a check, so a short grid is turned away here.
  if (st.codes.size() < static_cast<size_t>(st.bricks_x) * st.bricks_y) return false;
  out = MapFactsOf(st.codes.data(), st.bricks_x, st.bricks_y, trix_end);
  return true;
}

bool LoadDemoMap(ByteReader& stream, const std::string& path) {
  const std::string file = PathFileName(path);
  // A second reader over the same bytes does the work, so the caller's stream stays where it was
  // if the block is refused.
  ByteReader r(stream.Data(), stream.Size());
  r.Seek(stream.Pos());
  MapData m;
  const MapReadResult res = ReadMapFile(r, MapReader::kDemo, m);
  auto not_demo = [&](const std::string& line) {
    Refuse(line, "Error loading demo", file + " is not VRL demo", "or file corrupted.", true);
    return false;
  };
  switch (res.error) {
    case MapFileError::kNone:
      break;
    case MapFileError::kBadMagic:
      return not_demo(path + " is not VRL demo");
    case MapFileError::kBadVersion: {
      const std::string v = std::to_string(res.version);
      Refuse("incorrect demo version (" + v + "). Only versions 3-7 supported.", "Incorrect demo version",
             "incorrect demo version (" + v + ").", "Only versions 3-7 supported.", false);
      return false;
    }
    default:
      return not_demo("^1Could not load demo " + path + ": " + res.detail);
  }
  // Checked before the commit, since the value goes straight into the game type variable.
  if (m.header.gametype > kHighestGameType)
    return not_demo("^1Could not load demo " + path + ": game type " + std::to_string(m.header.gametype) +
                    " is unknown");

  StagedMap st;
  StageHeaderAndObjects(m, st);
  for (const auto& s : m.sections) {
    if (s.head.kind.View() == "pal") {
      if (DecodePaletteSection(s, false, st.palette_bmp) != Bzip2Status::kOk)
        return not_demo("^1Could not load demo " + path + ": section \"pal\" is too large");
      st.palette = true;
      st.palette_transparent = s.head.transparent;
      st.palette_color = static_cast<uint32_t>(s.head.transcolor);
    } else {
      // Whatever is not "pal" is taken as locations, so the reader's demo mode must yield no other
      // kind.
      StageLocations(s, st);
    }
  }

  // Commit; MapFileName, MapPath, MapCrc and MapPreviewValid stay.
  auto& info = MapInfo();
  auto& vars = Vars();
  CommitLocations(st);
  info.DemoVersion = m.header.version;
  // Must be set before CommitGrid, which reaches CollectMapWeapons, and that picks the weapons by
  // game type.
  vars.gametype = m.header.gametype;
  info.MapBackground = m.header.background;
  if (vars.allowmapschangebg != 0 && m.header.background > 0) vars.bg = m.header.background;
  // Applied whether or not the demo changed the background, so a value above 8 from earlier is
  // lowered too.
  vars.bg = std::min<uint8_t>(vars.bg, 8);
  info.MapTitle = m.header.title.View();
  info.MapAuthor = m.header.author.View();
  CommitGrid(st);
  PrintState().quiet_output = 0;
  CommitObjects(st, true);
  // Without a "pal" section the palette state stays as it was; a map file's load clears it.
  if (st.palette) CommitPalette(st);
  // Moves the caller past the map block only now that everything has succeeded.
  stream.Seek(r.Pos());
  return true;
}

}  // namespace vrl
