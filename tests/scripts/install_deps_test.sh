#!/usr/bin/env bash
# The package script against fake package tools: the play command's list
# holds what the programs need and nothing only the tests need; the test
# command's list holds both; the IRC servers the tests install are installed
# under a policy that starts no service and are disabled afterwards.
set -uo pipefail
SCRIPT="$1"
TMP="$(mktemp -d)"
trap 'rm -rf "$TMP"' EXIT
BIN="$TMP/bin"
LOG="$TMP/log"
mkdir -p "$BIN"
failures=0
fail() {
  echo "FAIL: $*"
  failures=$((failures + 1))
}

# Fake tools: every package missing (or present, with ALL_PRESENT=1); every
# call logged.
cat >"$BIN/dpkg-query" <<'FAKE'
#!/bin/sh
if [ "${ALL_PRESENT:-0}" = 1 ]; then printf 'install ok installed'; exit 0; fi
exit 1
FAKE
cat >"$BIN/apt-get" <<'FAKE'
#!/bin/sh
policy="${DPKG_ROOT}/usr/sbin/policy-rc.d"
state="no-policy"
if [ -x "$policy" ]; then "$policy" ngircd start; state="policy-$?"; fi
echo "apt-get $* [$state]" >>"$FAKE_LOG"
FAKE
for tool in systemctl update-rc.d; do
  printf '#!/bin/sh\necho "%s $*" >>"$FAKE_LOG"\n' "$tool" >"$BIN/$tool"
done
printf '#!/bin/sh\nexec "$@"\n' >"$BIN/sudo"
chmod +x "$BIN"/*

# Runs the script in a fresh root; prints its exit code.
run() {
  rm -rf "$TMP/root" "$LOG"
  mkdir -p "$TMP/root/usr/sbin"
  : >"$LOG"
  if [ -n "${MACHINE_POLICY:-}" ]; then
    printf '#!/bin/sh\nexit 0\n' >"$TMP/root/usr/sbin/policy-rc.d"
    chmod +x "$TMP/root/usr/sbin/policy-rc.d"
  fi
  PATH="$BIN:$PATH" FAKE_LOG="$LOG" DPKG_ROOT="$TMP/root" bash "$SCRIPT" "$@" >"$TMP/out" 2>&1
  echo $?
}
install_line() { grep '^apt-get install' "$LOG"; }
has_word() { install_line | tr ' ' '\n' | grep -qx "$1"; }

TEST_ONLY=(ngircd inspircd libgtest-dev libgmock-dev libbenchmark-dev valgrind xvfb clang-format lld lld-16 mold imagemagick)
PROGRAMS=(build-essential cmake ninja-build libsdl2-dev libsdl2-mixer-dev libjpeg62-turbo-dev libbz2-dev
  qt6-base-dev qtkeychain-qt6-dev libfreetype-dev lame espeak-ng timgm6mb-soundfont)

# The play command.
[ "$(run)" = 0 ] || fail "play: exit code"
for p in "${PROGRAMS[@]}"; do has_word "$p" || fail "play: $p not asked for"; done
for p in "${TEST_ONLY[@]}"; do ! has_word "$p" || fail "play: $p asked for"; done
grep -q '\[no-policy\]' "$LOG" || fail "play: a service policy written without a service to hold"
! grep -q '^systemctl\|^update-rc.d' "$LOG" || fail "play: services touched"

# The test command.
[ "$(run --tests)" = 0 ] || fail "tests: exit code"
for p in "${PROGRAMS[@]}" "${TEST_ONLY[@]}"; do has_word "$p" || fail "tests: $p not asked for"; done
install_line | grep -q '\[policy-101\]' || fail "tests: services could start while installed"
[ ! -e "$TMP/root/usr/sbin/policy-rc.d" ] || fail "tests: the install's policy was left behind"
for s in ngircd inspircd; do
  grep -Eq "^(systemctl disable .*$s|update-rc.d $s disable)" "$LOG" || fail "tests: $s not disabled"
done

# A machine's own policy is used and kept.
[ "$(MACHINE_POLICY=1 run --tests)" = 0 ] || fail "own policy: exit code"
install_line | grep -q '\[policy-0\]' || fail "own policy: replaced for the install"
grep -q 'exit 0' "$TMP/root/usr/sbin/policy-rc.d" 2>/dev/null || fail "own policy: not kept"

# Nothing missing: nothing installed, no service touched.
[ "$(ALL_PRESENT=1 run --tests)" = 0 ] || fail "present: exit code"
[ ! -s "$LOG" ] || fail "present: tools called: $(cat "$LOG")"

# A word it does not know.
[ "$(run --play)" = 2 ] || fail "unknown argument: not refused"
[ ! -s "$LOG" ] || fail "unknown argument: tools called"

if [ "$failures" -ne 0 ]; then
  echo "install_deps_test: $failures failures"
  exit 1
fi
echo "install_deps_test: all cases passed"
