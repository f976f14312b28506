/*
 * Supplies the view for the on-screen test, either asked of the frame or from the innermost
 * HeldView. Holders are chained through outer_, so they must end in the reverse order of their
 * creation.
 */
#include "game/world/map/screen_view.h"

#include "game/world/ports/world_services.h"

namespace vrl {

ViewRect view_detail::AskedView() {
  ViewRect v;
  WorldToFrame().RenderSurfaceSize(v.width, v.height);
  WorldToFrame().GetViewOffset(v.offset_x, v.offset_y);
  return v;
}

namespace {
using view_detail::AskedView;
using view_detail::innermost_held_view;
}  // namespace

HeldView::HeldView() : outer_(innermost_held_view) {
  Take(AskedView());
  innermost_held_view = this;
}

HeldView::~HeldView() { innermost_held_view = outer_; }

void HeldView::Take(const ViewRect& view) {
  view_ = view;
  // With width 640 and offset_x -100 the bounds are 100 and 740, both exclusive.
  left_ = -int64_t{view.offset_x};
  right_ = int64_t{view.width} - view.offset_x;
  top_ = -int64_t{view.offset_y};
  bottom_ = int64_t{view.height} - view.offset_y;
}

void RefreshHeldView() {
  // Outer holders are renewed too, as they become current again when inner ones end.
  for (HeldView* h = innermost_held_view; h != nullptr; h = h->outer_) h->Take(AskedView());
}

ViewRect CurrentView() {
  const HeldView* held = innermost_held_view;
  return held != nullptr ? held->view_ : AskedView();
}

}  // namespace vrl
