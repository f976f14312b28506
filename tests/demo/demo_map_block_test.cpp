// The head of a recorded stream: the running map in the map file's layout
// under "VDEM", read back by the demo map reader with the records behind it.
#include "game/demo/demo_map_block.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "common/byte_io.h"
#include "common/map_file.h"
#include "game/protocol/protocol.h"
#include "game/world/map/map_grid.h"
#include "game/world/match/world_reset.h"
#include "game/world/state/game_vars.h"
#include "tests/world/players/open_map_fixture.h"

namespace {

// Each test starts from the same 12 by 9 map and the same header values, so what WriteDemoMapBlock
// puts in the stream can be checked against known numbers. The world is reset first, because
// values set before ResetWorld could be lost to it.
class DemoMapBlock : public openmap::OpenMapFixture {
 protected:
  void SetUp() override {
    vrl::ResetWorld();
    BuildMap(12, 9);
    auto& info = vrl::MapInfo();
    info.MapTitle = "Block Test";
    info.MapAuthor = "tester";
    info.MapBackground = 3;
    vrl::Vars().gametype = 2;
  }
};

TEST_F(DemoMapBlock, TheRunningMapReadsBackAsTheDemosMap) {
  // A taken weapon, a neutral respawn point the loader emptied, a red one.
  PlainCell(3, 4, vrl::BRICK_ROCKET_LAUNCHER, 0).countdown = 300;
  // The cell's code is 0 and only the countdown of -1 marks it, so the writer must turn it back
  // into a respawn brick.
  PlainCell(5, 4, 0, 0).countdown = -1;
  PlainCell(6, 4, vrl::BRICK_RESPAWN_RED, 0);
  // Slots 0 and 7 are filled with a gap between them, to show that only active objects are written
  // and that they keep their order.
  auto& objects = vrl::SpecialObjs().SpecialObjects;
  objects[0].active = 1;
  objects[0].objtype = vrl::SOBJ_DOOR;
  objects[0].x = 4;
  objects[0].y = 2;
  objects[0].target = 1;
  objects[7].active = 1;
  objects[7].objtype = vrl::SOBJ_BUTTON;
  objects[7].x = 8;
  objects[7].y = 6;
  auto& loc = vrl::MapInfo().MapLocations[3];
  loc.used = 1;
  loc.x = 2;
  loc.y = 2;
  loc.name = "hall";

  std::vector<uint8_t> stream;
  vrl::WriteDemoMapBlock(stream);
  // Taken before a record is appended, this is the position where the map reader must stop.
  const size_t block = stream.size();
  stream.insert(stream.end(), {0, 0, 0, vrl::DDEMO_WARMUP, 10, 0});

  vrl::ByteReader r(stream);
  vrl::MapData m;
  ASSERT_TRUE(vrl::ReadMapFile(r, vrl::MapReader::kDemo, m).Ok());
  EXPECT_EQ(r.Pos(), block);
  EXPECT_TRUE(m.header.MagicIs("VDEM"));
  EXPECT_EQ(m.header.version, 7);
  EXPECT_EQ(m.header.title.View(), "Block Test");
  EXPECT_EQ(m.header.author.View(), "tester");
  EXPECT_EQ(m.header.width, 12);
  EXPECT_EQ(m.header.height, 9);
  EXPECT_EQ(m.header.background, 3);
  EXPECT_EQ(m.header.gametype, 2);
  EXPECT_EQ(m.header.objectcount, 2);
  for (int y = 0; y < 9; ++y)
    for (int x = 0; x < 12; ++x) {
      // The grid still holds 0 at (5, 4), so that one cell is compared with the respawn code and
      // the others with the grid itself.
      const uint8_t expected = x == 5 && y == 4 ? uint8_t{vrl::BRICK_RESPAWN} : vrl::Grid().MapCells[x][y].code;
      EXPECT_EQ(m.Code(x, y), expected) << x << "," << y;
    }
  ASSERT_EQ(m.objects.size(), 2u);
  EXPECT_EQ(m.objects[0], objects[0]);
  // Slot 7 reads back as entry 1, since the empty slots between are not stored.
  EXPECT_EQ(m.objects[1], objects[7]);
  ASSERT_EQ(m.sections.size(), 1u);
  EXPECT_EQ(m.sections[0].head.kind.View(), "loc");
  const auto locations = vrl::DecodeLocationSection(m.sections[0]);
  ASSERT_EQ(locations.size(), 1u);
  EXPECT_EQ(locations[0].name.View(), "hall");
}

TEST_F(DemoMapBlock, AMapWithoutPaletteOrLocationsHasNoSection) {
  std::vector<uint8_t> stream;
  vrl::WriteDemoMapBlock(stream);
  // One byte per cell gives 108 bytes after the header; a section or an object would make the
  // stream longer.
  EXPECT_EQ(stream.size(), vrl::kMapHeaderSize + 12u * 9u);
}

}  // namespace
