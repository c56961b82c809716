# Sourced by the desktop end-to-end tests, which set QUARNEL, ROMS and
# optionally SHOTS (a folder that keeps the screenshots) before calling
#   e2e_start TOOL...
# It skips the test (exit 77) without the tools, the demo cartridge or a
# display, starts Xvfb on a free display of our own, makes the scratch folder
# WORK and, on exit, ends the program QPID and the display and removes WORK.
# fail prints its message and the program's output ($OUT, by default
# $WORK/out.txt) and ends the test; window_of gives the id of the top-level
# window with exactly this name, or nothing; e2e_ended waits for the
# program's end.
SKIP=77
WORK=
XPID=
QPID=

e2e_cleanup() {
  [ -n "$QPID" ] && kill -9 "$QPID" 2>/dev/null
  [ -n "$XPID" ] && kill "$XPID" 2>/dev/null
  if [ -n "${SHOTS:-}" ]; then mkdir -p "$SHOTS" && cp "$WORK"/*.png "$SHOTS"/ 2>/dev/null; fi
  [ -n "$WORK" ] && rm -rf "$WORK"
}

e2e_start() {
  local tool n
  for tool in "$@"; do
    command -v "$tool" >/dev/null || { echo "SKIP: $tool is not installed"; exit $SKIP; }
  done
  [ -f "$ROMS/ffight.zip" ] || { echo "SKIP: no demo cartridge at $ROMS"; exit $SKIP; }
  WORK=$(mktemp -d)
  trap e2e_cleanup EXIT
  for n in $(seq 140 180); do
    [ -e /tmp/.X11-unix/X$n ] || [ -e /tmp/.X$n-lock ] && continue
    Xvfb :$n -screen 0 1280x1024x24 -nolisten tcp >/dev/null 2>&1 &
    XPID=$!
    for _ in $(seq 50); do
      [ -e /tmp/.X11-unix/X$n ] && break
      sleep 0.1
    done
    if kill -0 $XPID 2>/dev/null && [ -e /tmp/.X11-unix/X$n ]; then
      export DISPLAY=:$n
      return 0
    fi
    XPID=
  done
  echo "SKIP: Xvfb cannot start here"
  exit $SKIP
}

fail() {
  local out=${OUT:-$WORK/out.txt}
  echo "FAIL: $*"
  [ -f "$out" ] && sed 's/^/  quarnel: /' "$out"
  exit 1
}

window_of() {
  xwininfo -root -children 2>/dev/null | grep -F " \"$1\": " | awk '{print $1; exit}'
}

# e2e_ended TENTHS WHAT: waits up to TENTHS tenths of a second for the program
# QPID to end, which it must with exit code 0; fails with WHAT if it goes on.
e2e_ended() {
  for _ in $(seq "$1"); do
    kill -0 $QPID 2>/dev/null || break
    sleep 0.1
  done
  kill -0 $QPID 2>/dev/null && fail "$2"
  wait $QPID
  local rc=$?
  QPID=
  [ $rc = 0 ] || fail "exit code $rc"
}
