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

namespace {

struct Corner {
  double x, y;
};

// The shoelace sum of a closed outline: twice its area, signed by its turn.
double TwiceArea(const Corner* c, size_t n) {
  double sum = 0;
  for (size_t i = 0; i < n; ++i) {
    const Corner& a = c[i];
    const Corner& b = c[i + 1 < n ? i + 1 : 0];
    sum += a.x * b.y - b.x * a.y;
  }
  return sum;
}

// The outline cut to the side of one edge of the view where keep(c) >= 0
// (the edge's line where it is 0); at most one corner more than it had.
template <typename Keep>
size_t CutOutline(const Corner* in, size_t n, Corner* out, Keep keep) {
  size_t m = 0;
  for (size_t i = 0; i < n; ++i) {
    const Corner& a = in[i];
    const Corner& b = in[i + 1 < n ? i + 1 : 0];
    const double ka = keep(a), kb = keep(b);
    if (ka >= 0) out[m++] = a;
    if ((ka >= 0) != (kb >= 0)) {
      const double t = ka / (ka - kb);
      out[m++] = Corner{a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t};
    }
  }
  return m;
}

}  // namespace

double QuadAreaWithin(const SDL_Vertex v[4], const PixelBox& view) {
  Corner c[4];
  double x0 = v[0].position.x, x1 = x0, y0 = v[0].position.y, y1 = y0, sum = 0;
  for (int i = 0; i < 4; ++i) {
    c[i] = Corner{v[i].position.x, v[i].position.y};
    sum += c[i].x + c[i].y;
    x0 = std::min(x0, c[i].x);
    x1 = std::max(x1, c[i].x);
    y0 = std::min(y0, c[i].y);
    y1 = std::max(y1, c[i].y);
  }
  if (!std::isfinite(sum)) return 0;
  if (x1 <= view.x0 || y1 <= view.y0 || x0 >= view.x1 || y0 >= view.y1) return 0;
  // The two triangles the quad is drawn as.
  const Corner t[2][3] = {{c[0], c[1], c[2]}, {c[0], c[2], c[3]}};
  if (x0 >= view.x0 && y0 >= view.y0 && x1 <= view.x1 && y1 <= view.y1)
    return (std::fabs(TwiceArea(t[0], 3)) + std::fabs(TwiceArea(t[1], 3))) / 2;
  // Each cut to the view: three corners cut by four edges make at most
  // seven.
  double twice = 0;
  for (const auto& tri : t) {
    Corner a[8] = {tri[0], tri[1], tri[2]}, b[8];
    size_t n = 3;
    n = CutOutline(a, n, b, [&](const Corner& p) { return p.x - view.x0; });
    n = CutOutline(b, n, a, [&](const Corner& p) { return view.x1 - p.x; });
    n = CutOutline(a, n, b, [&](const Corner& p) { return p.y - view.y0; });
    n = CutOutline(b, n, a, [&](const Corner& p) { return view.y1 - p.y; });
    if (n >= 3) twice += std::fabs(TwiceArea(a, n));
  }
  return twice / 2;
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
