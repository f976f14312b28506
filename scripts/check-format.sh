#!/usr/bin/env bash
# Fails when a C++ source of the tree differs from what clang-format makes
# of it (.clang-format at the root), and names the files that differ.
#
# Usage: scripts/check-format.sh [ROOT]   (ROOT defaults to this checkout)
#
# The files are the tracked .h and .cpp files (every .h/.cpp under the
# source folders where ROOT is not a git checkout). The .def tables are
# left out: their rows are aligned in columns by hand so that each column
# reads down the page, which clang-format would undo.
set -euo pipefail

ROOT="${1:-$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)}"
cd "$ROOT"
command -v clang-format >/dev/null || { echo "check-format: clang-format is not installed" >&2; exit 2; }

files=()
if git rev-parse --is-inside-work-tree >/dev/null 2>&1; then
  while IFS= read -r -d '' f; do [ -f "$f" ] && files+=("$f"); done < <(git ls-files -z -- '*.h' '*.cpp')
else
  while IFS= read -r -d '' f; do files+=("$f"); done < <(
    find common game editor chat setup tools tests bench fuzz \( -name '*.h' -o -name '*.cpp' \) -type f -print0 2>/dev/null)
fi
[ ${#files[@]} -gt 0 ] || { echo "check-format: no C++ sources under $ROOT" >&2; exit 2; }

set +e
out="$(printf '%s\0' "${files[@]}" | xargs -0 clang-format --dry-run --Werror 2>&1)"
rc=$?
set -e
if [ $rc -ne 0 ]; then
  differ="$(sed -n 's/^\([^: ]*\):[0-9]*:[0-9]*: error: code should be clang-formatted.*/\1/p' <<<"$out" | sort -u)"
  if [ -z "$differ" ]; then
    echo "$out" >&2
    echo "check-format: clang-format failed" >&2
    exit 2
  fi
  echo "check-format: these files differ from clang-format's layout:"
  sed 's/^/  /' <<<"$differ"
  echo "check-format: run clang-format -i on them"
  exit 1
fi
echo "check-format: ${#files[@]} files follow clang-format"
