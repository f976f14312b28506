// Instructions the benchmark thread retires in the measured frames, beside
// their wall time: a count barely moves with the load of the machine, so it
// tells a change of the code from a noisy run. It comes from the
// processor's counter (perf_event_open) where the kernel offers one; where
// it does not (a virtual machine without one, a strict
// perf_event_paranoid), bench/run.sh runs the same benchmarks under
// callgrind with collection off (--instr-atstart=no --collect-atstart=no)
// and a fixed number of iterations (VRL_BENCH_ITERATIONS): the measured
// frames switch collection on and off around themselves, so the total it
// collects, over the iterations, is the count per frame.
#pragma once
#include <benchmark/benchmark.h>
#include <linux/perf_event.h>
#include <sys/ioctl.h>
#include <sys/syscall.h>
#include <unistd.h>

#if __has_include(<valgrind/callgrind.h>)
#include <valgrind/callgrind.h>
#else
// Without valgrind's header nothing runs under callgrind.
#define RUNNING_ON_VALGRIND 0
#define CALLGRIND_START_INSTRUMENTATION
#define CALLGRIND_TOGGLE_COLLECT
#endif

#include <cstdint>
#include <cstdlib>

namespace vrlbench {

class InstructionCount {
 public:
  InstructionCount() {
    perf_event_attr attr{};
    attr.type = PERF_TYPE_HARDWARE;
    attr.size = sizeof attr;
    attr.config = PERF_COUNT_HW_INSTRUCTIONS;
    attr.disabled = 1;
    attr.exclude_kernel = 1;
    attr.exclude_hv = 1;
    if (!RUNNING_ON_VALGRIND) fd_ = static_cast<int>(syscall(SYS_perf_event_open, &attr, 0, -1, -1, 0));
  }
  ~InstructionCount() {
    if (counting_) Stop();
    if (fd_ >= 0) close(fd_);
  }
  InstructionCount(const InstructionCount&) = delete;
  InstructionCount& operator=(const InstructionCount&) = delete;

  // Counting runs from Start to Stop; the two alternate (the frames between
  // the pauses of a benchmark loop).
  void Start() {
    if (counting_) return;
    counting_ = true;
    if (fd_ >= 0) ioctl(fd_, PERF_EVENT_IOC_ENABLE, 0);
    if (RUNNING_ON_VALGRIND) {
      if (!instrumenting_) CALLGRIND_START_INSTRUMENTATION;
      instrumenting_ = true;
      CALLGRIND_TOGGLE_COLLECT;
    }
  }
  void Stop() {
    if (!counting_) return;
    counting_ = false;
    if (RUNNING_ON_VALGRIND) CALLGRIND_TOGGLE_COLLECT;
    if (fd_ >= 0) ioctl(fd_, PERF_EVENT_IOC_DISABLE, 0);
  }

  // The counter "instr": instructions per iteration, when the processor's
  // counter gave them.
  void Report(benchmark::State& state) {
    Stop();
    uint64_t total = 0;
    if (fd_ < 0 || state.iterations() == 0 || read(fd_, &total, sizeof total) != static_cast<ssize_t>(sizeof total))
      return;
    state.counters["instr"] = static_cast<double>(total) / static_cast<double>(state.iterations());
  }

 private:
  int fd_ = -1;
  bool counting_ = false;
  bool instrumenting_ = false;
};

// For a benchmark's registration (->Apply): a fixed number of iterations
// when VRL_BENCH_ITERATIONS asks for one (the callgrind count), so the
// function runs once, and its total is that many frames.
inline void IterationsWhenAsked(benchmark::internal::Benchmark* b) {
  const char* n = std::getenv("VRL_BENCH_ITERATIONS");
  if (n != nullptr && std::atoi(n) > 0) b->Iterations(std::atoi(n));
}

}  // namespace vrlbench
