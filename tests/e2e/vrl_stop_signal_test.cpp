// A stop signal reaches the game wherever it is busy: in a blocking open
// of a named pipe during start-up, or in a long run of configuration files.
// It ends in the normal way, soon, and writes the configuration only when
// it was read whole: a stop before or during the run of the main
// configuration file leaves the player's file as it was.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <map>
#include <thread>

#include "run_program.h"

namespace {

using Clock = std::chrono::steady_clock;

// vrl started in the background, its output going to a file.
class RunningVrl {
 public:
  RunningVrl(const vrltest::TempDir& dir, const std::string& home, const std::vector<std::string>& args,
             const std::map<std::string, std::string>& env)
      : out_path_(dir / "out.txt") {
    const std::string program = vrltest::BinaryDir() + "/game/vrl";
    pid_ = ::fork();
    if (pid_ != 0) return;
    const int out = ::open(out_path_.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    const int in = ::open("/dev/null", O_RDONLY);
    if (out < 0 || in < 0 || ::chdir(dir.Path().c_str()) != 0) ::_exit(127);
    ::dup2(in, 0);
    ::dup2(out, 1);
    ::dup2(out, 2);
    ::setenv("SDL_AUDIODRIVER", "dummy", 1);
    ::setenv("VRL_HOME", home.c_str(), 1);
    // A port of its own, so that no other test's game finds it taken.
    for (const auto& [k, v] : vrltest::OwnAddress()) ::setenv(k.c_str(), v.c_str(), 1);
    for (const auto& [k, v] : env) ::setenv(k.c_str(), v.c_str(), 1);
    std::vector<char*> argv = {const_cast<char*>(program.c_str())};
    for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    ::execv(program.c_str(), argv.data());
    ::_exit(127);
  }
  ~RunningVrl() {
    if (pid_ > 0 && exit_code_ == kRunning) {
      ::kill(pid_, SIGKILL);
      ::waitpid(pid_, nullptr, 0);
    }
  }
  // Waits up to `limit` for `ready` to hold; false when it never did or the
  // program ended first.
  bool WaitUntil(const std::function<bool()>& ready, std::chrono::seconds limit) {
    const auto end = Clock::now() + limit;
    while (Clock::now() < end) {
      if (ready()) return true;
      if (Ended()) return false;
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return false;
  }
  // Sends SIGTERM and waits for the end; the seconds it took, or -1 when the
  // program still ran after `limit` (it is then killed).
  double Stop(std::chrono::seconds limit) {
    const auto sent = Clock::now();
    ::kill(pid_, SIGTERM);
    if (!WaitUntil([this] { return Ended(); }, limit) && !Ended()) return -1;
    return std::chrono::duration<double>(Clock::now() - sent).count();
  }
  bool Ended() {
    if (exit_code_ != kRunning) return true;
    int status = 0;
    if (::waitpid(pid_, &status, WNOHANG) != pid_) return false;
    exit_code_ = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    return true;
  }
  int ExitCode() const { return exit_code_; }
  pid_t Pid() const { return pid_; }
  std::string Output() const { return vrltest::ReadFile(out_path_); }

 private:
  static constexpr int kRunning = -1000;
  std::string out_path_;
  pid_t pid_ = -1;
  int exit_code_ = kRunning;
};

// The kernel's name for where the process waits.
std::string WaitChannel(pid_t pid) { return vrltest::ReadFile("/proc/" + std::to_string(pid) + "/wchan"); }

TEST(VrlStopSignal, EndsSoonAndWritesOnlyAConfigurationItRead) {
  int writer = -1;  // a pipe's writer that never writes
  const struct Case {
    const char* what;
    // Makes the slow input in the base directory; returns the switches.
    std::function<std::map<std::string, std::string>(const vrltest::TempDir&, const std::string&)> prepare;
    std::function<bool(RunningVrl&)> busy;  // true once the program is stuck in it
    bool config_written;
  } cases[] = {
      {"configuration files that exec each other, run from autoexec.cfg",
       [](const vrltest::TempDir&, const std::string& home) {
         std::ofstream a(home + "/a.cfg"), b(home + "/b.cfg");
         for (int i = 0; i < 10; ++i) {
           a << "exec b\n";
           b << "exec a\n";
         }
         std::ofstream(home + "/autoexec.cfg") << "exec a\n";
         return std::map<std::string, std::string>{};
       },
       [](RunningVrl& p) { return p.Output().find("execing vrlconfig.cfg") != std::string::npos; }, true},
      {"a main configuration file of many map changes",
       [](const vrltest::TempDir&, const std::string& home) {
         std::ofstream cfg(home + "/vrlconfig.cfg");
         cfg << "name Stopper\r\n";
         for (int i = 0; i < 110000; ++i) cfg << "map dm1\r\n";  // just under the 1 MB a file may have
         return std::map<std::string, std::string>{};
       },
       [](RunningVrl& p) { return p.Output().find("Map reborned") != std::string::npos; }, false},
      {"an input script that is a named pipe nobody writes to",
       [](const vrltest::TempDir& dir, const std::string&) {
         const std::string fifo = dir / "script.fifo";
         ::mkfifo(fifo.c_str(), 0600);
         return std::map<std::string, std::string>{{"VRL_INPUT_SCRIPT", fifo}};
       },
       [](RunningVrl& p) { return WaitChannel(p.Pid()).find("partner") != std::string::npos; }, false},
      {"an input script that is a named pipe whose writer says nothing",
       [&writer](const vrltest::TempDir& dir, const std::string&) {
         const std::string fifo = dir / "script.fifo";
         ::mkfifo(fifo.c_str(), 0600);
         writer = ::open(fifo.c_str(), O_RDWR | O_CLOEXEC);
         return std::map<std::string, std::string>{{"VRL_INPUT_SCRIPT", fifo}};
       },
       [](RunningVrl& p) { return WaitChannel(p.Pid()).find("pipe") != std::string::npos; }, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    vrltest::TempDir dir;
    const std::string home = vrltest::CopyBase(dir);
    std::ofstream(home + "/vrlconfig.cfg") << "name Stopper\r\n";
    std::map<std::string, std::string> env = c.prepare(dir, home);
    const std::string before = vrltest::ReadFile(home + "/vrlconfig.cfg");
    env["VRL_VIDEO"] = "null";
    RunningVrl p(dir, home, {"+nosound"}, env);
    ASSERT_TRUE(p.WaitUntil([&] { return c.busy(p); }, std::chrono::seconds(60))) << p.Output().substr(0, 3000);
    // Still busy a moment later: the input really holds it.
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    ASSERT_FALSE(p.Ended()) << p.Output().substr(0, 3000);
    const double seconds = p.Stop(std::chrono::seconds(10));
    ASSERT_GE(seconds, 0) << "still running 10 s after SIGTERM\n" << p.Output().substr(0, 3000);
    std::printf("%s: ended %.3f s after SIGTERM\n", c.what, seconds);
    EXPECT_EQ(p.ExitCode(), 0) << p.Output().substr(0, 3000);
    const std::string config = vrltest::ReadFile(home + "/vrlconfig.cfg");
    if (c.config_written) {
      EXPECT_NE(config.find("name Stopper\r\n"), std::string::npos) << config;
      EXPECT_NE(config.find("bind "), std::string::npos) << config;
    } else {
      EXPECT_EQ(config, before);
    }
  }
  if (writer >= 0) ::close(writer);
}

}  // namespace
