#!/usr/bin/env bash
# The desktop program ended from outside whatever it shows: SIGTERM, SIGINT
# and SIGHUP with the game running, with the game list (a modal dialog) open
# and with the start-up box of the ROM check open; SIGTERM under "Game Input"
# and the state file dialog; and its window closed
# (xdotool windowclose) under that box. Each time it quits through its normal
# shutdown, exit code 0, and writes the settings, the game's bindings and the
# automatic state; settings that cannot be written are said on standard error
# then, not in a box that would hold the end. And a FIFO among the ROM zips
# does not hold the game list.
#
# signal_e2e.sh QUARNEL ROMDIR   exit 0 passed, 77 skipped, 1 failed
set -u
HERE=$(dirname "$(realpath "$0")")
QUARNEL=$(realpath "$1")
ROMS=$(realpath "$2")/
. "$HERE/e2e_common.sh"
e2e_start Xvfb xdotool xwininfo import convert compare python3

TITLE="Final Fight (World) - QMX CPS-1"

# An incomplete ffight (its last file left out): the ROM check's box comes up
# as the game starts.
mkdir "$WORK/incomplete"
python3 - "$ROMS/ffight.zip" "$WORK/incomplete/ffight.zip" <<'EOF'
import sys, zipfile
with zipfile.ZipFile(sys.argv[1]) as z, zipfile.ZipFile(sys.argv[2], "w") as o:
    for n in z.namelist()[:-1]:
        o.writestr(n, z.read(n))
EOF
# The demo's zips, and a FIFO where a set of the game list would be.
mkdir "$WORK/withfifo"
ln -s "$ROMS"/*.zip "$WORK/withfifo/"
rm -f "$WORK/withfifo/sf2t.zip"
mkfifo "$WORK/withfifo/sf2t.zip"

# The panel's buttons (window coordinates): "Load" opens the game list,
# "Input" the game's inputs, "State" "Load" the file dialog.
declare -A CLICK=([list]="24 21" [input]="67 19" [stateload]="347 28")

# end_run NAME ROMDIR HOW WHEN: starts the game in a fresh folder, brings up
# WHEN ("running"; "box": the start-up box; or a dialog of CLICK), ends the
# program by HOW (a signal's name, or "close") and checks what it wrote.
end_run() {
  local name=$1 roms=$2 how=$3 when=$4
  mkdir -p "$WORK/$name/cfg" && cd "$WORK/$name" || fail "no folder"
  OUT=$WORK/$name/out.txt
  printf 'bDrvSaveAll 1\n' >cfg/quarnel.ini  # the automatic state then holds the whole machine
  ln -s "$QUARNEL" quarnel  # started through a link here, it works in this folder
  SDL_AUDIODRIVER=dummy ./quarnel --rompath "$roms" --game ffight >out.txt 2>&1 &
  QPID=$!
  if [ "$when" = box ]; then
    wait_window "QMX CPS-1" || fail "$name: no window"
    wait_dialog "$name" || fail "$name: no start-up box (see $name.png)"
    [ -z "$(window_of "$TITLE")" ] || fail "$name: the game started before the box was answered"
  else
    wait_window "$TITLE" || fail "$name: no window titled '$TITLE'"
    wait_moving "$name" || fail "$name: the game's picture does not move"
    if [ "$when" != running ]; then
      # shellcheck disable=SC2086  # the two coordinates
      xdotool mousemove --window "$WIN" ${CLICK[$when]} click 1
      wait_dialog "$name" || fail "$name: no dialog after the click for $when (see $name.png)"
    fi
  fi
  if [ "$how" = close ]; then xdotool windowclose "$WIN"; else kill -s "$how" "$QPID"; fi
  e2e_ended 100 "$name: the program goes on after $how"
  grep -q "^X Error" out.txt && fail "$name: an X error was reported"
  grep -q "^nVidWidth 640$" cfg/quarnel.ini && grep -q "^bDrvSaveAll 1$" cfg/quarnel.ini ||
    fail "$name: the settings were not written"
  grep -q '^input "P1 Coin" *switch ' cfg/ffight.ini || fail "$name: the game's bindings were not written"
  [ "$(head -c 4 cfg/ffight.qs 2>/dev/null)" = "qs  " ] || fail "$name: no automatic state"
  cd "$WORK"
  WIN=
}

# unsaved_run NAME HOW: the settings cannot be written (a folder in their
# place); ended by HOW, the program says so on standard error and ends, with
# no box left waiting for an answer.
unsaved_run() {
  local name=$1 how=$2
  mkdir -p "$WORK/$name/cfg/quarnel.ini" && cd "$WORK/$name" || fail "no folder"
  OUT=$WORK/$name/out.txt
  ln -s "$QUARNEL" quarnel
  SDL_AUDIODRIVER=dummy ./quarnel --rompath "$ROMS" --game ffight >out.txt 2>&1 &
  QPID=$!
  wait_window "$TITLE" || fail "$name: no window titled '$TITLE'"
  wait_moving "$name" || fail "$name: the game's picture does not move"
  if [ "$how" = close ]; then xdotool windowclose "$WIN"; else kill -s "$how" "$QPID"; fi
  e2e_ended 100 "$name: the program goes on after $how (a box waits?)"
  grep -qx "quarnel: the settings were not saved: cfg/quarnel.ini: Is a directory" out.txt ||
    fail "$name: no line on standard error for the settings"
  cd "$WORK"
  WIN=
}

for sig in TERM INT HUP; do
  end_run "running-$sig" "$ROMS" "$sig" running
  end_run "list-$sig" "$ROMS" "$sig" list
  end_run "box-$sig" "$WORK/incomplete/" "$sig" box
done
for when in input stateload; do
  end_run "$when-TERM" "$ROMS" TERM "$when"
done
end_run box-close "$WORK/incomplete/" close box
end_run fifo-TERM "$WORK/withfifo/" TERM list
unsaved_run unsaved-TERM TERM
unsaved_run unsaved-close close
echo "PASS: SIGTERM, SIGINT, SIGHUP and a closed window quit through the shutdown under the dialogs and the start-up box; no box holds it; a FIFO among the zips holds nothing"
exit 0
