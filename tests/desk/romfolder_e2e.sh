#!/usr/bin/env bash
# The ROM folder chosen in the program, end to end under Xvfb: a --rompath
# that does not exist is refused in a box at start-up and not saved; the
# game list's "ROM folder..." opens the folder picker, where a typed folder
# that does not exist is refused too and the list stays as it was, and a
# typed folder that holds only the demo's megaman.zip fills the game list at
# once; Mega Man starts from there with no box, and that folder is the
# setting written at exit.
#
# romfolder_e2e.sh QUARNEL ROMDIR   exit 0 passed, 77 skipped, 1 failed
set -u
HERE=$(dirname "$(realpath "$0")")
QUARNEL=$(realpath "$1")
ROMS=$(realpath "$2")/
. "$HERE/e2e_common.sh"
e2e_start Xvfb xdotool xwininfo import convert compare

mkdir "$WORK/app" "$WORK/picked"
cp "$ROMS/megaman.zip" "$WORK/picked/"
ln -s "$QUARNEL" "$WORK/app/quarnel"
cd "$WORK/app"
SDL_AUDIODRIVER=dummy ./quarnel --rompath "$WORK/nothere" >"$WORK/out.txt" 2>&1 &
QPID=$!
cd "$WORK"
wait_window "QMX CPS-1" || fail "no window titled 'QMX CPS-1'"
wait_focus

# The start-up box with the refusal; Enter closes it.
wait_dialog refused || fail "no box for a --rompath that does not exist (see refused.png)"
xdotool key Return
wait_no_dialog refused_gone || fail "the refusal box is still open after Enter (see refused_gone.png)"

# The game list (the panel's "Load"), with every game's ROMs missing here.
xdotool mousemove --window "$WIN" 24 21 click 1
wait_dialog list_before || fail "no game list after the panel's Load (see list_before.png)"
LIST_TOP=$DIALOG_TOP
# The list's "ROMs" column: the list is 5 dialog units into the 282-unit (423-pixel)
# dialog, below its caption, and its columns are 208, 96 and 80 pixels wide.
W=$(xwininfo -id "$WIN" | awk '/Width:/ {print $2}')
ROMS_COL=70x200+$(((W - 423) / 2 + 8 + 312))+$((LIST_TOP + 50))
roms_col() { crop "$1" "$ROMS_COL" "$1_col"; }
roms_col list_before
# Keys a little apart, as a hand types them: xdotool's bursts can lose one on a
# loaded machine.
key() {
  xdotool key "$@"
  sleep 0.15
}
# pick FOLDER: Tab from the list to "ROM folder...", Enter: the folder picker;
# the folder typed over the proposed one, Enter.
pick() {
  key Tab
  key Return
  wait_dialog picker "$LIST_TOP" || fail "no folder picker after the game list's ROM folder (see picker.png)"
  PICKER_TOP=$DIALOG_TOP
  key ctrl+a
  xdotool type --delay 40 "$1"
  key Return
}
pick "$WORK/nothere2"
wait_dialog refused2 "$PICKER_TOP" || fail "no box for a picked folder that does not exist (see refused2.png)"
xdotool key Return
_back_in_list() { [ "$(active_title_top "$1")" = "$LIST_TOP" ]; }
shot_until list_same _back_in_list list_same || fail "not back in the game list after the refusal (see list_same.png)"
roms_col list_same
differ list_before_col list_same_col && fail "the game list changed after a refused folder (see list_same.png)"

# A folder that is there, typed from the one shown ($WORK/app/roms): the list
# fills from it at once, and its game starts. xdotool can lose a character on
# a loaded machine, which gives the refusal box instead: then once more.
_list_refilled() { _back_in_list "$1" && roms_col "$1" && differ list_before_col "$1_col"; }
_refilled_or_box() { _list_refilled "$1" || [ "$(active_title_top "$1")" = "$PICKER_TOP" ]; }
for attempt in 1 2 3; do
  key shift+Tab  # back to the list from the folder button
  pick ../../picked
  shot_until list_after _refilled_or_box list_after || fail "the game list did not fill from the picked folder (see list_after.png)"
  _list_refilled list_after && break
  [ $attempt = 3 ] && fail "the picked folder was refused three times (see list_after.png)"
  xdotool key Return
  shot_until list_again _back_in_list list_again || fail "not back in the game list (see list_again.png)"
done
ROW=$(awk '{print $1}' "$ROMS/../cart/romlist.txt" 2>/dev/null | uniq | grep -nx megaman | cut -d: -f1)
[ -n "$ROW" ] || fail "megaman is not in the game table's ROM list"
key shift+Tab  # the list
for _ in $(seq "$ROW"); do key Down; done
key Return
wait_title "Mega Man* - QMX CPS-1" || fail "Mega Man did not start from the picked folder: '$(xdotool getwindowname "$WIN")'"
wait_no_dialog started || fail "a box after Mega Man started from the picked folder (see started.png)"

kill -TERM $QPID
e2e_ended 50 "the program did not end on SIGTERM"
grep -qx "szAppRomPath $WORK/picked/" app/cfg/quarnel.ini || fail "the picked folder is not the setting: $(grep szAppRomPath app/cfg/quarnel.ini)"
! grep -q nothere app/cfg/quarnel.ini || fail "a refused folder was saved"
echo "PASS: a missing --rompath and a missing picked folder refused in boxes and not saved; the picked folder fills the game list at once and its game starts"
exit 0
