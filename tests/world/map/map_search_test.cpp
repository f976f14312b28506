// The map checksum and the searches in the maps trees.
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>

#include "common/map_file.h"
#include "tests/world/fixtures/map_test_support.h"

using namespace vrl;
using vrltest::MapTest;
using vrltest::TestMap;

namespace {

// A bitwise CRC-32 step, written apart from the game's table version.
uint32_t RefCrc(uint32_t c, const std::vector<uint8_t>& bytes) {
  for (uint8_t b : bytes) {
    c ^= b;
    for (int k = 0; k < 8; ++k) c = (c >> 1) ^ (0xEDB88320u & (0u - (c & 1u)));
  }
  return c;
}

uint32_t Crc(const std::vector<uint8_t>& file) { return MapContentCrc32(file.data(), file.size()); }

TestMap Sample() {
  TestMap m = TestMap::Boxed(20, 30).Title("Sample").Code(4, 4, 3).Code(7, 7, 120).Code(8, 8, 54);
  m.Object(SOBJ_TELEPORT, 2, 2, {{6, 5}, {8, 5}}).Object(SOBJ_BUTTON, 3, 3, {{10, 100}});
  return m;
}

void MakeDirs(const std::string& path) { std::filesystem::create_directories(path); }

}  // namespace

TEST(MapChecksum, EqualsAnIndependentComputation) {
  const auto file = Sample().Bytes();
  std::vector<uint8_t> hashed(file.begin() + 154, file.end());  // grid and objects, no sections
  for (size_t i = 0; i < 600; ++i) hashed[i] = std::min<uint8_t>(hashed[i], 54);
  EXPECT_EQ(Crc(file), RefCrc(0xFFFFFFFFu, hashed));
  // Only codes up to 54: the rows are hashed as they are.
  const auto low = TestMap::Boxed(20, 30).Code(3, 3, 20).Bytes();
  EXPECT_EQ(Crc(low), RefCrc(0xFFFFFFFFu, std::vector<uint8_t>(low.begin() + 154, low.end())));
}

TEST(MapChecksum, PlayingContentOnly) {
  const uint32_t base = Crc(Sample().Bytes());
  EXPECT_EQ(Crc(Sample().Bytes()), base);
  // Same checksum: walls above 54, header texts and background, "pal", "loc", other sections.
  EXPECT_EQ(Crc(Sample().Code(7, 7, 255).Code(8, 8, 99).Bytes()), base);
  EXPECT_EQ(Crc(Sample().Title("Other").Author("Else").Background(7).Bytes()), base);
  EXPECT_EQ(Crc(Sample().Palette(std::vector<uint8_t>(100, 1)).Location(1, 1, "a").LocSection().Bytes()), base);
  EXPECT_EQ(Crc(Sample().Section("zzz", {1, 2, 3}).Bytes()), base);
  // Different: one cell, one object word.
  EXPECT_NE(Crc(Sample().Code(4, 4, 2).Bytes()), base);
  EXPECT_NE(Crc(Sample().Code(9, 9, 53).Bytes()), base);
  TestMap moved = TestMap::Boxed(20, 30).Title("Sample").Code(4, 4, 3).Code(7, 7, 120).Code(8, 8, 54);
  moved.Object(SOBJ_TELEPORT, 2, 2, {{6, 5}, {8, 6}}).Object(SOBJ_BUTTON, 3, 3, {{10, 100}});
  EXPECT_NE(Crc(moved.Bytes()), base);
  // Every single byte of the grid and objects counts.
  const auto file = Sample().Bytes();
  for (size_t pos : {154u, 154u + 599u, 754u, 754u + 47u}) {
    auto changed = file;
    changed[pos] ^= 1;
    if (pos < 754 && file[pos] >= 54 && changed[pos] >= 54) continue;
    EXPECT_NE(Crc(changed), base) << pos;
  }
}

TEST(MapChecksum, BrkRowsEnterOncePerByte) {
  const auto plain = TestMap::Boxed(20, 30).Bytes();
  const auto with_brk = TestMap::Boxed(20, 30).Section("brk", {60, 10, 70}, 3, 1).Bytes();
  std::vector<uint8_t> hashed(plain.begin() + 154, plain.end());
  for (auto& c : hashed) c = std::min<uint8_t>(c, 54);
  for (uint8_t b : {54, 10, 70, 54, 10, 70, 54, 10, 54}) hashed.push_back(b);
  EXPECT_EQ(Crc(with_brk), RefCrc(0xFFFFFFFFu, hashed));
  // Width 0 adds nothing; a "sob" section adds its records.
  EXPECT_EQ(Crc(TestMap::Boxed(20, 30).Section("brk", {}, 0, 4).Bytes()), Crc(plain));
  TestMap objs = TestMap::Boxed(20, 30).Object(SOBJ_TRIGGER, 1, 1);
  EXPECT_NE(Crc(TestMap::Boxed(20, 30).SobSection(objs).Bytes()), Crc(plain));
}

TEST(MapChecksum, DamagedDataNeverReadsPastTheEnd) {
  const auto file = Sample().Palette(std::vector<uint8_t>(50, 3)).Bytes();
  for (size_t n = 0; n <= file.size(); ++n) {
    std::vector<uint8_t> cut(file.begin(), file.begin() + n);
    (void)Crc(cut);  // sanitizers watch the reads
  }
  // A cut file hashes the complete rows only.
  std::vector<uint8_t> cut(file.begin(), file.begin() + 154 + 25);
  std::vector<uint8_t> row(file.begin() + 154, file.begin() + 174);
  for (auto& c : row) c = std::min<uint8_t>(c, 54);
  EXPECT_EQ(Crc(cut), RefCrc(0xFFFFFFFFu, row));
  EXPECT_EQ(Crc({}), 0xFFFFFFFFu);
}

TEST_F(MapTest, ChecksumOfFiles) {
  const std::string path = Write(Sample(), "s.mapa");
  EXPECT_EQ(MapCrc32(path), Crc(Sample().Bytes()));
  EXPECT_EQ(MapCrc32(dir_ / "none.mapa"), 0u);
  EXPECT_EQ(LastLine(), "^1CRC32: Could not find map " + (dir_ / "none.mapa"));
  EXPECT_EQ(MapFileCrc32(dir_ / "none.mapa"), 0u);
  EXPECT_EQ(LastLine(), "^1MapCRC32:Cannot open file " + (dir_ / "none.mapa"));
}

TEST_F(MapTest, CollectMapFilesWalksSortedAndRecursively) {
  const std::string maps = dir_ / "maps";
  MakeDirs(maps + "/b_sub/deeper");
  MakeDirs(maps + "/A_sub");
  for (const char* f : {"c.mapa", "B.txt", "a.mapa", "b_sub/x.mapa", "b_sub/deeper/y.mapa", "A_sub/z.mapa"})
    Write(TestMap::Boxed(20, 30), std::string("maps/") + f);
  ASSERT_EQ(::symlink(maps.c_str(), (maps + "/loop").c_str()), 0);  // never followed
  std::vector<std::string> list;
  CollectMapFiles(maps, list);
  EXPECT_EQ(list, (std::vector<std::string>{"a.mapa", "A_sub/z.mapa", "B.txt", "b_sub/deeper/y.mapa", "b_sub/x.mapa",
                                            "c.mapa"}));
  std::vector<std::string> none;
  CollectMapFiles(dir_ / "missing", none);
  EXPECT_TRUE(none.empty());
}

TEST_F(MapTest, SearchesFindMapsInSubfoldersWhateverTheCase) {
  const std::string base = dir_ / "base", game = dir_ / "mod";
  MakeDirs(base + "/Maps/Duel");
  MakeDirs(game + "/maps");
  MapSearch().BaseDir = base;
  Write(Sample(), "base/Maps/Duel/DM1.MAPA");
  Write(Sample().Title("x"), "base/Maps/ctf1.mapa");

  EXPECT_EQ(FindMapByName("dm1.mapa"), MAPSEARCH_FOUND);
  EXPECT_EQ(MapSearch().FoundMapPath, base + "/Maps/Duel/DM1.MAPA");
  EXPECT_EQ(FindMapByName("DM1.mapa"), MAPSEARCH_FOUND);
  EXPECT_EQ(FindMapByName("dm2.mapa"), MAPSEARCH_NOTFOUND);
  EXPECT_TRUE(MapExists("dm1"));
  EXPECT_TRUE(MapExists("Dm1.mapa"));
  EXPECT_FALSE(MapExists("dm1.txt"));
  EXPECT_FALSE(MapExists("dm2"));

  // Names that climb or carry a folder are never found.
  for (const char* bad : {"../base/Maps/ctf1.mapa", "Duel/DM1.MAPA", "/etc/passwd", "..", "", "a\\dm1.mapa"}) {
    EXPECT_EQ(FindMapByName(bad), MAPSEARCH_NOTFOUND) << bad;
    EXPECT_FALSE(MapExists(bad)) << bad;
    EXPECT_EQ(FindMapByNameAndCrc(bad, 0), MAPSEARCH_NOTFOUND) << bad;
  }
}

TEST_F(MapTest, SearchesByNameAndChecksum) {
  const std::string base = dir_ / "base", game = dir_ / "mod";
  MakeDirs(base + "/maps/sub");
  MakeDirs(game + "/maps");
  MapSearch().BaseDir = base;
  const uint32_t crc = Crc(Sample().Bytes());
  const uint32_t other = Crc(Sample().Code(5, 5, 1).Bytes());
  ASSERT_NE(crc, other);
  Write(Sample().Code(5, 5, 1), "base/maps/arena.mapa");
  Write(Sample(), "base/maps/sub/Arena.mapa");

  // Two files of that name; the second has the checksum.
  EXPECT_EQ(FindMapByNameAndCrc("arena.mapa", crc), MAPSEARCH_FOUND);
  EXPECT_EQ(MapSearch().FoundMapPath, base + "/maps/sub/Arena.mapa");
  EXPECT_EQ(FindMapByNameAndCrc("arena.mapa", 12345), MAPSEARCH_BADCRC);
  EXPECT_EQ(FindMapByNameAndCrc("nothere.mapa", crc), MAPSEARCH_NOTFOUND);

  // With a game directory: its file wins for both searches.
  MapSearch().GameDir = game;
  Write(Sample(), "mod/maps/arena.mapa");
  EXPECT_EQ(FindMapByName("arena.mapa"), MAPSEARCH_FOUND);
  EXPECT_EQ(MapSearch().FoundMapPath, game + "/maps/arena.mapa");
  EXPECT_EQ(FindMapByNameAndCrc("arena.mapa", crc), MAPSEARCH_FOUND);
  EXPECT_EQ(MapSearch().FoundMapPath, game + "/maps/arena.mapa");
  EXPECT_EQ(FindMapByNameAndCrcIn(game, "arena.mapa", other), MAPSEARCH_BADCRC);
  // The base directory answers when the game directory has no match.
  EXPECT_EQ(FindMapByNameAndCrc("arena.mapa", other), MAPSEARCH_FOUND);
  EXPECT_EQ(MapSearch().FoundMapPath, base + "/maps/arena.mapa");
  // A name only in the game directory, with another checksum: not found.
  Write(Sample(), "mod/maps/only.mapa");
  EXPECT_EQ(FindMapByNameAndCrc("only.mapa", other), MAPSEARCH_NOTFOUND);
  EXPECT_EQ(FindMapByNameAndCrcIn(game, "only.mapa", other), MAPSEARCH_BADCRC);

  // The found path loads, and its checksum is the one searched for.
  ASSERT_EQ(FindMapByNameAndCrc("arena.mapa", crc), MAPSEARCH_FOUND);
  ASSERT_TRUE(LoadMap(MapSearch().FoundMapPath));
  EXPECT_EQ(MapInfo().MapCrc, crc);
}
