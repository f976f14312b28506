#!/usr/bin/env bash
# Installs what is missing, checks that the C++ sources follow
# clang-format, builds everything with AddressSanitizer and
# UndefinedBehaviorSanitizer (warnings are errors), builds the libraries
# again with clang, and runs every test (unit, fuzz corpus runs and
# whole-program tests) through CTest. At the end, also when a step fails,
# it prints how long each step took.
set -euo pipefail
ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"

# Step timing: each step's name and seconds, printed as one table on exit.
STEP_NAMES=()
STEP_SECONDS=()
STEP_NAME=""
STEP_START=0
RUN_START=$SECONDS
end_step() {
  if [ -n "$STEP_NAME" ]; then
    STEP_NAMES+=("$STEP_NAME")
    STEP_SECONDS+=($((SECONDS - STEP_START)))
    STEP_NAME=""
  fi
}
step() {
  end_step
  STEP_NAME="$1"
  STEP_START=$SECONDS
}
print_steps() {
  local status=$?
  local failed="$STEP_NAME"
  end_step
  echo "test.sh: time per step"
  local i
  for i in "${!STEP_NAMES[@]}"; do
    local mark=""
    if [ "$status" -ne 0 ] && [ "${STEP_NAMES[$i]}" = "$failed" ]; then mark="  (failed)"; fi
    printf '  %-34s %5d s%s\n' "${STEP_NAMES[$i]}" "${STEP_SECONDS[$i]}" "$mark"
  done
  printf '  %-34s %5d s\n' "total" $((SECONDS - RUN_START))
}
trap print_steps EXIT

step "installs"
bash "$ROOT/scripts/install-deps.sh" --tests
# The layout first: a file that differs fails the run before the build.
step "format check"
bash "$ROOT/scripts/check-format.sh" "$ROOT"
BUILD="${VRL_TEST_BUILD:-$ROOT/build-test}"
JOBS="$(nproc)"
LAUNCHER=()
# A compiler cache, where the machine has one, makes rebuilds of other
# checkouts of the tree cheap; the build does not need it.
if command -v ccache >/dev/null; then
  LAUNCHER=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache -DCMAKE_C_COMPILER_LAUNCHER=ccache)
  export CCACHE_BASEDIR="${CCACHE_BASEDIR:-$(dirname "$ROOT")}"
fi
# Batches of files (VRL_UNITY) make the sanitizer build far cheaper; the
# clang pass below compiles every file on its own, so a file that misses an
# include of its own still fails there.
step "sanitizer configure + build"
cmake -S "$ROOT" -B "$BUILD" -G Ninja -DCMAKE_BUILD_TYPE=Debug -DVRL_SANITIZE=ON -DVRL_TESTS=ON -DVRL_WERROR=ON \
  -DVRL_UNITY=ON -DCMAKE_CXX_FLAGS="-O1" "${LAUNCHER[@]}" >/dev/null
cmake --build "$BUILD" -j "$JOBS"
# The libraries once more with clang, without sanitizers or tests: code
# that only one of the two compilers accepts, or warns about, fails here.
step "clang configure + build"
CLANG_BUILD="${BUILD}-clang"
# It only compiles, so it writes no debug information.
cmake -S "$ROOT" -B "$CLANG_BUILD" -G Ninja -DCMAKE_BUILD_TYPE=Debug -DCMAKE_C_COMPILER=clang \
  -DCMAKE_CXX_COMPILER=clang++ -DCMAKE_C_FLAGS_DEBUG=-g0 -DCMAKE_CXX_FLAGS_DEBUG=-g0 -DVRL_TESTS=OFF -DVRL_QT=OFF -DVRL_WERROR=ON "${LAUNCHER[@]}" >/dev/null
cmake --build "$CLANG_BUILD" -j "$JOBS" --target vrl_libraries
export ASAN_OPTIONS="detect_leaks=1:abort_on_error=1:strict_string_checks=1"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"
export QT_QPA_PLATFORM=offscreen
export SDL_AUDIODRIVER=dummy
step "tests"
cd "$BUILD"
ctest --output-on-failure -j "$JOBS" --timeout 600
end_step
