#include "game/platform/stop_signal.h"

#include <gtest/gtest.h>
#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <string>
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

// The last line of a forced end, in a child process: written to the pipe
// the test reads.
int g_last_line_fd = -1;
void LastLineToPipe(const char* line) {
  [[maybe_unused]] const ssize_t n = ::write(g_last_line_fd, line, std::strlen(line));
}

// Runs `body` in a child with the forcing handlers installed; its last
// line and how it ended (exit code, or 1000 + the signal that ended it).
std::pair<std::string, int> InChild(void (*body)()) {
  int fds[2];
  if (::pipe(fds) != 0) return {"no pipe", -1};
  const pid_t pid = ::fork();
  if (pid == 0) {
    ::close(fds[0]);
    g_last_line_fd = fds[1];
    vrl::InstallStopSignalHandlers(LastLineToPipe);
    body();
    ::_exit(0);
  }
  ::close(fds[1]);
  std::string line;
  char buf[512];
  for (ssize_t n; (n = ::read(fds[0], buf, sizeof buf)) > 0;) line.append(buf, static_cast<size_t>(n));
  ::close(fds[0]);
  int status = 0;
  ::waitpid(pid, &status, 0);
  return {line, WIFEXITED(status) ? WEXITSTATUS(status) : 1000 + WTERMSIG(status)};
}

// A second stop signal ends the process at once, naming the plug-in call
// it is in; a fatal signal in a plug-in call is named with the plug-in and
// the routine before it ends the process, and one outside any plug-in call
// gets no line. Calls nest: leaving the inner one notes the outer again.
TEST(StopSignal, AForcedEndSaysWhereThePluginWas) {
  const struct Case {
    const char* what;
    void (*body)();
    std::string line;
    int ended;  // exit code, or 1000 + signal; -1: any signal
  } cases[] = {
      {"two stops in a plug-in call",
       [] {
         vrl::SetPluginName("mybot.so");
         const char* outer = vrl::EnterPluginCall("DLL_MainLoop");
         vrl::LeavePluginCall(vrl::EnterPluginCall("DLL_CMD"));
         ::raise(SIGTERM);
         ::raise(SIGTERM);
         vrl::LeavePluginCall(outer);
       },
       "Stop signal received again (the plug-in mybot.so is in DLL_MainLoop): the game ends now, without saving "
       "the configuration.",
       128 + SIGTERM},
      {"a crash in a plug-in call",
       [] {
         vrl::SetPluginName("mybot.so");
         vrl::EnterPluginCall("DLL_EVENT_BeginGame");
         ::raise(SIGFPE);
       },
       "Fatal signal 8 (SIGFPE) in the plug-in mybot.so, routine DLL_EVENT_BeginGame: the game ends.", -1},
      {"a crash outside", [] { ::raise(SIGFPE); }, "", -1},
      {"one stop: only noted", [] { ::raise(SIGTERM); }, "", 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const auto [line, ended] = InChild(c.body);
    EXPECT_EQ(line, c.line);
    if (c.ended == -1) EXPECT_GT(ended, 1000);
    else EXPECT_EQ(ended, c.ended);
  }
}

}  // namespace
