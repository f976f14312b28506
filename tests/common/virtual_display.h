// A virtual X display (Xvfb) for tests that open real windows. Xvfb picks a
// free display number itself and writes it once it accepts connections, so
// test processes that start side by side never race for a number or connect
// before the server is up. The server ends with the test process, however
// that ends, and it stays up between the test's windows.
#pragma once

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <string>

namespace vrltest {

struct VirtualDisplay {
  pid_t pid = 0;
  std::string name;  // ":N", or empty when no server started
};

inline constexpr const char* kXvfbPath = "/usr/bin/Xvfb";

// Starts Xvfb with one screen of `screen` ("WxHxD"); an empty name in the
// result when Xvfb is missing or did not come up within `limit`.
inline VirtualDisplay StartVirtualDisplay(const char* screen,
                                          std::chrono::milliseconds limit = std::chrono::seconds(20)) {
  VirtualDisplay d;
  if (!std::filesystem::exists(kXvfbPath)) return d;
  int ready[2];
  if (pipe(ready) != 0) return d;
  const pid_t parent = getpid();
  const pid_t pid = fork();
  if (pid == 0) {
    prctl(PR_SET_PDEATHSIG, SIGTERM);
    if (getppid() != parent) _exit(1);
    close(ready[0]);
    const int null_fd = open("/dev/null", O_RDWR);
    dup2(null_fd, 0);
    dup2(null_fd, 1);
    dup2(null_fd, 2);
    const std::string fd = std::to_string(ready[1]);
    // -noreset: by default the server starts over when its last client
    // leaves, and refuses connections while it does; a test that opens a
    // window, closes it and opens the next would meet that now and then.
    execl(kXvfbPath, kXvfbPath, "-displayfd", fd.c_str(), "-noreset", "-screen", "0", screen, "-nolisten", "tcp",
          static_cast<char*>(nullptr));
    _exit(127);
  }
  close(ready[1]);
  if (pid < 0) {
    close(ready[0]);
    return d;
  }
  std::string number;
  const auto end = std::chrono::steady_clock::now() + limit;
  for (;;) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(end - std::chrono::steady_clock::now());
    if (left.count() <= 0) break;
    pollfd p{ready[0], POLLIN, 0};
    if (poll(&p, 1, static_cast<int>(left.count())) <= 0) break;
    char c = 0;
    if (read(ready[0], &c, 1) != 1 || c == '\n') break;
    number += c;
  }
  close(ready[0]);
  if (number.empty()) {
    kill(pid, SIGKILL);
    waitpid(pid, nullptr, 0);
    return d;
  }
  d.pid = pid;
  d.name = ":" + number;
  return d;
}

// A display name no X server on this machine answers to: no server holds
// its lock file or its socket (an X server makes both before it listens).
inline std::string UnusedDisplayName() {
  for (int n = 4200;; ++n) {
    const std::string number = std::to_string(n);
    if (!std::filesystem::exists("/tmp/.X" + number + "-lock") && !std::filesystem::exists("/tmp/.X11-unix/X" + number))
      return ":" + number;
  }
}

// Ends the server (SIGTERM, or `sig`) and waits for it.
inline void StopVirtualDisplay(VirtualDisplay& d, int sig = SIGTERM) {
  if (d.pid > 0) {
    kill(d.pid, sig);
    waitpid(d.pid, nullptr, 0);
  }
  d = VirtualDisplay{};
}

}  // namespace vrltest
