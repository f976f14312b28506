// The maps come alive in the running program: cell effects, special map
// objects and dropped items, each shown on a small map the test builds.
// Console words bound to keys run at chosen ticks of the input script
// ("objdump" and "sobjdump" list what is in play; "cl_avidemo" captures).
#include <gtest/gtest.h>

#include <fstream>

#include "bmp_pixels.h"
#include "run_program.h"
#include "tests/maps/map_builder.h"

namespace {

using vrltest::ProgramRun;
using vrltest::TestMap;

// The test arena: 20 x 15 cells, walls around, a neutral respawn point at
// (2, 13) on the floor. A player there stands with feet in row 13, centre
// in row 12 and head in row 11.
TestMap Arena() {
  TestMap m = TestMap::Boxed(20, 15);
  m.Code(2, 13, 34);
  return m;
}

struct Play {
  TestMap map = Arena();
  std::string script;        // input script lines
  std::string console;       // lines on standard input (run at the start)
  std::string autoexec;      // lines run before the map starts
  int ticks = 100;
  std::string video = "null";
};

struct Played {
  ProgramRun run;
  std::string home;
  std::vector<std::string> captures;  // paths of captured frames, in order
};

Played RunPlay(const Play& p, const vrltest::TempDir& dir) {
  Played out;
  out.home = vrltest::CopyBase(dir);
  p.map.WriteTo(out.home + "/maps/itemtest.mapa");
  std::ofstream(out.home + "/autoexec.cfg") << p.autoexec;
  const std::string script = dir / "input.txt";
  std::ofstream(script) << "# scripted input\n" << p.script;
  out.run = vrltest::RunVrl(dir, out.home, {"+nosound", "+map", "itemtest"},
                            {{"VRL_VIDEO", p.video},
                             {"VRL_FIXED_CLOCK", "1"},
                             {"VRL_SEED", "7"},
                             {"VRL_INPUT_SCRIPT", script},
                             {"VRL_QUIT_AFTER", std::to_string(p.ticks)}},
                            p.console);
  for (int n = 0;; ++n) {
    char name[16];
    std::snprintf(name, sizeof name, "/%04d.bmp", n);
    if (!std::filesystem::exists(out.home + name)) break;
    out.captures.push_back(out.home + name);
  }
  return out;
}

// A key held from one tick to another.
std::string Hold(const char* key, int from, int to) {
  return std::to_string(from) + " key down " + key + "\n" + std::to_string(to) + " key up " + key + "\n";
}
// A bound key pressed at a tick (runs its console line then).
std::string Press(const char* key, int tick) { return Hold(key, tick, tick + 1); }

int CountPrefix(const ProgramRun& r, const std::string& prefix) {
  int n = 0;
  for (const auto& l : r.Lines()) n += l.rfind(prefix, 0) == 0 ? 1 : 0;
  return n;
}

TEST(VrlItems, LavaBurnsAndKills) {
  vrltest::TempDir dir;
  Play p;
  p.map.Code(2, 12, 31);
  p.ticks = 400;
  const Played r = RunPlay(p, dir);
  ASSERT_EQ(r.run.exit_code, 0) << r.run.out;
  EXPECT_GE(r.run.Count("console: player does flip in lava."), 1) << r.run.out;
}

}  // namespace
