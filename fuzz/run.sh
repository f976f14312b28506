#!/usr/bin/env bash
# Builds one fuzz target with libFuzzer (clang, AddressSanitizer and
# UndefinedBehaviorSanitizer, every library instrumented) and runs it on one
# core for SECONDS seconds over its seed corpus fuzz/corpus/NAME.
#   bash fuzz/run.sh NAME SECONDS [libFuzzer options...]
# NAME is the target without "_fuzz" (map_file, config_file, ...). New inputs
# go to build-fuzz/work/NAME, crashes to build-fuzz/crashes/NAME; the seed
# folder is only read. BUILD_DIR overrides build-fuzz.
set -euo pipefail
if [ $# -lt 2 ]; then
  echo "usage: $0 NAME SECONDS [libFuzzer options...]" >&2
  exit 2
fi
name=$1
seconds=$2
shift 2
src=$(cd "$(dirname "$0")/.." && pwd)
build=${BUILD_DIR:-$src/build-fuzz}
if [ ! -f "$build/build.ninja" ]; then
  CC=clang CXX=clang++ cmake -S "$src" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DVRL_LIBFUZZER=ON -DVRL_SANITIZE=ON -DVRL_TESTS=OFF >/dev/null
fi
ninja -C "$build" -j "${JOBS:-4}" "lf_${name}_fuzz"
seeds=$src/fuzz/corpus/$name
work=$build/work/$name
crashes=$build/crashes/$name
mkdir -p "$work" "$crashes"
[ -d "$seeds" ] || seeds=
export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1:abort_on_error=1}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}
export QT_QPA_PLATFORM=offscreen SDL_AUDIODRIVER=dummy
exec "$build/fuzz/lf_${name}_fuzz" -max_total_time="$seconds" -print_final_stats=1 -rss_limit_mb=2048 \
  -timeout=10 -artifact_prefix="$crashes/" "$@" "$work" ${seeds:+"$seeds"}
