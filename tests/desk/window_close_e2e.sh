#!/usr/bin/env bash
# The desktop program's window destroyed by another client (xdotool
# windowclose, as a window manager or a stray script can do it): the program
# quits through its normal shutdown and writes the settings, the game's
# bindings and the automatic state; once with the game running, once with a
# modal dialog (the game list) open over it.
#
# window_close_e2e.sh QUARNEL ROMDIR   exit 0 passed, 77 skipped, 1 failed
set -u
HERE=$(dirname "$(realpath "$0")")
QUARNEL=$(realpath "$1")
ROMS=$(realpath "$2")/
. "$HERE/e2e_common.sh"
e2e_start Xvfb xdotool xwininfo import convert compare

TITLE="Final Fight (World) - QMX CPS-1"

# close_run WHAT [CLICK_X CLICK_Y]: start the game in a fresh folder, click
# there first if asked, destroy the window, and check what was written.
close_run() {
  local what=$1
  mkdir -p "$WORK/$what/cfg" && cd "$WORK/$what" || fail "no folder"
  OUT=$WORK/$what/out.txt
  printf 'bDrvSaveAll 1\n' >cfg/quarnel.ini  # the automatic state then holds the whole machine
  # Started through a link here, the program works in this folder.
  ln -s "$QUARNEL" quarnel
  SDL_AUDIODRIVER=dummy ./quarnel --rompath "$ROMS" --game ffight >out.txt 2>&1 &
  QPID=$!
  wait_window "$TITLE" || { kill -0 $QPID 2>/dev/null || fail "$what: the program ended during start-up"; }
  [ -n "$WIN" ] || fail "$what: no window titled '$TITLE'"
  wait_moving "$what" || fail "$what: the game's picture does not move"
  if [ $# -ge 3 ]; then
    xdotool mousemove --window "$WIN" "$2" "$3" click 1
    wait_dialog "$what" || fail "$what: no dialog after the click"
  fi
  xdotool windowclose "$WIN"
  e2e_ended 100 "$what: the program still runs without its window"
  grep -q "^X Error" out.txt && fail "$what: an X error was reported"
  grep -q "^nVidWidth 640$" cfg/quarnel.ini && grep -q "^bDrvSaveAll 1$" cfg/quarnel.ini ||
    fail "$what: the settings were not written"
  grep -q '^input "P1 Coin" *switch ' cfg/ffight.ini || fail "$what: the game's bindings were not written"
  grep -q 'undefined' cfg/ffight.ini && fail "$what: bindings left undefined"
  [ "$(head -c 4 cfg/ffight.qs 2>/dev/null)" = "qs  " ] || fail "$what: no automatic state"
  cd "$WORK"
  WIN=
}

close_run running
# The panel's "Load" opens the game list, a modal dialog.
close_run dialog 24 21
echo "PASS: a destroyed window quits through the shutdown, with the game running and under a modal dialog"
exit 0
