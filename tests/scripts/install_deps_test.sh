#!/usr/bin/env bash
# The package script against fake package tools: the play command's list
# holds what the programs need and nothing only the tests need; the test
# command's list holds both; the IRC servers the tests install are installed
# under a policy that starts no service and are disabled afterwards; the
# policy outlives no install, not even one whose script is killed.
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
# With HOLD_INSTALL=1 the install waits (at most 60 s) until the test lets
# it go on.
if [ "${HOLD_INSTALL:-0}" = 1 ] && [ "$1" = install ]; then
  : >"$FAKE_LOG.installing"
  for i in $(seq 1200); do [ -e "$FAKE_LOG.go" ] && break; sleep 0.05; done
  : >"$FAKE_LOG.installed"
fi
FAKE
for tool in systemctl update-rc.d; do
  printf '#!/bin/sh\necho "%s $*" >>"$FAKE_LOG"\n' "$tool" >"$BIN/$tool"
done
printf '#!/bin/sh\nexec "$@"\n' >"$BIN/sudo"
chmod +x "$BIN"/*

POLICY="$TMP/root/usr/sbin/policy-rc.d"
# A fresh root, with the policy MACHINE_POLICY names in place: "own" (the
# machine's own, allowing) or "stale" (one an earlier, killed run of the
# script left behind, refusing).
fresh_root() {
  rm -rf "$TMP/root" "$LOG"*
  mkdir -p "$TMP/root/usr/sbin"
  : >"$LOG"
  case "${MACHINE_POLICY:-}" in
    own) printf '#!/bin/sh\nexit 0\n' >"$POLICY" ;;
    stale) printf '#!/bin/sh\n# Written by install-deps.sh for one install: no service starts.\nexit 101\n' >"$POLICY" ;;
  esac
  [ ! -e "$POLICY" ] || chmod +x "$POLICY"
}
script() { PATH="$BIN:$PATH" FAKE_LOG="$LOG" DPKG_ROOT="$TMP/root" exec bash "$SCRIPT" "$@" >"$TMP/out" 2>&1; }
# Runs the script in a fresh root; prints its exit code.
run() {
  fresh_root
  (script "$@")
  echo $?
}
# What the policy in place answers to a service start (none: "no-policy").
policy_answer() {
  if [ -x "$POLICY" ]; then
    "$POLICY" ngircd start
    echo "policy-$?"
  else
    echo no-policy
  fi
}
# Waits (at most 10 s) until the file $1 exists.
wait_for() {
  local i
  for i in $(seq 200); do
    [ -e "$1" ] && return 0
    sleep 0.05
  done
  return 1
}
install_line() { grep '^apt-get install' "$LOG"; }
has_word() { install_line | tr ' ' '\n' | grep -qx "$1"; }

TEST_ONLY=(ngircd inspircd libgtest-dev libgmock-dev libbenchmark-dev valgrind xvfb xauth clang-format lld lld-16 mold
  imagemagick bzip2 python3)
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
[ "$(MACHINE_POLICY=own run --tests)" = 0 ] || fail "own policy: exit code"
install_line | grep -q '\[policy-0\]' || fail "own policy: replaced for the install"
grep -q 'exit 0' "$TMP/root/usr/sbin/policy-rc.d" 2>/dev/null || fail "own policy: not kept"

# A refusing policy that a killed run left behind is the script's, not the
# machine's: replaced for the install and removed.
[ "$(MACHINE_POLICY=stale run --tests)" = 0 ] || fail "stale policy: exit code"
install_line | grep -q '\[policy-101\]' || fail "stale policy: no refusing policy for the install"
[ ! -e "$POLICY" ] || fail "stale policy: left in place"

# Killed (SIGKILL, no exit trap) in the middle of the install: the policy
# refuses while the script runs and while the install it started goes on
# without it; once that ends, the policy left behind allows every start and
# removes itself.
fresh_root
HOLD_INSTALL=1 script --tests &
pid=$!
if wait_for "$LOG.installing"; then
  [ "$(policy_answer)" = policy-101 ] || fail "killed: the policy allows starts while the script installs"
  kill -KILL "$pid"
  wait "$pid" 2>/dev/null
  [ "$(policy_answer)" = policy-101 ] || fail "killed: the policy allows starts while the install goes on"
  : >"$LOG.go"
  wait_for "$LOG.installed" || fail "killed: the install did not end"
  answer=""
  for i in $(seq 200); do
    answer="$(policy_answer)"
    [ "$answer" = policy-101 ] || break
    sleep 0.05
  done
  [ "$answer" = policy-0 ] || fail "killed: after the install the policy answers $answer, not policy-0"
  [ ! -e "$POLICY" ] || fail "killed: the policy that allowed is still in place"
else
  fail "killed: the install did not start: $(cat "$TMP/out")"
  kill -KILL "$pid"
fi
wait "$pid" 2>/dev/null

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
