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
#
# Waiting: on a loaded machine a frame, a dialog or a file can take many
# times longer than on an idle one, so no step sleeps a fixed time for the
# program to do something. It polls for what it checks instead, up to
# E2E_WAIT seconds (default 30), and goes on as soon as it holds:
#   wait_until CMD...          CMD until it succeeds
#   wait_window TITLE          the window TITLE is there; sets WIN
#   wait_title TITLE|PATTERN   WIN's name matches (a bash pattern)
#   wait_focus                 WIN has the keyboard
#   shot_until NAME CMD...     screenshots NAME until CMD (on NAME) succeeds
#   wait_moving NAME           the picture changes (the game runs)
#   wait_still NAME            the picture holds still (paused or held)
#   wait_dialog NAME [TOP]     a dialog has the keyboard, its caption bar's top
#                              not TOP; sets DIALOG_TOP
#   wait_no_dialog NAME        no dialog has the keyboard
# Screenshots of WIN: shot NAME ($WORK/NAME.png), crop NAME GEOMETRY NEW,
# mean NAME GEOMETRY (the mean of a part), differ A B (two shots differ).
SKIP=77
WORK=
XPID=
QPID=
WIN=
E2E_WAIT=${E2E_WAIT:-30}

e2e_cleanup() {
  [ -n "$QPID" ] && kill -9 "$QPID" 2>/dev/null
  [ -n "$XPID" ] && kill "$XPID" 2>/dev/null
  if [ -n "${SHOTS:-}" ]; then mkdir -p "$SHOTS" && cp "$WORK"/*.png "$SHOTS"/ 2>/dev/null; fi
  [ -n "$WORK" ] && rm -rf "$WORK"
}

e2e_start() {
  local tool shown
  for tool in "$@"; do
    command -v "$tool" >/dev/null || { echo "SKIP: $tool is not installed"; exit $SKIP; }
  done
  [ -f "$ROMS/ffight.zip" ] || { echo "SKIP: no demo cartridge at $ROMS"; exit $SKIP; }
  WORK=$(mktemp -d)
  trap e2e_cleanup EXIT
  # Xvfb picks a free display itself and names it on fd 3: tests started at
  # once never race for the same number.
  # (The number goes to a file outside WORK, which some tests check is empty.)
  shown=$(mktemp)
  Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp 3>"$shown" >/dev/null 2>&1 &
  XPID=$!
  for _ in $(seq 300); do
    [ -s "$shown" ] && break
    kill -0 $XPID 2>/dev/null || break
    sleep 0.1
  done
  if [ -s "$shown" ] && kill -0 $XPID 2>/dev/null; then
    export DISPLAY=":$(cat "$shown")"
    rm -f "$shown"
    return 0
  fi
  rm -f "$shown"
  XPID=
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

# e2e_ended TENTHS WHAT: waits for the program QPID to end, which it must
# with exit code 0, up to TENTHS tenths of a second or E2E_WAIT, the longer;
# fails with WHAT if it goes on.
e2e_ended() {
  local E2E_WAIT=$((($1 + 9) / 10 > E2E_WAIT ? ($1 + 9) / 10 : E2E_WAIT))
  wait_until _ended || fail "$2"
  wait $QPID
  local rc=$?
  QPID=
  [ $rc = 0 ] || fail "exit code $rc"
}
_ended() { ! kill -0 "$QPID" 2>/dev/null; }

# ---- Waiting

# wait_until CMD...: runs CMD every 0.1 s until it succeeds (status 0); status
# 1 once E2E_WAIT seconds have passed or the program QPID has ended.
wait_until() {
  local end=$((SECONDS + E2E_WAIT))
  until "$@"; do
    [ -z "$QPID" ] || kill -0 "$QPID" 2>/dev/null || return 1
    [ $SECONDS -lt $end ] || return 1
    sleep 0.1
  done
}

_has_window() { [ -n "$(window_of "$1")" ]; }
wait_window() {
  wait_until _has_window "$1" || return 1
  WIN=$(window_of "$1")
}
# shellcheck disable=SC2053  # the title is a pattern on purpose
_title_is() { [[ "$(xdotool getwindowname "$WIN" 2>/dev/null)" == $1 ]]; }
wait_title() { wait_until _title_is "$1"; }
_focused() { [ "$(xdotool getwindowfocus 2>/dev/null)" = "$((WIN))" ]; }  # it gives the id in decimal
wait_focus() {
  _focused && return 0
  xdotool windowfocus "$WIN" 2>/dev/null
  wait_until _focused
}

# ---- Screenshots of WIN

shot() { import -window "$WIN" "$WORK/$1.png" 2>/dev/null || fail "no screenshot $1"; }
mean() { convert "$WORK/$1.png" -crop "$2" +repage -format "%[fx:mean]" info:; }
differ() { [ "$(compare -metric AE "$WORK/$1.png" "$WORK/$2.png" null: 2>&1)" != 0 ]; }
crop() { convert "$WORK/$1.png" -crop "$2" +repage "$WORK/$3.png"; }

_shot_then() {
  local name=$1
  shift
  shot "$name"
  "$@"
}
shot_until() {
  local name=$1
  shift
  wait_until _shot_then "$name" "$@"
}
wait_moving() {
  shot "$1_from"
  shot_until "$1" differ "$1_from" "$1"
}
# Held still: two shots half a second apart are the same.
_still() {
  cp "$WORK/$1.png" "$WORK/$1_from.png"
  sleep 0.5
  shot "$1"
  ! differ "$1_from" "$1"
}
wait_still() {
  shot "$1"
  wait_until _still "$1"
}

# ---- Dialogs (Dear ImGui's caption bars)

# White where the caption bar of the dialog that has the keyboard is (ImGui's
# active title colour; an inactive one is darker and stays black).
active_title() {  # shot name
  convert "$WORK/$1.png" -fuzz 3% -fill white -opaque "rgb(82,82,161)" -fill black +opaque white "$WORK/$2.png"
}
# The top row of the active caption bar in a shot, or nothing without one.
active_title_top() {  # shot
  active_title "$1" "$1_title"
  local m
  m=$(convert "$WORK/$1_title.png" -format "%[fx:mean]" info:)
  awk -v m="$m" 'BEGIN { exit !(m > 0.002) }' || return 0
  convert "$WORK/$1_title.png" -trim -format "%Y" info: | tr -d +
}
DIALOG_TOP=
_dialog_not_at() {  # shot top
  DIALOG_TOP=$(active_title_top "$1")
  [ -n "$DIALOG_TOP" ] && [ "$DIALOG_TOP" != "$2" ]
}
wait_dialog() { shot_until "$1" _dialog_not_at "$1" "${2:-}"; }
_no_dialog() { [ -z "$(active_title_top "$1")" ]; }
wait_no_dialog() { shot_until "$1" _no_dialog "$1"; }
