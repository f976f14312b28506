// A small open map with a wall border (code 54), for the targets that play
// records on a map.
#pragma once
#include "game/world/map/map_grid.h"

namespace vrlfuzz {

inline void BuildBoxedMap(int w, int h) {
  auto& g = vrl::Grid();
  g.bricks_x = static_cast<uint8_t>(w);
  g.bricks_y = static_cast<uint8_t>(h);
  for (int x = 0; x < w; ++x)
    for (int y = 0; y < h; ++y) {
      auto& c = g.MapCells[x][y];
      c = vrl::TMapCell{};
      const bool border = x == 0 || y == 0 || x == w - 1 || y == h - 1;
      c.code = border ? 54 : 0;
      c.solid = border ? 1 : 0;
    }
}

}  // namespace vrlfuzz
