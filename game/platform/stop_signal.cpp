#include "game/platform/stop_signal.h"

#include <pthread.h>

#include <csignal>
#include <initializer_list>

namespace vrl {
namespace {

volatile std::sig_atomic_t g_stop = 0;
pthread_t g_main_thread;

void OnStopSignal(int sig) {
  g_stop = 1;
  // Caught on another thread: the main thread gets it too, so that the
  // call it waits in returns.
  if (!pthread_equal(pthread_self(), g_main_thread)) pthread_kill(g_main_thread, sig);
}

}  // namespace

void InstallStopSignalHandlers() {
  g_main_thread = pthread_self();
  struct sigaction sa {};
  sa.sa_handler = OnStopSignal;
  sigemptyset(&sa.sa_mask);
  sa.sa_flags = 0;  // no SA_RESTART: blocking calls end with EINTR
  for (int sig : {SIGINT, SIGTERM, SIGHUP}) sigaction(sig, &sa, nullptr);
}

bool StopRequested() { return g_stop != 0; }

void ClearStopRequest() { g_stop = 0; }

}  // namespace vrl
