// Application-wide events of the game program: the exception handler that
// turns errors into console messages, activation and deactivation, and the
// main window's close and destroy events (the shutdown order).
#pragma once
#include <string>

namespace vrl {

void AppException(const std::string& message);
void AppActivate();
void AppDeactivate();
// The shutdown: a running recording saved, display gamma, frame timer,
// input, cursor, fonts and textures, configuration, log, music and samples,
// sound system and the direct-connect history. Runs once.
void FormClose();
// After the close: the plug-in unloaded, textures released, the renderer
// finalised.
void FormDestroy();
// The end of a failed start: the gamma put back and the log written; the
// configuration is not written (it was never read).
void FailedStartShutdown();

}  // namespace vrl
