// The "map" command as a player or admin types it: a map that cannot start
// the game asked for says why (also when no menu shows its box) and ends
// the game that ran; a map is judged as the loader reads it.
#include <gtest/gtest.h>

#include <fstream>

#include "run_program.h"
#include "tests/world/map/map_builder.h"

namespace {

using vrltest::ProgramRun;

ProgramRun RunLines(const std::vector<std::string>& args, const std::string& input,
                    const std::vector<uint8_t>* extra_map = nullptr) {
  vrltest::TempDir dir;
  const std::string home = vrltest::CopyBase(dir);
  if (extra_map != nullptr) {
    std::ofstream out(home + "/maps/brkonly.mapa", std::ios::binary);
    out.write(reinterpret_cast<const char*>(extra_map->data()), static_cast<std::streamsize>(extra_map->size()));
  }
  std::vector<std::string> all = {"+nosound"};
  all.insert(all.end(), args.begin(), args.end());
  return vrltest::RunVrl(dir, home, all, {{"VRL_VIDEO", "null"}, {"VRL_FIXED_CLOCK", "1"}, {"VRL_QUIT_AFTER", "5"}},
                         input);
}

// A refused map shows the box's lines in the console and disconnects: a
// "restart" afterwards finds no game.
TEST(VrlMapCommand, RefusedMapSaysWhyAndEndsTheGame) {
  const struct {
    std::vector<std::string> args;
    std::string input;
    std::vector<std::string> lines;
  } cases[] = {
      {{"+map", "trix1"},
       "restart\n",
       {"console: Can't change map", "console: Can't use trick arena maps for multiplayer"}},
      {{},
       "map dm1\nmap trix1\nrestart\n",
       {"console: Can't change map", "console: Can't use trick arena maps for multiplayer"}},
      {{},
       "map dm1\nmap dm1 dom\nrestart\n",
       {"console: Can't change map (dm1)", "console: This is not correct ", "console: Domination map"}},
  };
  for (const auto& c : cases) {
    const ProgramRun r = RunLines(c.args, c.input);
    ASSERT_EQ(r.exit_code, 0) << r.out;
    for (const auto& line : c.lines) EXPECT_TRUE(r.Has(line)) << line << "\n" << r.out;
    EXPECT_TRUE(r.Has("console: cannot execute command. no server.")) << r.out;
    EXPECT_FALSE(r.Has("console: Map reborned (Skyline Run)")) << r.out;
  }
}

// Respawn points that exist only in the "brk" section count: the loader
// takes that grid, and so does the check before loading.
TEST(VrlMapCommand, RespawnPointsOfTheBrkSectionCount) {
  const std::vector<std::string> header = {"######", "#....#", "#....#", "######"};
  const std::vector<std::string> brk = {"######", "#....#", "#.P..#", "######"};
  const std::vector<uint8_t> map = vrltest::TestMap(header).BrkSection(brk).Bytes();
  const ProgramRun r = RunLines({}, "map brkonly\n", &map);
  ASSERT_EQ(r.exit_code, 0) << r.out;
  EXPECT_FALSE(r.Has("console: Invalid map. Selected map doesn't have respawn points!")) << r.out;
  EXPECT_TRUE(r.Has("Player created: #0 player")) << r.out;
}

}  // namespace
