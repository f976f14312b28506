# shellcheck shell=bash disable=SC2034
# Sourced by the bench scripts: a scratch folder for the run ($scratch) and,
# with StartVirtualDisplay, a virtual display where none is set; both go
# when the script ends.

scratch="$(mktemp -d)"
xvfb_pid=""

# With no DISPLAY set, starts a virtual display (Xvfb) for the script's run;
# sets DISPLAY, xvfb_pid (empty when none was started) and display_note
# (which display the run uses, or why there is none).
StartVirtualDisplay() {
  xvfb_pid=""
  display_note="display ${DISPLAY:-none}"
  [ -n "${DISPLAY:-}" ] && return 0
  if ! command -v Xvfb >/dev/null 2>&1; then
    display_note="no display and no Xvfb (scripts/install-deps.sh --tests installs it): the window benchmark is skipped"
    return 0
  fi
  # Xvfb picks a free display number itself and writes it to fd 3.
  Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp 3>"$scratch/display" >/dev/null 2>&1 &
  xvfb_pid=$!
  for _ in $(seq 100); do
    [ -s "$scratch/display" ] && break
    kill -0 "$xvfb_pid" 2>/dev/null || break
    sleep 0.1
  done
  if [ -s "$scratch/display" ]; then
    DISPLAY=":$(head -n1 "$scratch/display")"
    export DISPLAY
    display_note="display $DISPLAY (Xvfb started for this run)"
  else
    kill "$xvfb_pid" 2>/dev/null || true
    xvfb_pid=""
    display_note="no display: Xvfb did not start, the window benchmark is skipped"
  fi
}

EndRun() {
  if [ -n "$xvfb_pid" ]; then
    kill "$xvfb_pid" 2>/dev/null || true
    wait "$xvfb_pid" 2>/dev/null || true
  fi
  rm -rf "$scratch"
}
trap EndRun EXIT
