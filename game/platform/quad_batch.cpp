#include "game/platform/quad_batch.h"

#include <algorithm>
#include <climits>
#include <cmath>

namespace vrl {

namespace {

// Corners further out than this are never placed by a renderer in whole
// pixels; such a quad may be anywhere.
constexpr float kFarOut = 1 << 24;
constexpr PixelBox kEverywhere{INT_MIN / 2, INT_MIN / 2, INT_MAX / 2, INT_MAX / 2};

}  // namespace

PixelBox QuadPixels(const SDL_Vertex v[4], int margin) {
  float x0 = v[0].position.x, x1 = x0, y0 = v[0].position.y, y1 = y0;
  for (int i = 0; i < 4; ++i) {
    const float x = v[i].position.x, y = v[i].position.y;
    if (!(std::fabs(x) < kFarOut && std::fabs(y) < kFarOut)) return kEverywhere;
    x0 = std::min(x0, x);
    x1 = std::max(x1, x);
    y0 = std::min(y0, y);
    y1 = std::max(y1, y);
  }
  return PixelBox{static_cast<int>(std::floor(x0)) - margin, static_cast<int>(std::floor(y0)) - margin,
                  static_cast<int>(std::ceil(x1)) + margin + 1, static_cast<int>(std::ceil(y1)) + margin + 1};
}

bool QuadBatch::InTheWay(const Group& g, const QuadKey& key, const PixelBox& box) {
  if ((g.key.adds && key.adds) || !g.box.Meets(box)) return false;
  if (g.boxes.size() > kCompared) return true;
  return std::any_of(g.boxes.begin(), g.boxes.end(), [&](const PixelBox& b) { return b.Meets(box); });
}

void QuadBatch::Append(Group& g, const SDL_Vertex v[4], const PixelBox& box) {
  g.vertices.insert(g.vertices.end(), v, v + 4);
  if (g.boxes.empty()) {
    g.box = box;
  } else {
    g.box.x0 = std::min(g.box.x0, box.x0);
    g.box.y0 = std::min(g.box.y0, box.y0);
    g.box.x1 = std::max(g.box.x1, box.x1);
    g.box.y1 = std::max(g.box.y1, box.y1);
  }
  g.boxes.push_back(box);
  ++quads_;
}

void QuadBatch::Add(const QuadKey& key, const SDL_Vertex v[4], const PixelBox& view) {
  const PixelBox box = QuadPixels(v, margin_);
  if (!box.Meets(view)) return;
  // The newest group of this kind that no later group keeps the quad from.
  const size_t oldest = used_ > kLookBack ? used_ - kLookBack : 0;
  for (size_t i = used_; i > oldest; --i) {
    Group& g = groups_[i - 1];
    if (g.key == key) {
      Append(g, v, box);
      return;
    }
    if (InTheWay(g, key, box)) break;
  }
  if (used_ == groups_.size()) groups_.emplace_back();
  Group& g = groups_[used_++];
  g.key = key;
  g.vertices.clear();
  g.boxes.clear();
  Append(g, v, box);
}

void QuadBatch::Clear() {
  used_ = 0;
  quads_ = 0;
}

}  // namespace vrl
