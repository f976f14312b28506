// The brick entrance effect: the insets and the sweeping front step by
// step, the bricks hidden and shown at their sizes, the choice of mode by
// map size, and the stop by the free camera.
#include "game/frame/brick_effect.h"

#include <set>
#include <vector>

#include "tests/frame/hud_fixture.h"

using namespace vrl;

namespace {

class BrickEntrance : public vrltest::HudTest {
 protected:
  void SetUp() override {
    HudTest::SetUp();
    ResetBrickEffectState();
    StartGraph(VideoBackend::Soft, 640, 480);
    MakeImage(IMG_BRICKS_T, 32, 16, 1, {0xFFFFFFFFu});
  }
  void TearDown() override {
    ResetBrickEffectState();
    HudTest::TearDown();
  }
  static void Steps(int n) {
    for (int i = 0; i < n; ++i) StepBrickEffect();
  }
  // Draws one brick at screen (x + 32 k, y) for k < n on a cleared surface
  // (bricks side by side); gives each one's lit box (left, top, right,
  // bottom inclusive; left = -1 when nothing was drawn).
  struct Box {
    int left = -1, top = -1, right = -1, bottom = -1;
  };
  // With `painter`, the row is drawn by one BrickPainter made first, as the
  // cell pass draws; else brick by brick through DrawBrick.
  static std::vector<Box> DrawRow(int x, int y, int n, bool painter = false) {
    auto& g = Frame().PowerGraph;
    g.Clear(0xFF000000u);
    g.BeginScene();
    if (painter) {
      const BrickPainter bricks;
      for (int k = 0; k < n; ++k) bricks.Draw(Img(IMG_BRICKS_T), x + 32 * k, y, 0, 0);
    } else {
      for (int k = 0; k < n; ++k) DrawBrick(Img(IMG_BRICKS_T), x + 32 * k, y, 0, 0);
    }
    g.EndScene();
    std::vector<uint8_t> rgb;
    int w = 0, h = 0;
    EXPECT_TRUE(g.ReadFrame(rgb, w, h));
    auto lit = [&](int px, int py) {
      if (px < 0 || py < 0 || px >= w || py >= h) return false;
      const size_t i = (static_cast<size_t>(py) * static_cast<size_t>(w) + static_cast<size_t>(px)) * 3;
      return rgb[i] != 0 || rgb[i + 1] != 0 || rgb[i + 2] != 0;
    };
    std::vector<Box> boxes(static_cast<size_t>(n));
    for (int k = 0; k < n; ++k) {
      Box& b = boxes[static_cast<size_t>(k)];
      for (int py = y - 2; py < y + 18; ++py)
        for (int px = x + 32 * k; px < x + 32 * k + 32; ++px)
          if (lit(px, py)) {
            if (b.left < 0 || px < b.left) b.left = px;
            if (b.top < 0 || py < b.top) b.top = py;
            b.right = std::max(b.right, px);
            b.bottom = std::max(b.bottom, py);
          }
    }
    return boxes;
  }
  static Box DrawOne(int x, int y) { return DrawRow(x, y, 1)[0]; }
};

TEST_F(BrickEntrance, AllTogetherBricksGrowFromTheirCentre) {
  MakeGrid(30, 20, {});  // not one screen: always mode 2
  StartBrickEffect();
  ASSERT_EQ(BrickEffect().BrickFxMode, 2);
  const struct {
    int steps;
    int left, top, right, bottom;  // -1: hidden
  } cases[] = {
      {1, -1, -1, -1, -1},       // insets 8.5 and 16
      {2, -1, -1, -1, -1},       // 8 and 15
      {3, -1, -1, -1, -1},       // 7.5 rounds to 8: a quad of no height
      {10, 107, 204, 124, 211},  // 4 and 7
      {17, 100, 200, 131, 215},  // 0.5 rounds to 0, horizontal 0
      {40, 100, 200, 131, 215},
  };
  int done = 0;
  for (const auto& c : cases) {
    Steps(c.steps - done);
    done = c.steps;
    const Box b = DrawOne(100, 200);
    EXPECT_EQ(b.left, c.left) << c.steps;
    EXPECT_EQ(b.top, c.top) << c.steps;
    EXPECT_EQ(b.right, c.right) << c.steps;
    EXPECT_EQ(b.bottom, c.bottom) << c.steps;
  }
  EXPECT_EQ(BrickEffect().BrickFxInsetY, 0.0f);
  EXPECT_EQ(BrickEffect().BrickFxInsetX, 0.0f);
  EXPECT_EQ(BrickEffect().BrickFxStopped, 0);
}

TEST_F(BrickEntrance, OneScreenMapsSweepFromEitherSideAndLargerMapsNever) {
  std::set<int> one_screen, wider;
  for (uint32_t seed = 1; seed <= 40; ++seed) {
    SetRandomSeed(seed);
    MakeGrid(20, 30, {});
    StartBrickEffect();
    one_screen.insert(BrickEffect().BrickFxMode);
    SetRandomSeed(seed);
    MakeGrid(21, 30, {});
    StartBrickEffect();
    wider.insert(BrickEffect().BrickFxMode);
  }
  EXPECT_EQ(one_screen, (std::set<int>{0, 1, 2}));
  EXPECT_EQ(wider, (std::set<int>{2}));
}

TEST_F(BrickEntrance, TheFrontRevealsColumnsInTheOrderOfItsSide) {
  // A 20 x 30 map on an 800 x 600 surface: the view offset is 80.
  Frame().PowerGraph.Finalize();
  StartGraph(VideoBackend::Soft, 800, 600);
  MakeImage(IMG_BRICKS_T, 32, 16, 1, {0xFFFFFFFFu});
  MakeGrid(20, 30, {});
  Camera().ViewOffsetX = 80;
  for (int mode = 0; mode <= 1; ++mode) {
    for (uint32_t seed = 1;; ++seed) {
      ASSERT_LT(seed, 100u);
      SetRandomSeed(seed);
      StartBrickEffect();
      if (BrickEffect().BrickFxMode == mode) break;
    }
    // Frames until each column's brick is first drawn, and until it is
    // whole.
    int first_shown[20], whole[20];
    for (int c = 0; c < 20; ++c) first_shown[c] = whole[c] = -1;
    for (int frame = 1; frame <= 45; ++frame) {
      StepBrickEffect();
      const std::vector<Box> row = DrawRow(80, 300, 20);
      for (int c = 0; c < 20; ++c) {
        const Box& b = row[static_cast<size_t>(c)];
        if (b.left >= 0 && first_shown[c] < 0) first_shown[c] = frame;
        if (b.top == 300 && b.bottom == 315 && b.left == 80 + 32 * c && whole[c] < 0) whole[c] = frame;
      }
    }
    for (int c = 0; c < 20; ++c) {
      EXPECT_GT(first_shown[c], 0) << "mode " << mode << " column " << c;
      EXPECT_GT(whole[c], 0) << "mode " << mode << " column " << c;
    }
    // The side the front starts from comes first.
    for (int c = 1; c < 20; ++c) {
      if (mode == 0) {
        EXPECT_LE(first_shown[c], first_shown[c - 1]) << c;
      } else {
        EXPECT_GE(first_shown[c], first_shown[c - 1]) << c;
      }
    }
    EXPECT_LT(mode == 0 ? first_shown[19] : first_shown[0], mode == 0 ? first_shown[0] : first_shown[19]);
    // The whole wall stands within 40 frames.
    for (int c = 0; c < 20; ++c) EXPECT_LE(whole[c], 40) << "mode " << mode << " column " << c;
  }
}

TEST_F(BrickEntrance, TheFreeCameraStopsTheEffectWithBricksWhole) {
  MakeGrid(30, 20, {});
  StartBrickEffect();
  Steps(1);
  EXPECT_EQ(DrawOne(100, 200).left, -1);
  ResetBrickEffect();
  const Box b = DrawOne(100, 200);
  EXPECT_EQ(b.left, 100);
  EXPECT_EQ(b.bottom, 215);
  // A stopped effect stays stopped through further resets and steps.
  ResetBrickEffect();
  Steps(5);
  EXPECT_EQ(BrickEffect().BrickFxStopped, 1);
  EXPECT_EQ(DrawOne(100, 200).right, 131);
  // The next start turns it on again.
  StartBrickEffect();
  EXPECT_EQ(BrickEffect().BrickFxStopped, 0);
}

// The painter works the insets out once when no moving front makes them
// differ by column; for every state of the effect each brick must come out
// as the brick-by-brick rule gives it: the front's distance from the
// brick's map x over the speed (modes 0 and 1 with a moving front), else
// the vertical inset; either hides the brick from 8 (16 sideways) on, and
// a stopped effect draws the insets as they stand.
TEST_F(BrickEntrance, APainterDrawsEveryBrickAsTheRuleDoes) {
  Camera().ViewOffsetX = -40;
  struct State {
    const char* what;
    uint8_t stopped, mode;
    float inset_y, inset_x, front, speed;
  };
  const State states[] = {
      {"stopped, whole", 1, 0, 0, 0, 100, 16},
      {"stopped with insets", 1, 0, 3, 5, 100, 16},
      {"front from the right", 0, 0, 2, 1, 150, 16},
      {"front from the left", 0, 1, 2, 3, 140, 16},
      {"front from the right, slow", 0, 0, 0, 0, 100, 24},
      {"front that never moves", 0, 0, 4, 6, 100, 0},
      {"front that never moves, hidden", 0, 1, 9, 0, 100, 0},
      {"all together", 0, 2, 2.5f, 3, 100, 16},
      {"all together, hidden sideways", 0, 2, 0, 16, 100, 16},
      {"all together, hidden", 0, 2, 8.5f, 0, 100, 16},
      {"unknown mode", 0, 7, 1.5f, 2, 100, 16},
  };
  constexpr int kX = 8, kY = 200, kBricks = 8;
  for (const State& st : states) {
    SCOPED_TRACE(st.what);
    auto& fx = BrickEffect();
    fx.BrickFxStopped = st.stopped;
    fx.BrickFxMode = st.mode;
    fx.BrickFxInsetY = st.inset_y;
    fx.BrickFxInsetX = st.inset_x;
    fx.BrickFxFront = st.front;
    fx.BrickFxSpeed = st.speed;
    std::vector<Box> expected(kBricks);
    for (int k = 0; k < kBricks; ++k) {
      const int x = kX + 32 * k;
      float v = st.inset_y, h = st.inset_x;
      if (!st.stopped) {
        const float map_x = static_cast<float>(x + 40);
        if (st.speed != 0 && st.mode == 0) v = (st.front - map_x) / st.speed;
        if (st.speed != 0 && st.mode == 1) v = (map_x - st.front) / st.speed;
        v = std::max(v, 0.0f);
        h = std::max(h, 0.0f);
        if (v >= 8 || h >= 16) continue;
      }
      const int iv = Round32(v), ih = Round32(h);
      if (iv >= 8) continue;  // a quad of no height
      expected[static_cast<size_t>(k)] = Box{x + ih, kY + iv, x + 31 - ih, kY + 15 - iv};
    }
    for (bool painter : {false, true}) {
      const std::vector<Box> row = DrawRow(kX, kY, kBricks, painter);
      for (int k = 0; k < kBricks; ++k) {
        const Box& b = row[static_cast<size_t>(k)];
        const Box& e = expected[static_cast<size_t>(k)];
        EXPECT_EQ(b.left, e.left) << "brick " << k << (painter ? " (painter)" : "");
        EXPECT_EQ(b.top, e.top) << "brick " << k << (painter ? " (painter)" : "");
        EXPECT_EQ(b.right, e.right) << "brick " << k << (painter ? " (painter)" : "");
        EXPECT_EQ(b.bottom, e.bottom) << "brick " << k << (painter ? " (painter)" : "");
      }
    }
  }
}

TEST_F(BrickEntrance, StartingRemovesEveryBloodDrip) {
  MakeGrid(30, 20, {});
  for (int i = 0; i < 5; ++i) ElementEngine().Add(100 + i, 100);
  ASSERT_GT(ElementEngine().Count(), 0);
  StartBrickEffect();
  EXPECT_EQ(ElementEngine().Count(), 0);
}

}  // namespace
