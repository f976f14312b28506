// The helpers the files of the effect engines share (effect_engines.cpp,
// part_engine_draw.cpp, element_engine.cpp): the frame's clock, the range
// test of a float, the grid's solid cells as the effects see them, the
// fading rule of a sprite, the view offsets every range holds. Inline: the
// passes over thousands of sprites and drips use them.
#pragma once
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>

#include "common/game_math.h"
#include "game/frame/effect_engines.h"
#include "game/frame/frame_state.h"
#include "game/world/map/map_grid.h"

namespace vrl::effect_engine_detail {

// The frame's clock, the time every effect is measured by.
inline uint32_t Now() { return Frame().FrameTime; }

// Trunc32 of a float, tested for its range without widening it first.
inline int32_t TruncFloat(float v) { return std::fabs(v) < 2147483648.f ? static_cast<int32_t>(v) : Trunc32(v); }

// The solid cells of the grid as the effects see them: a cell outside the
// map is not solid. The map's size is read once, so a pass over many drips
// holds it in registers (a read of the grid's bytes could otherwise be
// changed by any store of the pass, as far as the compiler knows).
class EffectCells {
 public:
  EffectCells()
      : grid_(Grid()),
        columns_(std::min<uint32_t>(grid_.bricks_x, kMapCellsMax)),
        rows_(std::min<uint32_t>(grid_.bricks_y, kMapCellsMax)) {}
  uint32_t Columns() const { return columns_; }
  uint32_t Rows() const { return rows_; }
  // The cell, null outside the map.
  const TMapCell* Find(int32_t column, int32_t row) const {
    return static_cast<uint32_t>(column) < columns_ && static_cast<uint32_t>(row) < rows_ ? &grid_.MapCells[column][row]
                                                                                          : nullptr;
  }
  static bool Solid(const TMapCell* c) { return c != nullptr && c->solid == 1; }
  bool Solid(int32_t column, int32_t row) const { return Solid(Find(column, row)); }

 private:
  const MapGridState& grid_;
  uint32_t columns_, rows_;
};

// DrawnAlpha's rule, here where the draw pass can have it inline: a few
// thousand sprites are drawn per frame, and the division is the longest
// step of each.
inline int FadedAlpha(const TPartSprite& s, uint32_t now) {
  const double span = static_cast<double>(s.ends - s.start);
  const double left = static_cast<double>(static_cast<uint32_t>(s.ends - now));
  if (s.flags & kSpriteBrightFade) {
    if (span <= 0) return 0;
    return static_cast<int>(std::min<int64_t>(Round(s.alpha * left / span) * 2, 255));
  }
  if (s.flags & kSpriteFade) {
    if (span <= 0) return 0;
    return static_cast<int>(Round(s.alpha * left / span));
  }
  return s.alpha;
}

// View offsets every view range holds (left <= kEveryOffsetIn and
// kEveryOffsetOut <= right): given for an axis, SelectShown passes every
// sprite on it.
inline constexpr int16_t kEveryOffsetIn = std::numeric_limits<int16_t>::max();
inline constexpr int16_t kEveryOffsetOut = std::numeric_limits<int16_t>::min();

}  // namespace vrl::effect_engine_detail
