// The listing of a demo stream: a line on its map, then one line per
// record with its clock, kind and fields; a record out of range is marked,
// and the listing stops where the stream cannot be read further.
#include "game/demo/demo_listing.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "game/demo/demo_map_block.h"
#include "game/protocol/protocol.h"
#include "game/world/map/map_grid.h"
#include "game/world/match/world_reset.h"
#include "tests/world/players/open_map_fixture.h"

namespace {

class DemoListing : public openmap::OpenMapFixture {
 protected:
  void SetUp() override {
    vrl::ResetWorld();
    BuildMap(10, 8);
    vrl::MapInfo().MapTitle = "Listed";
    vrl::WriteDemoMapBlock(stream_);
  }
  template <class R>
  void Add(const R& rec, uint8_t frame, uint16_t second) {
    uint8_t buf[300];
    const size_t n = vrl::EncodeRecord(rec, frame, second, buf);
    ASSERT_GT(n, 0u);
    stream_.insert(stream_.end(), buf, buf + n);
  }
  std::vector<uint8_t> stream_;
};

TEST_F(DemoListing, EachRecordIsOneLineWithItsFields) {
  vrl::SayRecord say;
  say.player = 7;
  say.text = "gg";
  Add(say, 10, 61);
  Add(vrl::PlayerVitalsRecord{.player = 7, .health = -20, .armor = 5, .frags = 3}, 2, 62);
  vrl::GameEndRecord end;
  end.reason = 3;
  Add(end, 4, 62);
  // A reason the layout does not know.
  stream_.insert(stream_.end(), {4, 62, 0, vrl::DDEMO_GAMEEND, 9});
  stream_.insert(stream_.end(), {0, 63, 0, 90, 1, 2});

  const std::vector<std::string> lines = vrl::ListDemoStream(stream_);
  ASSERT_EQ(lines.size(), 6u);
  EXPECT_EQ(lines[0].rfind("map \"Listed\"", 0), 0u) << lines[0];
  EXPECT_NE(lines[0].find("10 x 8"), std::string::npos) << lines[0];
  EXPECT_EQ(lines[1], "61:10 DDEMO_SAY player=7 text=\"gg\"");
  EXPECT_EQ(lines[2], "62:02 DDEMO_PLAYERVITALS player=7 health=-20 armor=5 frags=3");
  EXPECT_EQ(lines[3], "62:04 DDEMO_GAMEEND reason=3");
  EXPECT_EQ(lines[4], "62:04 DDEMO_GAMEEND (out of range: skipped in playback)");
  EXPECT_EQ(lines[5], "stop: unknown record kind 90");
}

TEST_F(DemoListing, AStreamWithoutItsMapSaysSo) {
  const std::vector<uint8_t> not_a_map = {'V', 'M', 'A', 'P', 3, 0};
  const std::vector<std::string> lines = vrl::ListDemoStream(not_a_map);
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_EQ(lines[0].rfind("map block: ", 0), 0u) << lines[0];
}

}  // namespace
