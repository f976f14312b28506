// The whole program from outside: the time from starting the game headless
// to the end of its first drawn frame, and the peak memory of a match on
// the software back end. Each run starts the real vrl of this build on a
// fresh copy of the base data, with the fixed clock and no sound.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <climits>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "bench/bench_budget.h"
#include "bench/bench_match.h"

extern char** environ;

namespace {

namespace fs = std::filesystem;

std::string BuildDir() {
  char exe[PATH_MAX] = {};
  const ssize_t n = readlink("/proc/self/exe", exe, sizeof exe - 1);
  return fs::path(std::string(exe, n > 0 ? static_cast<size_t>(n) : 0)).parent_path().parent_path().string();
}

// A private base directory for the runs (the game writes its log and
// configuration there), removed at the end.
class Home {
 public:
  Home() {
    char tmpl[] = "/tmp/vrl-bench-XXXXXX";
    if (mkdtemp(tmpl) == nullptr) return;
    dir_ = tmpl;
    std::error_code ec;
    const std::string src = std::getenv("VRL_HOME") ? std::getenv("VRL_HOME") : BuildDir() + "/basevrl";
    fs::copy(src, dir_ + "/basevrl", fs::copy_options::recursive, ec);
    if (ec) dir_.clear();
  }
  ~Home() {
    std::error_code ec;
    if (!dir_.empty()) fs::remove_all(dir_, ec);
  }
  bool Ok() const { return !dir_.empty(); }
  std::string Base() const { return dir_ + "/basevrl"; }
  std::string Path(const std::string& name) const { return dir_ + "/" + name; }

 private:
  std::string dir_;
};

struct Run {
  bool ok = false;
  double seconds = 0;
  double cpu_seconds = 0;  // the program's own processor time, user and system
  long peak_kb = 0;
};

// Starts vrl with the switches and arguments, its output thrown away, and
// waits for it.
// Lines on standard input run as typed at the console.
Run RunVrl(const Home& home, const std::vector<std::string>& env_extra, const std::vector<std::string>& args,
           const std::string& input = "/dev/null") {
  std::vector<std::string> env = {"VRL_HOME=" + home.Base(), "VRL_FIXED_CLOCK=1", "VRL_SEED=1",
                                  "SDL_AUDIODRIVER=dummy"};
  for (char** e = environ; *e != nullptr; ++e) {
    const std::string kv = *e;
    if (kv.rfind("VRL_", 0) != 0 && kv.rfind("SDL_", 0) != 0) env.push_back(kv);
  }
  env.insert(env.end(), env_extra.begin(), env_extra.end());
  const std::string program = BuildDir() + "/game/vrl";
  std::vector<std::string> argv_s = {program};
  argv_s.insert(argv_s.end(), args.begin(), args.end());
  std::vector<char*> argv, envp;
  for (auto& a : argv_s) argv.push_back(a.data());
  argv.push_back(nullptr);
  for (auto& e : env) envp.push_back(e.data());
  envp.push_back(nullptr);

  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 0, input.c_str(), O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
  Run r;
  const auto t0 = std::chrono::steady_clock::now();
  pid_t pid = 0;
  const int rc = posix_spawn(&pid, program.c_str(), &actions, nullptr, argv.data(), envp.data());
  posix_spawn_file_actions_destroy(&actions);
  if (rc != 0) return r;
  int status = 0;
  rusage usage{};
  if (wait4(pid, &status, 0, &usage) != pid) return r;
  r.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
  r.ok = WIFEXITED(status) && WEXITSTATUS(status) == 0;
  r.peak_kb = usage.ru_maxrss;
  r.cpu_seconds = static_cast<double>(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
                  static_cast<double>(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
  return r;
}

// Start-up to the first drawn frame: the program runs one tick and quits,
// so the figure also holds its shutdown.
void BM_StartupToFirstFrame(benchmark::State& state) {
  Home home;
  if (!home.Ok()) {
    state.SkipWithError("base data not found (set VRL_HOME)");
    return;
  }
  const std::string video = state.range(0) == 0 ? "VRL_VIDEO=null" : "VRL_VIDEO=soft";
  double cpu = 0;
  for (auto _ : state) {
    const Run r = RunVrl(home, {video, "VRL_QUIT_AFTER=1"}, {"+nosound"});
    if (!r.ok) {
      state.SkipWithError("vrl failed");
      return;
    }
    state.SetIterationTime(r.seconds);
    cpu += r.cpu_seconds;
  }
  // The program's processor time per start, in milliseconds.
  state.counters["cpu_ms"] = 1000 * cpu / static_cast<double>(state.iterations());
  vrlbench::Budget(state, state.range(0) == 0 ? 300 : 0);
}
BENCHMARK(BM_StartupToFirstFrame)
    ->ArgName("soft")
    ->Arg(0)
    ->Arg(1)
    ->UseManualTime()
    ->Iterations(5)
    ->Unit(benchmark::kMillisecond);

// Peak memory of ten seconds of a match on the largest map of the base
// data drawn on the software back end, the player firing rockets all the
// time.
void BM_MatchPeakMemorySoft(benchmark::State& state) {
  Home home;
  if (!home.Ok()) {
    state.SkipWithError("base data not found (set VRL_HOME)");
    return;
  }
  const std::string map = fs::path(vrlbench::LargestMap(home.Base())).stem().string();
  std::ofstream(home.Path("input.txt")) << "5 key down 4\n6 key up 4\n10 button down 1\n";
  std::ofstream(home.Path("stdin.txt")) << "bind 4 weapon4\ngive all\n";
  long peak_kb = 0;
  for (auto _ : state) {
    const Run r = RunVrl(home, {"VRL_VIDEO=soft", "VRL_QUIT_AFTER=500", "VRL_INPUT_SCRIPT=" + home.Path("input.txt")},
                         {"+nosound", "+dontsavecfg", "+map", map}, home.Path("stdin.txt"));
    if (!r.ok) {
      state.SkipWithError("vrl failed");
      return;
    }
    state.SetIterationTime(r.seconds);
    peak_kb = std::max(peak_kb, r.peak_kb);
  }
  vrlbench::Figure(state, static_cast<double>(peak_kb) / 1024.0, 64, "MB");
}
BENCHMARK(BM_MatchPeakMemorySoft)->UseManualTime()->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace
