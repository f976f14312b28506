// The quads of a group that cross the surface's edges: which quads cross,
// the runs a group is laid out in, and that no two quads that may share a
// pixel change their order.
#include "game/platform/edge_quads.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <limits>
#include <random>
#include <vector>

namespace {

using namespace vrl;

constexpr int kW = 640, kH = 480;

// An axis-aligned quad with its tag in the first corner's u.
struct Tagged {
  float x, y, w, h;
  int tag;
};
// Each quad gives four vertices, clockwise on screen from the top left, so quad k starts at vertex
// 4 * k. The rest of the tests index by that rule.
std::vector<SDL_Vertex> Corners(const std::vector<Tagged>& quads) {
  std::vector<SDL_Vertex> v;
  for (const Tagged& q : quads) {
    const float xs[4] = {q.x, q.x + q.w, q.x + q.w, q.x}, ys[4] = {q.y, q.y, q.y + q.h, q.y + q.h};
    for (int i = 0; i < 4; ++i) {
      SDL_Vertex c{};
      c.position = SDL_FPoint{xs[i], ys[i]};
      // Only the first corner carries the tag. RunsOf reads it back from there, which is how a
      // quad is recognised after it has been moved to another place.
      c.tex_coord.x = i == 0 ? static_cast<float>(q.tag) : 0;
      v.push_back(c);
    }
  }
  return v;
}

struct LaidOut {
  bool crossing;
  std::vector<int> tags;
  // Lets EXPECT_EQ compare whole lists of runs, kind and order of tags together.
  bool operator==(const LaidOut&) const = default;
};
// A run's first and count are in quads, not vertices, hence the factor of four when its tags are
// looked up.
std::vector<LaidOut> RunsOf(const EdgeQuads& e) {
  std::vector<LaidOut> out;
  for (const EdgeQuads::Run& r : e.Runs()) {
    LaidOut l{r.crossing, {}};
    for (size_t k = 0; k < r.count; ++k)
      l.tags.push_back(static_cast<int>(e.Vertices()[4 * (r.first + k)].tex_coord.x));
    out.push_back(l);
  }
  return out;
}

TEST(EdgeQuads, CrossingIsReachingToWithinAPixelOfAnEdgeOrPast) {
  const float nan = std::numeric_limits<float>::quiet_NaN();
  struct Case {
    const char* what;
    Tagged quad;
    bool crosses;
  };
  // The limit itself does not cross: the second quad ends at 1 + 638 = 639, exactly one pixel
  // short of 640. The bottom case ends at 447.5 + 32 = 479.5, half a pixel short of 480, and does.
  const Case cases[] = {
      {"inside", {100, 100, 32, 32, 0}, false},
      {"a pixel from every edge", {1, 1, kW - 2, kH - 2, 0}, false},
      {"on the left edge", {0.5f, 100, 32, 32, 0}, true},
      {"past the right edge", {kW - 16, 100, 32, 32, 0}, true},
      {"within a pixel of the bottom", {100, kH - 32.5f, 32, 32, 0}, true},
      {"above the top", {100, -40, 32, 32, 0}, true},
      {"not finite", {nan, 100, 32, 32, 0}, true},
  };
  for (const Case& c : cases) EXPECT_EQ(EdgeQuads::Crosses(Corners({c.quad}).data(), kW, kH), c.crosses) << c.what;
}

// Quads far from the edges (A, B), crossing the left edge (C, D), and an
// inside quad A2 near the left edge that meets C.
const Tagged kA{300, 200, 20, 20, 1}, kB{400, 300, 20, 20, 2}, kC{-8, 100, 16, 16, 3}, kD{-8, 300, 16, 16, 4},
    kA2{4, 104, 16, 16, 5};

TEST(EdgeQuads, LaysAGroupOutInRunsOfOneKindKeepingTheOrderOfQuadsThatMeet) {
  struct Case {
    const char* what;
    std::vector<Tagged> quads;
    bool adds;
    bool split;
    std::vector<LaidOut> runs;
  };
  // A2 covers x 4 to 20 and y 104 to 120, C covers x -8 to 8 and y 100 to 116, so they share x 4
  // to 8 and C may not be drawn before an earlier A2. B meets neither and can join A2's run past
  // C. With adds set, the order of overlapping quads stops mattering and C moves to the front.
  const Case cases[] = {
      {"none crosses", {kA, kB}, false, false, {}},
      {"all cross", {kC, kD}, false, false, {}},
      {"a crossing quad passes quads it cannot meet", {kA, kC, kB}, false, true, {{true, {3}}, {false, {1, 2}}}},
      {"a quad that meets it keeps it behind", {kA2, kC, kB}, false, true, {{false, {5, 2}}, {true, {3}}}},
      {"quads pass a run that does not hold them up", {kC, kA2, kD}, false, true, {{true, {3, 4}}, {false, {5}}}},
      {"behind a quad it meets, a new run", {kC, kA2, kC}, false, true, {{true, {3}}, {false, {5}}, {true, {3}}}},
      {"added quads pass anything", {kA2, kC, kB}, true, true, {{true, {3}}, {false, {5, 2}}}},
  };
  for (const Case& c : cases) {
    EdgeQuads e;
    const std::vector<SDL_Vertex> v = Corners(c.quads);
    ASSERT_EQ(e.Split(v.data(), c.quads.size(), kW, kH, c.adds, 1), c.split) << c.what;
    // A group of one kind is not split, so there are no runs to compare.
    if (!c.split) continue;
    EXPECT_EQ(RunsOf(e), c.runs) << c.what;
  }
}

TEST(EdgeQuads, NoTwoQuadsThatMeetChangeTheirOrder) {
  std::mt19937 rng(17);
  std::uniform_real_distribution<float> x(-40, kW + 8), y(-40, kH + 8), size(2, 48);
  // One object serves every round, so anything left over from an earlier split would show up in a
  // later one.
  EdgeQuads e;
  for (int round = 0; round < 120; ++round) {
    std::vector<Tagged> quads;
    // The count goes from 1 to 581 in steps of 20 and starts over every 30 rounds.
    const int n = 1 + round % 30 * 20;
    for (int i = 0; i < n; ++i) quads.push_back(Tagged{x(rng), y(rng), size(rng), size(rng), i});
    const std::vector<SDL_Vertex> v = Corners(quads);
    if (!e.Split(v.data(), quads.size(), kW, kH, false, 1)) continue;
    // Where each quad is drawn, and every run of one kind, taking turns.
    std::vector<int> place(quads.size(), -1);
    int at = 0;
    // Set to the opposite of the first run's kind so that the alternation check holds for that run
    // too.
    bool last_kind = !e.Runs().front().crossing;
    for (const LaidOut& run : RunsOf(e)) {
      ASSERT_NE(run.crossing, last_kind) << "round " << round;
      last_kind = run.crossing;
      for (int tag : run.tags) {
        ASSERT_EQ(place[static_cast<size_t>(tag)], -1);
        place[static_cast<size_t>(tag)] = at++;
        EXPECT_EQ(EdgeQuads::Crosses(v.data() + 4 * tag, kW, kH), run.crossing);
      }
    }
    // No tag was placed twice, so a total of n means that none was lost either.
    ASSERT_EQ(at, n);
    for (int i = 0; i < n; ++i) {
      for (int j = i + 1; j < n; ++j) {
        // Pairs that share no pixel may swap places freely; only the others are held to their
        // original order.
        if (!QuadPixels(v.data() + 4 * i, 1).Meets(QuadPixels(v.data() + 4 * j, 1))) continue;
        ASSERT_LT(place[static_cast<size_t>(i)], place[static_cast<size_t>(j)])
            << "round " << round << ": quads " << i << " and " << j;
      }
    }
  }
}

}  // namespace
