// Opening and saving maps in the editor: what a saved map holds, what an
// opened map brings, and that a refused file leaves both the map being
// edited and the file on disk as they were.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "common/byte_io.h"
#include "common/file_paths.h"
#include "common/map_file.h"
#include "editor/editor_state.h"
#include "editor/map_io.h"
#include "tests/common/no_file_growth.h"
#include "tests/common/old_map_file.h"
#include "tests/common/test_dir.h"

namespace {

using vrl::MapData;
using vrl::editor::EditorState;

// A map file written with the format's own writer.
std::vector<uint8_t> MapBytes(const std::function<void(MapData&)>& edit = {}) {
  // These defaults are the values the tests below expect after opening: 24 x 31, background 3, one
  // teleport. The name, the author, the size and the background all differ from those of
  // EditedState(), so a field that opening fails to replace shows up.
  MapData m;
  m.header.title = "written map";
  m.header.author = "tester";
  m.header.width = 24;
  m.header.height = 31;
  m.header.background = 3;
  // One byte per cell, width times height, so that the grid agrees with the header; grid_end in
  // the refusal test is worked out from the same 24 * 31.
  m.grid.resize(24 * 31);
  // Every seventh cell is filled and the rest stay empty: i = 0 gives 54, i = 7 gives 61 and i =
  // 399 gives 153, the highest code reached.
  for (size_t i = 0; i < m.grid.size(); ++i) m.grid[i] = static_cast<uint8_t>(i % 7 == 0 ? 54 + i % 100 : 0);
  vrl::TSpecialObject o;
  o.active = 1;
  o.objtype = vrl::SOBJ_TELEPORT;
  o.x = 3;
  o.y = 4;
  o.lenght = 9;
  m.objects.push_back(o);
  // Runs after the defaults are in place, so a caller can add sections or override a field. The
  // test is needed because calling an empty std::function throws.
  if (edit) edit(m);
  std::vector<uint8_t> out;
  // EXPECT and not ASSERT: a gtest ASSERT returns without a value and does not compile in a
  // function that returns a vector.
  EXPECT_TRUE(vrl::WriteMapFile(m, out));
  return out;
}

// Works on its own copy, so the caller's bytes stay whole. The input must not be empty, since
// pop_back on an empty vector is undefined.
std::vector<uint8_t> CutShort(std::vector<uint8_t> b) {
  b.pop_back();
  return b;
}

// A state whose every field differs from a fresh one and from MapBytes().
EditorState EditedState() {
  EditorState s;
  // The whole grid is filled, not just the 40 x 50 map. The codes run from 200 to 249, while
  // MapBytes() writes only 0 and 54 to 153, so a cell left over from this state can't pass for one
  // from the file.
  for (int x = 0; x < vrl::editor::kGridSide; ++x)
    for (int y = 0; y < vrl::editor::kGridSide; ++y) s.Cell(x, y) = static_cast<uint8_t>(200 + (x + y) % 50);
  s.EdMapWidth = 40;
  s.EdMapHeight = 50;
  s.EdMapName = "being edited";
  s.EdMapAuthor = "mapper";
  s.EdBackground = 9;
  s.EdSpecialObjects[7].active = 1;
  s.EdSpecialObjects[7].objtype = vrl::SOBJ_DOOR;
  s.EdLocations[2].used = 1;
  s.EdLocations[2].name = "mid";
  // Both selections point at the entries filled in above, and both differ from the -1 and 0 that a
  // newly opened map must leave.
  s.EdSelectedObject = 7;
  s.EdSelectedLocation = 2;
  return s;
}

// The objects are compared byte for byte over the whole array. Of the locations only the used flag
// of slot 2 is looked at, the one EditedState() sets, so a test that cares about the name checks
// it apart. A field added to EditorState is covered only once it is named here.
bool SameMap(const EditorState& a, const EditorState& b) {
  return a.EdBricks == b.EdBricks && a.EdMapWidth == b.EdMapWidth && a.EdMapHeight == b.EdMapHeight &&
         a.EdMapName == b.EdMapName && a.EdMapAuthor == b.EdMapAuthor && a.EdBackground == b.EdBackground &&
         std::memcmp(a.EdSpecialObjects.data(), b.EdSpecialObjects.data(), sizeof(a.EdSpecialObjects)) == 0 &&
         a.EdLocations[2].used == b.EdLocations[2].used && a.EdSelectedObject == b.EdSelectedObject &&
         a.EdSelectedLocation == b.EdSelectedLocation && a.EdCustomPalette == b.EdCustomPalette;
}

TEST(EditorMapIo, AnOpenedMapReplacesEverythingAndClearsTheWholeGrid) {
  EditorState s = EditedState();
  const std::vector<uint8_t> bytes = MapBytes();
  std::string message;
  // A failed open ends the test here, because each check below would then only repeat the failure.
  ASSERT_TRUE(vrl::editor::OpenMapBytes(s, bytes.data(), bytes.size(), "m.mapa", message)) << message;
  EXPECT_EQ(message, "");
  // The expected cells and object come from reading the same bytes with ReadMapFile, so the
  // formula in MapBytes() isn't repeated here.
  vrl::ByteReader r(bytes);
  MapData file;
  ASSERT_TRUE(vrl::ReadMapFile(r, vrl::MapReader::kEditor, file).Ok());
  EXPECT_EQ(s.EdMapWidth, 24);
  EXPECT_EQ(s.EdMapHeight, 31);
  EXPECT_EQ(s.EdMapName, "written map");
  EXPECT_EQ(s.EdMapAuthor, "tester");
  EXPECT_EQ(s.EdBackground, 3);
  // The loop goes over the whole grid and not just the map. Cell (24, 0), for example, held 224 in
  // the edited state, lies just outside the new map and must now be 0.
  for (int x = 0; x < vrl::editor::kGridSide; ++x)
    for (int y = 0; y < vrl::editor::kGridSide; ++y) {
      const int want = x < 24 && y < 31 ? file.Code(x, y) : 0;  // nothing of the earlier map stays
      ASSERT_EQ(s.Cell(x, y), want) << x << "," << y;
    }
  EXPECT_EQ(s.EdSpecialObjects[0], file.objects[0]);
  // The file carries one object, which lands in slot 0. The door that EditedState() put in slot 7
  // has to be gone.
  for (int i = 1; i < vrl::kSpecialObjectSlots; ++i) EXPECT_EQ(s.EdSpecialObjects[i].active, 0) << i;
  for (const auto& l : s.EdLocations) EXPECT_EQ(l.used, 0);
  // -1 means that no object is being edited. The old index 7 would point at a slot the new map
  // doesn't use.
  EXPECT_EQ(s.EdSelectedObject, -1);
  EXPECT_EQ(s.EdSelectedLocation, 0);
}

TEST(EditorMapIo, RefusedFilesLeaveTheMapAsItWas) {
  const std::vector<uint8_t> good = MapBytes();
  // Each call damages a new copy of the good file, so a row holds one fault and the refusal can be
  // put down to it. The offsets in the rows follow the header's layout: version at 4, width at
  // 147, object count at 151. A change to that layout has to be carried over here.
  auto with = [&](const std::function<void(std::vector<uint8_t>&)>& damage) {
    std::vector<uint8_t> b = good;
    damage(b);
    return b;
  };
  // Offset of the first byte after the cells. One byte less loses the last cell; ten bytes more
  // end the file inside the first object.
  const size_t grid_end = vrl::kMapHeaderSize + 24 * 31;
  const struct {
    const char* name;
    std::vector<uint8_t> bytes;
    std::string message;  // "" : any text naming the file
  } cases[] = {
      {"wrong magic", with([](auto& b) { b[0] = 'X'; }), "bad.mapa is not VRL map"},
      {"version 4", with([](auto& b) { b[4] = 4; }), "incorrect map version (4). Only version 3 supported."},
      {"version 2", with([](auto& b) { b[4] = 2; }), "incorrect map version (2). Only version 3 supported."},
      {"width 0", with([](auto& b) { b[147] = 0; }), ""},
      {"width 251", with([](auto& b) { b[147] = 251; }), ""},
      {"empty file", {}, "bad.mapa is not VRL map"},
      {"a short file of other bytes", {'g', 'a', 'r', 'b', 'a', 'g', 'e'}, "bad.mapa is not VRL map"},
      {"cut inside the header", with([](auto& b) { b.resize(100); }), ""},
      {"cut inside the grid", with([&](auto& b) { b.resize(grid_end - 1); }), ""},
      {"an object count that lies", with([](auto& b) { b[151] = 200; }), ""},
      {"cut inside an object", with([&](auto& b) { b.resize(grid_end + 10); }), ""},
      {"a section head cut short", with([](auto& b) {
         // Only the first four bytes of a section head are added, so the file ends before the head
         // is complete.
         b.insert(b.end(), {3, 'l', 'o', 'c'});
       }),
       ""},
      {"a section longer than the file", CutShort(MapBytes([](MapData& m) {
         // The section is well formed when written. CutShort() then takes off its last byte, so
         // the section claims one byte more than the file still has.
         vrl::TMapLocation l;
         l.used = 1;
         vrl::MapSectionData sec;
         vrl::MakeLocationSection(&l, 1, sec);
         m.sections.push_back(sec);
       })),
       ""},
      {"a palette that is not bzip2", MapBytes([](MapData& m) {
         // A bzip2 stream begins with the letters BZh, so these five bytes can't be unpacked. The
         // header, grid and object before them are valid, which leaves the palette as the reason
         // for the refusal.
         vrl::MapSectionData sec;
         vrl::MakePaletteSection({'B', 'M', 1, 2, 3}, 0, 0, false, sec);
         m.sections.push_back(sec);
       }),
       ""},
      // Each unpacks to the largest palette; the file's budget holds four.
      {"five full palettes", MapBytes([](MapData& m) {
         // Zeros compress to very little, so the file stays small although its palettes unpack to
         // a lot. A check on the file's size alone would not catch it.
         vrl::MapSectionData sec;
         vrl::MakePaletteSection(std::vector<uint8_t>(vrl::kMaxPaletteBytes, 0), 0, 0, true, sec);
         // One such palette is within the limit for a single section; it is the sum over the five
         // copies that goes past the budget.
         m.sections.assign(5, sec);
       }),
       "bad.mapa: the \"pal\" sections take more than 4194304 bytes of work to unpack"},
  };
  for (const auto& c : cases) {
    const std::vector<uint8_t>& bytes = c.bytes;
    // A new state for each row, so that damage done by one refused file can't hide or cause a
    // failure in the next.
    EditorState s = EditedState();
    const EditorState before = s;
    std::string message;
    EXPECT_FALSE(vrl::editor::OpenMapBytes(s, bytes.data(), bytes.size(), "bad.mapa", message)) << c.name;
    // Where the wording is left open, the message must at least name the file. The version
    // messages don't name it, so those rows have to give their text in full.
    if (c.message.empty()) EXPECT_NE(message.find("bad.mapa"), std::string::npos) << c.name << ": " << message;
    else EXPECT_EQ(message, c.message) << c.name;
    EXPECT_TRUE(SameMap(s, before)) << c.name;
  }
}

TEST(EditorMapIo, ASavedMapReadsBackWithItsCellsObjectsLocationsAndPalette) {
  EditorState s;
  // Width and height differ from each other and from the 20 x 30 of a new map, so swapped or
  // defaulted sizes show.
  s.EdMapWidth = 21;
  s.EdMapHeight = 33;
  s.EdMapName = "saved";
  s.EdBackground = 4;
  // A step right adds 3 and a step down adds 1, so (1, 0) is 3 and (0, 1) is 1, and a grid saved
  // with its axes swapped fails. Inside the 21 x 33 map the codes end at 92, in cell (20, 32).
  for (int x = 0; x < vrl::editor::kGridSide; ++x)
    for (int y = 0; y < vrl::editor::kGridSide; ++y) s.Cell(x, y) = static_cast<uint8_t>((x * 3 + y) % 255);
  // The used slots have gaps before and between them on purpose. Saving writes just the used
  // objects in slot order, so 5 and 9 come back as 0 and 1.
  s.EdSpecialObjects[5].active = 1;
  s.EdSpecialObjects[5].objtype = vrl::SOBJ_BUTTON;
  s.EdSpecialObjects[5].wait = 100;
  s.EdSpecialObjects[9].active = 1;
  s.EdSpecialObjects[9].objtype = vrl::SOBJ_DOOR;
  // Locations are packed in the same way, but from slot 1 on: 3 and 7 come back as 1 and 2.
  s.EdLocations[3].used = 1;
  s.EdLocations[3].name = "three";
  s.EdLocations[7].used = 1;
  s.EdLocations[7].x = 5;
  s.EdLocations[7].name = "seven";
  s.EdCustomPalette = 1;
  // A few bytes are enough, since the picture is only compared byte for byte after being
  // compressed and unpacked.
  s.EdPaletteData = {'B', 'M', 9, 8, 7, 6};
  s.EdTransparent = 1;
  s.EdTransColor = 0x00FF00FF;

  vrltest::TempDir dir;
  const std::string path = dir / "saved.mapa";
  std::string message;
  ASSERT_TRUE(vrl::editor::SaveMapFile(s, path, message)) << message;

  std::string bytes;
  ASSERT_TRUE(vrl::ReadWholeFile(path, bytes));
  // Both readers have to accept the file and see the same map in it.
  for (const vrl::MapReader who : {vrl::MapReader::kGame, vrl::MapReader::kEditor}) {
    vrl::ByteReader r(bytes.data(), bytes.size());
    MapData file;
    ASSERT_TRUE(vrl::ReadMapFile(r, who, file).Ok());
    // The sizes are asserted before the loop, as file.Code() is then asked for each cell of a 21 x
    // 33 map. The object count below is asserted for the same reason, before two objects are
    // indexed.
    ASSERT_EQ(file.header.width, 21);
    ASSERT_EQ(file.header.height, 33);
    for (int x = 0; x < 21; ++x)
      for (int y = 0; y < 33; ++y) ASSERT_EQ(file.Code(x, y), s.Cell(x, y));
    ASSERT_EQ(file.objects.size(), 2u);
    EXPECT_EQ(file.objects[0], s.EdSpecialObjects[5]);
    EXPECT_EQ(file.objects[1], s.EdSpecialObjects[9]);
  }

  // Opening over a different edited map makes sure the values checked below come from the file.
  // Location 2, for instance, was "mid" here and must turn into "seven".
  EditorState back = EditedState();
  ASSERT_TRUE(vrl::editor::OpenMapFile(back, path, message)) << message;
  EXPECT_EQ(back.EdMapName, "saved");
  EXPECT_EQ(back.EdBackground, 4);
  EXPECT_EQ(back.EdSpecialObjects[0], s.EdSpecialObjects[5]);
  EXPECT_EQ(back.EdSpecialObjects[1], s.EdSpecialObjects[9]);
  EXPECT_EQ(back.EdLocations[1].name.Str(), "three");
  EXPECT_EQ(back.EdLocations[2].name.Str(), "seven");
  EXPECT_EQ(back.EdLocations[2].x, 5);
  EXPECT_EQ(back.EdLocations[3].used, 0);
  EXPECT_EQ(back.EdCustomPalette, 1);
  EXPECT_EQ(back.EdPaletteData, s.EdPaletteData);
  EXPECT_EQ(back.EdTransparent, 1);
  EXPECT_EQ(back.EdTransColor, 0x00FF00FF);
  // A map with no objects, locations or palette is header and cells only.
  vrl::editor::NewMap(back);
  // The path still holds the longer file saved above, so the exact size checked below also shows
  // that nothing of its tail stays.
  ASSERT_TRUE(vrl::editor::SaveMapFile(back, path, message)) << message;
  ASSERT_TRUE(vrl::ReadWholeFile(path, bytes));
  EXPECT_EQ(bytes.size(), vrl::kMapHeaderSize + 20 * 30);
}

TEST(EditorMapIo, AMapEnlargedAfterOpeningShowsNoEarlierBricks) {
  EditorState s;
  s.EdMapWidth = s.EdMapHeight = 250;
  for (int x = 0; x < 250; ++x)
    for (int y = 0; y < 250; ++y) s.Cell(x, y) = 60;
  const std::vector<uint8_t> small = MapBytes();
  std::string message;
  ASSERT_TRUE(vrl::editor::OpenMapBytes(s, small.data(), small.size(), "small.mapa", message)) << message;
  // Only the size fields change here. Nothing but the opening itself can have emptied the cells
  // outside the small map.
  s.EdMapWidth = s.EdMapHeight = 250;
  // Starts at column 24, the first one past the small map, where each cell held 60 before opening.
  for (int x = 24; x < 250; ++x)
    for (int y = 0; y < 250; ++y) ASSERT_EQ(s.Cell(x, y), 0) << x << "," << y;
  // New clears it as well.
  for (int y = 0; y < 250; ++y) s.Cell(240, y) = 99;
  // Column 240 lies far outside the 20 x 30 map that NewMap() makes, so clearing just the new
  // map's own cells would leave the 99s behind.
  vrl::editor::NewMap(s);
  s.EdMapWidth = 250;
  for (int y = 0; y < 250; ++y) ASSERT_EQ(s.Cell(240, y), 0);
}

TEST(EditorMapIo, AFailedSaveKeepsTheOldFileAndAMissingFileIsNamed) {
  vrltest::TempDir dir;
  const std::string path = dir / "kept.mapa";
  const std::vector<uint8_t> old = MapBytes();
  // The old file is written directly, without the editor's save, so its exact bytes are known for
  // the comparison at the end.
  ASSERT_TRUE(vrl::WriteWholeFile(path, std::string(old.begin(), old.end())));

  EditorState s;
  std::string message;
  // 256 used objects cannot be carried by the format.
  for (auto& o : s.EdSpecialObjects) o.active = 1;
  // The header counts objects in one byte, which ends at 255, so the save has to be refused before
  // the file on disk is touched.
  EXPECT_FALSE(vrl::editor::SaveMapFile(s, path, message));
  EXPECT_NE(message, "");
  // The bytes cannot be written (the disk is full): the save fails, the old
  // file stays whole and no temporary file is left beside it.
  for (auto& o : s.EdSpecialObjects) o.active = 0;
  {
    // The guard is held for this block only, so the file work after it runs without the limit.
    vrltest::NoFileGrowth full;
    EXPECT_FALSE(vrl::editor::SaveMapFile(s, path, message));
  }
  // The message still held the text of the first refusal, so this also shows that the second save
  // replaced it.
  EXPECT_EQ(message, "cannot write " + path);
  // A listing of exactly one name would turn up a temporary file under whatever name it was left.
  EXPECT_EQ(vrl::ListDirectorySorted(dir.Path()), std::vector<std::string>{"kept.mapa"});
  std::string now;
  ASSERT_TRUE(vrl::ReadWholeFile(path, now));
  EXPECT_EQ(now, std::string(old.begin(), old.end()));

  EditorState t = EditedState();
  const EditorState before = t;
  EXPECT_FALSE(vrl::editor::OpenMapFile(t, dir / "none.mapa", message));
  EXPECT_EQ(message, dir / "none.mapa" + " not found.");
  // The path exists but is a directory. It must be refused too, though no particular wording is
  // asked for.
  EXPECT_FALSE(vrl::editor::OpenMapFile(t, dir.Path(), message));
  EXPECT_TRUE(SameMap(t, before));
}

}  // namespace

namespace {

// An old-version map (20 x 30) written record by record: the cells hold
// `codes` from the top-left corner on, then old codes 238..255 from cell
// (0, 10) on, and `objects` follow the grid.
std::vector<uint8_t> OldMapBytes(uint8_t version, const std::vector<uint8_t>& codes,
                                 const std::vector<vrl::TOldSpecialObject>& objects, int object_count) {
  vrl::TMapHeader h;
  h.version = version;
  h.title = "old map";
  h.author = "old mapper";
  h.width = 20;
  h.height = 30;
  h.background = 2;
  // The count is passed apart from the list of objects, so that a test can write a header that
  // doesn't match what follows. It must lie in 0 to 255 to survive the cast.
  h.objectcount = static_cast<uint8_t>(object_count);
  std::vector<uint8_t> grid(20 * 30, 0);
  // The grid is stored row by row, 20 cells each, so codes[i] becomes cell (i, 0) for the first
  // 20. More than 200 codes would run into the cells written next, and more than 600 past the end
  // of the grid.
  std::copy(codes.begin(), codes.end(), grid.begin());
  // Index 10 * 20 + c - 238: code 238 goes to index 200, cell (0, 10), and code 255 to index 217,
  // cell (17, 10), which makes 18 cells.
  for (int c = 238; c <= 255; ++c) grid[static_cast<size_t>(10 * 20 + c - 238)] = static_cast<uint8_t>(c);
  return vrltest::OldMapFile(h, grid, objects);
}

vrl::TOldSpecialObject OldButton() {
  vrl::TOldSpecialObject o;
  o.used = 1;
  o.type = vrl::SOBJ_BUTTON;
  o.pos_x = 5;
  o.pos_y = 6;
  o.word10 = 150;
  // Comes out as the target of the widened object, where the conversion test looks for 7.
  o.byte14 = 7;
  o.byte16 = 2;
  o.byte20 = 1;
  return o;
}

TEST(EditorMapConvert, AnOldMapComesWithTodaysCodesAndObjectsAndNothingOfTheEarlierMap) {
  EditorState s = EditedState();
  // EditedState() sets no palette, so one is added here to show that converting removes it.
  s.EdCustomPalette = 1;
  s.EdPaletteData = {'B', 'M', 1};
  // The ten codes fill (0, 0) to (9, 0). Codes 36 and 237 move up by 18, to 54 and 255. From 238
  // on the sum would be 256 or more and no longer fit a byte, and the table below expects 255 for
  // such cells.
  const std::vector<uint8_t> bytes = OldMapBytes(2, {0, 7, 8, 9, 23, 30, 33, 35, 36, 237}, {OldButton()}, 1);
  std::string message;
  // No count can be -1, so the 18 checked below must have been set by the call.
  int kept = -1;
  ASSERT_TRUE(vrl::editor::ConvertOldMapBytes(s, bytes.data(), bytes.size(), "old.mapa", message, kept)) << message;
  EXPECT_EQ(message, "");
  EXPECT_EQ(kept, 18);  // cells of old codes 238..255
  // The last two rows look for leftovers: (18, 10) is the empty cell just after the run of high
  // codes, and (40, 40) lies outside the 20 x 30 map and held 230 before.
  const struct {
    int x, y, code;
  } cells[] = {{0, 0, 0},  {1, 0, 7},  {2, 0, 27},  {3, 0, 8},    {4, 0, 19},    {5, 0, 37},  {6, 0, 38},
               {7, 0, 34}, {8, 0, 54}, {9, 0, 255}, {0, 10, 255}, {17, 10, 255}, {18, 10, 0}, {40, 40, 0}};
  for (const auto& c : cells) EXPECT_EQ(s.Cell(c.x, c.y), c.code) << c.x << "," << c.y;
  EXPECT_EQ(s.EdMapWidth, 20);
  EXPECT_EQ(s.EdMapHeight, 30);
  EXPECT_EQ(s.EdMapName, "old map");
  EXPECT_EQ(s.EdMapAuthor, "old mapper");
  EXPECT_EQ(s.EdBackground, 2);
  EXPECT_EQ(s.EdSpecialObjects[0], OldButton().Widen());
  // The line above compares against Widen(), so a mistake inside Widen() could pass on both sides.
  // This fixed number would catch one in the target.
  EXPECT_EQ(s.EdSpecialObjects[0].target, 7);
  for (int i = 1; i < vrl::kSpecialObjectSlots; ++i) EXPECT_EQ(s.EdSpecialObjects[i].active, 0) << i;
  // The old format has no locations and no palette: the earlier map's go.
  for (const auto& l : s.EdLocations) EXPECT_EQ(l.used, 0);
  EXPECT_EQ(s.EdCustomPalette, 0);
  EXPECT_TRUE(s.EdPaletteData.empty());
  EXPECT_EQ(s.EdSelectedObject, -1);
  EXPECT_EQ(s.EdSelectedLocation, 0);

  // Saved, it is a map of today's version.
  std::vector<uint8_t> saved;
  // Builds the file's bytes in memory, so this test needs no directory.
  ASSERT_TRUE(vrl::editor::BuildMapFile(s, saved, message)) << message;
  vrl::ByteReader r(saved);
  MapData back;
  ASSERT_TRUE(vrl::ReadMapFile(r, vrl::MapReader::kGame, back).Ok());
  EXPECT_EQ(back.header.version, 3);
  EXPECT_EQ(back.Code(2, 0), 27);
}

TEST(EditorMapConvert, RefusedFilesLeaveTheMapAsItWas) {
  vrltest::TempDir dir;
  const std::vector<uint8_t> good = OldMapBytes(1, {60, 61}, {OldButton()}, 1);
  auto with = [&](const std::function<void(std::vector<uint8_t>&)>& damage) {
    std::vector<uint8_t> b = good;
    damage(b);
    return b;
  };
  const struct {
    const char* name;
    std::vector<uint8_t> bytes;
    std::string message;  // "" : any text naming the file
  } cases[] = {
      {"wrong magic", with([](auto& b) { b[1] = 'X'; }), "old.mapa is not VRL map"},
      {"version 3", with([](auto& b) { b[4] = 3; }), "incorrect map version (3). Im can load only earlier map."},
      {"version 9", with([](auto& b) { b[4] = 9; }), "incorrect map version (9). Im can load only earlier map."},
      {"an object count that lies", OldMapBytes(0, {}, {OldButton()}, 2), ""},
      {"a count of 255 objects and none", OldMapBytes(0, {}, {}, 255), ""},
      {"cut inside the grid", with([](auto& b) { b.resize(vrl::kMapHeaderSize + 100); }), ""},
      {"height 0", with([](auto& b) { b[148] = 0; }), ""},
      {"empty file", {}, "old.mapa is not VRL map"},
      {"a short file of other bytes", {'g', 'a', 'r', 'b'}, "old.mapa is not VRL map"},
  };
  for (const auto& c : cases) {
    EditorState s = EditedState();
    const EditorState before = s;
    std::string message;
    int kept = -1;
    EXPECT_FALSE(vrl::editor::ConvertOldMapBytes(s, c.bytes.data(), c.bytes.size(), "old.mapa", message, kept))
        << c.name;
    if (c.message.empty()) EXPECT_NE(message.find("old.mapa"), std::string::npos) << c.name << ": " << message;
    else EXPECT_EQ(message, c.message) << c.name;
    EXPECT_TRUE(SameMap(s, before)) << c.name;
    // SameMap() compares only the used flag of this location, so its name is checked here.
    EXPECT_EQ(s.EdLocations[2].name.Str(), "mid") << c.name;
  }
  EditorState s = EditedState();
  const EditorState before = s;
  std::string message;
  int kept = 0;
  // The file in this path was never created, so this goes through the path-taking function up to
  // its own refusal.
  EXPECT_FALSE(vrl::editor::ConvertOldMapFile(s, dir / "none.mapa", message, kept));
  EXPECT_EQ(message, dir / "none.mapa" + " not found.");
  EXPECT_TRUE(SameMap(s, before));
}

// A palette marked as set whose picture is missing cannot be compressed:
// the map is saved whole without it, and the mapper is told.
TEST(EditorMapIo, APaletteThatCannotBeCompressedIsLeftOutWithTheMessage) {
  vrltest::TempDir dir;
  EditorState s;
  s.Cell(3, 3) = 60;
  // The flag is set while EdPaletteData stays empty, so there is nothing to compress.
  s.EdCustomPalette = 1;
  // Gives the file one section besides the palette. The count of one below then shows both that
  // locations are still saved and that the palette was left out.
  s.EdLocations[1].used = 1;
  std::string message;
  // The save returns true and yet sets a message: a caller can't take a non-empty message as a
  // sign of failure.
  ASSERT_TRUE(vrl::editor::SaveMapFile(s, dir / "p.mapa", message));
  EXPECT_EQ(message, vrl::editor::kPaletteNotCompressed);
  // Pins the wording itself; the line above would still pass if the constant were changed.
  EXPECT_EQ(std::string(vrl::editor::kPaletteNotCompressed),
            "ERROR: Cannot compress palette file... may be source file does not exists...");
  std::string bytes;
  ASSERT_TRUE(vrl::ReadWholeFile(dir / "p.mapa", bytes));
  vrl::ByteReader r(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size());
  MapData back;
  ASSERT_TRUE(vrl::ReadMapFile(r, vrl::MapReader::kGame, back).Ok());
  ASSERT_EQ(back.sections.size(), 1u);
  EXPECT_EQ(back.sections[0].head.kind.View(), "loc");
  EXPECT_EQ(back.Code(3, 3), 60);
}

}  // namespace
