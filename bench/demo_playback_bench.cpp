// Demo playback through the real frame loop on the null back end, as fast
// as the machine goes: the busy match (eight bots firing every weapon on
// the largest map) is recorded for half a minute, then its demo plays; the
// figure is the time of one played game frame. A game frame lasts 20 ms
// of real time, so the budget of 200 us is playback at 100 times real time.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "bench/bench_budget.h"
#include "bench/frame_setup.h"
#include "common/file_paths.h"
#include "game/console/console_exec.h"
#include "game/demo/demo_container.h"
#include "game/demo/demo_state.h"
#include "game/world/map/map_search.h"
#include "game/world/match/match_start.h"
#include "game/world/state/match_state.h"

namespace {

using namespace vrl;

constexpr int64_t kRecordedFrames = 1500;

// Records the busy match and leaves its demo as <folder>/demos/bench.vdm.
bool RecordBusyMatch(vrlbench::BusyMatch& match, const std::string& folder) {
  ConsoleExecuteLineQuiet("record bench");
  if (!Demo().DemoRecording) return false;
  for (int64_t tick = 0; tick < kRecordedFrames; ++tick) {
    vrlbench::SteerMatch(match, tick, 0);
    vrlbench::RunFrame();
  }
  // The stream goes to the benchmark's own folder, not the base data's.
  std::vector<uint8_t> file;
  if (PackDemoFile(Demo().DemoStream, file) != DemoFileError::kNone) return false;
  std::filesystem::create_directories(folder + "/demos");
  if (!WriteWholeFile(folder + "/demos/bench.vdm",
                      std::string_view(reinterpret_cast<const char*>(file.data()), file.size())))
    return false;
  ResetDemoState();
  ConsoleExecuteLineQuiet("disconnect");
  return true;
}

void StartPlayback(const std::string& folder) {
  const std::string base = MapSearch().BaseDir;
  MapSearch().BaseDir = folder;
  ConsoleExecuteLineQuiet("disconnect");
  ConsoleExecuteLineQuiet("demo bench");
  MapSearch().BaseDir = base;
}

void BM_DemoPlaybackFrame(benchmark::State& state) {
  vrlbench::BusyMatch match;
  if (!vrlbench::PrepareFrameLoop(VideoBackend::Null, 640, 480, false, &match)) {
    state.SkipWithError("base data not found (set VRL_HOME)");
    return;
  }
  const std::string folder = (std::filesystem::temp_directory_path() / "vrl_demo_bench").string();
  if (!RecordBusyMatch(match, folder)) {
    state.SkipWithError("the recording failed");
    vrlbench::FinishFrameLoop();
    return;
  }
  StartPlayback(folder);
  if (!Match().DemoPlaying) {
    state.SkipWithError("the demo did not play");
    vrlbench::FinishFrameLoop();
    return;
  }
  int64_t frames = 0, plays = 1;
  for (auto _ : state) {
    if (MatchFlow().MatchOver) {
      state.PauseTiming();
      StartPlayback(folder);
      ++plays;
      state.ResumeTiming();
    }
    vrlbench::RunFrame();
    ++frames;
  }
  vrlbench::Budget(state, 200);
  ConsoleExecuteLineQuiet("disconnect");
  std::filesystem::remove_all(folder);
  vrlbench::FinishFrameLoop();
  state.counters["frames"] = static_cast<double>(frames);
  state.counters["plays"] = static_cast<double>(plays);
}
BENCHMARK(BM_DemoPlaybackFrame)->Unit(benchmark::kMicrosecond);

}  // namespace
