#include "game/platform/stop_signal.h"

#include <pthread.h>
#include <unistd.h>

#include <atomic>
#include <csignal>
#include <cstddef>
#include <cstdlib>
#include <initializer_list>

namespace vrl {
namespace {

volatile std::sig_atomic_t g_stop = 0;
volatile std::sig_atomic_t g_stop_signal = 0;  // the first stop's signal
volatile std::sig_atomic_t g_stops_seen = 0;   // counted on the main thread only
volatile std::sig_atomic_t g_taken_up = 0;
volatile std::sig_atomic_t g_fault_reported = 0;
pthread_t g_main_thread;
LastLineSink g_last_line = nullptr;

// The plug-in call running now (nullptr: none) and the plug-in's name.
std::atomic<const char*> g_routine{nullptr};
char g_plugin_name[256] = "bot.so";

constexpr int kFatalSignals[] = {SIGSEGV, SIGBUS, SIGILL, SIGFPE, SIGABRT};
struct sigaction g_fatal_before[sizeof kFatalSignals / sizeof kFatalSignals[0]];
// A stack for the handlers, so that a plug-in that overflowed its stack
// still gets its line.
alignas(16) char g_handler_stack[64 * 1024];

// A line built without allocation.
class LastLine {
 public:
  LastLine& operator<<(const char* text) {
    for (; *text != '\0' && len_ + 1 < sizeof buf_; ++text) buf_[len_++] = *text;
    buf_[len_] = '\0';
    return *this;
  }
  LastLine& operator<<(int n) {
    char digits[12];
    int k = 0;
    unsigned v = n < 0 ? 0u : static_cast<unsigned>(n);
    do {
      digits[k++] = static_cast<char>('0' + v % 10);
      v /= 10;
    } while (v != 0 && k < 11);
    char text[12];
    for (int i = 0; i < k; ++i) text[i] = digits[k - 1 - i];
    text[k] = '\0';
    return *this << static_cast<const char*>(text);
  }
  const char* Text() const { return buf_; }

 private:
  char buf_[600] = {};
  size_t len_ = 0;
};

const char* FatalSignalName(int sig) {
  static constexpr const char* kNames[] = {"SIGSEGV", "SIGBUS", "SIGILL", "SIGFPE", "SIGABRT"};
  for (size_t i = 0; i < sizeof kFatalSignals / sizeof kFatalSignals[0]; ++i)
    if (kFatalSignals[i] == sig) return kNames[i];
  return "?";
}

bool OnMainThread() { return pthread_equal(pthread_self(), g_main_thread) != 0; }

[[noreturn]] void ForceEnd(const char* why) {
  const int sig = g_stop_signal != 0 ? g_stop_signal : SIGTERM;
  LastLine line;
  line << why;
  if (const char* routine = g_routine.load()) line << " (the plug-in " << g_plugin_name << " is in " << routine << ")";
  line << ": the game ends now, without saving the configuration.";
  g_last_line(line.Text());
  ::_exit(128 + sig);
}

void OnStopSignal(int sig) {
  g_stop = 1;
  // Caught on another thread: the main thread gets it too, so that the
  // call it waits in returns; it is counted there.
  if (!OnMainThread()) {
    pthread_kill(g_main_thread, sig);
    return;
  }
  if (g_last_line == nullptr) return;
  g_stops_seen = g_stops_seen + 1;
  if (g_stops_seen == 1) {
    g_stop_signal = sig;
    ::alarm(kStopGraceSeconds);
    return;
  }
  ForceEnd("Stop signal received again");
}

void OnGraceOver(int sig) {
  if (!OnMainThread()) {
    pthread_kill(g_main_thread, sig);
    return;
  }
  if (g_stop == 0 || g_last_line == nullptr) return;
  if (g_taken_up != 0 && g_routine.load() == nullptr) return;  // shutting down the normal way
  LastLine why;
  why << "The game did not stop within " << static_cast<int>(kStopGraceSeconds) << " seconds of the stop signal";
  ForceEnd(why.Text());
}

void OnFatalSignal(int sig, siginfo_t* info, void*) {
  size_t i = 0;
  while (i + 1 < sizeof kFatalSignals / sizeof kFatalSignals[0] && kFatalSignals[i] != sig) ++i;
  const char* routine = g_routine.load();
  if (routine != nullptr && g_last_line != nullptr && g_fault_reported == 0) {
    g_fault_reported = 1;
    LastLine line;
    line << "Fatal signal " << sig << " (" << FatalSignalName(sig) << ") in the plug-in " << g_plugin_name
         << ", routine " << routine << ": the game ends.";
    g_last_line(line.Text());
  }
  // Then the signal takes its course: the handler that was there before
  // (a sanitizer's) or the default. A fault comes again when this handler
  // returns; a signal that was sent is sent again.
  ::sigaction(sig, &g_fatal_before[i], nullptr);
  if (info == nullptr || info->si_code <= 0) ::raise(sig);
}

// Runs at exit(): an exit that a plug-in calls from one of its routines
// ends the game as a crash there would, with a line naming the plug-in
// and the routine (and the log written with it). Registered at the first
// plug-in call, so what the line and the log need was made before and is
// still there when it runs; outside a plug-in call it does nothing.
void OnExitInPluginCall() {
  const char* routine = g_routine.load();
  if (routine == nullptr || g_last_line == nullptr || g_fault_reported != 0) return;
  g_fault_reported = 1;
  LastLine line;
  line << "Exit called in the plug-in " << g_plugin_name << ", routine " << routine << ": the game ends.";
  g_last_line(line.Text());
}

void InstallHandlerStack() {
  stack_t current{};
  if (::sigaltstack(nullptr, &current) == 0 && (current.ss_flags & SS_DISABLE) == 0) return;  // one is there
  stack_t ours{};
  ours.ss_sp = g_handler_stack;
  ours.ss_size = sizeof g_handler_stack;
  ::sigaltstack(&ours, nullptr);
}

}  // namespace

void InstallStopSignalHandlers(LastLineSink last_line) {
  g_main_thread = pthread_self();
  g_last_line = last_line;
  struct sigaction sa {};
  sa.sa_handler = OnStopSignal;
  sigemptyset(&sa.sa_mask);
  sa.sa_flags = 0;  // no SA_RESTART: blocking calls end with EINTR
  for (int sig : {SIGINT, SIGTERM, SIGHUP}) sigaction(sig, &sa, nullptr);
  if (last_line == nullptr) return;
  sa.sa_handler = OnGraceOver;
  sigaction(SIGALRM, &sa, nullptr);
  InstallHandlerStack();
  struct sigaction fatal {};
  fatal.sa_sigaction = OnFatalSignal;
  sigemptyset(&fatal.sa_mask);
  fatal.sa_flags = SA_SIGINFO | SA_ONSTACK;
  for (size_t i = 0; i < sizeof kFatalSignals / sizeof kFatalSignals[0]; ++i)
    sigaction(kFatalSignals[i], &fatal, &g_fatal_before[i]);
}

bool StopRequested() { return g_stop != 0; }

void TakeUpStop() { g_taken_up = 1; }

void ClearStopRequest() {
  ::alarm(0);
  g_stop = 0;
  g_stop_signal = 0;
  g_stops_seen = 0;
  g_taken_up = 0;
}

void SetPluginName(std::string_view name) {
  const size_t n = name.size() < sizeof g_plugin_name - 1 ? name.size() : sizeof g_plugin_name - 1;
  for (size_t i = 0; i < n; ++i) g_plugin_name[i] = name[i];
  g_plugin_name[n] = '\0';
}

const char* EnterPluginCall(const char* routine) {
  static bool exit_watched = false;
  if (!exit_watched && g_last_line != nullptr) exit_watched = std::atexit(OnExitInPluginCall) == 0;
  return g_routine.exchange(routine);
}

void LeavePluginCall(const char* previous) { g_routine.store(previous); }

}  // namespace vrl
