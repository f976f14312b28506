#!/usr/bin/env bash
# Writes the seed corpora fuzz/corpus/<name>/ from the seeds each target
# builds in code with our own writers (map writer, archive writer, config
# writer ...). Run after changing a target's seeds, then commit the folder.
# Beside the seeds a folder keeps inputs that once made its target fail
# (failed-<hash>, as libFuzzer named them), so the suite runs them again.
#   bash fuzz/make_corpus.sh [BUILD_DIR]   (a test build, default build-test)
set -euo pipefail
src=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-$src/build-test}
for exe in "$build"/fuzz/*_fuzz; do
  [ -f "$exe" ] && [ -x "$exe" ] || continue
  name=$(basename "$exe" _fuzz)
  dir=$src/fuzz/corpus/$name
  # Inputs kept for a fault they once showed (failed-*) stay.
  mkdir -p "$dir"
  rm -f "$dir"/seed-*
  QT_QPA_PLATFORM=offscreen SDL_AUDIODRIVER=dummy "$exe" --write-seeds "$dir"
done
