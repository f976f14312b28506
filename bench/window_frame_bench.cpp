// The busy match (the largest map, eight bots firing every weapon, the
// object pool held full) through the real frame routine on the window back
// end, as players run it, in a window of 640 x 480 or 1024 x 768: drawn by
// the accelerated renderer where a GPU is behind it, else by the game's own
// rasteriser in bands on worker threads (VRL_RASTER chooses, as for the
// program); bench/run.sh starts a virtual display when there is none.
//
// One run is 3,000 frames timed one by one from the match's start (the pool
// is topped up and the window's events are taken between frames, outside the
// time), one straight after the other. With VRL_BENCH_PACE set, each frame
// starts a 20 ms tick after the one before instead, as the program's timer
// starts them (at once when a frame ran late): between frames the threads
// then sleep as they do in play, and a machine may be slow to wake them. The
// figure is the highest median of a block of 100 frames; beside it are every
// block's median ("blockNN"), the worst single frame, the first frame
// ("first_frame") and the third ("third_frame", the first that may wait
// for the display to have read a picture shown), the frames after the
// first over 10 ms ("over_10ms") and
// the median processor time of a frame over all the process's threads (the
// rasteriser's included), which a busy machine adds less to than to the
// wall-clock time. The machine's load moves none of the last figures: the
// pixels the frame's textured quads cover within the view, in millions (the
// rasteriser's work), as the median of all frames ("mpixels") and the
// highest median of a block ("mpixels_block"), and the quads handed to the
// driver in calls it must cut at the surface's edges ("cut_quads", the
// median of all frames), the most sprites the effect engine held
// ("sprites_max"), the bands of the picture the main thread drew itself
// because the worker thread holding them was stalled ("taken_over", over the
// run), and the instructions of a frame of the main thread ("instr",
// instruction_count.h).
//
// With VRL_BENCH_SLOW_MS set to a number of milliseconds, every frame
// longer than that is written to the standard error after the run, with
// the time it started on the system's monotonic clock and the processor
// the main thread ran on at its start and end: bench/host_stalls.sh sets
// it to tell a frame the game took long over from one the machine did not
// run the game through.
#include <benchmark/benchmark.h>
#include <sched.h>
#include <sys/resource.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <thread>
#include <vector>

#include "bench/bench_budget.h"
#include "bench/frame_setup.h"
#include "bench/instruction_count.h"
#include "game/app/test_shots.h"
#include "game/frame/effect_engines.h"
#include "game/platform/input_events.h"
#include "game/world/map/map_search.h"

namespace {

using namespace vrl;

constexpr int kFrames = 3000;
constexpr int kBlock = 100;

// The frames of a run: kFrames, or under callgrind's count the frames
// VRL_BENCH_ITERATIONS asks for (whole blocks), whose instructions it
// divides by that number.
int FramesOfRun() {
  const char* n = std::getenv("VRL_BENCH_ITERATIONS");
  if (n == nullptr || std::atoi(n) <= 0) return kFrames;
  return std::max(kBlock, std::atoi(n) / kBlock * kBlock);
}

double Median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v.size() % 2 == 1 ? v[v.size() / 2] : (v[v.size() / 2 - 1] + v[v.size() / 2]) / 2;
}

// The median of block b of the frames' figures.
double BlockMedian(const std::vector<double>& v, int b) {
  return Median(std::vector<double>(v.begin() + b * kBlock, v.begin() + (b + 1) * kBlock));
}

// Processor time of every thread of the process so far, in milliseconds.
double ProcessCpuMs() {
  rusage r{};
  getrusage(RUSAGE_SELF, &r);
  return static_cast<double>(r.ru_utime.tv_sec + r.ru_stime.tv_sec) * 1e3 +
         static_cast<double>(r.ru_utime.tv_usec + r.ru_stime.tv_usec) / 1e3;
}

// The frames over VRL_BENCH_SLOW_MS milliseconds, when set, to be listed
// after the run; none otherwise.
struct SlowFrames {
  double over_ms = 0;
  std::vector<double> start;     // seconds on the monotonic clock
  std::vector<int> first, last;  // the main thread's processor

  explicit SlowFrames(int frames) {
    const char* ms = std::getenv("VRL_BENCH_SLOW_MS");
    if (ms == nullptr || std::atof(ms) <= 0) return;
    over_ms = std::atof(ms);
    start.resize(static_cast<size_t>(frames));
    first.resize(static_cast<size_t>(frames));
    last.resize(static_cast<size_t>(frames));
  }
  bool On() const { return over_ms > 0; }
  void Begin(int tick, std::chrono::steady_clock::time_point at) {
    if (!On()) return;
    start[static_cast<size_t>(tick)] = std::chrono::duration<double>(at.time_since_epoch()).count();
    first[static_cast<size_t>(tick)] = sched_getcpu();
  }
  void End(int tick) {
    if (On()) last[static_cast<size_t>(tick)] = sched_getcpu();
  }
  void List(const std::vector<double>& wall) const {
    if (!On()) return;
    for (size_t t = 1; t < wall.size(); ++t)
      if (wall[t] > over_ms)
        std::fprintf(stderr, "slow frame %zu at %.6f: %.3f ms on processor %d to %d\n", t, start[t], wall[t], first[t],
                     last[t]);
  }
};

// Takes the window's events as the program's main loop does between frames.
void DrainEvents() {
  InputEvent events[64];
  while (PollSdlEvents(events, 64) == 64) {
  }
}

// state.range(0), (1): the window size.
void BM_GameTickWindow(benchmark::State& state) {
  const int w = static_cast<int>(state.range(0)), h = static_cast<int>(state.range(1));
  vrlbench::BusyMatch match;
  if (!vrlbench::PrepareFrameLoop(VideoBackend::Window, w, h, false, &match)) {
    state.SkipWithError("no window (set DISPLAY) or base data not found (set VRL_HOME)");
    vrlbench::FinishFrameLoop();
    return;
  }
  // The frames of the ticks VRL_SHOT_TICKS names are saved as the program
  // saves them, in the working directory: pictures to compare between
  // builds.
  if (std::getenv("VRL_SHOT_TICKS") != nullptr) {
    ReadShotTicks();
    vrl::MapSearch().BaseDir = ".";
  }
  const int frames = FramesOfRun();
  std::vector<double> wall(frames), cpu(frames), pixels(frames), cut(frames);
  auto& graph = vrl::Frame().PowerGraph;
  vrlbench::InstructionCount instructions;
  int most_sprites = 0;
  const int taken_start = graph.BandsTakenOver();
  const bool paced = std::getenv("VRL_BENCH_PACE") != nullptr;
  SlowFrames slow(frames);
  auto next_tick = std::chrono::steady_clock::now();
  for (auto _ : state) {
    for (int tick = 0; tick < frames; ++tick) {
      if (paced) {
        next_tick = std::max(next_tick + std::chrono::milliseconds(20), std::chrono::steady_clock::now());
        std::this_thread::sleep_until(next_tick);
      }
      vrlbench::SteerMatch(match, tick, 100);
      DrainEvents();
      const double pixels_start = graph.Counts().pixels;
      const uint64_t cut_start = graph.Counts().cut_quads;
      const double cpu_start = ProcessCpuMs();
      const auto start = std::chrono::steady_clock::now();
      slow.Begin(tick, start);
      ArmShotBeforeTick(tick);
      instructions.Start();
      vrlbench::RunFrame();
      instructions.Stop();
      const auto end = std::chrono::steady_clock::now();
      slow.End(tick);
      most_sprites = std::max(most_sprites, PartEngine().Count());
      SaveShotAfterTick(tick);
      cpu[static_cast<size_t>(tick)] = ProcessCpuMs() - cpu_start;
      wall[static_cast<size_t>(tick)] = std::chrono::duration<double, std::milli>(end - start).count();
      pixels[static_cast<size_t>(tick)] = (graph.Counts().pixels - pixels_start) / 1e6;
      cut[static_cast<size_t>(tick)] = static_cast<double>(graph.Counts().cut_quads - cut_start);
    }
  }
  slow.List(wall);
  // Instructions of one frame: the run's count over its frames.
  instructions.Report(state);
  if (state.counters.count("instr") != 0) state.counters["instr"] = state.counters["instr"] / frames;
  double highest = 0, most_pixels = 0;
  for (int b = 0; b < frames / kBlock; ++b) {
    const double m = BlockMedian(wall, b);
    char name[16];
    std::snprintf(name, sizeof name, "block%02d", b);
    state.counters[name] = m;
    highest = std::max(highest, m);
    most_pixels = std::max(most_pixels, BlockMedian(pixels, b));
  }
  // Every block's median within a quarter of the 20 ms tick at 640 x 480,
  // half of it at 1024 x 768; no frame longer than the tick.
  vrlbench::Figure(state, highest, w <= 640 ? 5 : 10, "ms");
  state.counters["worst_frame"] = *std::max_element(wall.begin(), wall.end());
  state.counters["first_frame"] = wall.front();
  state.counters["third_frame"] = wall[2];
  state.counters["over_10ms"] =
      static_cast<double>(std::count_if(wall.begin() + 1, wall.end(), [](double ms) { return ms > 10; }));
  state.counters["worst_budget"] = 20;
  state.counters["cpu_ms"] = Median(cpu);
  state.counters["mpixels"] = Median(pixels);
  state.counters["mpixels_block"] = most_pixels;
  state.counters["cut_quads"] = Median(cut);
  state.counters["sprites_max"] = most_sprites;
  state.counters["taken_over"] = graph.BandsTakenOver() - taken_start;
  vrlbench::FinishFrameLoop();
}
BENCHMARK(BM_GameTickWindow)
    ->ArgNames({"w", "h"})
    ->Args({640, 480})
    ->Args({1024, 768})
    ->Iterations(1)
    ->Repetitions(1)
    ->Unit(benchmark::kMillisecond);

}  // namespace
