// Textured quads held back by the renderer and handed over in groups that
// share one texture, blend and filter, so a frame changes textures a few
// dozen times instead of hundreds (each change costs a software rasteriser
// far more than a quad).
//
// Quads keep the game's drawing order wherever it can show: a quad joins an
// earlier group of its kind only when it shares no pixel with any quad
// after that group, so every pair of quads that may touch one pixel is
// drawn in the order the game asked for, and the picture is the same pixel
// for pixel. Two quads share no pixel when the rectangles of whole pixels
// around their corners (widened by a margin) do not meet. Quads that only
// add to the picture may pass one another anywhere: what each adds does not
// depend on the pixel, and sums held at 255 come out the same in any order.
// A quad wholly outside the view (the clip rectangle within the surface) is
// dropped.
//
// Nothing here draws: the renderer adds quads, and drains the groups in
// order whenever something else is to be drawn, changed or read.
#pragma once
#include <SDL_render.h>

#include <cstddef>
#include <vector>

namespace vrl {

// What the quads of a group share: the renderer's texture id, the blend
// class of the effect word and texture filtering; `adds` marks a blend
// that adds the quad's colour to the pixel.
struct QuadKey {
  int texture = -1;
  int blend = 0;
  bool smooth = false;
  bool adds = false;
  bool operator==(const QuadKey&) const = default;
};

// A rectangle of pixels, x0 and y0 inclusive, x1 and y1 exclusive.
struct PixelBox {
  int x0 = 0, y0 = 0, x1 = 0, y1 = 0;
  bool Meets(const PixelBox& o) const { return x0 < o.x1 && o.x0 < x1 && y0 < o.y1 && o.y0 < y1; }
};

// The pixels the quad's corners may touch, widened by `margin` on every
// side; the whole plane for corners that are not finite or lie too far
// out to be placed.
PixelBox QuadPixels(const SDL_Vertex v[4], int margin);

// The area in pixels of the part of the quad (corners 0-1-2-3, a convex
// shape) that lies within `view`: what a rasteriser fills of it. 0 for
// corners that are not finite.
double QuadAreaWithin(const SDL_Vertex v[4], const PixelBox& view);

class QuadBatch {
 public:
  // Groups searched back from the newest for one of a quad's kind, and
  // quads of a group compared one by one before the group as a whole is
  // taken to be in the way.
  static constexpr size_t kLookBack = 24, kCompared = 24;

  // The pixels added around every quad before two quads are taken to be
  // apart: at least one, more where a logical pixel is smaller than one on
  // the screen.
  void SetMargin(int margin) { margin_ = margin < 1 ? 1 : margin; }
  int Margin() const { return margin_; }

  // Holds the quad (corners 0-1-2-3, drawn as the triangles 0-1-2, 0-2-3)
  // for drawing; nothing when it lies wholly outside `view`.
  void Add(const QuadKey& key, const SDL_Vertex v[4], const PixelBox& view);

  bool Empty() const { return used_ == 0; }
  // Groups and quads held.
  size_t Groups() const { return used_; }
  size_t Quads() const { return quads_; }

  // Calls hand(key, vertices, quad_count) for every group in drawing order
  // (four corners a quad), then holds nothing. The groups keep their
  // storage for the next frame.
  template <typename Hand>
  void Drain(Hand&& hand) {
    for (size_t i = 0; i < used_; ++i) {
      Group& g = groups_[i];
      hand(g.key, g.vertices.data(), g.boxes.size());
    }
    Clear();
  }
  // Drops every quad held.
  void Clear();

 private:
  struct Group {
    QuadKey key;
    PixelBox box;  // around every quad of the group
    std::vector<SDL_Vertex> vertices;
    std::vector<PixelBox> boxes;
  };
  // Whether a quad of this kind and these pixels may not pass the group.
  static bool InTheWay(const Group& g, const QuadKey& key, const PixelBox& box);
  void Append(Group& g, const SDL_Vertex v[4], const PixelBox& box);

  std::vector<Group> groups_;  // the first used_ are in use
  size_t used_ = 0;
  size_t quads_ = 0;
  int margin_ = 1;
};

}  // namespace vrl
