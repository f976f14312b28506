// A stop asked for from outside the game (SIGINT, SIGTERM, SIGHUP). The
// handler only notes it; the main loop and every loop that can run long
// (archives, models, sounds, configuration files) look at the note and end
// their work, so the program shuts down the normal way. The handlers do
// not restart interrupted calls: a blocking open or read (a named pipe)
// returns with EINTR instead of waiting on.
#pragma once

namespace vrl {

// Installs the handlers for the calling thread, which becomes the one that
// a signal caught on another thread (the audio thread, say) is passed to,
// so that its blocking call is interrupted as well.
void InstallStopSignalHandlers();

// True once a stop signal arrived.
bool StopRequested();

// Forgets a stop that arrived (tests).
void ClearStopRequest();

}  // namespace vrl
