// Runs the real chat program off-screen for a whole-program test: its
// settings and data folders in the test's folder, its server list pointed
// at loopback, its standard error kept, and its memory read from /proc.
#pragma once
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "tests/common/test_dir.h"

namespace vrltest {

class ChatProgram {
 public:
  ~ChatProgram() { Kill(); }

  // Starts vrlchat with VRL_HOME=home, XDG_DATA_HOME=data and the given
  // server list; standard output and error go to `log`. VRL_CHAT_PROGRAM
  // names another build's program (a Release one, for its timings).
  // `launcher` comes before the program (e.g. to run it as another user).
  bool Start(const std::string& home, const std::string& data, const std::string& servers, const std::string& log,
             const std::vector<std::string>& launcher = {}) {
    log_ = log;
    const char* other = std::getenv("VRL_CHAT_PROGRAM");
    const std::string program = other && *other ? other : std::string(VRL_BINARY_DIR) + "/chat/vrlchat";
    std::vector<char*> argv;
    for (const std::string& word : launcher) argv.push_back(const_cast<char*>(word.c_str()));
    argv.push_back(const_cast<char*>(program.c_str()));
    argv.push_back(nullptr);
    std::fflush(nullptr);  // nothing buffered is written twice
    pid_ = ::fork();
    if (pid_ < 0) return false;
    if (pid_ == 0) {
      ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
      ::setenv("VRL_HOME", home.c_str(), 1);
      ::setenv("XDG_DATA_HOME", data.c_str(), 1);
      ::setenv("VRLCHAT_SERVERS", servers.c_str(), 1);
      ::unsetenv("DBUS_SESSION_BUS_ADDRESS");
      // In a build with the address sanitizer, its own keeping (freed blocks
      // held back, the stack of every allocation) would hide the program's
      // memory: it is left out.
      ::setenv("ASAN_OPTIONS", "quarantine_size_mb=0:malloc_context_size=0:detect_leaks=0", 1);
      if (!std::freopen(log.c_str(), "w", stdout) || ::dup2(::fileno(stdout), 2) < 0) ::_exit(126);
      ::execvp(argv[0], argv.data());
      ::_exit(127);
    }
    return true;
  }

  // Waits until the program catches SIGTERM (its window is made and its
  // handlers are in place), so that a stop is a clean one.
  bool WaitReady(int timeoutMs = 60000) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    while (std::chrono::steady_clock::now() < end) {
      const std::string caught = StatusField("SigCgt:");
      if (!caught.empty() && (std::stoull(caught, nullptr, 16) >> (SIGTERM - 1) & 1)) return true;
      if (Exited(0)) return false;
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return false;
  }

  // SIGTERM, then the exit status (-1 when it did not end in time).
  int Stop(int timeoutMs = 60000) {
    if (pid_ <= 0) return status_;
    ::kill(pid_, SIGTERM);
    Exited(timeoutMs);
    return status_;
  }

  // The highest resident memory so far, in kB (0 once it has ended).
  long PeakKb() const {
    const std::string hwm = StatusField("VmHWM:");
    return hwm.empty() ? 0 : std::stol(hwm);
  }

  std::string Output() const {
    std::ifstream in(log_);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
  }

 private:
  std::string StatusField(const std::string& name) const {
    if (pid_ <= 0) return {};
    std::ifstream in("/proc/" + std::to_string(pid_) + "/status");
    for (std::string line; std::getline(in, line);)
      if (line.rfind(name, 0) == 0) return line.substr(name.size());
    return {};
  }
  bool Exited(int timeoutMs) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    for (;;) {
      int status = 0;
      if (::waitpid(pid_, &status, WNOHANG) == pid_) {
        status_ = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        pid_ = -1;
        return true;
      }
      if (std::chrono::steady_clock::now() >= end) return false;
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
  }
  void Kill() {
    if (pid_ <= 0) return;
    ::kill(pid_, SIGKILL);
    ::waitpid(pid_, nullptr, 0);
    pid_ = -1;
  }

  pid_t pid_ = -1;
  int status_ = -1;
  std::string log_;
};

}  // namespace vrltest
