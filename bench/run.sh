#!/usr/bin/env bash
# Builds the benchmarks in Release, runs every one of them and prints one
# table: benchmark, median of the repetitions, budget, ratio (median over
# budget; "over" marks a figure beyond its budget, and a benchmark that
# measured nothing: skipped in any repetition, its figure zero, or its
# program failed). The median is wall-clock time; the cpu column beside it
# is the benchmark thread's processor time, which tells how much of a
# figure a busy machine added, and the instr column the instructions of one
# tick, which a busy machine does not move: from the processor's counter
# where the kernel offers it, else (marked "cg") counted by callgrind over a
# fixed number of ticks.
#
#   bench/run.sh [REPETITIONS] [FILTER]
#
# BUILD_DIR (default build-rel beside this folder) and JOBS (default 4)
# choose where and how wide it builds; SKIP_BUILD=1 runs what BUILD_DIR
# holds as it is (an earlier build kept for comparison); VRL_HOME picks
# other base data. Without the processor's counter, CALLGRIND_FILTER (a
# regular expression, default every tick benchmark; "none" for none, or
# "TickNull|ServerTick" for the quick ones: under callgrind the soft and
# window ticks, warm-up included, take many minutes) picks the tick
# benchmarks counted under callgrind, CALLGRIND_TICKS (default 200) how
# many ticks each.
#
# The window back end's benchmark draws in a window: with no DISPLAY set, a
# virtual display (Xvfb) is started for the run and stopped after it; the
# table's heading says which display was used, or that there was none (the
# window rows are then marked skipped, and over). Its rows are the highest median of
# a 100-frame block and the worst frame; every block's median follows
# the table, with the pixels the frames' quads fill (a figure the load
# does not move). Its frames follow each other at once; VRL_BENCH_PACE=1
# starts each a 20 ms tick after the one before, as in play, where the
# threads sleep between frames.
set -euo pipefail

here="$(cd "$(dirname "$0")" && pwd)"
src="$(dirname "$here")"
build="${BUILD_DIR:-$src/build-rel}"
reps="${1:-5}"
filter="${2:-.}"

if [ "${SKIP_BUILD:-0}" != 1 ]; then
  launcher=()
  if command -v ccache >/dev/null 2>&1; then
    launcher=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache -DCMAKE_C_COMPILER_LAUNCHER=ccache)
  fi
  cmake -S "$src" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DVRL_BENCH=ON -DVRL_TESTS=OFF \
    "${launcher[@]}" >/dev/null
  ninja -C "$build" -j "${JOBS:-4}" >/dev/null
fi

# shellcheck source=bench/run_setup.sh
. "$here/run_setup.sh"
out="$scratch"

had_display="${DISPLAY:-}"
StartVirtualDisplay
[ -n "$had_display" ] || echo "# $display_note" >&2
for exe in "$build"/bench/*_bench; do
  name="$(basename "$exe")"
  "$exe" --benchmark_filter="$filter" --benchmark_repetitions="$reps" \
    --benchmark_report_aggregates_only=true --benchmark_out="$out/$name.json" \
    --benchmark_out_format=json >/dev/null 2>"$out/$name.err" || {
    echo "$name failed:" >&2
    cat "$out/$name.err" >&2
    echo "$name" >>"$out/failed.list"
  }
done

# Instruction counts under callgrind for the tick benchmarks the processor's
# counter gave none (the counter is absent or refused), when valgrind is
# there: the benchmark switches collection on for its measured ticks only.
cg_filter="${CALLGRIND_FILTER:-Tick}"
cg_ticks="${CALLGRIND_TICKS:-200}"
if [ "$cg_filter" != none ] && command -v valgrind >/dev/null 2>&1; then
  python3 - "$out" "$cg_filter" "$filter" <<'PY' > "$out/callgrind.list"
import glob, json, re, sys
want, user = re.compile(sys.argv[2]), re.compile(sys.argv[3])
for path in sorted(glob.glob(sys.argv[1] + "/*_bench.json")):
    try:
        data = json.load(open(path))
    except ValueError:
        continue
    exe = path.rsplit("/", 1)[1][:-5]
    for b in data.get("benchmarks", []):
        if b.get("run_type") == "aggregate" and b.get("aggregate_name") != "median":
            continue
        if b.get("error_occurred") or "instr" in b:
            continue
        name = b["run_name"]
        if "Tick" in name and want.search(name) and user.search(name):
            print(exe, name)
PY
  sort -u "$out/callgrind.list" | while read -r exe name; do
    key="$(echo "$name" | tr '/:' '__')"
    VRL_BENCH_ITERATIONS="$cg_ticks" valgrind --tool=callgrind --instr-atstart=no --collect-atstart=no \
      --callgrind-out-file="$out/cg.$key" "$build/bench/$exe" --benchmark_filter="^$name(/iterations:[0-9]+)?\$" \
      --benchmark_repetitions=1 >/dev/null 2>"$out/cg.$key.err" || {
      echo "callgrind count of $name failed" >&2
      continue
    }
    ir="$(sed -n 's/^\(summary\|totals\): *\([0-9]*\).*/\2/p' "$out/cg.$key" | head -1)"
    [ -n "$ir" ] && echo "$name $ir $cg_ticks" >>"$out/callgrind.counts"
  done
fi

echo "# $(date -u '+%Y-%m-%d %H:%M:%S UTC') $(nproc) cores, load $(cut -d' ' -f1-3 /proc/loadavg), $reps repetitions, $display_note"
python3 - "$out" <<'PY'
import glob, json, math, os, sys

counted = {}
counts = sys.argv[1] + "/callgrind.counts"
if os.path.exists(counts):
    for line in open(counts):
        name, ir, ticks = line.split()
        counted[name] = int(ir) / int(ticks)

def instructions(n):
    return "%.3gM" % (n / 1e6) if n >= 1e5 else "%.0f" % n

# Over: beyond the budget, or nothing measured (a figure of zero or no
# number at all), budget or not.
def over(figure, ratio):
    return "over" if not figure or not math.isfinite(figure) or (ratio is not None and ratio > 1) else ""

rows = []
blocks = []
# A program that failed measured nothing.
failed = sys.argv[1] + "/failed.list"
if os.path.exists(failed):
    for exe in open(failed).read().split():
        rows.append((exe + " (the program failed)", "-", "", "", "", "", "over"))
for path in sorted(glob.glob(sys.argv[1] + "/*_bench.json")):
    try:
        data = json.load(open(path))
    except ValueError:  # none of its benchmarks matched the filter
        continue
    benchmarks = data.get("benchmarks", [])
    # A benchmark skipped in any repetition is one row, over, whatever the
    # other repetitions measured.
    skipped = {}
    for b in benchmarks:
        if b.get("error_occurred"):
            skipped.setdefault(b["run_name"], b.get("error_message", ""))
    for name, message in skipped.items():
        rows.append((name, "skipped: " + message, "", "", "", "", "over"))
    for b in benchmarks:
        if b.get("run_type") == "aggregate" and b.get("aggregate_name") != "median":
            continue
        if b["run_name"] in skipped:
            continue
        cpu = "%.3f" % b["cpu_ms"] if "cpu_ms" in b else "-"
        instr = "-"
        if "instr" in b:
            instr = instructions(b["instr"])
        elif b["run_name"] in counted:
            instr = instructions(counted[b["run_name"]]) + " cg"
        if "figure" in b:
            figure, unit = b["figure"], b.get("label", "")
        else:
            figure, unit = b["real_time"], b.get("time_unit", "ns")
            if "cpu_ms" not in b and "manual_time" not in b["run_name"]:
                cpu = "%.3f" % b["cpu_time"]
        budget = b.get("budget", 0)
        ratio = figure / budget if budget else None
        rows.append((b["run_name"], "%.3f %s" % (figure, unit) if unit else "%.3f" % figure, cpu, instr,
                     "%g" % budget if budget else "-",
                     "%.2f" % ratio if ratio is not None else "-",
                     over(figure, ratio)))
        # A frame benchmark's worst single frame, held to a budget of its own.
        if "worst_frame" in b:
            worst, limit = b["worst_frame"], b.get("worst_budget", 0)
            wratio = worst / limit if limit else None
            rows.append((b["run_name"] + " worst frame", "%.3f %s" % (worst, unit), "-", "-",
                         "%g" % limit if limit else "-",
                         "%.2f" % wratio if wratio is not None else "-",
                         over(worst, wratio)))
        names = sorted(k for k in b if k.startswith("block") and k[5:].isdigit())
        if names:
            blocks.append((b["run_name"], [b[k] for k in names], b.get("mpixels"), b.get("mpixels_block"),
                           b.get("cut_quads")))

width = max([len(r[0]) for r in rows] + [9])
print("%-*s %16s %10s %12s %8s %7s" % (width, "benchmark", "median", "cpu", "instr", "budget", "ratio"))
for name, median, cpu, instr, budget, ratio, flag in rows:
    print("%-*s %16s %10s %12s %8s %7s %s" % (width, name, median, cpu, instr, budget, ratio, flag))
for name, values, mpixels, mpixels_block, cut_quads in blocks:
    print("\n# %s: median ms of each 100-frame block" % name)
    for i in range(0, len(values), 10):
        print("  " + " ".join("%6.2f" % v for v in values[i:i + 10]))
    # The rasteriser's work, which the machine's load does not move.
    if mpixels is not None:
        print("  Mpixels filled per frame: median %.2f, highest block median %.2f" % (mpixels, mpixels_block))
    if cut_quads is not None:
        print("  quads in calls the driver cuts at the edges, per frame: median %.0f" % cut_quads)
PY
