// The whole program from outside, as players run it: the time from starting
// the game headless with a map (vrl +map ...) to the end of its first game
// tick, and the peak memory of a match on each back end. Each run starts
// the real vrl of this build on a fresh copy of the base data, with sound
// on SDL's dummy audio driver.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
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
  double first_tick_seconds = 0;  // to the marker line; 0 when it never came
  double cpu_seconds = 0;         // the program's own processor time, user and system
  long peak_kb = 0;
};

// What the program prints as it closes, right after the tick VRL_QUIT_AFTER
// asked for: the end of that tick, seen from outside.
constexpr const char* kClosedLine = "-- Direct3D8 closed --";

// Starts vrl with the switches and arguments and waits for it; its standard
// output is read for the closing line, the rest thrown away. Lines on
// standard input run as typed at the console.
Run RunVrl(const Home& home, const std::vector<std::string>& env_extra, const std::vector<std::string>& args,
           const std::string& input = "/dev/null") {
  std::vector<std::string> env = {"VRL_HOME=" + home.Base(), "VRL_SEED=1", "SDL_AUDIODRIVER=dummy"};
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

  Run r;
  int out[2];
  if (pipe2(out, O_CLOEXEC) != 0) return r;
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 0, input.c_str(), O_RDONLY, 0);
  posix_spawn_file_actions_adddup2(&actions, out[1], 1);
  posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
  const auto t0 = std::chrono::steady_clock::now();
  pid_t pid = 0;
  const int rc = posix_spawn(&pid, program.c_str(), &actions, nullptr, argv.data(), envp.data());
  posix_spawn_file_actions_destroy(&actions);
  close(out[1]);
  if (rc != 0) {
    close(out[0]);
    return r;
  }
  // The output, read to its end: the closing line is timed as it comes.
  std::string pending;
  char buf[4096];
  for (ssize_t n; (n = read(out[0], buf, sizeof buf)) != 0;) {
    if (n < 0) {
      if (errno == EINTR) continue;
      break;
    }
    if (r.first_tick_seconds > 0) continue;
    pending.append(buf, static_cast<size_t>(n));
    if (pending.find(kClosedLine) != std::string::npos)
      r.first_tick_seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    else if (pending.size() > 256) pending.erase(0, pending.size() - 64);
  }
  close(out[0]);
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

// The map the start-up hosts: dm2 of the base data, or the largest map when
// the base data has no dm2.
std::string StartupMap(const Home& home) {
  if (fs::exists(home.Base() + "/maps/dm2.mapa")) return "dm2";
  return fs::path(vrlbench::LargestMap(home.Base())).stem().string();
}

const char* VideoName(int64_t arg) { return arg == 0 ? "null" : arg == 1 ? "soft" : "window"; }

// Start-up to the end of the first game tick: vrl +map dm2 on the real
// clock, as a player starts it (the first tick comes one tick's time after
// the loop starts), quitting after that tick. The figure is the time to the
// closing line; the counters give the whole run (with the shutdown, where
// closing the sound device waits for its buffers to drain), the program's
// processor time and its peak memory.
void BM_StartupToFirstTick(benchmark::State& state) {
  Home home;
  if (!home.Ok()) {
    state.SkipWithError("base data not found (set VRL_HOME)");
    return;
  }
  const std::string video = std::string("VRL_VIDEO=") + VideoName(state.range(0));
  const std::string map = StartupMap(home);
  double first_tick = 0, whole = 0, cpu = 0;
  long peak_kb = 0;
  for (auto _ : state) {
    const Run r = RunVrl(home, {video, "VRL_QUIT_AFTER=1"}, {"+map", map});
    if (!r.ok || r.first_tick_seconds <= 0) {
      state.SkipWithError("vrl failed");
      return;
    }
    state.SetIterationTime(r.first_tick_seconds);
    first_tick += r.first_tick_seconds;
    whole += r.seconds;
    cpu += r.cpu_seconds;
    peak_kb = std::max(peak_kb, r.peak_kb);
  }
  const double n = static_cast<double>(state.iterations());
  state.counters["whole_ms"] = 1000 * whole / n;
  // The program's processor time per start, in milliseconds.
  state.counters["cpu_ms"] = 1000 * cpu / n;
  state.counters["peak_mb"] = static_cast<double>(peak_kb) / 1024.0;
  vrlbench::Budget(state, state.range(0) == 0 ? 150 : 0);
}
BENCHMARK(BM_StartupToFirstTick)
    ->ArgName("soft")
    ->Arg(0)
    ->Arg(1)
    ->UseManualTime()
    ->Iterations(10)
    ->Unit(benchmark::kMillisecond);

// Peak memory of ten seconds of a match on the largest map of the base
// data, sound on, the player firing rockets all the time, on each back end
// (state.range(0): 0 null, 1 soft, 2 window; the window needs a display,
// which bench/run.sh gives it).
void BM_MatchPeakMemory(benchmark::State& state) {
  if (state.range(0) == 2 && std::getenv("DISPLAY") == nullptr) {
    state.SkipWithError("no display for the window back end (DISPLAY is not set)");
    return;
  }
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
    const Run r = RunVrl(home,
                         {std::string("VRL_VIDEO=") + VideoName(state.range(0)), "VRL_FIXED_CLOCK=1",
                          "VRL_QUIT_AFTER=500", "VRL_INPUT_SCRIPT=" + home.Path("input.txt")},
                         {"+dontsavecfg", "+map", map}, home.Path("stdin.txt"));
    if (!r.ok) {
      state.SkipWithError("vrl failed");
      return;
    }
    state.SetIterationTime(r.seconds);
    peak_kb = std::max(peak_kb, r.peak_kb);
  }
  static constexpr double kBudget[] = {32, 64, 96};
  vrlbench::Figure(state, static_cast<double>(peak_kb) / 1024.0, kBudget[state.range(0)], "MB");
}
BENCHMARK(BM_MatchPeakMemory)
    ->ArgName("video")
    ->Arg(0)
    ->Arg(1)
    ->Arg(2)
    ->UseManualTime()
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);

}  // namespace
