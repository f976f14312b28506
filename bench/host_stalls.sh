#!/usr/bin/env bash
# Tells, for the window benchmark's long frames, how much of each the
# machine itself did not run. On a virtual machine the host may leave a
# processor of the guest unrun for many milliseconds, and the guest is not
# always told (no "steal" time is counted): its threads' own clocks run on
# through it. The guest's timer interrupts stop with it, though, so a
# timer sampling every processor at a fixed rate (perf's cpu-clock, 2,000
# times a second) shows the stall as a gap in its samples.
#
#   bench/host_stalls.sh [WIDTH] [RUNS] [OVER_MS]
#
# Runs the busy match's 3,000 frames at WIDTH (640 or 1024, default 1024)
# RUNS times (default 3) under `perf record` over every processor, and
# lists each frame after the first over OVER_MS milliseconds (default 12)
# with the time the sampling timer lost during it (gaps between its
# samples, less the 0.5 ms period): on the processor the main thread ran
# on, the most on any processor, and the least on every one (above zero,
# the whole machine stalled). "host" marks a frame whose main thread's
# processor lost at least half the frame.
#
# Needs perf (Debian's linux-perf) and the right to sample every processor
# (root, or kernel.perf_event_paranoid at most 0). BUILD_DIR as for
# bench/run.sh; SKIP_BUILD=1 runs the benchmark it holds as it is.
set -euo pipefail

here="$(cd "$(dirname "$0")" && pwd)"
src="$(dirname "$here")"
build="${BUILD_DIR:-$src/build-rel}"
width="${1:-1024}"
runs="${2:-3}"
over="${3:-12}"

case "$width" in
  640 | 1024) ;;
  *) echo "host_stalls.sh: WIDTH is 640 or 1024" >&2; exit 2 ;;
esac
if ! command -v perf >/dev/null 2>&1; then
  echo "host_stalls.sh: needs perf (Debian: apt-get install linux-perf)" >&2
  exit 2
fi
if [ "${SKIP_BUILD:-0}" != 1 ]; then
  cmake -S "$src" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DVRL_BENCH=ON -DVRL_TESTS=OFF >/dev/null
  ninja -C "$build" -j "${JOBS:-4}" window_frame_bench >/dev/null
fi

# shellcheck source=bench/run_setup.sh
. "$here/run_setup.sh"
out="$scratch"
StartVirtualDisplay
if [ -z "${DISPLAY:-}" ]; then
  echo "host_stalls.sh: $display_note" >&2
  exit 2
fi
export VRL_HOME="${VRL_HOME:-$build/basevrl}"

for run in $(seq "$runs"); do
  if ! VRL_BENCH_SLOW_MS="$over" perf record -q -a -e cpu-clock -F 2000 -k CLOCK_MONOTONIC -o "$out/perf.$run" -- \
    "$build/bench/window_frame_bench" --benchmark_filter="w:$width/" >"$out/bench.$run" 2>"$out/slow.$run"; then
    echo "host_stalls.sh: the run under perf failed:" >&2
    cat "$out/slow.$run" >&2
    exit 1
  fi
  perf script -i "$out/perf.$run" -F cpu,time 2>/dev/null >"$out/samples.$run"
done

echo "# $(date -u '+%Y-%m-%d %H:%M:%S UTC') $(nproc) processors, load $(cut -d' ' -f1-3 /proc/loadavg)," \
  "$runs runs at $width wide, frames over $over ms, $display_note"
python3 - "$out" "$runs" <<'PY'
import bisect, collections, re, sys

out, runs = sys.argv[1], int(sys.argv[2])
period = 0.5  # ms between the timer's samples on one processor
slow_line = re.compile(r"slow frame (\d+) at ([0-9.]+): ([0-9.]+) ms on processor (-?\d+) to (-?\d+)")
sample_line = re.compile(r"\[(\d+)\]\s+([0-9.]+):")

def lost(times, begin, end):
    """Milliseconds the timer missed on one processor within [begin, end]."""
    i = max(bisect.bisect_right(times, begin) - 1, 0)
    j = min(bisect.bisect_left(times, end) + 1, len(times))
    edges = times[i:j]
    total = 0.0
    for a, b in zip(edges, edges[1:]):
        a, b = max(a, begin), min(b, end)
        gap = (b - a) * 1000
        if gap > 2 * period:
            total += gap - period
    return total

print("%4s %6s %9s %10s %8s %8s %9s %s" % ("run", "frame", "ms", "processor", "lost", "most", "every", ""))
frames = hosted = 0
for run in range(1, runs + 1):
    samples = collections.defaultdict(list)
    for line in open("%s/samples.%d" % (out, run)):
        m = sample_line.search(line)
        if m:
            samples[int(m.group(1))].append(float(m.group(2)))
    for cpu in samples:
        samples[cpu].sort()
    for line in open("%s/slow.%d" % (out, run)):
        m = slow_line.search(line)
        if not m:
            continue
        tick, start, ms = int(m.group(1)), float(m.group(2)), float(m.group(3))
        first, last = int(m.group(4)), int(m.group(5))
        end = start + ms / 1000
        per_cpu = {cpu: lost(times, start, end) for cpu, times in samples.items()}
        main = max(per_cpu.get(first, 0), per_cpu.get(last, 0))
        most = max(per_cpu.values(), default=0)
        every = min(per_cpu.values(), default=0)
        where = str(first) if first == last else "%d-%d" % (first, last)
        mark = "host" if main >= ms / 2 else ""
        frames += 1
        hosted += mark == "host"
        print("%4d %6d %9.2f %10s %8.1f %8.1f %9.1f %s" % (run, tick, ms, where, main, most, every, mark))
print("# %d frames over the limit; %d of them lost at least half their time on the main thread's processor"
      % (frames, hosted))
PY
