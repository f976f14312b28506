#include "game/platform/edge_quads.h"

#include <algorithm>
#include <cstdint>

namespace vrl {

bool EdgeQuads::Crosses(const SDL_Vertex v[4], int width, int height) {
  // A pixel's width inside the edges at least: a corner on the edge
  // itself may come out either side of it in the driver's arithmetic.
  const float right = static_cast<float>(width - 1), bottom = static_cast<float>(height - 1);
  for (int i = 0; i < 4; ++i) {
    const float x = v[i].position.x, y = v[i].position.y;
    if (!(x >= 1 && x <= right && y >= 1 && y <= bottom)) return true;
  }
  return false;
}

EdgeQuads::Building& EdgeQuads::Open(size_t at, bool crossing) {
  if (used_ == building_.size()) building_.emplace_back();
  // The spare record at the end moves to its place, keeping its storage.
  std::rotate(building_.begin() + static_cast<ptrdiff_t>(at), building_.begin() + static_cast<ptrdiff_t>(used_),
              building_.begin() + static_cast<ptrdiff_t>(used_) + 1);
  ++used_;
  Building& b = building_[at];
  b.crossing = crossing;
  b.quads.clear();
  b.near.clear();
  return b;
}

bool EdgeQuads::Split(const SDL_Vertex* v, size_t count, int width, int height, bool adds, int margin) {
  crosses_.assign(count, 0);
  // The largest crossing quad's box: a quad further than that from every
  // edge meets none of them.
  int64_t reach = -1;
  size_t crossing = 0;
  for (size_t k = 0; k < count; ++k) {
    if (!Crosses(v + 4 * k, width, height)) continue;
    crosses_[k] = 1;
    ++crossing;
    const PixelBox b = QuadPixels(v + 4 * k, margin);
    reach = std::max({reach, int64_t{b.x1} - b.x0, int64_t{b.y1} - b.y0});
  }
  if (crossing == 0 || crossing == count) return false;
  const auto near_edge = [&](const PixelBox& b) {
    return b.x0 < reach || b.y0 < reach || b.x1 > width - reach || b.y1 > height - reach;
  };
  used_ = 0;
  for (size_t k = 0; k < count; ++k) {
    const bool kind = crosses_[k] != 0;
    const PixelBox box = QuadPixels(v + 4 * k, margin);
    const bool near = kind || near_edge(box);
    Building* run;
    if (used_ == 0) {
      run = &Open(0, kind);
    } else if (building_[used_ - 1].crossing == kind) {
      run = &building_[used_ - 1];
    } else {
      // The newest run is of the other kind: the quad passes it unless it
      // may meet one of its quads (only those near an edge can meet a
      // quad of the other kind, and only a quad near an edge can).
      const Building& last = building_[used_ - 1];
      const bool blocked =
          !adds && near &&
          (last.near.size() > kCompared ||
           std::any_of(last.near.begin(), last.near.end(), [&](const PixelBox& b) { return b.Meets(box); }));
      if (blocked) run = &Open(used_, kind);
      else if (used_ >= 2) run = &building_[used_ - 2];
      else run = &Open(0, kind);
    }
    run->quads.push_back(k);
    if (near) run->near.push_back(box);
  }
  runs_.clear();
  vertices_.clear();
  for (size_t r = 0; r < used_; ++r) {
    const Building& b = building_[r];
    runs_.push_back(Run{b.crossing, vertices_.size() / 4, b.quads.size()});
    for (size_t k : b.quads) vertices_.insert(vertices_.end(), v + 4 * k, v + 4 * k + 4);
  }
  return true;
}

}  // namespace vrl
