// How shots and thrown objects meet the cell grid: the point and box tests
// of rockets, plasma and traces, the resting tests of thrown objects, and
// the bouncing flight of grenades and gibs.
#pragma once
#include <cmath>
#include <cstdint>
#if defined(__x86_64__)
#include <emmintrin.h>
#endif

#include "common/game_math.h"
#include "game/world/map/map_grid.h"

namespace vrl {

struct TMonoSprite;

namespace shot_detail {
constexpr uint8_t kBrickEmpty = 37;
inline bool Blocks(const TMapCell& c) { return c.solid != 0 && c.code != kBrickEmpty; }
}  // namespace shot_detail

// A cell blocks a shot when it is solid and not an empty brick (code 37);
// everything outside the map's grid counts as wall. Inline with one cell
// lookup: every flying object asks it several times a frame.
inline bool CellBlocksShot(int column, int row) {
  const TMapCell* c = MapCell(column, row);
  return c == nullptr || shot_detail::Blocks(*c);
}
// The cell of the pixel point (x div 32, y div 16, toward zero).
inline bool PointBlocksShot(int x, int y) { return CellBlocksShot(Div(x, kCellWidth), Div(y, kCellHeight)); }

// A pixel coordinate as a whole number the cell rules divide: a non-finite
// or far-away value lands outside the grid (and so in wall).
inline int WholePixel(int64_t v) {
  constexpr int64_t kFar = 1 << 20;
  if (v > kFar) return static_cast<int>(kFar);
  if (v < -kFar) return static_cast<int>(-kFar);
  return static_cast<int>(v);
}

namespace shot_detail {
static_assert(kCellWidth == 1 << 5 && kCellHeight == 1 << 4, "cell indices are taken by shifts");

// Where a real coordinate of one axis finds a cell, for each size the map
// can give that axis (0..255 cells, of which storage holds 251). Truncated
// toward zero, v lies in a cell for -cell < v < trunc_end; rounded to the
// nearest (halves to even), for -cell + 0.5 < v < round_end. An axis of no
// cells takes no value at all: the ends then lie below the starts.
template <int kCell>
struct AxisSpans {
  double trunc_end[256], round_end[256];
  constexpr AxisSpans() : trunc_end{}, round_end{} {
    for (int n = 0; n < 256; ++n) {
      const int cells = n < kMapCellsMax ? n : kMapCellsMax;
      trunc_end[n] = cells == 0 ? -kCell : cells * kCell;
      round_end[n] = cells == 0 ? -kCell : cells * kCell - 0.5;
    }
  }
};
inline constexpr AxisSpans<kCellWidth> kColumnSpans;
inline constexpr AxisSpans<kCellHeight> kRowSpans;

// The cell index of a coordinate inside its span. Truncation and rounding
// are symmetric about zero, so |v| gives the same whole number as v, made
// positive; from -cell < v the division toward zero then is a shift.
inline unsigned TruncIndex(double v, int shift) {
  return static_cast<unsigned>(static_cast<int>(std::fabs(v))) >> shift;
}
inline unsigned RoundIndex(double v, int shift) {
#if defined(__x86_64__)
  return static_cast<unsigned>(_mm_cvtsd_si32(_mm_set_sd(std::fabs(v)))) >> shift;
#else
  return static_cast<unsigned>(Round32(std::fabs(v))) >> shift;
#endif
}
}  // namespace shot_detail

// The loaded grid's spans, read once for a run of probes that nothing
// between them can resize. Each probe answers exactly as the integer rule
// on Whole(Trunc(.)) or Whole(Round(.)) of its coordinates would, for every
// pair of doubles: a point inside the grid finds its cell with four
// comparisons and a shift per axis; NaN and everything outside take the
// integer rule itself.
struct ShotGridSpans {
  // Each a scalar of its own: a run of probes that asks one kind only loads
  // only its two ends.
  double column_trunc_end, row_trunc_end, column_round_end, row_round_end;

  static ShotGridSpans Now() {
    const auto& g = Grid();
    using shot_detail::kColumnSpans, shot_detail::kRowSpans;
    return {kColumnSpans.trunc_end[g.bricks_x], kRowSpans.trunc_end[g.bricks_y], kColumnSpans.round_end[g.bricks_x],
            kRowSpans.round_end[g.bricks_y]};
  }
  // The truncated point lies in a cell of the grid (then TruncCell is it).
  bool TruncInside(double x, double y) const {
    return x > -kCellWidth && x < column_trunc_end && y > -kCellHeight && y < row_trunc_end;
  }
  static const TMapCell& TruncCell(double x, double y) {
    return Grid().MapCells[shot_detail::TruncIndex(x, 5)][shot_detail::TruncIndex(y, 4)];
  }
  // PointBlocksShot(WholePixel(Trunc(x)), WholePixel(Trunc(y))).
  bool TruncBlocks(double x, double y) const {
    if (TruncInside(x, y)) return shot_detail::Blocks(TruncCell(x, y));
    return PointBlocksShot(WholePixel(Trunc(x)), WholePixel(Trunc(y)));
  }
  // CellSolid of the same cell.
  bool TruncSolid(double x, double y) const {
    if (TruncInside(x, y)) return TruncCell(x, y).solid != 0;
    return CellSolid(Div(WholePixel(Trunc(x)), kCellWidth), Div(WholePixel(Trunc(y)), kCellHeight));
  }
  // PointBlocksShot(WholePixel(Round(x)), WholePixel(Round(y))).
  bool RoundBlocks(double x, double y) const {
    if (x > -kCellWidth + 0.5 && x < column_round_end && y > -kCellHeight + 0.5 && y < row_round_end)
      return shot_detail::Blocks(Grid().MapCells[shot_detail::RoundIndex(x, 5)][shot_detail::RoundIndex(y, 4)]);
    return PointBlocksShot(WholePixel(Round(x)), WholePixel(Round(y)));
  }
};

bool ObjectInWall(const TMonoSprite& obj);
bool ObjectBoxInWall(const TMonoSprite& obj);
bool ObjectTouchesSolid(const TMonoSprite& obj);
bool ItemTouchesSolid(const TMonoSprite& obj);
void GrenadePhysics(TMonoSprite& obj);
void GrenadeBounceSound(TMonoSprite& obj);

}  // namespace vrl
