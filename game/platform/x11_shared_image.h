// A picture in memory that the X server shares with the game (the MIT-SHM
// extension), shown in a window on the display SDL opened for it. Showing
// it only sends the request: the server reads the pixels while the game
// goes on with its next frame. The picture is held in two images in turn
// (in one where the server takes no second): a frame that covers every
// pixel is drawn in the other image while the server reads the one sent,
// and waits only for the server to be done with the image sent before, by
// when it all but always is, so that a machine leaving the server unrun
// for a while holds up no such frame. A frame drawn over the picture as
// shown waits for the server's reading of it. SDL's own window surface
// waits for the read at every frame.
//
// The X library and its shared-memory extension are the copies SDL loaded
// for the window; where SDL uses another video driver, did not load them,
// or the display cannot share memory or show 32-bit words as they are
// (xRGB, 24 bits deep), no image is made.
#pragma once

#include <cstdint>
#include <memory>

struct SDL_Window;

namespace vrl {

class X11SharedImage {
 public:
  X11SharedImage();
  ~X11SharedImage();
  X11SharedImage(const X11SharedImage&) = delete;
  X11SharedImage& operator=(const X11SharedImage&) = delete;

  // Makes the images of w x h pixels, `pitch` bytes a row, for the window
  // (any image made before is released first); false, with none made,
  // where the window's display cannot take one, and from then on for that
  // window.
  bool Make(SDL_Window* window, int w, int h, int pitch);
  bool Made() const;
  // Whether the image made is one Make would make for these, on a display
  // still there.
  bool MadeFor(SDL_Window* window, int w, int h, int pitch) const;
  // The picture's pixels (0xxxRRGGBB words), while it is made: the image
  // drawn last.
  void* Pixels() const;
  // Sends the whole picture to the window, without waiting.
  void Send();
  // The pixels to draw the next frame in, the server done reading them:
  // after a Send, the other image where the frame covers every pixel
  // (`whole`), else the picture as sent, once read.
  void* Writable(bool whole);
  // Has each image written once by the game and read once by the server,
  // and waits for the reading: either side's first touch of an image's
  // memory costs many times a later one, and would otherwise fall on the
  // first frames drawn and shown in it. The images, as made (black), are
  // shown in the window: for a window nothing is drawn in yet.
  void Warm();
  // Waits until the server has read every image sent.
  void Settle();
  // Settles, then gives the image and its memory back.
  void Release();

 private:
  // Make's work, what it made left for Release where it fails.
  bool Open(SDL_Window* window, int w, int h, int pitch);
  struct State;
  std::unique_ptr<State> state_;
  uint32_t refused_window_ = 0;  // SDL's id of the last window refused
  // What the image was made for: SDL's window id, size and row length.
  uint32_t made_window_ = 0;
  int made_w_ = 0, made_h_ = 0, made_pitch_ = 0;
};

}  // namespace vrl
