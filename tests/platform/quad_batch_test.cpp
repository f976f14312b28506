// The renderer's held-back quads: which group each quad joins, which quads
// are dropped, and that no two quads that may share a pixel ever change
// their order.
#include "game/platform/quad_batch.h"

#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <limits>
#include <random>
#include <vector>

namespace {

using namespace vrl;

constexpr PixelBox kView{0, 0, 640, 480};
const QuadKey kKeyA{1, 2, false, false}, kKeyB{2, 2, false, false};
const QuadKey kAddA{1, 3, false, true}, kAddB{2, 1, false, true};

// An axis-aligned w x h quad at (x, y); its first corner's u carries a tag
// so a drained quad can be told from the others.
struct TaggedQuad {
  SDL_Vertex v[4];
};
TaggedQuad Quad(float x, float y, float w, float h, int tag = 0) {
  TaggedQuad q{};
  const float xs[4] = {x, x + w, x + w, x}, ys[4] = {y, y, y + h, y + h};
  for (int i = 0; i < 4; ++i) q.v[i].position = SDL_FPoint{xs[i], ys[i]};
  q.v[0].tex_coord.x = static_cast<float>(tag);
  return q;
}

struct Drained {
  QuadKey key;
  std::vector<int> tags;
};
std::vector<Drained> DrainAll(QuadBatch& b) {
  std::vector<Drained> out;
  b.Drain([&](const QuadKey& key, const SDL_Vertex* v, size_t n) {
    Drained d{key, {}};
    for (size_t i = 0; i < n; ++i) d.tags.push_back(static_cast<int>(v[4 * i].tex_coord.x));
    out.push_back(d);
  });
  return out;
}

TEST(QuadPixels, CoversTheCornersWithTheMarginAndEverythingWhenNotPlaceable) {
  const TaggedQuad q = Quad(10.5f, 20.25f, 5.0f, 2.5f);
  const PixelBox b = QuadPixels(q.v, 1);
  EXPECT_LE(b.x0, 9);
  EXPECT_LE(b.y0, 19);
  EXPECT_GE(b.x1, 17);
  EXPECT_GE(b.y1, 24);
  EXPECT_TRUE(b.Meets(PixelBox{15, 22, 16, 23}));
  EXPECT_FALSE(b.Meets(PixelBox{30, 20, 40, 30}));
  for (float bad : {std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity(), 1e30f}) {
    TaggedQuad far = Quad(10, 10, 4, 4);
    far.v[2].position.x = bad;
    const PixelBox e = QuadPixels(far.v, 1);
    EXPECT_TRUE(e.Meets(PixelBox{INT_MIN / 4, 0, INT_MIN / 4 + 1, 1})) << bad;
    EXPECT_TRUE(e.Meets(PixelBox{INT_MAX / 4, 0, INT_MAX / 4 + 1, 1})) << bad;
  }
}

// The pixels a quad fills within the view, cut where it crosses the view's
// edges; corners given in drawing order (0-1-2, 0-2-3).
TEST(QuadAreaWithin, CountsThePartInsideTheView) {
  const float nan = std::numeric_limits<float>::quiet_NaN(), inf = std::numeric_limits<float>::infinity();
  struct Case {
    const char* what;
    float x[4], y[4];
    double area;
  };
  const Case cases[] = {
      {"inside", {10, 74, 74, 10}, {20, 20, 52, 52}, 64 * 32},
      {"half over the left edge", {-16, 16, 16, -16}, {100, 100, 110, 110}, 16 * 10},
      {"over the bottom right corner", {630, 650, 650, 630}, {470, 470, 490, 490}, 10 * 10},
      {"wholly outside", {700, 720, 720, 700}, {10, 10, 30, 30}, 0},
      {"larger than the view", {-100, 800, 800, -100}, {-100, -100, 600, 600}, 640 * 480},
      {"turned, half over the left edge", {-50, 0, 50, 0}, {240, 190, 240, 290}, 2500},
      {"turned, inside", {100, 150, 200, 150}, {240, 190, 240, 290}, 5000},
      {"a triangle (two corners alike)", {0, 40, 40, 40}, {0, 0, 30, 30}, 600},
      {"not finite", {10, nan, 20, 10}, {10, 10, 20, 20}, 0},
      {"infinitely far", {10, 20, inf, 10}, {10, 10, 20, 20}, 0},
  };
  for (const Case& c : cases) {
    SDL_Vertex v[4] = {};
    for (int i = 0; i < 4; ++i) v[i].position = SDL_FPoint{c.x[i], c.y[i]};
    EXPECT_NEAR(QuadAreaWithin(v, kView), c.area, 1e-6 * (1 + c.area)) << c.what;
  }
}

// Each case adds quads (key, x, y, size) in order; the groups drained are
// the keys with the tags (the order of adding) of their quads.
TEST(QuadBatch, GroupsQuadsWhereTheOrderCannotShow) {
  struct Step {
    QuadKey key;
    float x, y, size;
  };
  struct Case {
    const char* name;
    std::vector<Step> steps;
    std::vector<Drained> groups;
  };
  const std::vector<Case> cases = {
      {"a quad apart from the group between joins its kind",
       {{kKeyA, 0, 0, 10}, {kKeyB, 100, 0, 10}, {kKeyA, 200, 0, 10}},
       {{kKeyA, {0, 2}}, {kKeyB, {1}}}},
      {"a quad meeting the group between stays behind it",
       {{kKeyA, 0, 0, 10}, {kKeyB, 100, 0, 10}, {kKeyA, 105, 5, 10}},
       {{kKeyA, {0}}, {kKeyB, {1}}, {kKeyA, {2}}}},
      {"quads a pixel apart are taken to touch",
       {{kKeyA, 0, 0, 10}, {kKeyB, 100, 0, 10}, {kKeyA, 111, 0, 10}},
       {{kKeyA, {0}}, {kKeyB, {1}}, {kKeyA, {2}}}},
      {"consecutive quads of one kind share a group however they overlap",
       {{kKeyA, 0, 0, 10}, {kKeyA, 5, 5, 10}, {kKeyA, 0, 0, 10}},
       {{kKeyA, {0, 1, 2}}}},
      {"adding quads pass one another anywhere",
       {{kAddA, 0, 0, 10}, {kAddB, 0, 0, 10}, {kAddA, 0, 0, 10}},
       {{kAddA, {0, 2}}, {kAddB, {1}}}},
      {"an adding quad does not pass a blending one it meets",
       {{kAddA, 0, 0, 10}, {kKeyB, 0, 0, 10}, {kAddA, 0, 0, 10}},
       {{kAddA, {0}}, {kKeyB, {1}}, {kAddA, {2}}}},
      {"a blending quad does not pass an adding one it meets",
       {{kKeyA, 0, 0, 10}, {kAddB, 0, 0, 10}, {kKeyA, 0, 0, 10}},
       {{kKeyA, {0}}, {kAddB, {1}}, {kKeyA, {2}}}},
      {"the newest group of the kind is joined",
       {{kKeyA, 0, 0, 10}, {kKeyB, 100, 0, 10}, {kKeyA, 200, 0, 10}, {kKeyB, 300, 0, 10}, {kKeyA, 400, 0, 10}},
       {{kKeyA, {0, 2, 4}}, {kKeyB, {1, 3}}}},
      {"quads outside the view are dropped, those at its edge kept",
       {{kKeyA, -50, 0, 10}, {kKeyA, 700, 0, 10}, {kKeyA, 0, 500, 10}, {kKeyA, -5, -5, 10}, {kKeyA, 635, 475, 10}},
       {{kKeyA, {3, 4}}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    QuadBatch b;
    for (size_t i = 0; i < c.steps.size(); ++i) {
      const Step& s = c.steps[i];
      b.Add(s.key, Quad(s.x, s.y, s.size, s.size, static_cast<int>(i)).v, kView);
    }
    const std::vector<Drained> got = DrainAll(b);
    ASSERT_EQ(got.size(), c.groups.size());
    for (size_t g = 0; g < got.size(); ++g) {
      EXPECT_TRUE(got[g].key == c.groups[g].key) << "group " << g;
      EXPECT_EQ(got[g].tags, c.groups[g].tags) << "group " << g;
    }
    EXPECT_TRUE(b.Empty());
  }
}

// A quad looks back over so many groups only, and a large group meeting
// it is in its way as a whole.
TEST(QuadBatch, LooksBackSoFarAndTakesLargeGroupsWhole) {
  QuadBatch b;
  int tag = 0;
  b.Add(kKeyA, Quad(0, 0, 10, 10, tag++).v, kView);
  for (size_t i = 0; i < QuadBatch::kLookBack; ++i)
    b.Add(QuadKey{10 + static_cast<int>(i), 2, false, false}, Quad(300, 300, 10, 10, tag++).v, kView);
  b.Add(kKeyA, Quad(0, 0, 10, 10, tag++).v, kView);
  EXPECT_EQ(b.Groups(), QuadBatch::kLookBack + 2);
  b.Clear();

  // A group spread so that its whole rectangle covers a quad none of its
  // quads meets: passed while its quads are compared one by one, not once
  // it has more.
  for (const size_t spread : {QuadBatch::kCompared, QuadBatch::kCompared + 1}) {
    b.Add(kKeyA, Quad(0, 0, 10, 10).v, kView);
    for (size_t i = 0; i < spread; ++i) b.Add(kKeyB, Quad(20.0f * static_cast<float>(i), 100, 5, 5).v, kView);
    b.Add(kKeyA, Quad(10, 100, 5, 5).v, kView);
    EXPECT_EQ(b.Groups(), spread > QuadBatch::kCompared ? 3u : 2u) << spread;
    EXPECT_EQ(b.Quads(), spread + 2);
    b.Clear();
  }
}

// Random quads of a few kinds: whatever groups come out, every two quads
// whose pixels may meet are drawn in the order they were added unless both
// add to the picture.
TEST(QuadBatch, NoTwoQuadsThatMeetChangeTheirOrder) {
  std::mt19937 rng(12345);
  std::uniform_real_distribution<float> pos(-40, 660), size(1, 60);
  const QuadKey kinds[] = {kKeyA, kKeyB, kAddA, kAddB, QuadKey{3, 0, false, false}, QuadKey{1, 2, true, false}};
  for (int round = 0; round < 20; ++round) {
    QuadBatch b;
    b.SetMargin(1 + round % 3);
    std::vector<PixelBox> boxes;
    std::vector<QuadKey> keys;
    std::vector<int> dropped;
    for (int i = 0; i < 400; ++i) {
      const QuadKey& k = kinds[rng() % std::size(kinds)];
      TaggedQuad q = Quad(pos(rng), pos(rng) * 0.7f, size(rng), size(rng), i);
      // Some quads turned, so their corners are not on whole pixels.
      if (i % 3 == 0) q.v[1].position.y += 3.7f;
      boxes.push_back(QuadPixels(q.v, 1));
      keys.push_back(k);
      if (!QuadPixels(q.v, b.Margin()).Meets(kView)) dropped.push_back(i);
      b.Add(k, q.v, kView);
    }
    std::vector<int> order;
    for (const Drained& d : DrainAll(b))
      for (int t : d.tags) {
        EXPECT_TRUE(d.key == keys[static_cast<size_t>(t)]);
        order.push_back(t);
      }
    EXPECT_EQ(order.size() + dropped.size(), boxes.size());
    std::vector<size_t> place(boxes.size(), SIZE_MAX);
    for (size_t p = 0; p < order.size(); ++p) place[static_cast<size_t>(order[p])] = p;
    for (size_t i = 0; i < boxes.size(); ++i)
      for (size_t j = i + 1; j < boxes.size(); ++j) {
        if (place[i] == SIZE_MAX || place[j] == SIZE_MAX) continue;
        if (!boxes[i].Meets(boxes[j]) || (keys[i].adds && keys[j].adds)) continue;
        EXPECT_LT(place[i], place[j]) << "quads " << i << " and " << j << " in round " << round;
      }
  }
}

}  // namespace
