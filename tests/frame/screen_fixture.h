// A known state for the drawing tests: the frame and the world (reset by the
// frame fixture), and helpers that put small pictures and fonts made here into the texture
// table.
#pragma once
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "common/game_math.h"
#include "game/frame/camera.h"
#include "game/frame/console_window.h"
#include "game/frame/frame_state.h"
#include "game/frame/hud.h"
#include "game/frame/texture_upload.h"
#include "game/frame/world_draw.h"
#include "game/world/map/map_grid.h"
#include "game/world/match/match_start.h"
#include "game/world/objects/game_objects.h"
#include "game/world/players/players.h"
#include "game/world/ports/console_print.h"
#include "game/world/ports/player_io.h"
#include "game/world/ports/world_services.h"
#include "game/world/state/game_vars.h"
#include "game/world/state/match_state.h"
#include "tests/frame/frame_fixture.h"
#include "tests/frame/world_to_frame.h"

namespace vrltest {

class ScreenTest : public FrameTest {
 protected:
  void SetUp() override {
    FrameTest::SetUp();
    vrl::SetRandomSeed(1);
  }

  // The renderer of the given back end, with an empty texture table.
  void StartGraph(vrl::VideoBackend backend, int w, int h) {
    auto& g = vrl::Frame().PowerGraph;
    g.Width = w;
    g.Height = h;
    ASSERT_TRUE(g.Initialize(backend)) << g.ErrorText();
    vrl::FinalizeAll();
    vrltest::InstallWorldToFrame();
  }

  // A picture of `count` patterns of pw x ph laid in `columns` columns;
  // every texel of pattern p is colour(p) (0xAARRGGBB).
  template <typename Colour>
  static void MakeImage(vrl::TAGFImage& img, int pw, int ph, int count, int columns, Colour colour) {
    const int rows = (count + columns - 1) / columns;
    img.Finalize();
    ASSERT_EQ(img.Initialize(pw * columns, ph * rows, 1, pw, ph, vrl::FMT_A8R8G8B8), 0);
    img.PatternCount = count;
    auto& tex = img.Textures[0];
    for (int p = 0; p < count; ++p)
      for (int y = 0; y < ph; ++y)
        for (int x = 0; x < pw; ++x)
          tex[static_cast<size_t>((p / columns) * ph + y) * static_cast<size_t>(pw * columns) +
              static_cast<size_t>((p % columns) * pw + x)] = colour(p);
  }
  template <typename Colour>
  static void MakeSlot(int slot, int pw, int ph, int count, int columns, Colour colour) {
    MakeImage(vrl::Textures().Images[static_cast<size_t>(slot)], pw, ph, count, columns, colour);
  }
  // A font of solid white glyphs gw x gh for the characters 32..127.
  static void MakeFont(int index, int gw, int gh) {
    vrl::TPowerFont& f = vrl::Textures().Fonts[static_cast<size_t>(index)];
    MakeImage(f.Image, gw, gh, 96, 16, [](int) { return 0xFFFFFFFFu; });
    f.FirstChar = 32;
    f.GlyphCount = 96;
    f.Widths.assign(96, gw);
    f.Heights.assign(96, gh);
    f.PatternWidth = gw;
    f.PatternHeight = gh;
    f.Scale = 256;
    f.Loaded = 1;
  }

  // The soft surface's pixel as 0xRRGGBB.
  static uint32_t Pixel(int x, int y) {
    std::vector<uint8_t> rgb;
    int w = 0, h = 0;
    if (!vrl::Frame().PowerGraph.ReadFrame(rgb, w, h) || x < 0 || y < 0 || x >= w || y >= h) return 0xDEADBEEF;
    const size_t i = (static_cast<size_t>(y) * static_cast<size_t>(w) + static_cast<size_t>(x)) * 3;
    return uint32_t{rgb[i]} << 16 | uint32_t{rgb[i + 1]} << 8 | rgb[i + 2];
  }

  static uint64_t Quads() { return vrl::Frame().PowerGraph.Counts().textured; }
};

}  // namespace vrltest
