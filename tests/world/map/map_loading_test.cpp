// Loading maps into the grid: cell attributes, objects, locations, sections,
// the demo block, the item countdown, and every refusal.
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>

#include "common/map_file.h"
#include "game/protocol/sounds.h"
#include "tests/world/fixtures/map_test_support.h"

using namespace vrl;
using vrltest::Log;
using vrltest::MapTest;
using vrltest::TestMap;

namespace {

// 20 x 30 with a bit of everything inside the border.
TestMap Arena() {
  // The drawing serves as a stamp for the top rows: five rows of 20 columns, with no closing wall
  // at the bottom. The map that gets loaded is `full`.
  auto m = TestMap({
      "####################",
      "#P.3...h..E...W..L.#",
      "#..R....B....b..r..#",
      "#...O...a......J...#",
      "#.Q.....y..........#",
  });
  TestMap full = TestMap::Boxed(20, 30);
  full.Title("Arena").Author("Someone");
  const auto d = m.Data();
  // Copies all 20 columns of rows 0 to 4, so the drawing overwrites the box's own border there and
  // has to bring its '#' cells along. Rows 5 to 29 stay as Boxed made them.
  for (int y = 0; y < 5; ++y)
    for (int x = 0; x < 20; ++x) full.Code(x, y, d.Code(x, y));
  // Row 6 lies below the stamped rows 0 to 4, so this cell and the next are not overwritten by the
  // copy above.
  full.Code(5, 6, 45);   // a code without a role
  full.Code(6, 6, 200);  // a wall
  return full;
}

}  // namespace

// One load of Arena() is read cell by cell. The coordinates are column and row in the drawing,
// counted from 0, so moving a letter there means changing the matching Cell(x, y) here.
TEST_F(MapTest, CellAttributesAfterLoading) {
  ASSERT_TRUE(Load(Arena(), "arena.mapa"));
  const auto& g = Grid();
  EXPECT_EQ(g.bricks_x, 20);
  EXPECT_EQ(g.bricks_y, 30);
  // Items.
  EXPECT_EQ(Cell(3, 1).itemcell, 1);
  EXPECT_EQ(Cell(3, 1).solid, 0);
  EXPECT_EQ(Cell(7, 1).itemcell, 1);  // health +5
  // Neutral respawn: erased and marked.
  EXPECT_EQ(Cell(1, 1).code, 0);
  // -1 in the countdown is the mark of a neutral respawn. The code is erased to 0, so this mark is
  // what still tells the cell from plain floor.
  EXPECT_EQ(Cell(1, 1).countdown, -1);
  EXPECT_EQ(Cell(1, 1).itemcell, 0);
  // Team respawns keep their codes.
  EXPECT_EQ(Cell(3, 2).code, BRICK_RESPAWN_RED);
  EXPECT_EQ(Cell(8, 2).code, BRICK_RESPAWN_BLUE);
  EXPECT_EQ(MapInfo().RespawnCounts[RESPAWN_NEUTRAL], 1);
  EXPECT_EQ(MapInfo().RespawnCounts[RESPAWN_RED], 1);
  EXPECT_EQ(MapInfo().RespawnCounts[RESPAWN_BLUE], 1);
  // Empty brick, liquids, jump pad, walls, codes without a role.
  EXPECT_EQ(Cell(10, 1).solid, 1);
  // Away from the border an empty brick keeps its code and is solid. On the border the code is
  // erased, see EmptyBrickOnTheBorderBecomesEmptyAndStaysSolid.
  EXPECT_EQ(Cell(10, 1).code, BRICK_EMPTY);
  EXPECT_EQ(Cell(14, 1).solid, 0);
  EXPECT_EQ(Cell(17, 1).solid, 0);
  EXPECT_EQ(Cell(15, 3).solid, 0);
  EXPECT_EQ(Cell(6, 6).solid, 1);
  EXPECT_EQ(Cell(5, 6).solid, 0);
  EXPECT_EQ(Cell(5, 6).itemcell, 0);
  // 255 is the animation phase of a cell that shows no item. An item that comes back gets phase 0,
  // see ItemCellCountdown.
  EXPECT_EQ(Cell(5, 6).animphase, 255);
  EXPECT_EQ(Cell(13, 2).solid, 0);  // flag base
  // The border ring.
  for (int x = 0; x < 20; ++x) EXPECT_EQ(Cell(x, 29).solid, 1) << x;
  for (int y = 0; y < 30; ++y) EXPECT_EQ(Cell(19, y).solid, 1) << y;
  // An open cell right beside the left wall, so the two loops above cannot pass just because
  // everything came out solid.
  EXPECT_EQ(Cell(1, 2).solid, 0);

  const auto& info = MapInfo();
  EXPECT_EQ(info.MapTitle.Str(), "Arena");
  EXPECT_EQ(info.MapAuthor.Str(), "Someone");
  EXPECT_EQ(info.MapFileName.Str(), "arena");
  EXPECT_EQ(info.MapPath, dir_ / "arena.mapa");
  // The checksum is that of the file on disk, so it has to match what MapFileCrc32 computes from
  // the same path.
  EXPECT_EQ(info.MapCrc, MapFileCrc32(dir_ / "arena.mapa"));
  EXPECT_EQ(info.MapPreviewValid, 1);
  EXPECT_EQ(info.CustomPalette, 0);
  EXPECT_EQ(SpecialObjs().NoSpecialObjects, 1);
  // Weapons present: machinegun always, rocket launcher (3) from the grid.
  EXPECT_EQ(info.MapWeapons[0], 1);
  EXPECT_EQ(info.MapWeapons[3], 1);
  EXPECT_EQ(info.MapWeapons[5], 0);
  // The view and the entrance effect.
  EXPECT_EQ(Vars().cameratype, 0);
  // The view offset is 0 because the map fills the 640 x 480 surface exactly: 20 bricks of 32
  // pixels and 30 bricks of 16.
  EXPECT_EQ(Log().view_x, 0);
  EXPECT_EQ(Log().view_y, 0);
  EXPECT_EQ(Log().brick_starts, 1);
  EXPECT_EQ(Log().brick_resets, 0);
  EXPECT_EQ(Log().stats_hidden, 1);
  EXPECT_TRUE(Log().quiet_lines.empty());
}

// The neutral respawn in column 0 is erased like an inner one, but it gets no -1 in the countdown
// and its cell stays solid. Neither this one nor the red one in row 0 may raise its count, or a
// player could be placed inside the wall.
TEST_F(MapTest, RespawnOnTheBorderIsNotCounted) {
  auto m = TestMap::Boxed(20, 30).Code(0, 5, BRICK_RESPAWN).Code(7, 0, BRICK_RESPAWN_RED);
  ASSERT_TRUE(Load(m));
  EXPECT_EQ(MapInfo().RespawnCounts[RESPAWN_NEUTRAL], 0);
  EXPECT_EQ(MapInfo().RespawnCounts[RESPAWN_RED], 0);
  EXPECT_EQ(Cell(0, 5).code, 0);
  EXPECT_EQ(Cell(0, 5).countdown, 0);
  EXPECT_EQ(Cell(0, 5).solid, 1);
}

// One cell in the left column and one in the bottom row. Their solidity comes from the position on
// the border, since the code is already 0.
TEST_F(MapTest, EmptyBrickOnTheBorderBecomesEmptyAndStaysSolid) {
  ASSERT_TRUE(Load(TestMap::Boxed(20, 30).Code(0, 3, BRICK_EMPTY).Code(4, 29, BRICK_EMPTY)));
  EXPECT_EQ(Cell(0, 3).code, 0);
  EXPECT_EQ(Cell(0, 3).solid, 1);
  EXPECT_EQ(Cell(4, 29).code, 0);
  EXPECT_EQ(Cell(4, 29).solid, 1);
}

// Outside the map there is no cell to point at, so MapCell gives null, while CellSolid and
// CellCode answer as if a wall stood there. Code that walks off the edge is stopped instead of
// finding open floor.
TEST_F(MapTest, CellsOutsideTheMapAreSolid) {
  ASSERT_TRUE(Load(TestMap::Boxed(20, 30)));
  // An open inner cell first, which shows that the answers in the loop depend on the position.
  EXPECT_FALSE(CellSolid(1, 1));
  // (20, 5) and (5, 30) are the first indices past the right and bottom edges. (250, 250) still
  // lies within the 251 x 251 storage but past this map, and 251 is the first index past the
  // storage.
  for (auto [x, y] : {std::pair{-1, 5}, {5, -1}, {20, 5}, {5, 30}, {250, 250}, {251, 0}, {-100000, 100000}}) {
    EXPECT_TRUE(CellSolid(x, y)) << x << "," << y;
    EXPECT_EQ(MapCell(x, y), nullptr);
    EXPECT_GE(CellCode(x, y), BRICK_WALL_FIRST);
  }
  // An item cell outside the map counts as having no item.
  EXPECT_FALSE(ItemCellTick(-1, 0));
}

// InMap answers as the plain rule (0 <= x < bricks_x, 0 <= y < bricks_y,
// both inside the 251 cells of storage) for every size a map may claim and
// indices at both ends, the storage's edge and the int range.
TEST_F(MapTest, InMapAnswersAsThePlainRule) {
  auto& g = Grid();
  // 256 and -256 become 0 when cut to eight bits, and 65535 becomes 255, so a check that narrows
  // the index before comparing would take them for cells inside.
  const int indices[] = {INT32_MIN, -100000, -256, -2,  -1,  0,   1,   2,   19,    20,     29,
                         30,        249,     250,  251, 252, 254, 255, 256, 65535, 100000, INT32_MAX};
  int inside = 0, outside = 0;
  // The sizes go straight into the grid because a file cannot bring them all: the loader refuses 0
  // and anything above 250. 252 and 255 are larger than the storage itself.
  for (int bx : {0, 1, 20, 250, 251, 252, 255})
    for (int by : {0, 1, 30, 251, 255}) {
      g.bricks_x = static_cast<uint8_t>(bx);
      g.bricks_y = static_cast<uint8_t>(by);
      for (int x : indices)
        for (int y : indices) {
          // The last two terms matter for the sizes 252 and 255: with bx = 255 the column 251 is
          // below bx, yet there is no storage for it, so the answer has to be false.
          const bool plain = x >= 0 && y >= 0 && x < bx && y < by && x < kMapCellsMax && y < kMapCellsMax;
          // ASSERT stops at the first mismatch. The loops visit 7 * 5 * 22 * 22 = 16940
          // combinations, and EXPECT could print a message for each of them.
          ASSERT_EQ(InMap(x, y), plain) << bx << "x" << by << " at " << x << "," << y;
          ASSERT_EQ(MapCell(x, y) != nullptr, plain);
          (plain ? inside : outside)++;
        }
    }
  // Both counts are checked so that the comparison is known to have met plenty of true and plenty
  // of false answers.
  EXPECT_GT(inside, 100);
  EXPECT_GT(outside, 1000);
}

// The same slot fields carry different things depending on the type: `dir` is part of a teleport's
// target but a door's open time. Words a type does not use are filled in below on purpose, to show
// that they do not leak into the slot.
TEST_F(MapTest, SpecialObjectsTakeTheirTypeWords) {
  TestMap m = TestMap::Boxed(20, 30);
  // Each pair is the position of a word in the object record and its value. Here 6 ends up in
  // `lenght` and 8 in `dir`, while the 99 at 10 has to be ignored.
  m.Object(SOBJ_TELEPORT, 1, 2, {{6, 5}, {8, 6}, {10, 99}});
  m.Object(0, 3, 3);  // unknown type: dropped, the next takes its slot
  m.Object(SOBJ_DOOR, 4, 4, {{6, 3}, {10, 0}, {12, 7}, {16, 1}, {20, 1}, {18, 9}});
  m.Object(SOBJ_DOOR, 4, 8, {{6, 2}, {10, 40}, {16, 2}});
  m.Object(SOBJ_AREA_PAIN, 5, 5, {{6, 50}, {8, 10}, {12, 3}, {16, 2}, {18, 10}, {20, 2}});
  m.Object(SOBJ_DOORTRIGGER, 6, 6, {{6, 1}, {10, 77}, {14, 7}, {16, 3}});
  m.Object(SOBJ_BUTTON, 7, 7, {{10, 100}, {12, 1}, {14, 7}, {16, 2}, {20, 1}});
  m.Object(11, 1, 1);  // type above 10: dropped
  ASSERT_TRUE(Load(m));
  const auto& so = SpecialObjs();
  EXPECT_EQ(so.NoSpecialObjects, 0);
  // Eight records were written, so 8 - 1 = 7, although six of them survive and fill slots 0 to 5.
  // A loop up to SpecialObjectMax therefore has to look at `active`.
  EXPECT_EQ(so.SpecialObjectMax, 7);  // header count - 1, dropped records included
  const TSpecialObject* s = so.SpecialObjects;
  EXPECT_EQ(s[0].objtype, SOBJ_TELEPORT);
  EXPECT_EQ(s[0].lenght, 5);
  EXPECT_EQ(s[0].dir, 6);
  EXPECT_EQ(s[0].wait, 0);  // not a teleport word: starts at 0
  EXPECT_EQ(s[1].objtype, SOBJ_DOOR);
  EXPECT_EQ(s[1].wait, 100);   // 0 becomes 100
  EXPECT_EQ(s[1].dir, 1);      // doortime
  EXPECT_EQ(s[1].target, 1);   // closed: orientation 1
  // The record held 9 in word 18. Run-time state is not taken from the file.
  EXPECT_EQ(s[1].nowanim, 0);  // run-time word starts at 0
  EXPECT_EQ(s[1].targetname, 7);
  EXPECT_EQ(s[1].aux, 1);
  EXPECT_EQ(s[2].wait, 40);
  EXPECT_EQ(s[2].target, 0);  // orientation 2: open
  EXPECT_EQ(s[3].objtype, SOBJ_AREA_PAIN);
  EXPECT_EQ(s[3].lenght, 50);  // activetime
  // This record left word 10 unset, so the 50 here is the copy of word 6.
  EXPECT_EQ(s[3].wait, 50);    // word 10 holds the active time
  EXPECT_EQ(s[3].dir, 10);
  EXPECT_EQ(s[3].targetname, 3);
  EXPECT_EQ(s[4].objtype, SOBJ_DOORTRIGGER);
  // The 77 in word 10 of the record is not used; a door trigger gets 5 instead.
  EXPECT_EQ(s[4].wait, 5);
  EXPECT_EQ(s[4].target, 7);
  EXPECT_EQ(s[5].objtype, SOBJ_BUTTON);
  // Word 12 of the record was 1, but a button starts out not pressed whatever the file says.
  EXPECT_EQ(s[5].targetname, 0);  // pressed
  EXPECT_EQ(s[5].nowanim, 0);     // glow
  EXPECT_EQ(s[5].orient, 2);      // color
  EXPECT_EQ(s[5].aux, 1);         // shootable
  for (int i = 0; i < 6; ++i) EXPECT_EQ(s[i].active, 1) << i;
  // Slot 6 stays free because the dropped records left no gaps: the survivors were packed from
  // slot 0 on.
  EXPECT_EQ(s[6].active, 0);
}

// An object whose own cell is outside is dropped, while one that starts inside is kept and has its
// target or extent cut to the map. On this 20 x 30 map the last valid target is column 19, row 29.
TEST_F(MapTest, ObjectsOutsideTheMapAreDroppedAndTargetsKeptInside) {
  TestMap m = TestMap::Boxed(20, 30);
  m.Object(SOBJ_TELEPORT, 20, 5);                         // column outside
  m.Object(SOBJ_BUTTON, 5, 30);                           // row outside
  m.Object(SOBJ_TELEPORT, 2, 2, {{6, 999}, {8, 65535}});  // target outside
  m.Object(SOBJ_DOOR, 17, 3, {{6, 10}, {16, 0}});         // runs right past the edge
  m.Object(SOBJ_DOOR, 3, 25, {{6, 10}, {16, 1}});         // runs down past the edge
  m.Object(SOBJ_AREA_TELEPORT, 15, 26, {{8, 300}, {10, 300}, {16, 200}, {20, 200}});
  ASSERT_TRUE(Load(m));
  const TSpecialObject* s = SpecialObjs().SpecialObjects;
  // The two objects before this one were dropped, so the teleport at (2, 2) gets slot 0.
  EXPECT_EQ(s[0].x, 2);
  EXPECT_EQ(s[0].lenght, 19);
  // 65535 ends at the far edge, row 29. Read as a signed 16-bit number it would be -1 and would
  // land on the near edge instead.
  EXPECT_EQ(s[0].dir, 29);
  // The door starts in column 17 and asks for 10 cells; 20 - 17 = 3 fit. The next one starts in
  // row 25, where 30 - 25 = 5 fit.
  EXPECT_EQ(s[1].lenght, 3);
  EXPECT_EQ(s[2].lenght, 5);
  EXPECT_EQ(s[3].dir, 19);
  EXPECT_EQ(s[3].wait, 29);
  // Width and height of the area are cut from its corner (15, 26): 20 - 15 = 5 columns and 30 - 26
  // = 4 rows.
  EXPECT_EQ(s[3].aux, 5);
  EXPECT_EQ(s[3].orient, 4);
  EXPECT_EQ(s[4].active, 0);
}

TEST_F(MapTest, ObjectCountZeroFromFileAndFromDemo) {
  // The trigger brings the flag to 0, the value that the demo load below has to leave alone. The
  // order of the three loads matters.
  ASSERT_TRUE(Load(TestMap::Boxed(20, 30).Object(SOBJ_TRIGGER, 2, 2)));
  EXPECT_EQ(SpecialObjs().NoSpecialObjects, 0);
  // A demo with no objects leaves the flags but clears the slots.
  auto demo = TestMap::Boxed(20, 30).Magic("VDEM", 5).Bytes();
  ByteReader r(demo);
  ASSERT_TRUE(LoadDemoMap(r, "x.vdm"));
  EXPECT_EQ(SpecialObjs().NoSpecialObjects, 0);
  EXPECT_EQ(SpecialObjs().SpecialObjects[0].active, 0);
  // A map file with none sets the flag.
  ASSERT_TRUE(Load(TestMap::Boxed(20, 30)));
  EXPECT_EQ(SpecialObjs().NoSpecialObjects, 1);
}

TEST_F(MapTest, BackgroundFromFileAndDemo) {
  ASSERT_TRUE(Load(TestMap::Boxed(20, 30).Background(12)));
  EXPECT_EQ(Vars().bg, 12);
  EXPECT_EQ(MapInfo().MapBackground, 12);
  // Moves bg away from the 12 of the first load, so the value checked after the demo must come
  // from the demo.
  Vars().bg = 1;
  auto demo = TestMap::Boxed(20, 30).Magic("VDEM", 3).Background(12).Bytes();
  ByteReader r(demo);
  ASSERT_TRUE(LoadDemoMap(r, "d.vdm"));
  // The same 12 that a map file delivers unchanged comes out as 8 from a demo.
  EXPECT_EQ(Vars().bg, 8);
  // Background 0, or the setting off: bg stays.
  Vars().bg = 3;
  ASSERT_TRUE(Load(TestMap::Boxed(20, 30).Background(0)));
  EXPECT_EQ(Vars().bg, 3);
  // The setting governs bg alone: MapBackground still records the 5 from the header below.
  Vars().allowmapschangebg = 0;
  ASSERT_TRUE(Load(TestMap::Boxed(20, 30).Background(5)));
  EXPECT_EQ(Vars().bg, 3);
  EXPECT_EQ(MapInfo().MapBackground, 5);
}

TEST_F(MapTest, SobSectionReplacesTheObjects) {
  TestMap sob = TestMap::Boxed(20, 30);
  sob.Object(SOBJ_TRIGGER, 3, 3, {{14, 4}}).Object(SOBJ_TRIGGER, 4, 4).Object(SOBJ_TRIGGER, 5, 5);
  // The header's teleport has to disappear completely: afterwards slot 0 holds the section's first
  // trigger and the highest index is 3 - 1 = 2.
  TestMap m = TestMap::Boxed(20, 30).Object(SOBJ_TELEPORT, 1, 1).SobSection(sob);
  ASSERT_TRUE(Load(m));
  const auto& so = SpecialObjs();
  EXPECT_EQ(so.SpecialObjectMax, 2);
  EXPECT_EQ(so.SpecialObjects[0].objtype, SOBJ_TRIGGER);
  EXPECT_EQ(so.SpecialObjects[0].target, 4);
  EXPECT_EQ(so.SpecialObjects[2].x, 5);
  // Arena(), which has no such section, loads with 1 here. Once a section replaces the objects the
  // preview no longer counts as valid, and the same goes for a replaced grid.
  EXPECT_EQ(MapInfo().MapPreviewValid, 0);
  // A header without objects and a "sob" section: the section's objects count.
  ASSERT_TRUE(Load(TestMap::Boxed(20, 30).SobSection(sob)));
  EXPECT_EQ(so.NoSpecialObjects, 0);
}

TEST_F(MapTest, BrkSectionReplacesTheGrid) {
  TestMap m = TestMap::Boxed(20, 30).BrkSection({
      "########",
      "#.E..P.#",
      "#......#",
      "########",
  });
  // The 8 x 4 grid of the section takes over both the cells and the size, and respawns are counted
  // from it instead of from the header's grid.
  ASSERT_TRUE(Load(m));
  EXPECT_EQ(Grid().bricks_x, 8);
  EXPECT_EQ(Grid().bricks_y, 4);
  EXPECT_EQ(Cell(2, 1).code, 0);  // code 37 of this section reads as empty
  EXPECT_EQ(Cell(2, 1).solid, 0);
  EXPECT_EQ(MapInfo().RespawnCounts[RESPAWN_NEUTRAL], 1);
  EXPECT_EQ(MapInfo().MapPreviewValid, 0);
  // Column 8 was open floor in the header's 20 columns. It is solid now because it lies past the
  // new width of 8.
  EXPECT_TRUE(CellSolid(8, 1));
}

TEST_F(MapTest, LocationsAndTheNearestName) {
  TestMap m = TestMap::Boxed(20, 30);
  // Locations are given in bricks and looked up in pixels, 32 x 16 to a brick: "first" is at (64,
  // 32), "second" at (192, 32) and "third" at (128, 160).
  m.Location(2, 2, "first").Location(6, 2, "second").Location(4, 10, "third").LocSection();
  ASSERT_TRUE(Load(m));
  EXPECT_EQ(CountLocations(), 3);
  // Location numbers start at 1, so the first one written is found at index 1.
  EXPECT_EQ(MapInfo().MapLocations[1].name.Str(), "first");
  EXPECT_EQ(MapInfo().MapLocations[3].name.Str(), "third");
  // Exactly between the first two (x 128): the lower number wins.
  EXPECT_EQ(GetLocationNameAt(128, 32), "first");
  // One pixel further right the distances are 65 and 63, and "second" is nearer.
  EXPECT_EQ(GetLocationNameAt(129, 32), "second");
  EXPECT_EQ(GetLocationNameAt(128, 160), "third");
  // 0.0 / 0.0 is NaN, which has no order against any distance. The expected answer is the empty
  // name, not one of the three.
  EXPECT_EQ(GetLocationNameAt(0.0 / 0.0, 0), "");
  // The next map without locations clears them.
  ASSERT_TRUE(Load(TestMap::Boxed(20, 30), "other.mapa"));
  EXPECT_EQ(CountLocations(), 0);
  EXPECT_EQ(GetLocationNameAt(128, 32), "");
}

TEST_F(MapTest, PaletteSectionIsDecodedAndKept) {
  std::vector<uint8_t> bmp(5000, 7);
  // One byte that differs from the rest makes a lost or shifted start visible in the comparison of
  // the whole stream.
  bmp[0] = 'B';
  ASSERT_TRUE(Load(TestMap::Boxed(20, 30).Palette(bmp, 0x00FF00FF, 1)));
  EXPECT_EQ(MapInfo().CustomPalette, 1);
  EXPECT_EQ(MapInfo().PaletteTransparent, 1);
  EXPECT_EQ(MapInfo().PaletteTransColor, 0x00FF00FFu);
  EXPECT_EQ(MapInfo().PaletteStream, bmp);
  EXPECT_EQ(Log().palette_reloads, 1);
  // A map file without a palette switches the custom one off. A demo without one does not, see the
  // end of DemoBlockLoads.
  ASSERT_TRUE(Load(TestMap::Boxed(20, 30)));
  EXPECT_EQ(MapInfo().CustomPalette, 0);
}

// The flags are worked out anew on every load, so one map must not inherit them from the one
// before. Index 0 follows the trick arena end, 1 the pair of flag bases, and 2 the three cells of
// code 42.
TEST_F(MapTest, MapKindFlags) {
  ASSERT_TRUE(Load(TestMap::Boxed(20, 30).Object(SOBJ_AREA_TRICKARENA_END, 3, 3)));
  EXPECT_EQ(MapInfo().MapKindFlags[0], 1);
  EXPECT_EQ(MapInfo().MapKindFlags[1], 0);
  auto ctf = TestMap::Boxed(20, 30).Code(2, 2, BRICK_BLUE_FLAG).Code(17, 2, BRICK_RED_FLAG);
  ctf.Code(3, 3, BRICK_RESPAWN_RED).Code(16, 3, BRICK_RESPAWN_BLUE);
  ASSERT_TRUE(Load(ctf));
  EXPECT_EQ(MapInfo().MapKindFlags[0], 0);
  EXPECT_EQ(MapInfo().MapKindFlags[1], 1);
  // Code() changes `ctf` itself, so the map now has one blue and two red bases. Flag 1 needs
  // exactly one red base here, not just at least one.
  ASSERT_TRUE(Load(ctf.Code(5, 5, BRICK_RED_FLAG)));  // two red bases
  EXPECT_EQ(MapInfo().MapKindFlags[1], 0);
  auto dom = TestMap::Boxed(20, 30).Code(2, 2, 42).Code(5, 5, 42).Code(8, 8, 42);
  ASSERT_TRUE(Load(dom));
  EXPECT_EQ(MapInfo().MapKindFlags[2], 1);
}

TEST_F(MapTest, RailArenaHasTheRailgunOnly) {
  // Set before Load because the weapon list is made while loading. In this game type the list
  // ignores the grid: the rocket launcher below does not count, and even the machinegun is
  // missing.
  Vars().gametype = 4;
  ASSERT_TRUE(Load(TestMap::Boxed(20, 30).Code(3, 3, BRICK_ROCKET_LAUNCHER)));
  EXPECT_EQ(MapInfo().MapWeapons[0], 0);
  EXPECT_EQ(MapInfo().MapWeapons[3], 0);
  EXPECT_EQ(MapInfo().MapWeapons[5], 1);
}

TEST_F(MapTest, ViewFitsTheSurface) {
  // 10 x 10 bricks take 320 x 160 pixels, so the map is centred with 160 pixels to spare on the
  // left and 160 at the top.
  ASSERT_TRUE(Load(TestMap::Boxed(10, 10)));
  EXPECT_EQ(Vars().cameratype, 0);
  EXPECT_EQ(Log().view_x, (640 - 320) / 2);
  EXPECT_EQ(Log().view_y, (480 - 160) / 2);
  // 21 * 32 = 672 is wider than 640, while 30 * 16 = 480 still fits. One dimension too large is
  // enough to switch to camera type 1.
  ASSERT_TRUE(Load(TestMap::Boxed(21, 30)));
  EXPECT_EQ(Vars().cameratype, 1);
  // The surface has to be enlarged before the load, which is when the view is chosen. 21 x 31
  // bricks are 672 x 496 pixels and fit into 800 x 600, leaving offsets of 64 and 52.
  Log().surface_w = 800;
  Log().surface_h = 600;
  ASSERT_TRUE(Load(TestMap::Boxed(21, 31)));
  EXPECT_EQ(Vars().cameratype, 0);
  EXPECT_EQ(Log().view_x, (800 - 672) / 2);
  EXPECT_EQ(Log().view_y, (600 - 496) / 2);
  EXPECT_EQ(Log().brick_resets, 1);
}

TEST_F(MapTest, DemoBlockLoads) {
  // Gives the file name and the checksum known values that the demo load then has to keep. A demo
  // block replaces the map but not these.
  ASSERT_TRUE(Load(TestMap::Boxed(20, 30), "kept.mapa"));
  const uint32_t crc = MapInfo().MapCrc;
  std::vector<uint8_t> bmp(300, 9);
  TestMap demo = TestMap::Boxed(25, 30).Magic("VDEM", 6).GameType(3).Title("Recorded");
  demo.Code(5, 5, BRICK_RESPAWN).Object(SOBJ_BUTTON, 3, 3);
  demo.Palette(bmp, 0x10, 1, false).Location(4, 4, "spot").LocSection();
  auto bytes = demo.Bytes();
  // The size is taken before the recording is appended; it marks where the map block ends and the
  // first record begins.
  const size_t block = bytes.size();
  const uint8_t record[] = {0, 1, 0, 48, 7, 0};
  bytes.insert(bytes.end(), std::begin(record), std::end(record));
  bytes.resize(bytes.size() + 40, 0x33);
  ByteReader r(bytes);
  ASSERT_TRUE(LoadDemoMap(r, "demos/match.vdm"));
  // The reader has to stop right behind the block, since whoever plays the demo reads on from
  // there. One byte too many or too few would shift every record.
  EXPECT_EQ(r.Pos(), block);
  // The game type comes from the block itself and replaces the current setting.
  EXPECT_EQ(Vars().gametype, 3);
  EXPECT_EQ(MapInfo().DemoVersion, 6);
  EXPECT_EQ(Grid().bricks_x, 25);
  EXPECT_EQ(Cell(5, 5).countdown, -1);
  EXPECT_EQ(MapInfo().MapTitle.Str(), "Recorded");
  EXPECT_EQ(MapInfo().MapFileName.Str(), "kept");  // file name, path and checksum stay
  EXPECT_EQ(MapInfo().MapCrc, crc);
  EXPECT_EQ(MapInfo().PaletteStream, bmp);
  EXPECT_EQ(MapInfo().CustomPalette, 1);
  EXPECT_EQ(MapInfo().MapLocations[1].name.Str(), "spot");
  EXPECT_EQ(SpecialObjs().SpecialObjects[0].objtype, SOBJ_BUTTON);
  // A demo without a palette keeps the palette state in force.
  auto plain = TestMap::Boxed(20, 30).Magic("VDEM", 3).Bytes();
  ByteReader r2(plain);
  ASSERT_TRUE(LoadDemoMap(r2, "b.vdm"));
  EXPECT_EQ(MapInfo().CustomPalette, 1);
}

TEST_F(MapTest, ItemCellCountdown) {
  ASSERT_TRUE(Load(TestMap::Boxed(20, 30).Code(3, 3, BRICK_SHOTGUN).Code(5, 5, BRICK_QUADDAMAGE)));
  // The server owns the countdown: it counts down and tells the network and the demo. The client
  // part at the end of this test does neither of the first two.
  SetNetworkRole(NetRole::kServer);  // server
  // A countdown of 0 means the item is there, and the tick answers true without any announcement.
  EXPECT_TRUE(ItemCellTick(3, 3));
  Grid().MapCells[3][3].countdown = 2;
  EXPECT_FALSE(ItemCellTick(3, 3));  // 2 -> 1
  EXPECT_TRUE(Log().events.empty());
  // The tick that brings the item back still answers false; the item can be taken from the next
  // tick on. From 2 that makes two false ticks and then a true one.
  EXPECT_FALSE(ItemCellTick(3, 3));  // at 1: announced, counted down to 0
  EXPECT_EQ(Log().events, (std::vector<std::string>{"net-item 3 3", "demo-item 3 3 1"}));
  EXPECT_EQ(Cell(3, 3).animphase, 0);
  EXPECT_TRUE(ItemCellTick(3, 3));

  Log().events.clear();
  // The tick from 51 gives the early warning for a powerup. The network message names the cell,
  // the demo record the pixels: 5 * 32 = 160 and 5 * 16 = 80.
  Grid().MapCells[5][5].countdown = 51;
  EXPECT_FALSE(ItemCellTick(5, 5));
  EXPECT_EQ(Log().events, (std::vector<std::string>{"net-soon 5 5", "demo-soon 160 80"}));
  EXPECT_EQ(Log().sounds, std::vector<int>{SND_POWERUPRESPAWN});
  // Powerups off on the server: never present.
  Vars().sv_powerup = 0;
  // With 0 the item would normally be present, so the false below can only come from sv_powerup
  // being off.
  Grid().MapCells[5][5].countdown = 0;
  EXPECT_FALSE(ItemCellTick(5, 5));
  // A client only reports; the countdown comes from messages.
  Vars().sv_powerup = 1;
  SetNetworkRole(NetRole::kClient);
  Log().events.clear();
  Grid().MapCells[3][3].countdown = 5;
  EXPECT_FALSE(ItemCellTick(3, 3));
  // The countdown stays at 5: a client that counted by itself would run ahead of the server's
  // messages.
  EXPECT_EQ(Cell(3, 3).countdown, 5);
  Grid().MapCells[3][3].countdown = 1;
  EXPECT_FALSE(ItemCellTick(3, 3));
  // At 1 the client writes the demo record alone. There is no "net-item" event, as sending that is
  // the server's part.
  EXPECT_EQ(Log().events, std::vector<std::string>{"demo-item 3 3 1"});
}

// ---- Refusals: the message of each, and nothing of the loaded map changes.

namespace {

// A sample of the loaded state, not a full copy: size, two cells, title, first location, checksum
// and first object. A part that is not listed here can change without the refusal test noticing.
struct Snapshot {
  uint8_t bx, by, code11, code55;
  std::string title, loc1;
  uint32_t crc;
  uint8_t obj0;
  uint8_t nospecial;
  // The defaulted comparison covers every member, so a field added here is compared as soon as
  // Take() fills it.
  bool operator==(const Snapshot&) const = default;
};

Snapshot Take() {
  // The values go in by position and have to follow the order of the members. Several are uint8_t,
  // so two swapped neighbours would still compile.
  return Snapshot{Grid().bricks_x,
                  Grid().bricks_y,
                  Grid().MapCells[1][1].code,
                  Grid().MapCells[5][5].code,
                  MapInfo().MapTitle.Str(),
                  MapInfo().MapLocations[1].name.Str(),
                  MapInfo().MapCrc,
                  SpecialObjs().SpecialObjects[0].objtype,
                  SpecialObjs().NoSpecialObjects};
}

// What a refusal shows: the console line (empty: any line starting with
// `line_prefix`), the box, the error sound and the end of the game.
struct Refusal {
  // `line` may contain "{path}", which the map test replaces with the real path. With an empty
  // `line` the second box line is not compared either.
  std::string line, title, box1, box2;
  bool sound;
};

// Besides checking, it resets the counters, the sounds and the box at the end, so that the next
// case of a loop starts from zero and again expects exactly one ended game.
void ExpectRefusal(const Refusal& want, const std::string& what, const std::string& line_prefix = {}) {
  if (!want.line.empty()) {
    EXPECT_EQ(vrl::ConsoleHistoryLine(0), want.line) << what;
    EXPECT_EQ(PrintState().message_box_line2, want.box2) << what;
  } else {
    // rfind with position 0 can match at the very start only, so a result of 0 means "starts
    // with". An empty prefix would match any line.
    EXPECT_EQ(vrl::ConsoleHistoryLine(0).rfind(line_prefix, 0), 0u) << what << ": " << vrl::ConsoleHistoryLine(0);
  }
  EXPECT_EQ(PrintState().message_box_shown, 1) << what;
  EXPECT_EQ(PrintState().message_box_title, want.title) << what;
  EXPECT_EQ(PrintState().message_box_line1, want.box1) << what;
  EXPECT_EQ(Log().games_ended, 1) << what;
  EXPECT_TRUE(Log().quiet_lines.empty()) << what;
  EXPECT_EQ(Log().sounds.size(), want.sound ? 1u : 0u) << what;
  Log().games_ended = 0;
  Log().quiet_lines.clear();
  Log().sounds.clear();
  PrintState().message_box_shown = 0;
}

}  // namespace

TEST_F(MapTest, RefusedMapsReportAndChangeNothing) {
  // The good map differs from the bad one below in each sampled field: size, title, the cells (1,
  // 1) and (5, 5), the object and the location. A refused map that got partly in would show up in
  // the snapshot.
  TestMap good = TestMap::Boxed(20, 30).Title("Good").Code(5, 5, 3).Object(SOBJ_DOOR, 2, 2);
  good.Location(1, 1, "home").LocSection();
  ASSERT_TRUE(Load(good, "good.mapa"));
  const Snapshot before = Take();

  const auto base = TestMap::Boxed(30, 30).Title("Bad").Code(1, 1, 7).Bytes();
  // Returns a copy of the bad map with one byte changed, so the cases stay independent. The cases
  // use 147 for the width, 148 for the height and 151 for the object count.
  auto patch = [&](size_t pos, uint8_t v) {
    auto b = base;
    b[pos] = v;
    return b;
  };
  // 8 MB of zeros pack into a very small section, so the refusal has to come from the unpacked
  // size, which is limited to 1048576 bytes.
  std::vector<uint8_t> bomb_bmp(8u << 20, 0);
  MapSectionData bomb;
  ASSERT_TRUE(MakePaletteSection(bomb_bmp, 0, 0, true, bomb));
  // Sections that each unpack to the largest palette, one past the file's
  // budget of four of them; small ones, each counting 64 KB of work, one
  // past the budget; a damaged section before a good one.
  const std::string kPaletteWork = "the \"pal\" sections take more than 4194304 bytes of work to unpack";
  // The budget of 4194304 bytes is four times 1048576, so a fifth full palette exceeds it. It is
  // also 64 * 65536, so 64 small sections use it up exactly and the 65th is one too many.
  MapSectionData full, small;
  ASSERT_TRUE(MakePaletteSection(std::vector<uint8_t>(kMaxPaletteBytes, 0), 0, 0, true, full));
  ASSERT_TRUE(MakePaletteSection(std::vector<uint8_t>(64, 'B'), 0, 0, true, small));
  auto with_pals = [&](std::vector<uint8_t> b, const MapSectionData& pal, int n) {
    // The size is passed separately from the payload, which lets the cases below declare a size
    // that does not match, such as -1.
    for (int i = 0; i < n; ++i) b = vrltest::AppendSection(b, "pal", int32_t(pal.payload.size()), 0, 0, pal.payload);
    return b;
  };
  // The good section comes last, and normally the last palette is the one kept. The file still has
  // to be refused for the damaged one before it.
  const auto garbage_first =
      with_pals(vrltest::AppendSection(base, "pal", 6, 0, 0, {'B', 'Z', 'h', '9', 0, 1}), small, 1);

  // An empty `line` marks cases where just the start of the console message is fixed. Some numbers
  // sit close behind a limit: height 251 follows 250, and 3468 bytes are 51 locations of 68 bytes.
  // The truncated file has 500 bytes, too few for 30 * 30 = 900 cells.
  struct Case {
    const char* what;
    std::vector<uint8_t> bytes;
    Refusal want;
  } cases[] = {
      {"bad magic", TestMap::Boxed(30, 30).Magic("VDEM", 3).Bytes(), "{path} is not VRL map", "Error loading map",
       "bad.mapa is not VRL map", "", true},
      {"version 5", TestMap::Boxed(30, 30).Magic("VMAP", 5).Bytes(),
       " incorrect map version (5) at the bad.mapa. Only version 3,4 supported.", "Incorrect map version",
       "Incorrect bad.mapa version (5)", "Only version 3, 4 supported.", false},
      {"truncated grid", std::vector<uint8_t>(base.begin(), base.begin() + 500),
       "^1Could not load map {path}: the file ends inside the brick grid", "Error loading map", "bad.mapa is damaged",
       "the file ends inside the brick grid", true},
      {"width 0", patch(147, 0), "^1Could not load map {path}: map size 0 x 30 is outside 1..250", "Error loading map",
       "bad.mapa is damaged", "map size 0 x 30 is outside 1..250", true},
      {"height 251", patch(148, 251), "", "Error loading map", "bad.mapa is damaged", "", true},
      {"objects past the end", patch(151, 3), "", "Error loading map", "bad.mapa is damaged", "", true},
      {"brk past the grid", vrltest::AppendSection(base, "brk", 4, 2, 300, {0, 0, 0, 0}), "", "Error loading map",
       "bad.mapa is damaged", "", true},
      {"51 locations", vrltest::AppendSection(base, "loc", 3468, 0, 0, std::vector<uint8_t>(3468, 1)), "",
       "Error loading map", "bad.mapa is damaged", "", true},
      {"pal garbage", vrltest::AppendSection(base, "pal", 6, 0, 0, {'B', 'Z', 'h', '9', 0, 1}),
       "^1Could not load map {path}: section \"pal\" is not a valid bzip2 stream", "Error loading map",
       "bad.mapa is damaged", "section \"pal\" is not a valid bzip2 stream", true},
      {"pal bomb", vrltest::AppendSection(base, "pal", int32_t(bomb.payload.size()), 0, 0, bomb.payload),
       "^1Could not load map {path}: section \"pal\" expands beyond 1048576 bytes", "Error loading map",
       "bad.mapa is damaged", "section \"pal\" expands beyond 1048576 bytes", true},
      {"pal over the file's budget", with_pals(base, full, 5), "^1Could not load map {path}: " + kPaletteWork,
       "Error loading map", "bad.mapa is damaged", kPaletteWork, true},
      {"65 small pal", with_pals(base, small, 65), "^1Could not load map {path}: " + kPaletteWork, "Error loading map",
       "bad.mapa is damaged", kPaletteWork, true},
      {"pal garbage before a good one", garbage_first,
       "^1Could not load map {path}: section \"pal\" is not a valid bzip2 stream", "Error loading map",
       "bad.mapa is damaged", "section \"pal\" is not a valid bzip2 stream", true},
      {"section size negative", vrltest::AppendSection(base, "xyz", -1, 0, 0, {}), "", "Error loading map",
       "bad.mapa is damaged", "", true},
  };
  for (const auto& c : cases) {
    const std::string path = dir_ / "bad.mapa";
    {
      // The inner block closes the stream before LoadMap opens the file; otherwise the last bytes
      // might still be in the buffer and the map would look cut off.
      std::ofstream f(path, std::ios::binary | std::ios::trunc);
      f.write(reinterpret_cast<const char*>(c.bytes.data()), std::streamsize(c.bytes.size()));
    }
    EXPECT_FALSE(LoadMap(path)) << c.what;
    Refusal want = c.want;
    if (auto p = want.line.find("{path}"); p != std::string::npos) want.line.replace(p, 6, path);
    ExpectRefusal(want, c.what, "^1Could not load map " + path + ": ");
    // Checked after every case rather than once at the end, so a failure names the refusal that
    // let something through.
    EXPECT_TRUE(Take() == before) << c.what;
  }
}

// Palette sections may repeat: the last one is kept, and as many as fit
// the file's budget (four of the largest size, or 64 small ones) load.
TEST_F(MapTest, RepeatedPaletteSectionsWithinTheBudgetLoad) {
  std::vector<uint8_t> bytes = TestMap::Boxed(20, 30).Bytes();
  std::vector<uint8_t> last(kMaxPaletteBytes, 0);
  // The last byte is marked in all four palettes and the first byte in the fourth alone. Comparing
  // the stream thus shows that the fourth was kept and that it was unpacked to its very end.
  last.back() = 'L';
  // Four palettes of the largest size use the budget up exactly; the refusal test has the same
  // with five.
  for (int i = 0; i < 4; ++i) {
    if (i == 3) last.front() = 'F';
    MapSectionData pal;
    ASSERT_TRUE(MakePaletteSection(last, 0, 0, true, pal));
    bytes = vrltest::AppendSection(bytes, "pal", int32_t(pal.payload.size()), 0, 0, pal.payload);
  }
  ASSERT_TRUE(LoadMapFromBytes(bytes.data(), bytes.size(), dir_ / "four.mapa"));
  EXPECT_EQ(MapInfo().CustomPalette, 1);
  EXPECT_EQ(MapInfo().PaletteStream, last);  // the fourth, its first byte marked

  std::vector<uint8_t> small_bytes = TestMap::Boxed(20, 30).Bytes();
  for (int i = 0; i < 64; ++i) {
    MapSectionData pal;
    // Each palette is filled with its own number, so the 63 expected below can only come from the
    // last of the 64.
    ASSERT_TRUE(MakePaletteSection(std::vector<uint8_t>(32, static_cast<uint8_t>(i)), 0, 0, true, pal));
    small_bytes = vrltest::AppendSection(small_bytes, "pal", int32_t(pal.payload.size()), 0, 0, pal.payload);
  }
  ASSERT_TRUE(LoadMapFromBytes(small_bytes.data(), small_bytes.size(), dir_ / "small.mapa"));
  EXPECT_EQ(MapInfo().PaletteStream, std::vector<uint8_t>(32, 63));
}

TEST_F(MapTest, MissingMapOnlyPrints) {
  ASSERT_TRUE(Load(TestMap::Boxed(20, 30).Title("Good")));
  // A file that is not there gets a console line and nothing else. The message box is for files
  // that exist but are refused.
  EXPECT_FALSE(LoadMap(dir_ / "nothere.mapa"));
  EXPECT_EQ(LastLine(), "^1Could not find map " + (dir_ / "nothere.mapa"));
  EXPECT_EQ(PrintState().message_box_shown, 0);
  EXPECT_TRUE(Log().quiet_lines.empty());
  EXPECT_EQ(MapInfo().MapTitle.Str(), "Good");
}

TEST_F(MapTest, RefusedDemoBlocks) {
  ASSERT_TRUE(Load(TestMap::Boxed(20, 30).Title("Good")));
  struct Case {
    const char* what;
    std::vector<uint8_t> bytes;
    Refusal want;
  } cases[] = {
      {"map magic", TestMap::Boxed(20, 30).Bytes(), "demos/x.vdm is not VRL demo", "Error loading demo",
       "x.vdm is not VRL demo", "or file corrupted.", true},
      {"version 8", TestMap::Boxed(20, 30).Magic("VDEM", 8).Bytes(),
       "incorrect demo version (8). Only versions 3-7 supported.", "Incorrect demo version",
       "incorrect demo version (8).", "Only versions 3-7 supported.", false},
      {"cut grid",
       [] {
         // 400 bytes cannot hold the 20 * 30 = 600 cells, so the block ends inside the grid.
         auto b = TestMap::Boxed(20, 30).Magic("VDEM", 3).Bytes();
         b.resize(400);
         return b;
       }(),
       "^1Could not load demo demos/x.vdm: the file ends inside the brick grid", "Error loading demo",
       "x.vdm is not VRL demo", "or file corrupted.", true},
      {"game type 200", TestMap::Boxed(20, 30).Magic("VDEM", 3).GameType(200).Bytes(),
       "^1Could not load demo demos/x.vdm: game type 200 is unknown", "Error loading demo", "x.vdm is not VRL demo",
       "or file corrupted.", true},
  };
  for (const auto& c : cases) {
    ByteReader r(c.bytes);
    EXPECT_FALSE(LoadDemoMap(r, "demos/x.vdm")) << c.what;
    // After a refusal the reader stands at the start again, however far the check had come, so the
    // caller finds it as it was handed over.
    EXPECT_EQ(r.Pos(), 0u) << c.what;
    ExpectRefusal(c.want, c.what);
    EXPECT_EQ(MapInfo().MapTitle.Str(), "Good") << c.what;
  }
}

TEST_F(MapTest, BrickPaletteFromTheCustomFolder) {
  const std::string base = dir_ / "base", game = dir_ / "mod";
  // The folder is "Custom" here and "custom" in the other directory, and the file below is
  // "Tiles.bmp" while the request says "tiles.bmp". The lookup has to find them regardless of
  // case.
  std::filesystem::create_directories(base + "/Custom");
  std::filesystem::create_directories(game + "/custom");
  MapSearch().BaseDir = base;
  auto put = [&](const std::string& path, char fill) {
    // The stream is a temporary that closes at the end of the statement, so the file is complete
    // when put() returns. The fill letter later tells which file was read.
    std::ofstream(path, std::ios::binary) << std::string(100, fill);
  };
  put(base + "/Custom/Tiles.bmp", 'b');
  ASSERT_TRUE(LoadBrickPalette("tiles.bmp", true, 0x00FF00FF));
  EXPECT_EQ(LastLine(), "^3Loading brickpallette: ^5tiles.bmp ^7 (transparent)");
  EXPECT_EQ(MapInfo().CustomPalette, 1);
  EXPECT_EQ(MapInfo().PaletteTransparent, 1);
  EXPECT_EQ(MapInfo().PaletteTransColor, 0x00FF00FFu);
  EXPECT_EQ(MapInfo().PaletteStream, std::vector<uint8_t>(100, 'b'));
  EXPECT_EQ(Log().palette_reloads, 1);

  // The game directory's file wins when it has one.
  MapSearch().GameDir = game;
  put(game + "/custom/tiles.bmp", 'g');
  ASSERT_TRUE(LoadBrickPalette("tiles.bmp", false, 0));
  EXPECT_EQ(LastLine(), "^3Loading brickpallette: ^5tiles.bmp");
  EXPECT_EQ(MapInfo().PaletteStream, std::vector<uint8_t>(100, 'g'));

  // Only the file-name part counts: a climbing name cannot leave the folder.
  put(dir_ / "secret.bmp", 's');
  // From either custom folder this path would lead to the file just written, so the failure comes
  // from cutting the name down to "secret.bmp", which neither folder has.
  EXPECT_FALSE(LoadBrickPalette("../../secret.bmp", false, 0));
  // A failure leaves two lines: the older one with the shortened name, then "failed." as the
  // newest.
  EXPECT_EQ(ConsoleHistoryLine(1), "Loading brickpallette: \\custom\\secret.bmp");
  EXPECT_EQ(LastLine(), "failed.");
  // The palette from the load before is switched off by the failed one; it does not stay in force.
  EXPECT_EQ(MapInfo().CustomPalette, 0);
  // Cut down to its last part this is "tiles.bmp" again, which exists. The ".." below has no
  // usable file name left and fails.
  EXPECT_TRUE(LoadBrickPalette("sub/dir/../tiles.bmp", false, 0));
  EXPECT_FALSE(LoadBrickPalette("..", false, 0));
}
