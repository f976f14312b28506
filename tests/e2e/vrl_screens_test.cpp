// What the running program draws over a match, read from the frames it
// captures (soft surface, fixed clock): the rail trail in every style
// fading over its time, the scoreboards' ranking, the statistics page at
// the end of a match, the in-game menu and the team choice answering their
// keys, and a new map's bricks coming in from the side the seed chose;
// a capture run clears the stale temporaries of captures in its folder.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "bmp_pixels.h"
#include "run_program.h"
#include "tests/world/map/map_builder.h"

namespace {

using vrltest::Frame24;
using vrltest::ProgramRun;
using vrltest::TestMap;

// A corridor 20 cells wide with a neutral respawn point at each end, or
// only at its left end.
TestMap ScreensCorridor(bool both_ends = true) {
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
  TestMap map = ScreensCorridor();
  std::string autoexec;    // lines run at start-up (binds, settings)
  std::string stdin_text;  // console lines on standard input (the map)
  std::string script;      // scripted input
  int ticks = 60;
  uint32_t seed = 1;
};

struct ScreensShown {
  ProgramRun run;
  std::vector<Frame24> frames;  // the captured frames, in order
};

// Runs the game with frame capture into BMP files (bound to f9 by the
// autoexec, so the script starts it at its tick) and reads every frame.
ScreensShown Show(const Screens& s) {
  vrltest::TempDir dir;
  ScreensShown out;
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

std::string ScreensHold(const char* key, int from, int to) {
  return std::to_string(from) + " key down " + key + "\n" + std::to_string(to) + " key up " + key + "\n";
}
std::string ScreensPress(const char* key, int tick) { return ScreensHold(key, tick, tick + 1); }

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
      s.map = ScreensCorridor(false);
      s.autoexec = "railcolor 6\nrailtrailtime 10\nr_fx_rail " + std::to_string(band) + "\nr_railstyle " +
                   std::to_string(style) + "\n";
      s.stdin_text = "map arena rail\n";
      s.script = ScreensHold("rightarrow", 10, 12) + ScreensPress("f9", 30) + "34 button down 1\n36 button up 1\n";
      s.ticks = 60;
      const ScreensShown r = Show(s);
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

// A capture run clears what captures killed part way left in its folder
// (a capture's temporary), and nothing of any other file.
TEST(VrlScreens, ACaptureRunClearsStaleCaptureTemporaries) {
  vrltest::TempDir dir;
  const std::string home = vrltest::CopyBase(dir);
  for (const char* name : {"0003.bmp.tmp~", "0100.jpg.tmp~0123456789abcdef", "notes.txt.tmp~"})
    std::ofstream(home + "/" + name) << "half a file";
  std::ofstream(dir / "input.txt") << "# none\n";
  const ProgramRun run = vrltest::RunVrl(dir, home, {"+nosound", "+map", "dm1"},
                                         {{"VRL_VIDEO", "soft"},
                                          {"VRL_FIXED_CLOCK", "1"},
                                          {"VRL_INPUT_SCRIPT", dir / "input.txt"},
                                          {"VRL_QUIT_AFTER", "8"}},
                                         "cl_avimode 1\ncl_avidemo\n");
  ASSERT_EQ(run.exit_code, 0) << run.out;
  EXPECT_TRUE(std::filesystem::exists(home + "/0000.bmp")) << run.out;
  EXPECT_FALSE(std::filesystem::exists(home + "/0003.bmp.tmp~"));
  EXPECT_FALSE(std::filesystem::exists(home + "/0100.jpg.tmp~0123456789abcdef"));
  EXPECT_TRUE(std::filesystem::exists(home + "/notes.txt.tmp~"));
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
    const ScreensShown r = Show(s);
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

// ---- scoreboards, statistics page and in-game menus ----------------------

struct Span {
  int left = -1, right = -1, count = 0;
};
enum class Hue { Bright, Red, Blue, Yellow, Cyan, Green, Any };
bool IsHue(uint32_t p, Hue h) {
  const uint32_t r = R(p), g = G(p), b = B(p);
  switch (h) {
    case Hue::Bright:
      return r > 150 && g > 150 && b > 150;
    case Hue::Red:
      return r > 150 && g < 90 && b < 90;
    case Hue::Blue:
      return b > 150 && r < 110 && g < 110;
    case Hue::Yellow:
      return r > 150 && g > 150 && b < 90;
    case Hue::Cyan:
      return g > 150 && b > 150 && r < 90;
    case Hue::Green:
      return g > 150 && r < 90 && b < 90;
    case Hue::Any:
      return r > 40 || g > 40 || b > 40;
  }
  return false;
}
// The pixels of one hue in a box (x0..x1, y0..y1 exclusive).
Span Find(const Frame24& f, int x0, int y0, int x1, int y1, Hue h) {
  Span s;
  for (int y = std::max(y0, 0); y < std::min(y1, f.h); ++y)
    for (int x = std::max(x0, 0); x < std::min(x1, f.w); ++x)
      if (IsHue(f.At(x, y), h)) {
        if (s.left < 0 || x < s.left) s.left = x;
        s.right = std::max(s.right, x);
        ++s.count;
      }
  return s;
}

// Lines of console output that match exactly.
int Said(const ScreensShown& r, const std::string& text) { return r.run.Count("console: " + text); }

// Two local players named "me" and "opponentlong" (so their rows tell
// apart by width).
constexpr const char* kTwoPlayers = "name me\np2name opponentlong\nsv_testplayer2 1\n";

// Player 1 walks left into a band of death area at the corridor's left
// end, again and again after the warm-up: every death there costs him a
// frag, while player 2 stands at 0. Holding the scoreboard key then ranks
// player 2 first, against slot order, in both boards.
TEST(VrlScreens, ScoreboardsRankPlayersByFrags) {
  for (int compact = 0; compact <= 1; ++compact) {
    Screens s;
    s.map.Code(1, 4, 33);
    s.autoexec = std::string(kTwoPlayers) + "warmup 3\nch_qwscoreboard " + std::to_string(compact) + "\n";
    s.stdin_text = "map arena\n";
    s.script = ScreensHold("leftarrow", 160, 580) + ScreensHold("space", 585, 600) + ScreensPress("f9", 590);
    s.ticks = 598;
    const ScreensShown r = Show(s);
    ASSERT_EQ(r.run.exit_code, 0) << r.run.out;
    ASSERT_GE(Said(r, "me was in the wrong place."), 1) << r.run.out;
    ASSERT_FALSE(r.frames.empty());
    const Frame24& f = r.frames.back();
    // Row k of the names: the full board's at y 186 + 16 k left of the
    // frags column; the compact board's at Height / 3 - 16 + 16 k.
    const int top = compact ? 480 / 3 - 16 : 186;
    const int x0 = compact ? 300 : 78, x1 = compact ? 640 : 400;
    const Span first = Find(f, x0, top, x1, top + 14, Hue::Bright);
    const Span second = Find(f, x0, top + 16, x1, top + 30, Hue::Bright);
    ASSERT_GT(first.count, 0) << "compact " << compact;
    ASSERT_GT(second.count, 0) << "compact " << compact;
    EXPECT_GT(first.right, second.right + 20) << "compact " << compact << ": the long name first";
    EXPECT_EQ(Find(f, x0, top + 32, x1, top + 46, Hue::Bright).count, 0) << "compact " << compact;
    if (!compact) {
      // Red headers over the table; the frags column written for both.
      EXPECT_GT(Find(f, 80, 164, 130, 176, Hue::Red).count, 0);
      EXPECT_GT(Find(f, 400, 164, 450, 176, Hue::Red).count, 0);
      EXPECT_GT(Find(f, 410, 186, 450, 200, Hue::Bright).count, 0);
      EXPECT_GT(Find(f, 410, 202, 450, 216, Hue::Bright).count, 0);
    }
  }
}

// A team game: player 1 joins the red team, the test player is put in a
// team of its own. The board shows the team line with red before blue,
// and the rows (both at 0 frags) in slot order, each with its team's mark.
TEST(VrlScreens, TeamScoreboardShowsTeamLinesAndMarks) {
  Screens s;
  s.autoexec = kTwoPlayers;
  s.stdin_text = "map arena tdm\njoin red\n";
  s.script = ScreensHold("space", 30, 45) + ScreensPress("f9", 36);
  s.ticks = 44;
  const ScreensShown r = Show(s);
  ASSERT_EQ(r.run.exit_code, 0) << r.run.out;
  ASSERT_EQ(Said(r, "me joined RED team"), 1) << r.run.out;
  ASSERT_FALSE(r.frames.empty());
  const Frame24& f = r.frames.back();
  const Span red_word = Find(f, 68, 128, 570, 146, Hue::Red), blue_word = Find(f, 68, 128, 570, 146, Hue::Blue);
  ASSERT_GT(red_word.count, 0);
  ASSERT_GT(blue_word.count, 0);
  EXPECT_LT(red_word.right, blue_word.left) << "RED first";
  EXPECT_GT(Find(f, 72, 190, 76, 200, Hue::Red).count, 20);
  const int second_red = Find(f, 72, 206, 76, 216, Hue::Red).count;
  const int second_blue = Find(f, 72, 206, 76, 216, Hue::Blue).count;
  EXPECT_GT(second_red + second_blue, 20);
  EXPECT_TRUE(second_red == 0 || second_blue == 0);
  EXPECT_EQ(Find(f, 72, 222, 76, 232, Hue::Any).count, 0);
}

// The match of two local players ends at the frag limit of 1. Both walk to
// the corridor's right end; player 1 steps back, turns, fires the machine
// gun at player 2 (some bullets hit), then takes the gauntlet and beats
// him against the wall: a humiliation. The statistics page comes in at the
// right for player 1 with the machine gun's accuracy row (the one weapon
// the map offers), the gauntlet row, the damage lines and the reward; the
// column of player 2 at the left shows no rewards.
std::string GauntletMatchScript() {
  std::string s;
  s +=
      ScreensHold("rightarrow", 160, 300) + ScreensHold("D", 160, 560);  // both to the right wall; player 2 stays there
  s += ScreensHold("leftarrow", 305, 315) + ScreensPress("rightarrow", 320);  // back off and face him
  s += "325 button down 1\n345 button up 1\n";                                // machine gun
  s += ScreensPress("G", 360);                                                // the gauntlet
  s += ScreensHold("rightarrow", 380, 560) + "380 button down 1\n560 button up 1\n";
  return s;
}

TEST(VrlScreens, StatisticsPageShowsAccuracyAndRewardsAtTheEnd) {
  Screens s;
  // Without the backdrops, so nothing but the page's own texts is drawn
  // where the rewards would be.
  s.autoexec = std::string(kTwoPlayers) + "warmup 3\nfraglimit 1\nbind g weapon0\ntransparentstats 1\n";
  s.stdin_text = "map arena\n";
  s.script = GauntletMatchScript() + ScreensPress("f9", 596);
  s.ticks = 600;
  const ScreensShown r = Show(s);
  ASSERT_EQ(r.run.exit_code, 0) << r.run.out;
  ASSERT_EQ(Said(r, "fraglimit hit."), 1) << r.run.out;
  ASSERT_FALSE(r.frames.empty());
  const Frame24& f = r.frames.back();
  const int x0 = 640 - 220, y0 = 120;
  EXPECT_GT(Find(f, x0, y0, x0 + 55, y0 + 14, Hue::Bright).count, 0) << "Stats for";
  EXPECT_GT(Find(f, x0, y0 + 35, x0 + 200, y0 + 49, Hue::Cyan).count, 0) << "kills ... frags";
  EXPECT_GT(Find(f, x0, y0 + 55, x0 + 80, y0 + 69, Hue::Bright).count, 0) << "Accuracy info:";
  EXPECT_GT(Find(f, x0, y0 + 75, x0 + 70, y0 + 89, Hue::Yellow).count, 0) << "Gauntlet:";
  EXPECT_GT(Find(f, x0 + 80, y0 + 75, x0 + 150, y0 + 89, Hue::Bright).count, 0) << "gauntlet hits";
  EXPECT_EQ(Find(f, x0 + 160, y0 + 75, x0 + 215, y0 + 89, Hue::Cyan).count, 0) << "no gauntlet accuracy";
  EXPECT_GT(Find(f, x0, y0 + 90, x0 + 70, y0 + 104, Hue::Yellow).count, 0) << "Machine:";
  EXPECT_GT(Find(f, x0 + 80, y0 + 90, x0 + 150, y0 + 104, Hue::Bright).count, 0) << "hits/shots";
  EXPECT_GT(Find(f, x0 + 160, y0 + 90, x0 + 215, y0 + 104, Hue::Cyan).count, 0) << "accuracy";
  EXPECT_EQ(Find(f, x0, y0 + 105, x0 + 215, y0 + 209, Hue::Yellow).count, 0) << "no weapon the map lacks";
  EXPECT_GT(Find(f, x0, y0 + 215, x0 + 70, y0 + 229, Hue::Green).count, 0) << "dmggiven:";
  EXPECT_GT(Find(f, x0, y0 + 230, x0 + 70, y0 + 244, Hue::Red).count, 0) << "dmgrecvd:";
  EXPECT_GT(Find(f, x0, y0 + 250, x0 + 60, y0 + 264, Hue::Bright).count, 0) << "Rewards:";
  EXPECT_GT(Find(f, x0 + 190, y0 + 275, x0 + 215, y0 + 289, Hue::Cyan).count, 0) << "one humiliation";
  EXPECT_EQ(Find(f, x0 + 30, y0 + 275, x0 + 180, y0 + 289, Hue::Cyan).count, 0) << "no other reward";
  EXPECT_GT(Find(f, 640 - 60, y0 + 270, 640 - 36, y0 + 294, Hue::Any).count, 0) << "humiliation icon";
  // Player 2's column: stats, but no rewards.
  EXPECT_GT(Find(f, 20, y0, 75, y0 + 14, Hue::Bright).count, 0) << "Stats for (player 2)";
  EXPECT_EQ(Find(f, 20, y0 + 250, 235, y0 + 300, Hue::Any).count, 0) << "no rewards (player 2)";
}

// The width of the text in each row of a menu (rows at y0 + step k).
std::vector<int> RowWidths(const Frame24& f, int rows, int y0, int step, int h) {
  std::vector<int> w;
  for (int k = 0; k < rows; ++k) {
    const Span s = Find(f, 160, y0 + step * k, 480, y0 + step * k + h, Hue::Bright);
    w.push_back(s.count ? s.right - s.left : 0);
  }
  return w;
}
// For each frame, the menu row written in brackets (the one wider than its
// own narrowest showing), -1 while the menu is not shown; runs of the same
// value are kept once.
std::vector<int> Highlights(const std::vector<Frame24>& frames, int rows, int y0, int step, int h) {
  std::vector<std::vector<int>> widths;
  std::vector<int> narrowest(static_cast<size_t>(rows), 10000);
  for (const auto& f : frames) {
    widths.push_back(RowWidths(f, rows, y0, step, h));
    for (int k = 0; k < rows; ++k)
      if (widths.back()[k] > 0) narrowest[k] = std::min(narrowest[k], widths.back()[k]);
  }
  std::vector<int> seq;
  for (const auto& w : widths) {
    int row = -1;
    if (w[0] > 0)
      for (int k = 0; k < rows; ++k)
        if (w[k] > narrowest[k] + 8) row = k;
    if (seq.empty() || seq.back() != row) seq.push_back(row);
  }
  return seq;
}

// Esc opens the in-game menu over a game without teams; the arrows move
// the brackets (the last row is the third), and Enter on "Restart level"
// restarts the match and closes the menu: the three-second warm-up starts
// over, so at tick 200 it has not yet run out into the match (that would
// print the map line a second time). That Enter runs nothing else: the
// chat line it is bound to stays shut, so the text typed next is said
// nowhere, while the same keys a second later open the chat line.
TEST(VrlScreens, InGameMenuAnswersItsKeys) {
  Screens s;
  s.autoexec = "name me\nwarmup 3\n";
  s.stdin_text = "map arena\n";
  s.script = ScreensPress("f9", 20) + ScreensPress("escape", 30) + ScreensPress("downarrow", 40) +
             ScreensPress("downarrow", 50) + ScreensPress("downarrow", 60) + ScreensPress("uparrow", 70) +
             ScreensPress("enter", 80) + "84 text early\n" + ScreensPress("enter", 86) + ScreensPress("enter", 120) +
             "124 text late\n" + ScreensPress("enter", 126);
  s.ticks = 200;
  const ScreensShown r = Show(s);
  ASSERT_EQ(r.run.exit_code, 0) << r.run.out;
  EXPECT_EQ(Said(r, "Map reborned (test map)"), 1) << r.run.out;
  EXPECT_EQ(Said(r, "me: early"), 0) << r.run.out;
  EXPECT_EQ(Said(r, "me: late"), 1) << r.run.out;
  EXPECT_EQ(Highlights(r.frames, 3, 190, 30, 18), (std::vector<int>{-1, 0, 1, 2, 1, -1}));
}

// A team game opens the team choice at its start. In the Esc menu (four
// rows now) Enter on "Change Team" brings the choice back, whose arrows
// move the brackets from AUTO to RED, and Enter joins the red team and
// closes it. Neither Enter opens the chat line.
TEST(VrlScreens, TeamChoiceAnswersItsKeys) {
  Screens s;
  s.autoexec = "name me\n";
  s.stdin_text = "map arena tdm\n";
  s.script = ScreensPress("f9", 20) + ScreensPress("escape", 30) + ScreensPress("downarrow", 40) +
             ScreensPress("enter", 50) + "54 text early\n" + ScreensPress("downarrow", 60) + ScreensPress("enter", 70) +
             "74 text early\n" + ScreensPress("enter", 76);
  s.ticks = 80;
  const ScreensShown r = Show(s);
  ASSERT_EQ(r.run.exit_code, 0) << r.run.out;
  EXPECT_EQ(Said(r, "me joined RED team"), 1) << r.run.out;
  EXPECT_EQ(Said(r, "me: early"), 0) << r.run.out;
  EXPECT_EQ(Said(r, "me: earlyearly"), 0) << r.run.out;
  // The choice (yellow title) and the menu take turns.
  std::vector<Frame24> menu, choice;
  for (const auto& f : r.frames) {
    if (Find(f, 200, 180, 440, 196, Hue::Yellow).count > 0) choice.push_back(f);
    else menu.push_back(f);
  }
  ASSERT_FALSE(choice.empty());
  EXPECT_EQ(Highlights(menu, 4, 190, 30, 18), (std::vector<int>{0, 1, -1}));
  EXPECT_EQ(Highlights(choice, 3, 205, 20, 14), (std::vector<int>{0, 1}));
  EXPECT_EQ(RowWidths(r.frames.back(), 3, 205, 20, 14), (std::vector<int>{0, 0, 0}));
}

// The end of a match as a player sees it in a real window (under a virtual
// X display): the frag limit reached, the scoreboard key held, the frame
// captured. The board shows its red headers and both players' rows, the
// winner first, over the statistics page.
TEST(VrlScreens, EndOfMatchScoreboardInAWindow) {
  if (!std::filesystem::exists("/usr/bin/xvfb-run")) GTEST_SKIP() << "no xvfb-run";
  vrltest::TempDir dir;
  const std::string home = vrltest::CopyBase(dir);
  ScreensCorridor().WriteTo(home + "/maps/arena.mapa");
  std::ofstream(home + "/autoexec.cfg") << "drawbackground 0\ncl_avimode 1\nbind f9 cl_avidemo\n"
                                        << kTwoPlayers << "warmup 3\nfraglimit 1\nbind g weapon0\n";
  std::ofstream(dir / "input.txt") << GauntletMatchScript() + ScreensHold("space", 590, 600) + ScreensPress("f9", 596);
  std::ofstream(dir / "stdin.txt") << "map arena\n";
  // The X client libraries keep some allocations for the whole process.
  const std::string cmd = "cd '" + dir.Path() + "' && env SDL_AUDIODRIVER=dummy " + vrltest::OwnAddressWords() +
                          " VRL_VIDEO=window VRL_FIXED_CLOCK=1 VRL_SEED=1 "
                          "VRL_QUIT_AFTER=600 VRL_INPUT_SCRIPT=input.txt ASAN_OPTIONS=detect_leaks=0 VRL_HOME='" +
                          home + "' timeout 120 xvfb-run -a -s '-screen 0 1280x1024x24' '" + vrltest::BinaryDir() +
                          "/game/vrl' +nosound software < stdin.txt > out.txt 2>&1";
  const int status = std::system(cmd.c_str());
  const std::string out = vrltest::ReadFile(dir / "out.txt");
  ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << out;
  ASSERT_NE(out.find("console: fraglimit hit."), std::string::npos) << out;
  Frame24 f;
  ASSERT_TRUE(vrltest::LoadBmp24(vrltest::LastCapture(home), f)) << out;
  ASSERT_EQ(f.w, 640) << out;
  EXPECT_GT(Find(f, 80, 164, 130, 176, Hue::Red).count, 0) << "NAME";
  EXPECT_GT(Find(f, 400, 164, 450, 176, Hue::Red).count, 0) << "FRAGS";
  EXPECT_GT(Find(f, 510, 164, 550, 176, Hue::Red).count, 0) << "PING";
  const Span first = Find(f, 78, 186, 400, 200, Hue::Bright), second = Find(f, 78, 202, 400, 216, Hue::Bright);
  EXPECT_GT(first.count, 0);
  EXPECT_GT(second.count, 0);
  // The winner, player 1 ("me"), before the longer "opponentlong".
  EXPECT_LT(first.right + 20, second.right);
}

}  // namespace
