// SIGTERM and SIGINT (a desktop logout, Ctrl-C in a terminal) close the
// window the way its Quit does: the server gets its QUIT and the settings
// are saved, instead of the process ending where it stands. Nothing then
// waits for an answer (main.cpp closes it unattended).
#pragma once
#include <functional>

class QWidget;

namespace vrl::chat {

// The handler only writes one byte to a socket pair; `close` runs on the
// event loop once it reads it (while `window` lives).
void CloseOnStopSignals(QWidget& window, std::function<void()> close);

}  // namespace vrl::chat
