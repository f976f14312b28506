// The quads of one group that cross the edges of the surface, drawn in
// calls of their own, apart from the quads wholly within it.
//
// A GPU renderer's driver cuts a triangle that reaches past the surface's
// edges before it fills it, and a software driver (Mesa's llvmpipe) then
// sends every triangle of that drawing call down its slower cutting path,
// at a cost that grows with the square of the call's size. Quads wholly
// within the surface are filled alike in either path, and a crossing quad
// is cut alike whichever call it is in, so drawing the two kinds in calls
// of their own leaves every pixel as it was, as long as no two quads that
// may touch one pixel change their order.
//
// The group's quads are laid out in runs of one kind, the kinds taking
// turns: each quad joins the newest run of its kind unless the run of the
// other kind after it holds a quad that may share a pixel with it (the
// boxes of quad_batch.h), in which case it starts a new run. Where the
// group's blend only adds to the picture the order never shows, and the
// group becomes one run of each kind.
#pragma once
#include <SDL_render.h>

#include <cstddef>
#include <vector>

#include "game/platform/quad_batch.h"

namespace vrl {

class EdgeQuads {
 public:
  // Quads of a run compared one by one with a quad that would pass it;
  // beyond that the run is taken to be in the way.
  static constexpr size_t kCompared = 512;

  // Whether a quad (four corners) reaches outside the surface of
  // width x height, or so near its edge that a driver may cut it.
  static bool Crosses(const SDL_Vertex v[4], int width, int height);

  struct Run {
    bool crossing = false;
    size_t first = 0, count = 0;  // quads of Vertices()
  };

  // Lays the `count` quads of `v` (a group drawn in one call) out in runs
  // for a surface of width x height; `adds` for a blend whose order never
  // shows, `margin` the pixels added around each quad's box. False, with
  // nothing laid out, when the quads are all of one kind.
  bool Split(const SDL_Vertex* v, size_t count, int width, int height, bool adds, int margin);

  // The runs in drawing order (the kinds taking turns) and their quads,
  // four corners each.
  const std::vector<Run>& Runs() const { return runs_; }
  const std::vector<SDL_Vertex>& Vertices() const { return vertices_; }

 private:
  struct Building {
    bool crossing = false;
    std::vector<size_t> quads;
    // The boxes of its quads that lie near enough to an edge to meet a
    // crossing quad: the only ones a quad of the other kind may meet.
    std::vector<PixelBox> near;
  };
  Building& Open(size_t at, bool crossing);

  std::vector<uint8_t> crosses_;    // per quad of the group
  std::vector<Building> building_;  // the first used_ in use, kept for their storage
  size_t used_ = 0;
  std::vector<Run> runs_;
  std::vector<SDL_Vertex> vertices_;
};

}  // namespace vrl
