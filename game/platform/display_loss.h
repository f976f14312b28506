// Losing the X display under a running program (the X server ends or the
// connection breaks). Left to itself, Xlib ends the process from inside
// whichever call met the broken connection, without the program's shutdown.
// WatchDisplayLoss makes the call return instead and records the loss; the
// frame loop then ends the program through its normal shutdown, leaving the
// window alone (TPowerGraph::AbandonDevice) and the video subsystem open:
// closing either waits for answers the display can no longer give.
#pragma once

struct SDL_Window;

namespace vrl {

// Watches the X display the window is on (once per display); nothing for
// other video drivers.
void WatchDisplayLoss(SDL_Window* window);
// True once the watched display was lost.
bool DisplayLost();

}  // namespace vrl
