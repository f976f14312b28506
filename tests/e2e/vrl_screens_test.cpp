// What the running program draws over a match, read from the frames it
// captures (soft surface, fixed clock): the rail trail in every style
// fading over its time, the scoreboards' ranking, the statistics page at
// the end of a match, the in-game menu and the team choice answering their
// keys, and a new map's bricks coming in from the side the seed chose.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>

#include "bmp_pixels.h"
#include "run_program.h"
#include "tests/world/map_builder.h"

namespace {

using vrltest::Frame24;
using vrltest::ProgramRun;
using vrltest::TestMap;

// A corridor 20 cells wide with a neutral respawn point at each end, or
// only at its left end.
TestMap Corridor(bool both_ends = true) {
  return TestMap({
      "####################",
      "#..................#",
      "#..................#",
      "#..................#",
      both_ends ? "#.P..............P.#" : "#.P................#",
      "####################",
  });
}

struct Screens {
  TestMap map = Corridor();
  std::string autoexec;    // lines run at start-up (binds, settings)
  std::string stdin_text;  // console lines on standard input (the map)
  std::string script;      // scripted input
  int ticks = 60;
  uint32_t seed = 1;
};

struct Shown {
  ProgramRun run;
  std::vector<Frame24> frames;  // the captured frames, in order
};

// Runs the game with frame capture into BMP files (bound to f9 by the
// autoexec, so the script starts it at its tick) and reads every frame.
Shown Show(const Screens& s) {
  vrltest::TempDir dir;
  Shown out;
  const std::string home = vrltest::CopyBase(dir);
  s.map.WriteTo(home + "/maps/arena.mapa");
  std::ofstream(home + "/autoexec.cfg") << "drawbackground 0\ncl_avimode 1\nbind f9 cl_avidemo\n" << s.autoexec;
  const std::string script = dir / "input.txt";
  std::ofstream(script) << "# scripted input\n" << s.script;
  out.run = vrltest::RunVrl(dir, home, {"+nosound"},
                            {{"VRL_VIDEO", "soft"},
                             {"VRL_FIXED_CLOCK", "1"},
                             {"VRL_SEED", std::to_string(s.seed)},
                             {"VRL_INPUT_SCRIPT", script},
                             {"VRL_QUIT_AFTER", std::to_string(s.ticks)}},
                            s.stdin_text);
  for (int n = 0;; ++n) {
    char name[16];
    std::snprintf(name, sizeof name, "/%04d.bmp", n);
    Frame24 f;
    if (!vrltest::LoadBmp24(home + name, f)) break;
    out.frames.push_back(std::move(f));
  }
  return out;
}

std::string Hold(const char* key, int from, int to) {
  return std::to_string(from) + " key down " + key + "\n" + std::to_string(to) + " key up " + key + "\n";
}
std::string Press(const char* key, int tick) { return Hold(key, tick, tick + 1); }

uint32_t R(uint32_t p) { return p >> 16 & 0xFF; }
uint32_t G(uint32_t p) { return p >> 8 & 0xFF; }
uint32_t B(uint32_t p) { return p & 0xFF; }

// The brightest magenta (rail colour 6) between the corridor's ends, away
// from the shooter and the wall mark: 0 when there is none.
uint32_t TrailMagenta(const Frame24& f) {
  uint32_t best = 0;
  for (int y = 0; y < f.h; ++y)
    for (int x = 160; x < 540; ++x) {
      const uint32_t p = f.At(x, y);
      if (R(p) > 30 && B(p) > 30 && 2 * G(p) < R(p) && 2 * G(p) < B(p)) best = std::max(best, std::min(R(p), B(p)));
    }
  return best;
}

// The shooter faces right, starts the capture at tick 30 and fires one rail
// at tick 34 along the corridor. Every second frame is captured: the trail
// shows at once and grows fainter in every capture until it is gone.
TEST(VrlScreens, RailTrailsFadeOverTheirTimeInEveryStyle) {
  for (int band = 0; band <= 1; ++band)
    for (int style = 0; style <= 3; ++style) {
      Screens s;
      s.map = Corridor(false);
      s.autoexec = "railcolor 6\nrailtrailtime 10\nr_fx_rail " + std::to_string(band) + "\nr_railstyle " +
                   std::to_string(style) + "\n";
      s.stdin_text = "map arena rail\n";
      s.script = Hold("rightarrow", 10, 12) + Press("f9", 30) + "34 button down 1\n36 button up 1\n";
      s.ticks = 60;
      const Shown r = Show(s);
      const std::string what = "band " + std::to_string(band) + " style " + std::to_string(style);
      ASSERT_EQ(r.run.exit_code, 0) << r.run.out;
      ASSERT_GE(r.frames.size(), 10u) << what << r.run.out;
      std::vector<uint32_t> seen;
      for (const auto& f : r.frames) seen.push_back(TrailMagenta(f));
      std::string trace;
      for (uint32_t v : seen) trace += std::to_string(v) + " ";
      // Before the shot: nothing.
      EXPECT_EQ(seen[0], 0u) << what << ": " << trace;
      const auto first = std::find_if(seen.begin(), seen.end(), [](uint32_t v) { return v > 0; });
      ASSERT_NE(first, seen.end()) << what << ": " << trace;
      // Drawn strongly at first (the band's pictures are not all as
      // bright), then fainter in every capture
      // (ten frames of fading are five captures)...
      EXPECT_GE(*first, 120u) << what << ": " << trace;
      auto it = first;
      int lit = 0;
      for (; it != seen.end() && *it > 0; ++it, ++lit) {
        if (it != first) {
          EXPECT_LT(*it, *(it - 1)) << what << ": " << trace;
        }
      }
      EXPECT_GE(lit, 4) << what << ": " << trace;
      EXPECT_LE(lit, 6) << what << ": " << trace;
      // ...and gone for good.
      for (; it != seen.end(); ++it) EXPECT_EQ(*it, 0u) << what << ": " << trace;
    }
}

// A map of exactly one screen (20 x 30 cells) with a wall across its
// middle row, captured from the map's first frames. For each of the wall's
// 20 bricks the test finds the first capture that shows it: a wave from the
// right shows the right end first and the left end not yet, one from the
// left the other way round, and in the third kind every brick is hidden in
// the first capture and all show together in the next. The seed picks the
// kind, and every kind comes up.
TEST(VrlScreens, ANewMapsBricksComeInFromTheSideTheSeedPicks) {
  TestMap map = TestMap::Boxed(20, 30);
  for (int x = 1; x < 19; ++x) map.Code(x, 15, 54);
  map.Code(2, 28, 34);
  enum Kind { kFromRight, kFromLeft, kTogether, kNone };
  constexpr int kNotYet = 1000;
  auto wave = [&](uint32_t seed) {
    Screens s;
    s.map = map;
    s.seed = seed;
    s.autoexec = "cl_avidemo\n";  // from the map's first frames on
    s.stdin_text = "map arena\n";
    s.ticks = 14;
    const Shown r = Show(s);
    EXPECT_EQ(r.run.exit_code, 0) << r.run.out;
    EXPECT_GE(r.frames.size(), 5u) << r.run.out;
    int first[20];
    std::string trace;
    for (int c = 0; c < 20; ++c) {
      first[c] = kNotYet;
      for (size_t n = 0; n < r.frames.size() && first[c] == kNotYet; ++n)
        for (int y = 240; y < 256 && first[c] == kNotYet; ++y)
          for (int x = 32 * c; x < 32 * c + 32; ++x)
            if (r.frames[n].At(x, y) != 0) {
              first[c] = static_cast<int>(n);
              break;
            }
      trace += (first[c] == kNotYet ? std::string("-") : std::to_string(first[c])) + " ";
    }
    bool falling = true, rising = true, equal = true;
    for (int c = 1; c < 20; ++c) {
      falling = falling && first[c] <= first[c - 1];
      rising = rising && first[c] >= first[c - 1];
      equal = equal && first[c] == first[0];
    }
    trace = "seed " + std::to_string(seed) + ": " + trace;
    if (falling && first[0] == kNotYet && first[19] < kNotYet) return std::make_pair(kFromRight, trace);
    if (rising && first[19] == kNotYet && first[0] < kNotYet) return std::make_pair(kFromLeft, trace);
    if (equal && first[0] == 1) return std::make_pair(kTogether, trace);
    return std::make_pair(kNone, trace);
  };
  bool seen[4] = {};
  std::string traces;
  for (uint32_t seed = 1; seed <= 50 && !(seen[kFromRight] && seen[kFromLeft] && seen[kTogether]); seed += 7) {
    const auto [kind, trace] = wave(seed);
    EXPECT_NE(kind, kNone) << trace;
    seen[kind] = true;
    traces += trace + "\n";
  }
  EXPECT_TRUE(seen[kFromRight]) << traces;
  EXPECT_TRUE(seen[kFromLeft]) << traces;
  EXPECT_TRUE(seen[kTogether]) << traces;
}

}  // namespace
