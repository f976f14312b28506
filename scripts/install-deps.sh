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
  # game window tests: a virtual X display
  xvfb
  # local network tests: network namespaces, a bridge and veth links
  iproute2
  # picture tests: the run-length-coded BMPs that ImageMagick writes
  imagemagick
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
# the machine has a policy of its own.
POLICY="${DPKG_ROOT:-}/usr/sbin/policy-rc.d"
own_policy=0
remove_policy() {
  if [ "$own_policy" -eq 1 ]; then $SUDO rm -f "$POLICY"; fi
}
if [ ${#new_services[@]} -gt 0 ] && [ ! -e "$POLICY" ]; then
  trap remove_policy EXIT
  printf '#!/bin/sh\n# Written by install-deps.sh for one install: no service starts.\nexit 101\n' |
    $SUDO tee "$POLICY" >/dev/null
  $SUDO chmod 755 "$POLICY"
  own_policy=1
fi

echo "install-deps: installing ${missing[*]}"
export DEBIAN_FRONTEND=noninteractive
$SUDO apt-get update -q
$SUDO apt-get install -y -q --no-install-recommends "${missing[@]}"
remove_policy
own_policy=0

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
