// A stop asked for from outside the game (SIGINT, SIGTERM, SIGHUP). The
// handler only notes it; the main loop and every loop that can run long
// (archives, models, sounds, configuration files) look at the note and end
// their work, so the program shuts down the normal way. The handlers do
// not restart interrupted calls: a blocking open or read (a named pipe)
// returns with EINTR instead of waiting on.
//
// When the normal way is blocked (a plug-in that never returns from its
// call), the stop is forced: a second stop signal, or a stop that the main
// loop has not taken up kStopGraceSeconds after it came (or that finds the
// program inside a plug-in call then), ends the process at once with
// _exit(128 + signal), after a last line. A fatal signal (SIGSEGV, SIGBUS,
// SIGILL, SIGFPE, SIGABRT) that strikes during a plug-in call gets a last
// line naming the plug-in and its routine before it takes its course, and
// so does an exit() that a plug-in calls.
#pragma once
#include <string_view>

namespace vrl {

constexpr unsigned kStopGraceSeconds = 5;

// What a forced end says last: `line` must reach standard output and the
// log. It runs inside a signal handler, so it may only make calls a
// handler may make (write, open, rename ...; no allocation).
using LastLineSink = void (*)(const char* line);

// Installs the handlers for the calling thread, which becomes the one that
// a signal caught on another thread (the audio thread, say) is passed to,
// so that its blocking call is interrupted as well. With a sink, a stop is
// forced as described above and fatal signals and exits in plug-in calls
// are reported; without one, a stop is only noted.
void InstallStopSignalHandlers(LastLineSink last_line = nullptr);

// True once a stop signal arrived.
bool StopRequested();

// The main loop has seen the stop and shuts down now: the grace time no
// longer ends the process (unless it is inside a plug-in call then).
void TakeUpStop();

// Forgets a stop that arrived (tests).
void ClearStopRequest();

// The plug-in whose calls the last lines name (its file as shown).
void SetPluginName(std::string_view name);
// Notes that a call of the plug-in's routine `routine` (a text that lives
// for the whole run) begins; returns what was noted before, for
// LeavePluginCall when the call returns (calls nest).
const char* EnterPluginCall(const char* routine);
void LeavePluginCall(const char* previous);

}  // namespace vrl
