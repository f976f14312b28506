#!/usr/bin/env bash
# Installs the Debian packages the programs need: with no argument what
# building and running the game, the editor, the chat program and the settings
# program need (the play command); with --tests also what the tests, the
# checks and the benchmarks need (the test command). Safe to run again: it
# only installs what is missing.
set -euo pipefail

# One list in two parts: the programs', then the tests'.
PLAY_PACKAGES=(
  # toolchain
  build-essential cmake ninja-build pkg-config
  # game program
  libsdl2-dev libsdl2-mixer-dev libbz2-dev zlib1g-dev libjpeg62-turbo-dev
  # the window layer reads the X11 headers for its shared-memory surface
  libx11-dev
  # MIDI music: SDL2_mixer plays it through FluidSynth with a General MIDI sound font
  libfluidsynth3 timgm6mb-soundfont
  # companion programs (Qt 6 Widgets and Network)
  qt6-base-dev
  # chat program: per-user credential store for the nick-service password
  qtkeychain-qt6-dev
  # base data: a free font to rasterise
  fonts-dejavu-core
  # base data: the condensed face and the rasteriser, the announcer's voice
  fonts-dejavu-extra libfreetype-dev espeak-ng
  # base data: the MP3 encoder for the music tracks
  lame
)
TEST_PACKAGES=(
  # the second compiler of the test build, and the sanitizers' runtime for it
  clang libclang-rt-14-dev git
  # the source layout check (scripts/check-format.sh)
  clang-format
  # test and benchmark frameworks
  libgtest-dev libgmock-dev libbenchmark-dev
  # benchmark instruction counts where the processor has no counter (callgrind)
  valgrind
  # library check tests: the test plug-in linked by every linker Debian ships
  lld lld-16 mold
  # chat tests: real IRC servers on loopback, started by the tests themselves
  ngircd inspircd
  # game window tests: a virtual X display, and the authority tool that
  # xvfb-run needs to start one
  xvfb xauth
  # local network tests: network namespaces, a bridge and veth links
  iproute2
  # picture tests: the run-length-coded BMPs that ImageMagick writes
  imagemagick
  # demo tests: the system's own bzip2 reads a demo's body
  bzip2
  # benchmarks: the table of results and budgets (bench/run.sh)
  python3
)
# Servers the tests start on their own: never left to run as system services.
TEST_SERVICES=(ngircd inspircd)

wanted=("${PLAY_PACKAGES[@]}")
case "${1:-}" in
  "") ;;
  --tests) wanted+=("${TEST_PACKAGES[@]}") ;;
  *)
    echo "usage: install-deps.sh [--tests]" >&2
    exit 2
    ;;
esac

missing=()
for p in "${wanted[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done

if [ ${#missing[@]} -eq 0 ]; then
  echo "install-deps: all packages present"
  exit 0
fi

SUDO=""
if [ "$(id -u)" -ne 0 ]; then SUDO="sudo"; fi

# The test servers this run installs.
new_services=()
for s in "${TEST_SERVICES[@]}"; do
  for p in "${missing[@]}"; do
    if [ "$p" = "$s" ]; then new_services+=("$s"); fi
  done
done

# While they are installed, the package scripts may start no service: a
# policy that refuses every start stands in place for the install, unless
# the machine has a policy of its own. The policy cannot outlive the
# install: it refuses only while a lock on its own file is held, which this
# script and the package tool it starts hold until they end, however they
# end (a kill with no chance to clean up frees it too); once the lock is
# free it allows every start and removes itself.
POLICY="${DPKG_ROOT:-}/usr/sbin/policy-rc.d"
POLICY_MARK="# Written by install-deps.sh"
our_policy=0
remove_policy() {
  if [ "$our_policy" -eq 1 ]; then
    $SUDO rm -f "$POLICY" "$POLICY.new"
    exec 9<&-
    our_policy=0
  fi
}
write_policy() {
  # Written beside its place and locked before it is moved there, so that
  # it never stands unlocked.
  printf '%s\n' '#!/bin/sh' "$POLICY_MARK for one install: no service starts while" \
    '# it or its package tool runs (they hold a lock on this file); then every' \
    '# start is allowed again and the file removes itself.' \
    "flock -n -E 101 '$POLICY' true" \
    '[ $? -ne 101 ] || exit 101' \
    "rm -f '$POLICY'" \
    'exit 0' | $SUDO tee "$POLICY.new" >/dev/null
  $SUDO chmod 755 "$POLICY.new"
  exec 9<"$POLICY.new"
  flock -s 9
  $SUDO mv -f "$POLICY.new" "$POLICY"
}
if [ ${#new_services[@]} -gt 0 ]; then
  # A policy of ours left behind by a run that was killed is not the
  # machine's own.
  if [ ! -e "$POLICY" ] || grep -qF "$POLICY_MARK" "$POLICY" 2>/dev/null; then
    our_policy=1
    trap remove_policy EXIT
    write_policy
  fi
fi

echo "install-deps: installing ${missing[*]}"
export DEBIAN_FRONTEND=noninteractive
$SUDO apt-get update -q
install=(apt-get install -y -q --no-install-recommends "${missing[@]}")
# The package tool holds the policy's lock as well, so that the policy
# outlives this script while the install goes on without it.
if [ "$our_policy" -eq 1 ]; then install=(flock -s "$POLICY" "${install[@]}"); fi
$SUDO "${install[@]}"
remove_policy

# The test servers are neither enabled nor running as system services.
for s in "${new_services[@]}"; do
  if command -v systemctl >/dev/null; then
    if [ -d /run/systemd/system ]; then
      $SUDO systemctl disable --now --quiet "$s" || true
    else
      $SUDO systemctl disable --quiet "$s" || true
    fi
  elif command -v update-rc.d >/dev/null; then
    $SUDO update-rc.d "$s" disable >/dev/null || true
  fi
  echo "install-deps: $s installed for the tests, not run as a system service"
done
