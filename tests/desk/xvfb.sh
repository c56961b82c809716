# Sourced by the desktop end-to-end tests: xvfb_start starts a display of our
# own (any free number will do), sets DISPLAY and XPID; it fails when Xvfb
# cannot start here.
xvfb_start() {
  XPID=
  local n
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
  return 1
}
