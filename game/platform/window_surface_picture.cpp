#include "game/platform/window_surface_picture.h"

#include <SDL.h>

#include <cstring>

namespace vrl {
namespace {

// The window's surface shows the picture's words as they are: one size, one
// row length, the same colour bytes, and a fourth byte the display ignores,
// as the presenter's texture of the same format, which takes the picture's
// words unchanged, does.
bool ShowsAsItIs(const SDL_Surface& window, const SDL_Surface& picture) {
  return window.w == picture.w && window.h == picture.h && window.pitch == picture.pitch && window.pixels != nullptr &&
         !SDL_MUSTLOCK(&window) && window.format->format == SDL_PIXELFORMAT_RGB888 &&
         picture.format->format == SDL_PIXELFORMAT_ARGB8888;
}

size_t PictureBytes(const SDL_Surface& s) { return static_cast<size_t>(s.pitch) * static_cast<size_t>(s.h); }

// Whether an image of the game's own can show the picture in the window:
// it is shown unscaled, at the window's corner.
bool ImageFits(SDL_Window* window, const SDL_Surface& picture) {
  int w = 0, h = 0;
  SDL_GetWindowSize(window, &w, &h);
  return w == picture.w && h == picture.h && picture.format->format == SDL_PIXELFORMAT_ARGB8888;
}

}  // namespace

bool WindowSurfacePicture::Show(SDL_Window* window, SDL_Surface* picture) {
  // A picture whose image was made ready moves in at its first showing.
  if (!InWindow() && window != nullptr && picture != nullptr &&
      shared_.MadeFor(window, picture->w, picture->h, picture->pitch))
    MoveIn(window, picture);
  if (!InWindow()) return false;
  if (shared_.Made()) {
    // A window of another size shows the picture through the presenter.
    if (ImageFits(window, *picture)) {
      shared_.Send();
      return true;
    }
    MoveOut(picture, true);
    return false;
  }
  // A window whose size changed has an invalid surface, which SDL refuses
  // to show; its memory stays until the surface is asked for again.
  if (SDL_UpdateWindowSurface(window) == 0) return true;
  MoveOut(picture, true);
  return false;
}

void WindowSurfacePicture::ReadyToDraw(SDL_Surface* picture, bool whole) {
  // SDL's window surface is read at once when shown.
  if (!InWindow() || !shared_.Made()) return;
  window_pixels_ = shared_.Writable(whole);
  picture->pixels = window_pixels_;
}

void WindowSurfacePicture::Prepare(SDL_Window* window, SDL_Surface* picture) {
  if (InWindow() || window == nullptr || picture == nullptr || !ImageFits(window, *picture)) return;
  if (shared_.Make(window, picture->w, picture->h, picture->pitch)) shared_.Warm();
}

void WindowSurfacePicture::MoveIn(SDL_Window* window, SDL_Surface* picture) {
  if (InWindow() || window == nullptr || picture == nullptr) return;
  if (ImageFits(window, *picture) && (shared_.MadeFor(window, picture->w, picture->h, picture->pitch) ||
                                      shared_.Make(window, picture->w, picture->h, picture->pitch))) {
    window_pixels_ = shared_.Pixels();
  } else {
    // An image made ready for the window as it was is not kept.
    shared_.Release();
    SDL_Surface* shown = SDL_GetWindowSurface(window);
    if (shown == nullptr || !ShowsAsItIs(*shown, *picture)) return;
    window_pixels_ = shown->pixels;
  }
  std::memcpy(window_pixels_, picture->pixels, PictureBytes(*picture));
  own_pixels_ = picture->pixels;
  picture->pixels = window_pixels_;
}

void WindowSurfacePicture::MoveOut(SDL_Surface* picture, bool keep) {
  if (!InWindow()) return shared_.Release();
  if (keep) std::memcpy(own_pixels_, window_pixels_, PictureBytes(*picture));
  picture->pixels = own_pixels_;
  own_pixels_ = window_pixels_ = nullptr;
  shared_.Release();
}
}  // namespace vrl
