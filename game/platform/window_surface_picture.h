// Where the game's rasteriser draws a window's picture. While the window's
// own surface (the memory SDL hands to the display) can show the picture's
// words as they are, having its size, row length and colour bytes without
// an alpha byte, the picture is drawn right there, and a frame is shown by
// handing that surface to the display: no copy of it is made on the way.
// Otherwise it lives in memory of its own and is shown through a
// presenter that copies it to the window (scaling it to another shape).
//
// On an X display that shares memory with the game, the window's surface
// is an image of the game's own (X11SharedImage), two in turn, shown
// without waiting for the display to read it: the picture must then be
// made ready (ReadyToDraw) before its pixels are written again, which may
// move them to the other image.
//
// SDL frees the window's surface only when the surface is asked for again
// after the window changed size, or with the window. While the picture is
// drawn there, nothing but this class asks for it, and the picture is
// taken back to its own memory before it is asked for or the window goes.
#pragma once

#include "game/platform/x11_shared_image.h"

struct SDL_Surface;
struct SDL_Window;

namespace vrl {

class WindowSurfacePicture {
 public:
  // True while the picture's pixels are the window surface's.
  bool InWindow() const { return window_pixels_ != nullptr; }
  // Shows a picture drawn in the window's surface. False when it is not
  // drawn there, or cannot be shown so (the window's surface went with a
  // change of size, or the display refused it): the picture, as drawn, is
  // then back in its own memory, to be shown otherwise.
  bool Show(SDL_Window* window, SDL_Surface* picture);
  // Moves the picture, as drawn, into the window's surface when that can
  // show it as it is; otherwise it stays where it is.
  void MoveIn(SDL_Window* window, SDL_Surface* picture);
  // Makes ready ahead (with the window) what MoveIn would move the picture
  // into where that is an image of the game's own, written and read once
  // (the window shows it black), so that the first frames shown do not
  // wait for it: Show moves the picture into it.
  void Prepare(SDL_Window* window, SDL_Surface* picture);
  // Gives the picture its own memory back, with the pixels drawn copied
  // there when `keep`; an image made ready and not moved into goes too.
  void MoveOut(SDL_Surface* picture, bool keep);
  // Readies the picture's pixels to be written, the display done reading
  // them: after it was shown from an image of the game's own, they move to
  // the other image when what is drawn next covers every pixel (`whole`).
  void ReadyToDraw(SDL_Surface* picture, bool whole);
  // Waits until the display has read every picture shown.
  void Settle() { shared_.Settle(); }

 private:
  X11SharedImage shared_;
  void* own_pixels_ = nullptr;     // the picture's own memory, while away
  void* window_pixels_ = nullptr;  // the window surface's, while drawn there
};

}  // namespace vrl
