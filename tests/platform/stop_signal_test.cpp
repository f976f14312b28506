#include "game/platform/stop_signal.h"

#include <gtest/gtest.h>
#include <poll.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <csignal>
#include <thread>

namespace {

// A stop signal, whichever thread it lands on, is noted and interrupts the
// main thread's wait: a poll that would wait five seconds returns at once
// with EINTR.
TEST(StopSignal, ASignalOnAnyThreadInterruptsTheMainThreadsWait) {
  vrl::InstallStopSignalHandlers();
  int fds[2];
  ASSERT_EQ(::pipe(fds), 0);
  for (const int sig : {SIGINT, SIGTERM, SIGHUP}) {
    for (const bool other_thread : {false, true}) {
      SCOPED_TRACE(std::to_string(sig) + (other_thread ? " on another thread" : " on the main thread"));
      vrl::ClearStopRequest();
      EXPECT_FALSE(vrl::StopRequested());
      // Sent again every 50 ms until the wait has ended, so a signal that
      // comes before the wait begins does not leave it waiting.
      std::atomic<bool> done{false};
      std::thread sender([&done, sig, other_thread, main = pthread_self()] {
        while (!done) {
          std::this_thread::sleep_for(std::chrono::milliseconds(50));
          // raise() delivers to the calling thread, pthread_kill to the main one.
          if (other_thread) ::raise(sig);
          else pthread_kill(main, sig);
        }
      });
      pollfd p{fds[0], POLLIN, 0};
      const int rc = ::poll(&p, 1, 5000);
      const int err = errno;
      done = true;
      sender.join();
      EXPECT_EQ(rc, -1);
      EXPECT_EQ(err, EINTR);
      EXPECT_TRUE(vrl::StopRequested());
    }
  }
  vrl::ClearStopRequest();
  ::close(fds[0]);
  ::close(fds[1]);
  for (const int sig : {SIGINT, SIGTERM, SIGHUP}) std::signal(sig, SIG_DFL);
}

}  // namespace
