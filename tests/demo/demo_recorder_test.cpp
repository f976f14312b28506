// Recording on an open map: the stream begins with the map and a snapshot
// of the match (the clock and warm-up, every player, the items present
// stamped 0:0, the doors), then every frame adds the players' changed
// vitals and movement; stopping adds the statistics and the end.
#include "game/demo/demo_recorder.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "common/byte_io.h"
#include "common/file_paths.h"
#include "common/map_file.h"
#include "game/demo/demo_container.h"
#include "game/demo/demo_state.h"
#include "game/demo/record_stream.h"
#include "game/world/map/map_grid.h"
#include "game/world/match/match_start.h"
#include "game/world/match/world_reset.h"
#include "game/world/ports/console_print.h"
#include "game/world/ports/demo_port.h"
#include "game/world/ports/world_services.h"
#include "game/world/state/match_state.h"
#include "tests/common/test_dir.h"
#include "tests/world/players/open_map_fixture.h"

namespace {

class DemoRecorder : public openmap::OpenMapFixture {
 protected:
  void SetUp() override {
    vrl::ResetWorld();
    vrl::ResetDemoState();
    BuildMap(20, 12);
    // The world's own record writers reach the recorder as in the program.
    vrl::DemoPort().Recording = &vrl::IsDemoRecording;
    vrl::DemoPort().WriteRecord = &vrl::WriteRecord;
  }
  void TearDown() override {
    vrl::ResetWorldServices();
    vrl::ResetDemoState();
  }

  // The records written since `from` (a stream position), or from the
  // first record behind the map block.
  static std::vector<vrl::RawRecord> Records(size_t from = 0) {
    const auto& s = vrl::Demo().DemoStream;
    size_t pos = from;
    if (pos == 0) {
      vrl::ByteReader r(s);
      vrl::MapData m;
      EXPECT_TRUE(vrl::ReadMapFile(r, vrl::MapReader::kDemo, m).Ok());
      pos = r.Pos();
    }
    std::vector<vrl::RawRecord> out;
    vrl::RawRecord rec;
    while (vrl::NextRecord(s, pos, rec) == vrl::RecordStep::kRecord) out.push_back(rec);
    EXPECT_EQ(pos, s.size());
    return out;
  }
  static int CountKind(const std::vector<vrl::RawRecord>& records, uint8_t kind) {
    int n = 0;
    for (const auto& r : records) n += r.header.kind == kind;
    return n;
  }
};

TEST_F(DemoRecorder, TheSnapshotHoldsTheClockThePlayersTheItemsAndTheDoors) {
  PlainCell(3, 5, vrl::BRICK_MEGAHEALTH, 0).itemcell = 1;  // present
  auto& taken = PlainCell(4, 5, vrl::BRICK_RED_ARMOR, 0);  // taken
  taken.itemcell = 1;
  taken.countdown = 300;
  auto& door = vrl::SpecialObjs().SpecialObjects[2];
  door.active = 1;
  door.objtype = vrl::SOBJ_DOOR;
  door.target = 1;
  AddPlayer("one", 100, 80, 11);
  AddPlayer("two", 200, 80, 12);
  vrl::MatchFlow().GameSeconds = 42;
  vrl::MatchFlow().GameFrames = 7;
  vrl::Match().warmupleft = 120;

  vrl::StartDemoRecording("snap", "/nonexistent/snap.vdm");
  ASSERT_TRUE(vrl::IsDemoRecording());
  const auto records = Records();
  ASSERT_FALSE(records.empty());
  // The clock and the warm-up come first, stamped with the clock.
  vrl::MapRestartRecord restart;
  ASSERT_EQ(records[0].header.kind, vrl::DDEMO_MAPRESTART);
  ASSERT_TRUE(vrl::DecodeRecord(records[0].payload, records[0].size, restart));
  EXPECT_EQ(restart.seconds, 42);
  EXPECT_EQ(restart.frames, 7);
  EXPECT_EQ(restart.warmup_left, 120);
  EXPECT_EQ(records[0].header.second, 42);
  EXPECT_EQ(CountKind(records, vrl::DDEMO_ADDPLAYER), 2);
  // A local game has no recorder's role.
  EXPECT_EQ(CountKind(records, vrl::DDEMO_RECORDINFO), 0);
  // Only the present item, due at once.
  ASSERT_EQ(CountKind(records, vrl::DDEMO_ITEMRESPAWN), 1);
  for (const auto& r : records)
    if (r.header.kind == vrl::DDEMO_ITEMRESPAWN) {
      vrl::ItemRespawnRecord item;
      ASSERT_TRUE(vrl::DecodeRecord(r.payload, r.size, item));
      EXPECT_EQ(item.column, 3);
      EXPECT_EQ(r.header.second, 0);
      EXPECT_EQ(r.header.frame, 0);
    }
  EXPECT_EQ(CountKind(records, vrl::DDEMO_OBJCHANGESTATE), 1);
}

TEST_F(DemoRecorder, FramesAddOnlyWhatChangedOnEvenFrames) {
  vrl::Tplayer& p = AddPlayer("mover", 100, 80, 5);
  vrl::StartDemoRecording("moves", "/nonexistent/moves.vdm");
  const size_t start = vrl::Demo().DemoStream.size();
  auto& flow = vrl::MatchFlow();
  // First even frame: vitals and state are written once.
  flow.GameFrames = 2;
  vrl::RecordingFrame();
  // Odd frame: nothing, even with a change.
  flow.GameFrames = 3;
  p.health = 50;
  p.x = 130;
  vrl::RecordingFrame();
  auto records = Records(start);
  EXPECT_EQ(CountKind(records, vrl::DDEMO_PLAYERVITALS), 1);
  EXPECT_EQ(CountKind(records, vrl::DDEMO_PLAYERSTATE), 1);
  // Next even frame: the change is written.
  flow.GameFrames = 4;
  vrl::RecordingFrame();
  // And nothing more while nothing changes.
  flow.GameFrames = 6;
  vrl::RecordingFrame();
  records = Records(start);
  EXPECT_EQ(CountKind(records, vrl::DDEMO_PLAYERVITALS), 2);
  EXPECT_EQ(CountKind(records, vrl::DDEMO_PLAYERSTATE), 2);
  EXPECT_EQ(CountKind(records, vrl::DDEMO_PING), 0);
}

// A stop whose file cannot be written keeps recording without the
// statistics and the end it appended; the stop that saves writes them
// once, with the statistics as they stand then.
TEST_F(DemoRecorder, AFailedSaveKeepsRecordingAndTheSavedFileEndsOnce) {
  vrltest::TempDir dir;
  const std::string file = dir / "kept.vdm";
  // A folder where the file should go: the save fails.
  std::filesystem::create_directory(file);
  vrl::Tplayer& p = AddPlayer("keeper", 100, 80, 5);
  AddPlayer("other", 200, 80, 6);
  vrl::StartDemoRecording("kept", file);
  const size_t before = vrl::Demo().DemoStream.size();
  p.mg_shots = 7;
  vrl::StopDemoRecording(4);
  EXPECT_TRUE(vrl::IsDemoRecording());
  EXPECT_EQ(vrl::Demo().DemoStream.size(), before);

  std::filesystem::remove(file);
  p.mg_shots = 9;
  vrl::StopDemoRecording(4);
  ASSERT_FALSE(vrl::IsDemoRecording());
  std::string bytes;
  ASSERT_TRUE(vrl::ReadWholeFile(file, bytes));
  ASSERT_EQ(vrl::UnpackDemoFile(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size(), vrl::Demo().DemoStream),
            vrl::DemoFileError::kNone);
  const auto records = Records();
  ASSERT_EQ(CountKind(records, vrl::DDEMO_PLAYERSTATS), 2);
  ASSERT_EQ(CountKind(records, vrl::DDEMO_GAMEEND), 1);
  EXPECT_EQ(records.back().header.kind, vrl::DDEMO_GAMEEND);
  const auto& first = records[records.size() - 3];
  ASSERT_EQ(first.header.kind, vrl::DDEMO_PLAYERSTATS);
  vrl::PlayerStatsRecord stats;
  ASSERT_TRUE(vrl::DecodeRecord(first.payload, first.size, stats));
  EXPECT_EQ(stats.player, p.dxid);
  EXPECT_EQ(stats.shots_machinegun, 9);
}

// A recording that grows towards the largest stream playback reads is
// stopped and saved while it still fits, so the file plays back instead of
// being refused as too large.
TEST_F(DemoRecorder, ARecordingStopsBeforeItOutgrowsPlayback) {
  AddPlayer("long", 100, 80, 5);
  vrltest::TempDir dir;
  const std::string file = dir / "long.vdm";
  vrl::StartDemoRecording("long", file);
  // A few records, then a long stretch that packs quickly (the stream's
  // bytes matter nothing here, only its size).
  const vrl::PowerupSoonRecord filler{.x = 32, .y = 16};
  for (int i = 0; i < 1000; ++i) vrl::WritePowerupSoonRecord(filler);
  vrl::Demo().DemoStream.resize(vrl::kMaxDemoStreamBytes - (512u << 10));
  vrl::WritePowerupSoonRecord(filler);
  vrl::RecordingFrame();
  EXPECT_FALSE(vrl::IsDemoRecording());
  bool said = false;
  for (size_t i = 0; i < vrl::ConsoleHistorySize(); ++i)
    said |= vrl::ConsoleHistoryLine(i).find("recording stops") != std::string::npos;
  EXPECT_TRUE(said);
  std::string bytes;
  ASSERT_TRUE(vrl::ReadWholeFile(file, bytes));
  std::vector<uint8_t> stream;
  ASSERT_EQ(vrl::UnpackDemoFile(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size(), stream),
            vrl::DemoFileError::kNone);
  EXPECT_LE(stream.size(), vrl::kMaxDemoStreamBytes);
  EXPECT_GT(stream.size(), vrl::kMaxDemoStreamBytes - (1u << 20));
}

}  // namespace
