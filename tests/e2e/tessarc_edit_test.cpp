// The map editor as a mapper uses it: started with a map, which it shows at
// once; a brush picked from the right-button menu, a line painted by
// holding Space while the mouse moves, a rectangle filled through a
// selection, the map saved with Ctrl+S; the saved file holds exactly those
// cells for the map reader and the game plays it.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "bmp_pixels.h"
#include "common/byte_io.h"
#include "common/map_file.h"
#include "run_program.h"
#include "run_tessarc.h"
#include "vrl_net_host.h"

namespace {

using vrltest::ProgramRun;

constexpr int kWidth = 20, kHeight = 30;
constexpr uint8_t kRing = 60;
// The view starts with the map's top-left corner at (32, 32).
constexpr int kScroll = 32;
// A failure bound for the network steps, not a pace.
constexpr int kWaitMs = 30000;

void PutFile(const std::string& path, const std::vector<uint8_t>& bytes) {
  std::ofstream out(path, std::ios::binary);
  out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

std::vector<uint8_t> TessarcEditStartMap() {
  vrl::MapData m;
  m.header.title = "Editor Test";
  m.header.author = "e2e";
  m.header.width = kWidth;
  m.header.height = kHeight;
  m.grid.assign(kWidth * kHeight, 0);
  for (int x = 0; x < kWidth; ++x) m.grid[x] = m.grid[(kHeight - 1) * kWidth + x] = kRing;
  for (int y = 0; y < kHeight; ++y) m.grid[y * kWidth] = m.grid[y * kWidth + kWidth - 1] = kRing;
  m.grid[(kHeight - 2) * kWidth + 10] = vrl::BRICK_RESPAWN;
  std::vector<uint8_t> out;
  EXPECT_TRUE(vrl::WriteMapFile(m, out));
  return out;
}

// The script: ticks at which the mapper acts, far enough apart that the
// editor's frames (on their own clock) see every step.
const char kScript[] =
    // Pick the brush from the wall at cell (0, 0): right button, first item.
    "10 move 48 40\n"
    "14 button down 2\n"
    "15 button up 2\n"
    "20 key down DOWNARROW\n21 key up DOWNARROW\n"
    "25 key down ENTER\n26 key up ENTER\n"
    // Paint cells (2, 2) .. (5, 2) with Space held while moving.
    "30 move 64 32\n"
    "34 key down SPACE\n"
    "40 move 32 0\n46 move 32 0\n52 move 32 0\n"
    "58 key up SPACE\n"
    // Select cells (2, 5) .. (4, 7) and fill them.
    "62 move -96 48\n"
    "66 button down 2\n67 button up 2\n"
    "72 key down DOWNARROW\n73 key up DOWNARROW\n"
    "76 key down DOWNARROW\n77 key up DOWNARROW\n"
    "80 key down ENTER\n81 key up ENTER\n"
    "86 move 64 32\n"
    "92 button down 1\n97 button up 1\n"
    "98 key down DOWNARROW\n99 key up DOWNARROW\n"
    "102 key down ENTER\n103 key up ENTER\n"
    // Save.
    "110 key down CTRL\n111 key down S\n112 key up S\n113 key up CTRL\n";

bool Painted(int x, int y) { return (y == 2 && x >= 2 && x <= 5) || (x >= 2 && x <= 4 && y >= 5 && y <= 7); }

// Edits StartMap() with kScript in a tessarc run and returns the run; the
// map is saved over `map_path`.
ProgramRun EditMap(const vrltest::TempDir& dir, const std::string& home, const std::string& map_path) {
  PutFile(map_path, TessarcEditStartMap());
  return vrltest::RunTessarc(dir, home, {map_path}, kScript, {{"VRL_QUIT_AFTER", "130"}, {"VRL_SHOT_TICKS", "5,125"}});
}

// The map the script must give, written by the format's writer (as another
// program might): `title` and, when `changed` is set, one more wall.
std::vector<uint8_t> ExpectedMap(const std::string& title, bool changed) {
  const std::vector<uint8_t> start = TessarcEditStartMap();
  vrl::MapData m;
  m.header.title = title;
  m.header.width = kWidth;
  m.header.height = kHeight;
  m.grid.assign(start.begin() + vrl::kMapHeaderSize, start.end());
  for (int x = 0; x < kWidth; ++x)
    for (int y = 0; y < kHeight; ++y)
      if (Painted(x, y)) m.grid[y * kWidth + x] = kRing;
  if (changed) m.grid[10 * kWidth + 10] = kRing;
  std::vector<uint8_t> out;
  EXPECT_TRUE(vrl::WriteMapFile(m, out));
  return out;
}

TEST(TessarcEdit, PaintsSelectsAndSavesAMapThatTheGamePlays) {
  vrltest::TempDir dir;
  const std::string home = vrltest::CopyBase(dir);
  const std::string map_path = home + "/maps/edited.mapa";
  const std::vector<uint8_t> start = TessarcEditStartMap();
  const ProgramRun run = EditMap(dir, home, map_path);
  ASSERT_EQ(run.exit_code, 0) << run.out;

  // The saved file, read by the game's reader.
  const std::string bytes = vrltest::ReadFile(map_path);
  vrl::ByteReader r(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size());
  vrl::MapData saved;
  ASSERT_TRUE(vrl::ReadMapFile(r, vrl::MapReader::kGame, saved).Ok()) << run.out;
  ASSERT_EQ(saved.header.width, kWidth);
  ASSERT_EQ(saved.header.height, kHeight);
  EXPECT_EQ(saved.header.title.Str(), "Editor Test");
  for (int x = 0; x < kWidth; ++x)
    for (int y = 0; y < kHeight; ++y) {
      const uint8_t before = start[vrl::kMapHeaderSize + y * kWidth + x];
      EXPECT_EQ(saved.Code(x, y), Painted(x, y) ? kRing : before) << x << "," << y << "\n" << run.out;
    }
  EXPECT_EQ(bytes.size(), vrl::kMapHeaderSize + kWidth * kHeight);

  // The view at start showed the map at once, and at the end its paint:
  // a painted cell looks as the unchanged wall cell (8, 29) did at start.
  vrltest::Frame24 first, last;
  ASSERT_TRUE(vrltest::LoadBmp24(home + "/shot5.bmp", first));
  ASSERT_TRUE(vrltest::LoadBmp24(home + "/shot125.bmp", last));
  auto pixel = [](const vrltest::Frame24& f, int x, int y, int dx, int dy) {
    return f.At(kScroll + x * 32 + dx, kScroll + y * 16 + dy);
  };
  const struct {
    const vrltest::Frame24* frame;
    int x, y;
    bool wall;
  } cells[] = {{&first, 10, 29, true}, {&first, 5, 2, false}, {&first, 2, 5, false},
               {&last, 5, 2, true},    {&last, 2, 5, true},   {&last, 2, 7, true}};
  for (const auto& c : cells) {
    int same = 0, samples = 0;
    for (int dy = 2; dy < 14; dy += 5)
      for (int dx = 3; dx < 30; dx += 7) {
        same += pixel(*c.frame, c.x, c.y, dx, dy) == pixel(first, 8, 29, dx, dy);
        ++samples;
      }
    EXPECT_EQ(same, c.wall ? samples : 0) << (c.frame == &first ? "start" : "end") << " cell " << c.x << "," << c.y;
  }

  // The game loads the map as saved and starts it.
  vrltest::TempDir game_dir;
  const ProgramRun game = vrltest::RunVrl(game_dir, home, {"+nosound", "+map", "edited"},
                                          {{"VRL_VIDEO", "null"}, {"VRL_FIXED_CLOCK", "1"}, {"VRL_QUIT_AFTER", "5"}});
  ASSERT_EQ(game.exit_code, 0) << game.out;
  EXPECT_TRUE(game.Has("console: Map reborned (Editor Test)")) << game.out;
}

// Far beyond the map the cursor stays on its last column and row, so Space
// paints the corner cell; Escape puts the view back at 0, 0, where the map
// is drawn from the view's corner.
TEST(TessarcEdit, TheCursorStaysInTheMapAndEscapePutsTheViewBack) {
  vrltest::TempDir dir;
  const std::string home = vrltest::CopyBase(dir);
  const std::string map_path = home + "/maps/small.mapa";
  vrl::MapData m;
  m.header.title = "Small";
  m.header.width = m.header.height = 10;
  m.grid.assign(100, kRing);
  std::vector<uint8_t> bytes;
  ASSERT_TRUE(vrl::WriteMapFile(m, bytes));
  PutFile(map_path, bytes);
  const char script[] =
      "10 move 5000 5000\n14 key down SPACE\n20 key up SPACE\n"
      "30 key down CTRL\n31 key down S\n32 key up S\n33 key up CTRL\n"
      "40 key down ESCAPE\n60 key up ESCAPE\n";
  const ProgramRun run =
      vrltest::RunTessarc(dir, home, {map_path}, script, {{"VRL_QUIT_AFTER", "70"}, {"VRL_SHOT_TICKS", "5,55"}});
  ASSERT_EQ(run.exit_code, 0) << run.out;

  const std::string saved = vrltest::ReadFile(map_path);
  vrl::ByteReader r(reinterpret_cast<const uint8_t*>(saved.data()), saved.size());
  vrl::MapData back;
  ASSERT_TRUE(vrl::ReadMapFile(r, vrl::MapReader::kGame, back).Ok()) << run.out;
  for (int x = 0; x < 10; ++x)
    for (int y = 0; y < 10; ++y)
      EXPECT_EQ(back.Code(x, y), x == 9 && y == 9 ? uint8_t{vrl::BRICK_SHOTGUN} : kRing) << x << "," << y;

  // Cell (5, 8) drawn at the start offset and, after Escape, at 0, 0.
  vrltest::Frame24 first, last;
  ASSERT_TRUE(vrltest::LoadBmp24(home + "/shot5.bmp", first));
  ASSERT_TRUE(vrltest::LoadBmp24(home + "/shot55.bmp", last));
  for (int dy = 2; dy < 14; dy += 5)
    for (int dx = 3; dx < 30; dx += 7)
      EXPECT_EQ(last.At(5 * 32 + dx, 8 * 16 + dy), first.At(kScroll + 5 * 32 + dx, kScroll + 8 * 16 + dy))
          << dx << "," << dy;
  // Where that cell was drawn before, below the map now: black.
  for (int dy = 2; dy < 14; dy += 5)
    for (int dx = 3; dx < 30; dx += 7) EXPECT_EQ(last.At(kScroll + 5 * 32 + dx, kScroll + 8 * 16 + dy), 0u);
}

// The game's checksum of the saved map: a server plays it, and a client
// whose own copy has the same cells under another title joins, while one
// whose copy has one wall more is told that it differs.
TEST(TessarcEdit, TheSavedMapHasTheChecksumOfItsCells) {
  vrltest::TempDir dir;
  const std::string home = vrltest::CopyBase(dir);
  const std::string map_path = home + "/maps/edited.mapa";
  const ProgramRun run = EditMap(dir, home, map_path);
  ASSERT_EQ(run.exit_code, 0) << run.out;
  const std::string saved = vrltest::ReadFile(map_path);

  vrltest::NetHost server, twin, other;
  ASSERT_TRUE(server.Start("127.0.0.171")) << server.Output();
  PutFile(server.Home() + "/maps/edited.mapa", std::vector<uint8_t>(saved.begin(), saved.end()));
  server.Line("map edited");
  ASSERT_TRUE(server.WaitFor("console: Map reborned (Editor Test)", kWaitMs)) << server.Output();

  const struct {
    vrltest::NetHost* client;
    const char* ip;
    const char* name;
    bool changed;
  } clients[] = {{&twin, "127.0.0.172", "twin", false}, {&other, "127.0.0.173", "other", true}};
  for (const auto& c : clients) {
    ASSERT_TRUE(c.client->Start(c.ip, {}, false)) << c.client->Output();
    PutFile(c.client->Home() + "/maps/edited.mapa", ExpectedMap("Same Cells", c.changed));
    c.client->Line(std::string("name ") + c.name);
    c.client->Line("connect " + server.Address().Text());
    if (c.changed) {
      EXPECT_TRUE(c.client->WaitFor(
          "box: Disconnected from server | Can not join. Your map differs | from server map (edited)", kWaitMs))
          << c.client->Output();
    } else {
      EXPECT_TRUE(server.WaitFor(std::string("console: ") + c.name + " join the game", kWaitMs)) << server.Output();
    }
  }
}

}  // namespace
