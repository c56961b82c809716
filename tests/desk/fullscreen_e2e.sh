#!/usr/bin/env bash
# Full screen under Xvfb, whose one display mode is 1280 x 1024: with
# "Desktop full screen" (bVidDesktopFull 1) Alt+Enter gives a window of the
# screen's size and no box; with the exclusive mode, whose 640 x 480 the
# display lacks, the box would come (and comes once: a unit test).
#
# fullscreen_e2e.sh QUARNEL ROMDIR   exit 0 passed, 77 skipped, 1 failed
set -u
HERE=$(dirname "$(realpath "$0")")
QUARNEL=$(realpath "$1")
ROMS=$(realpath "$2")/
. "$HERE/e2e_common.sh"
e2e_start Xvfb xdotool xwininfo

TITLE="Final Fight (World) - QMX CPS-1"

# start WHAT SETTING: the demo in a fresh folder with one setting; sets WIN.
start() {
  mkdir -p "$WORK/$1/cfg" && cd "$WORK/$1" || fail "no folder"
  OUT=$WORK/$1/out.txt
  printf '%s\n' "$2" >cfg/quarnel.ini
  ln -s "$QUARNEL" quarnel
  SDL_AUDIODRIVER=dummy ./quarnel --rompath "$ROMS" --game ffight >out.txt 2>&1 &
  QPID=$!
  wait_window "$TITLE" || fail "$1: no window titled '$TITLE'"
  wait_focus || fail "$1: the window does not get the keyboard"
}

# toggle WIDTH: Alt+Enter, then wait for the window titled TITLE again (it is
# made anew), WIDTH wide; sets WIN.
_width_is() {
  local w
  w=$(window_of "$TITLE")
  [ -n "$w" ] && [ "$(xwininfo -id "$w" 2>/dev/null | awk '/Width:/ {print $2}')" = "$1" ] && WIN=$w
}
toggle() {
  xdotool key --window "$WIN" alt+Return
  wait_until _width_is "$1"
}


start desktop "bVidDesktopFull 1"
toggle 1280 || fail "desktop full screen is not 1280 wide"
H=$(xwininfo -id "$WIN" | awk '/Height:/ {print $2}')
[ "$H" = 1024 ] || fail "desktop full screen is $H high, not 1024"
[ -z "$(window_of "Quarnel Warning")" ] || fail "a box in desktop full screen"
grep -q "Error setting" out.txt && fail "a display mode was asked for"
# Back to a window (Escape), then closed.
xdotool key --window "$WIN" Escape
toggle 768 || fail "Escape did not bring the window back"
xdotool windowclose "$WIN"
e2e_ended 100 "the program still runs without its window"
cd "$WORK"
echo "PASS: desktop full screen at the screen's size, no box"
exit 0
