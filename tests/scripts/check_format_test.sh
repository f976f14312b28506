#!/usr/bin/env bash
# The format check against small trees made here, each with the project's
# .clang-format, one file that follows it and the file of the case: the
# check must pass or fail as the table says, and name the file when it fails. Each tree is checked twice: as a
# git checkout (the tracked files) and as a plain folder.
#
# Usage: check_format_test.sh path/to/check-format.sh path/to/.clang-format
set -euo pipefail
CHECK="$1"
STYLE="$2"
WORK="$(mktemp -d)"
trap 'rm -rf "$WORK"' EXIT

# expect   file                       text (printf format)
CASES=(
  "pass    game/world/players.cpp     int Add(int a, int b) { return a + b; }\n"
  "pass    game/world/players.h       #pragma once\nint Add(int a, int b);\n"
  "fail    game/world/players.cpp     int Add(int a,int b) { return a+b; }\n"
  "fail    game/world/players.h       #pragma once\nint  Add(int a, int b);\n"
  "fail    tests/world/x_test.cpp     int x = 1;\n\n\n\nint y = 2;\n"
  "fail    common/crc32.cpp           int F() {\n    return 1;\n}\n"
  "pass    game/world/game_vars.def   VRL_VAR(a,   int,   1)\nVRL_VAR(bb,  int,   22)\n"
)

failures=0
n=0
for row in "${CASES[@]}"; do
  read -r expect file text <<<"$row"
  for kind in git plain; do
    n=$((n + 1))
    tree="$WORK/$n"
    mkdir -p "$tree/$(dirname "$file")"
    cp "$STYLE" "$tree/.clang-format"
    mkdir -p "$tree/common"
    printf 'int Zero() { return 0; }\n' >"$tree/common/zero.cpp"
    # shellcheck disable=SC2059
    printf "$text" >"$tree/$file"
    if [ "$kind" = git ]; then
      git -C "$tree" init -q
      git -C "$tree" add "$file" common/zero.cpp
    fi
    set +e
    out="$(bash "$CHECK" "$tree" 2>&1)"
    rc=$?
    set -e
    if [ "$expect" = pass ] && [ $rc -ne 0 ]; then
      echo "FAIL ($kind): $file should pass; the check said:"; echo "$out"; failures=$((failures + 1))
    elif [ "$expect" = fail ]; then
      if [ $rc -ne 1 ]; then
        echo "FAIL ($kind): $file should fail (exit $rc):"; echo "$out"; failures=$((failures + 1))
      elif ! grep -qF "  $file" <<<"$out"; then
        echo "FAIL ($kind): the report does not name $file:"; echo "$out"; failures=$((failures + 1))
      fi
    fi
  done
done
echo "check_format_test: $n cases, $failures failed"
[ "$failures" -eq 0 ]
