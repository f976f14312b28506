#!/usr/bin/env bash
# Installs every Debian package that the build, the base data builder and the
# tests need. Safe to run again: it only installs what is missing.
set -euo pipefail

PACKAGES=(
  # toolchain
  build-essential cmake ninja-build clang libclang-rt-14-dev pkg-config git
  # the source layout check (scripts/check-format.sh)
  clang-format
  # test and benchmark frameworks
  libgtest-dev libgmock-dev libbenchmark-dev
  # benchmark instruction counts where the processor has no counter (callgrind)
  valgrind
  # game program
  libsdl2-dev libsdl2-mixer-dev libbz2-dev zlib1g-dev libjpeg62-turbo-dev
  # MIDI music: SDL2_mixer plays it through FluidSynth with a General MIDI sound font
  libfluidsynth3 timgm6mb-soundfont
  # companion programs (Qt 6 Widgets and Network)
  qt6-base-dev
  # base data: a free font to rasterise
  fonts-dejavu-core
  # base data: the condensed face and the rasteriser, the announcer's voice
  fonts-dejavu-extra libfreetype-dev espeak-ng
  # base data: the MP3 encoder for the music tracks
  lame
  # chat tests: real IRC servers on loopback
  ngircd inspircd
  # game window tests: a virtual X display, and the X library's headers to
  # read the pointer back from it
  xvfb libx11-dev
  # local network tests: network namespaces, a bridge and veth links
  iproute2
  # picture tests: the run-length-coded BMPs that ImageMagick writes
  imagemagick
  # chat program: per-user credential store for the nick-service password
  qtkeychain-qt6-dev
)

missing=()
for p in "${PACKAGES[@]}"; do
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
echo "install-deps: installing ${missing[*]}"
export DEBIAN_FRONTEND=noninteractive
$SUDO apt-get update -q
$SUDO apt-get install -y -q --no-install-recommends "${missing[@]}"
