// The map editor's File commands as a mapper uses them, in the real
// program driven by its input script: a file that is no map is refused
// with its message and the map stays as it was (saved under a new name to
// show it), an old-version map is converted, with the count of walls kept,
// and saved as a map of today's version that the game's reader takes;
// the map properties typed into their dialog are saved with the map, and
// the About message names the program. A file refused at start is never
// written over, and a map packed with palettes is refused within the same
// unpacking budget as the game's.
#include <gtest/gtest.h>

#include <csignal>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "common/byte_io.h"
#include "common/map_file.h"
#include "hostile_map.h"
#include "run_program.h"
#include "run_tessarc.h"
#include "tests/common/old_map_file.h"

namespace {

using vrltest::ProgramRun;

void PutFile(const std::string& path, const std::string& bytes) {
  std::ofstream out(path, std::ios::binary);
  out << bytes;
}

std::string Text(const std::vector<uint8_t>& bytes) { return {bytes.begin(), bytes.end()}; }

// The map the editor starts with: walls along the top row, title "Start".
vrl::MapData StartMap() {
  vrl::MapData m;
  m.header.title = "Start";
  m.header.author = "e2e";
  m.header.width = 20;
  m.header.height = 30;
  m.grid.assign(20 * 30, 0);
  for (int x = 0; x < 20; ++x) m.grid[static_cast<size_t>(x)] = 60;
  return m;
}

// Writes the start map to `path`; false when it could not be coded.
bool PutStartMap(const std::string& path) {
  std::vector<uint8_t> bytes;
  if (!vrl::WriteMapFile(StartMap(), bytes)) return false;
  PutFile(path, Text(bytes));
  return true;
}

// An old-version map: old codes 8, 36 and 240 at (1, 2), (2, 2), (3, 2).
std::string OldMap() {
  vrl::TMapHeader h;
  h.version = 1;
  h.title = "Old Times";
  h.width = 20;
  h.height = 30;
  std::vector<uint8_t> grid(20 * 30, 0);
  grid[2 * 20 + 1] = 8;
  grid[2 * 20 + 2] = 36;
  grid[2 * 20 + 3] = 240;
  return Text(vrltest::OldMapFile(h, grid));
}

// A file name typed key by key into the focused field at `tick`.
std::string Typed(int tick, const std::string& name) {
  std::string lines;
  for (char c : name) {
    const std::string key(1, static_cast<char>(c - 'a' + 'A'));
    lines += std::to_string(tick) + " key down " + key + "\n" + std::to_string(tick + 1) + " key up " + key + "\n";
    tick += 2;
  }
  return lines;
}

std::string Keys(int tick, const char* key) {
  return std::to_string(tick) + " key down " + key + "\n" + std::to_string(tick + 1) + " key up " + key + "\n";
}

// Ctrl (and Shift) with a key.
std::string Chord(int tick, const char* key, bool shift = false) {
  const std::string t = std::to_string(tick);
  std::string s = t + " key down CTRL\n";
  if (shift) s += t + " key down SHIFT\n";
  s += Keys(tick + 1, key);
  if (shift) s += std::to_string(tick + 3) + " key up SHIFT\n";
  return s + std::to_string(tick + 3) + " key up CTRL\n";
}

vrl::MapData ReadBack(const std::string& path, const std::string& log) {
  const std::string bytes = vrltest::ReadFile(path);
  vrl::ByteReader r(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size());
  vrl::MapData m;
  EXPECT_TRUE(vrl::ReadMapFile(r, vrl::MapReader::kGame, m).Ok()) << path << "\n" << log;
  return m;
}

TEST(TessarcCommands, ARefusedOpenKeepsTheMapAndAConvertedOldMapIsSavedAsToday) {
  vrltest::TempDir dir;
  const std::string home = vrltest::CopyBase(dir);
  ASSERT_TRUE(PutStartMap(dir / "start.mapa"));
  PutFile(dir / "bad", std::string(400, 'x'));
  PutFile(dir / "oldmap", OldMap());

  // The dialogs start in the program's folder (the test's), where the
  // files are; names without an extension get ".mapa" when saved.
  const std::string script =
      // Open "bad": refused; the message box closed with Enter.
      Chord(20, "O") + Typed(40, "bad") + Keys(60, "ENTER") + Keys(90, "ENTER") +
      // Save as "kept": the map as it was before the refused open.
      Chord(110, "S", true) + Chord(130, "A") + Typed(140, "kept") + Keys(160, "ENTER") +
      // Convert "oldmap"; the count of kept walls closed with Enter.
      "190 menu Convert v030,031,031a maps to v037 map\n" + Typed(210, "oldmap") + Keys(230, "ENTER") +
      Keys(260, "ENTER") +
      // Save as "converted".
      Chord(280, "S", true) + Chord(300, "A") + Typed(310, "converted") + Keys(340, "ENTER");
  const ProgramRun run = vrltest::RunTessarc(dir, home, {dir / "start.mapa"}, script, {{"VRL_QUIT_AFTER", "400"}});
  ASSERT_EQ(run.exit_code, 0) << run.out;

  EXPECT_TRUE(run.Has("tessarc: " + dir / "bad is not VRL map")) << run.out;
  const vrl::MapData kept = ReadBack(dir / "kept.mapa", run.out);
  EXPECT_EQ(kept.header.title.Str(), "Start");
  EXPECT_EQ(kept.grid, StartMap().grid);

  EXPECT_TRUE(run.Has("tessarc: Cells of old codes 238..255 kept as walls (code 255): 1")) << run.out;
  const vrl::MapData converted = ReadBack(dir / "converted.mapa", run.out);
  EXPECT_EQ(converted.header.version, 3);
  EXPECT_EQ(converted.header.title.Str(), "Old Times");
  const struct { int x, y, code; } cells[] = {{1, 2, 27}, {2, 2, 54}, {3, 2, 255}, {0, 0, 0}, {4, 2, 0}};
  for (const auto& c : cells) EXPECT_EQ(converted.Code(c.x, c.y), c.code) << c.x << "," << c.y;
  // The old file itself is untouched.
  EXPECT_EQ(vrltest::ReadFile(dir / "oldmap"), OldMap());
}

// The map properties dialog from its menu item, its name and author fields
// reached with Tab and typed over, "OK" by Enter: the saved map carries
// them. The "About" message names the program.
TEST(TessarcCommands, MapPropertiesAreSavedWithTheMapAndAboutNamesTheProgram) {
  vrltest::TempDir dir;
  const std::string home = vrltest::CopyBase(dir);
  ASSERT_TRUE(PutStartMap(dir / "start.mapa"));

  const std::string script =
      // Size x, size y, background, then the name; Tab selects a field's text.
      "20 menu Map properties\n" + Keys(40, "TAB") + Keys(42, "TAB") + Keys(44, "TAB") + Typed(50, "renamed") +
      Keys(70, "TAB") + Typed(72, "mapper") + Keys(90, "ENTER") +
      // The message closed with Enter.
      "110 menu About\n" + Keys(130, "ENTER") +
      // Save as "props".
      Chord(150, "S", true) + Chord(170, "A") + Typed(180, "props") + Keys(200, "ENTER");
  const ProgramRun run = vrltest::RunTessarc(dir, home, {dir / "start.mapa"}, script, {{"VRL_QUIT_AFTER", "260"}});
  ASSERT_EQ(run.exit_code, 0) << run.out;

  const vrl::MapData saved = ReadBack(dir / "props.mapa", run.out);
  EXPECT_EQ(saved.header.title.Str(), "renamed");
  EXPECT_EQ(saved.header.author.Str(), "mapper");
  EXPECT_EQ(saved.grid, StartMap().grid);
  EXPECT_TRUE(run.Has("tessarc: Tessarc. v050")) << run.out;
}

// Started with a file it refuses (a map of a newer version, a map cut
// short, a text file), the editor keeps no name for it: Ctrl+S asks for
// one, as after New, and the refused file stays byte for byte as it was.
TEST(TessarcCommands, AFileRefusedAtStartIsNotWrittenOver) {
  std::vector<uint8_t> map;
  ASSERT_TRUE(vrl::WriteMapFile(StartMap(), map));
  std::string newer = Text(map), cut = Text(map);
  newer[4] = 4;  // the game reads version 4; the editor only 3
  cut.resize(vrl::kMapHeaderSize + 100);
  const struct {
    const char* name;
    std::string bytes;
    std::string message;  // after "tessarc: " + the file's path
  } cases[] = {
      {"newer.mapa", newer, "@incorrect map version (4). Only version 3 supported."},
      {"cut.mapa", cut, ": the file ends inside the brick grid"},
      {"notes.txt", "Notes for the next map:\nwalls of 60, a quad in the middle.\n", " is not VRL map"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    vrltest::TempDir dir;
    const std::string home = vrltest::CopyBase(dir);
    const std::string path = dir / c.name;
    PutFile(path, c.bytes);
    // The refusal's message closed with Enter; Ctrl+S; the save dialog's
    // name typed over.
    const std::string script =
        Keys(20, "ENTER") + Chord(40, "S") + Chord(60, "A") + Typed(70, "fresh") + Keys(90, "ENTER");
    const ProgramRun run = vrltest::RunTessarc(dir, home, {path}, script, {{"VRL_QUIT_AFTER", "150"}});
    ASSERT_EQ(run.exit_code, 0) << run.out;
    const std::string message =
        c.message[0] == '@' ? "tessarc: " + c.message.substr(1) : "tessarc: " + path + c.message;
    EXPECT_TRUE(run.Has(message)) << run.out;
    EXPECT_EQ(vrltest::ReadFile(path), c.bytes);
    // The name asked for holds the editor's empty map.
    ASSERT_TRUE(std::filesystem::exists(dir / "fresh.mapa")) << run.out;
    EXPECT_EQ(ReadBack(dir / "fresh.mapa", run.out).header.title.Str(), "test map");
  }
}

// A map packed with "pal" sections, each unpacking to the largest palette
// (tens of thousands of them), in a folder of its own.
class TessarcBusyMap : public ::testing::Test {
 protected:
  void SetUp() override {
    home_ = vrltest::CopyBase(dir_);
    path_ = dir_ / "busy.mapa";
    ASSERT_GT(vrltest::WriteManyPaletteMap(path_, vrl::kMaxPaletteBytes), 50000u);
  }
  // The line of the refusal, after "tessarc: " and the path.
  static constexpr char kRefusal[] = ": the \"pal\" sections take more than 4194304 bytes of work to unpack";
  vrltest::TempDir dir_;
  std::string home_, path_;
};

// The editor's open does no more unpacking for the whole file than the
// game's loader does, refuses the map with that line, and keeps its empty
// map and no file name.
TEST_F(TessarcBusyMap, IsRefusedWithinOneBudget) {
  const std::string bytes = vrltest::ReadFile(path_);
  // The message closed with Enter; Ctrl+S asks for a name.
  const std::string script =
      Keys(20, "ENTER") + Chord(40, "S") + Chord(60, "A") + Typed(70, "fresh") + Keys(90, "ENTER");
  const ProgramRun run = vrltest::RunTessarc(dir_, home_, {path_}, script, {{"VRL_QUIT_AFTER", "150"}});
  ASSERT_EQ(run.exit_code, 0) << run.out.substr(0, 4000);
  EXPECT_TRUE(run.Has("tessarc: " + path_ + kRefusal)) << run.out.substr(0, 4000);
  EXPECT_EQ(vrltest::ReadFile(path_), bytes);
  EXPECT_EQ(ReadBack(dir_ / "fresh.mapa", run.out).header.title.Str(), "test map");
}

// SIGTERM ends the editor where it stands, without the quit question:
// here while it shows the refusal.
TEST_F(TessarcBusyMap, SigtermEndsTheEditorAtOnce) {
  const std::string log = dir_ / "log.txt";
  // The signal goes once the refusal's line is written (at most a minute
  // is waited for it, a failure bound).
  const std::string cmd = "cd '" + dir_.Path() + "' || exit 9; env QT_QPA_PLATFORM=offscreen VRL_HOME='" + home_ +
                          "' '" + vrltest::BinaryDir() + "/editor/tessarc' '" + path_ + "' </dev/null >'" + log +
                          "' 2>&1 & p=$!; i=0; until grep -q 'bytes of work to unpack' '" + log +
                          "' || [ $i -ge 6000 ]; do sleep 0.01; i=$((i+1)); done; kill -TERM $p; wait $p";
  long peak_kb = 0;
  const int status = vrltest::RunShell(cmd, peak_kb);
  const std::string out = vrltest::ReadFile(log);
  EXPECT_NE(out.find("tessarc: " + path_ + kRefusal), std::string::npos) << out;
  ASSERT_TRUE(WIFEXITED(status)) << status;
  EXPECT_EQ(WEXITSTATUS(status), 128 + SIGTERM) << out;
}

}  // namespace
