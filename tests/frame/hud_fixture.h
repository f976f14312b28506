// A known state for the effect, marker and HUD tests: the world and the
// frame reset; a small brick grid on demand; images and fonts made in memory
// for the soft back end.
#pragma once
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "common/game_math.h"
#include "game/frame/camera.h"
#include "game/frame/effect_engines.h"
#include "game/frame/frame_reset.h"
#include "game/frame/frame_state.h"
#include "game/frame/hud.h"
#include "game/frame/particles.h"
#include "game/frame/texture_upload.h"
#include "game/world/map/map_grid.h"
#include "game/world/match/match_start.h"
#include "game/world/match/world_reset.h"
#include "game/world/objects/game_objects.h"
#include "game/world/players/players.h"
#include "game/world/ports/console_print.h"
#include "game/world/ports/player_io.h"
#include "game/world/ports/world_services.h"
#include "game/world/state/game_vars.h"
#include "game/world/state/match_state.h"

namespace vrltest {

class HudTest : public ::testing::Test {
 protected:
  void SetUp() override {
    vrl::ResetWorld();
    vrl::ResetFrame();
    vrl::SetRandomSeed(1234);
    vrl::Frame().FrameTime = 10000;
  }
  void TearDown() override {
    vrl::ResetFrame();
    vrl::ResetWorld();
  }

  // A map of w x h cells; `solid_rows` lists rows made of solid wall bricks.
  static void MakeGrid(int w, int h, std::initializer_list<int> solid_rows) {
    auto& g = vrl::Grid();
    g.bricks_x = static_cast<uint8_t>(w);
    g.bricks_y = static_cast<uint8_t>(h);
    for (int row : solid_rows)
      for (int x = 0; x < w; ++x) {
        g.MapCells[x][row].code = 54;
        g.MapCells[x][row].solid = 1;
      }
  }

  // The renderer on a back end of the given size.
  static void StartGraph(vrl::VideoBackend backend, int w = 640, int h = 480) {
    auto& g = vrl::Frame().PowerGraph;
    g.Width = w;
    g.Height = h;
    ASSERT_TRUE(g.Initialize(backend)) << g.ErrorText();
  }

  // Fills an image slot with `patterns` patterns of pw x ph, each one solid
  // colour (0xAARRGGBB) from the list (cycled).
  static void MakeImage(int slot, int pw, int ph, int patterns, std::vector<uint32_t> colours) {
    vrl::TAGFImage& img = vrl::Textures().Images[static_cast<size_t>(slot)];
    img.Finalize();
    const int tw = pw * patterns;
    ASSERT_EQ(img.Initialize(tw, ph, 1, pw, ph, vrl::FMT_A8R8G8B8), 0);
    std::vector<uint8_t> bytes;
    for (int y = 0; y < ph; ++y)
      for (int x = 0; x < tw; ++x) {
        const uint32_t c = colours[static_cast<size_t>(x / pw) % colours.size()];
        for (int b = 0; b < 4; ++b) bytes.push_back(static_cast<uint8_t>(c >> (8 * b)));
      }
    const uint8_t* pos = bytes.data();
    ASSERT_EQ(img.UploadTexture(pos, bytes.data() + bytes.size(), 0), 0);
  }

  // Pixel of the soft surface as 0xRRGGBB.
  static uint32_t Pixel(int x, int y) {
    std::vector<uint8_t> rgb;
    int w = 0, h = 0;
    if (!vrl::Frame().PowerGraph.ReadFrame(rgb, w, h) || x < 0 || y < 0 || x >= w || y >= h) return 0xDEADBEEF;
    const size_t i = (static_cast<size_t>(y) * static_cast<size_t>(w) + static_cast<size_t>(x)) * 3;
    return (uint32_t{rgb[i]} << 16) | (uint32_t{rgb[i + 1]} << 8) | rgb[i + 2];
  }

  static uint64_t Textured() { return vrl::Frame().PowerGraph.Counts().textured; }
  static uint64_t Fills() { return vrl::Frame().PowerGraph.Counts().fills; }
  static void SetTime(uint32_t t) { vrl::Frame().FrameTime = t; }
};

}  // namespace vrltest
