// A demo as long as the game ever recorded plays: a recording's stream is
// stretched to more than 100 MB with copies of its own statistics record
// (one bzip2 stream, as the recorder writes it, made of blocks packed
// apart so the test stays quick), and the program reads it, plays it from
// its start and reaches its end.
#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include "bzip2_blocks.h"
#include "common/byte_io.h"
#include "common/bzip2_codec.h"
#include "common/map_file.h"
#include "run_program.h"
#include "typed_script.h"

namespace {

using vrltest::ProgramRun;

constexpr size_t kRecordHeader = 4;
constexpr size_t kMapRestartRecord = kRecordHeader + 5;
constexpr size_t kPlayerStatsRecord = kRecordHeader + 60;
constexpr size_t kGameEndRecord = kRecordHeader + 1;
constexpr uint8_t kMapRestart = 3, kPlayerStats = 39, kGameEnd = 19;

TEST(VrlLongDemo, AHundredMegabyteStreamPlaysFromItsStartToItsEnd) {
  // A recording of one player, stopped at once: the map block, the clock,
  // the start snapshot, the player's statistics and the end.
  vrltest::TempDir rec_dir;
  const std::string rec_home = vrltest::CopyBase(rec_dir);
  const ProgramRun rec =
      vrltest::RunVrl(rec_dir, rec_home, {"+nosound", "+map", "dm1"},
                      vrltest::FixedClockEnv(vrltest::TypedScript().Write(rec_dir), 30), "record long\nstoprecord\n");
  ASSERT_TRUE(rec.Has("console: Record is stopped.")) << rec.out;
  const std::string file = vrltest::ReadFile(rec_home + "/demos/long.vdm");
  ASSERT_GT(file.size(), 8u);
  std::vector<uint8_t> stream;
  ASSERT_EQ(vrl::Bzip2Decompress(reinterpret_cast<const uint8_t*>(file.data()) + 8, file.size() - 8, 16u << 20, stream),
            vrl::Bzip2Status::kOk);
  vrl::ByteReader r(stream);
  vrl::MapData map;
  ASSERT_TRUE(vrl::ReadMapFile(r, vrl::MapReader::kDemo, map).Ok());
  const size_t first = r.Pos();
  ASSERT_GE(stream.size(), first + kMapRestartRecord + kPlayerStatsRecord + kGameEndRecord);
  ASSERT_EQ(stream[first + 3], kMapRestart);
  const size_t stats = stream.size() - kGameEndRecord - kPlayerStatsRecord;
  ASSERT_EQ(stream[stats + 3], kPlayerStats);
  ASSERT_EQ(stream[stream.size() - kGameEndRecord + 3], kGameEnd);

  // Behind the clock record, the statistics record again and again, with
  // the clock's stamp: it is due at once and names a player who has not
  // joined yet, as a recorder's records of a long match come one by one.
  std::vector<uint8_t> copy(stream.begin() + static_cast<long>(stats),
                            stream.begin() + static_cast<long>(stats + kPlayerStatsRecord));
  for (size_t i = 0; i < 3; ++i) copy[i] = stream[first + i];
  std::vector<uint8_t> piece;
  for (int i = 0; i < 10000; ++i) piece.insert(piece.end(), copy.begin(), copy.end());
  const size_t wanted = 100u << 20;
  const int times = static_cast<int>((wanted - stream.size()) / piece.size() + 1);
  const size_t total = stream.size() + piece.size() * static_cast<size_t>(times);
  vrltest::Bzip2Blocks blocks;
  ASSERT_TRUE(
      blocks.Add(std::vector<uint8_t>(stream.begin(), stream.begin() + static_cast<long>(first + kMapRestartRecord))));
  ASSERT_TRUE(blocks.Add(piece, times));
  ASSERT_TRUE(
      blocks.Add(std::vector<uint8_t>(stream.begin() + static_cast<long>(first + kMapRestartRecord), stream.end())));
  const std::string demo = "VRLDEMO-" + blocks.Stream();
  ASSERT_LT(demo.size(), 1u << 20);

  vrltest::TempDir dir;
  const std::string home = vrltest::CopyBase(dir);
  {
    std::ofstream out(home + "/demos/long.vdm", std::ios::binary);
    out << demo;
  }
  const ProgramRun run = vrltest::RunVrl(dir, home, {"+nosound", "+demo", "long"},
                                         vrltest::FixedClockEnv(vrltest::TypedScript().Write(dir), 60));
  ASSERT_EQ(run.exit_code, 0) << run.out;
  EXPECT_EQ(run.out.find("Could not play demo"), std::string::npos) << run.out;
  EXPECT_TRUE(run.Has("console: Playing demo \"long\". Using demo engine version 7")) << run.out;
  EXPECT_TRUE(run.Has("console: Finished playing demo.")) << run.out;
  EXPECT_GT(total, wanted);
}

}  // namespace
