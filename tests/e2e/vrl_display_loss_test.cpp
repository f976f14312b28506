// The game in a real window on a virtual X display (Xvfb): when the display
// goes away under it, with or without a map, it ends through its normal
// shutdown with a failure status; SIGTERM and SIGINT end it through the
// same shutdown. Either way the configuration and the log are written.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <thread>

#include "run_program.h"
#include "tests/common/virtual_display.h"

namespace {

using namespace std::chrono_literals;

// A child process that ends with this test process, however that ends.
pid_t Spawn(const std::vector<std::string>& argv, const std::vector<std::string>& env, int in_fd,
            const std::string& out_file) {
  const pid_t parent = getpid();
  const pid_t pid = fork();
  if (pid != 0) return pid;
  prctl(PR_SET_PDEATHSIG, SIGKILL);
  if (getppid() != parent) _exit(1);
  const int out = open(out_file.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  dup2(in_fd >= 0 ? in_fd : open("/dev/null", O_RDONLY), 0);
  dup2(out, 1);
  dup2(out, 2);
  for (const auto& e : env) putenv(const_cast<char*>(e.c_str()));
  std::vector<char*> args;
  for (const auto& a : argv) args.push_back(const_cast<char*>(a.c_str()));
  args.push_back(nullptr);
  execv(args[0], args.data());
  _exit(127);
}

// The exit status, or -1 when the process had to be killed.
int WaitExit(pid_t pid, std::chrono::seconds limit) {
  const auto end = std::chrono::steady_clock::now() + limit;
  int status = 0;
  while (std::chrono::steady_clock::now() < end) {
    if (waitpid(pid, &status, WNOHANG) == pid) return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    std::this_thread::sleep_for(50ms);
  }
  kill(pid, SIGKILL);
  waitpid(pid, &status, 0);
  return -1;
}

bool WaitForText(const std::string& file, const std::string& text, std::chrono::seconds limit) {
  const auto end = std::chrono::steady_clock::now() + limit;
  while (std::chrono::steady_clock::now() < end) {
    if (vrltest::ReadFile(file).find(text) != std::string::npos) return true;
    std::this_thread::sleep_for(100ms);
  }
  return false;
}

enum class Ending { DisplayLost, Term, Interrupt };

TEST(VrlDisplayLoss, EveryEndingRunsTheNormalShutdown) {
  if (!std::filesystem::exists(vrltest::kXvfbPath)) GTEST_SKIP() << "no Xvfb";
  const struct {
    bool with_map;
    Ending ending;
    int want_status;
  } cases[] = {
      {false, Ending::DisplayLost, 1},
      {true, Ending::DisplayLost, 1},
      {false, Ending::Term, 0},
      {true, Ending::Interrupt, 0},
  };
  for (const auto& c : cases) {
    const std::string what =
        std::string(c.with_map ? "with a map, " : "without a map, ") + (c.ending == Ending::DisplayLost ? "display lost"
                                                                        : c.ending == Ending::Term      ? "SIGTERM"
                                                                                                        : "SIGINT");
    vrltest::TempDir dir;
    const std::string home = vrltest::CopyBase(dir);
    vrltest::VirtualDisplay xvfb = vrltest::StartVirtualDisplay("1024x768x24");
    ASSERT_GT(xvfb.pid, 0) << what;
    const std::string display = xvfb.name;

    int in[2];
    ASSERT_EQ(pipe(in), 0);
    std::vector<std::string> args = {vrltest::BinaryDir() + "/game/vrl", "+nosound"};
    if (c.with_map) args.insert(args.end(), {"+map", "dm1"});
    const std::string out = dir / "out.txt";
    // The X and GL client libraries keep allocations for the life of the
    // process; they are not ours to free.
    std::vector<std::string> env = {"DISPLAY=" + display, "SDL_VIDEODRIVER=x11", "SDL_AUDIODRIVER=dummy",
                                    "VRL_VIDEO=window",   "VRL_HOME=" + home,    "ASAN_OPTIONS=detect_leaks=0"};
    for (const auto& [k, v] : vrltest::OwnAddress()) env.push_back(k + "=" + v);
    const pid_t vrl = Spawn(args, env, in[0], out);
    close(in[0]);
    // Running its frames: a typed line has been answered.
    const std::string line = "echo running-now\n";
    ASSERT_EQ(write(in[1], line.data(), line.size()), static_cast<ssize_t>(line.size()));
    const bool running = WaitForText(out, "console: running-now", 90s);
    if (!running) vrltest::StopVirtualDisplay(xvfb, SIGKILL);
    ASSERT_TRUE(running) << what << "\n" << vrltest::ReadFile(out);

    if (c.ending == Ending::DisplayLost) {
      vrltest::StopVirtualDisplay(xvfb);
    } else {
      kill(vrl, c.ending == Ending::Term ? SIGTERM : SIGINT);
    }
    const int status = WaitExit(vrl, 60s);
    close(in[1]);
    if (c.ending != Ending::DisplayLost) vrltest::StopVirtualDisplay(xvfb);
    const std::string text = vrltest::ReadFile(out);
    EXPECT_EQ(status, c.want_status) << what << "\n" << text;
    EXPECT_EQ(text.find("console: Error: the connection to the display was lost") != std::string::npos,
              c.ending == Ending::DisplayLost)
        << what << "\n"
        << text;
    EXPECT_TRUE(std::filesystem::exists(home + "/vrlconfig.cfg")) << what;
    EXPECT_NE(vrltest::ReadFile(home + "/LOG.txt").find("running-now"), std::string::npos) << what;
  }
}

}  // namespace
