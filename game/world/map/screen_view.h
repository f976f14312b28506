// The on-screen test: whether a world point lies on the screen or near it,
// for the objects that draw or spawn effects only where they can be seen.
#pragma once
#include <cstdint>

namespace vrl {

// The view as the on-screen test sees it: the render surface's size and
// the view offset (640 x 480 and 0, 0 while nothing is installed).
struct ViewRect {
  int width = 640, height = 480;
  int offset_x = 0, offset_y = 0;
  // The world column x (row y) lies on screen or within the margin of it.
  bool ColumnIn(int32_t x, int32_t margin) const {
    const int64_t sx = int64_t{x} + offset_x;
    return sx + margin > 0 && sx < int64_t{width} + margin;
  }
  bool RowIn(int32_t y, int32_t margin) const {
    const int64_t sy = int64_t{y} + offset_y;
    return sy + margin > 0 && sy < int64_t{height} + margin;
  }
  bool Contains(int32_t x, int32_t y, int32_t margin) const { return ColumnIn(x, margin) && RowIn(y, margin); }
};
ViewRect CurrentView();

// Holds the view for a pass over many objects: while one is alive, the
// on-screen test reads the view taken when it began instead of asking the
// frame for every object. Nothing an object's step does moves the camera
// or resizes the surface; a map load that sets the view offset takes it
// again (RefreshHeldView).
class HeldView {
 public:
  HeldView();
  ~HeldView();
  HeldView(const HeldView&) = delete;
  HeldView& operator=(const HeldView&) = delete;
  const ViewRect& View() const { return view_; }
  // View().Contains(x, y, margin), against bounds worked out once for the
  // view: x + offset_x + margin > 0 is x + margin > -offset_x, and
  // x + offset_x < width + margin is x - margin < width - offset_x (exact
  // in 64 bits, as are the sums of Contains).
  bool Shows(int32_t x, int32_t y, int32_t margin) const {
    const int64_t px = x, py = y;
    return px + margin > left_ && px - margin < right_ && py + margin > top_ && py - margin < bottom_;
  }

 private:
  void Take(const ViewRect& view);
  ViewRect view_;
  int64_t left_ = 0, right_ = 0, top_ = 0, bottom_ = 0;
  HeldView* outer_;
  friend ViewRect CurrentView();
  friend void RefreshHeldView();
};
// Takes the view again for the held views alive (after the world set the
// view offset).
void RefreshHeldView();

namespace view_detail {
// The innermost view held now, or null; and the view asked of the frame.
inline HeldView* innermost_held_view = nullptr;
ViewRect AskedView();
}  // namespace view_detail

// True when the world point is on screen or within the margin of it.
// Inline: every object that draws asks it every frame, nearly always with
// a view held.
inline bool PointInView(int32_t x, int32_t y, int32_t margin) {
  const HeldView* held = view_detail::innermost_held_view;
  return held != nullptr ? held->Shows(x, y, margin) : view_detail::AskedView().Contains(x, y, margin);
}

}  // namespace vrl
