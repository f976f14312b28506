#!/usr/bin/env bash
# Installs what is missing, checks that the C++ sources follow
# clang-format, builds everything with AddressSanitizer and
# UndefinedBehaviorSanitizer (warnings are errors), builds the libraries
# again with clang, and runs every test (unit, fuzz corpus runs and
# whole-program tests) through CTest.
set -euo pipefail
ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
bash "$ROOT/scripts/install-deps.sh"
# The layout first: a file that differs fails the run before the build.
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
cmake -S "$ROOT" -B "$BUILD" -G Ninja -DCMAKE_BUILD_TYPE=Debug -DVRL_SANITIZE=ON -DVRL_TESTS=ON -DVRL_WERROR=ON \
  -DCMAKE_CXX_FLAGS="-O1" "${LAUNCHER[@]}" >/dev/null
cmake --build "$BUILD" -j "$JOBS"
# The libraries once more with clang, without sanitizers or tests: code
# that only one of the two compilers accepts, or warns about, fails here.
CLANG_BUILD="${BUILD}-clang"
cmake -S "$ROOT" -B "$CLANG_BUILD" -G Ninja -DCMAKE_BUILD_TYPE=Debug -DCMAKE_C_COMPILER=clang \
  -DCMAKE_CXX_COMPILER=clang++ -DVRL_TESTS=OFF -DVRL_QT=OFF -DVRL_WERROR=ON "${LAUNCHER[@]}" >/dev/null
cmake --build "$CLANG_BUILD" -j "$JOBS" --target vrl_libraries
export ASAN_OPTIONS="detect_leaks=1:abort_on_error=1:strict_string_checks=1"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"
export QT_QPA_PLATFORM=offscreen
export SDL_AUDIODRIVER=dummy
cd "$BUILD"
ctest --output-on-failure -j "$JOBS" --timeout 600
