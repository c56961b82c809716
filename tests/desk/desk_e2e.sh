#!/usr/bin/env bash
# The desktop program end to end, in a real window under Xvfb: start
# quarnel with the demo cartridge and SDL's dummy sound, see it start with
# no box from the ROM check, and look at screenshots: the picture at the
# sizing rule's zoom below the panel, Alt+P freezing it, the default input
# keys changing the cartridge's input display and a control rebound through
# "Game Input" (input_e2e_steps.sh), Escape hiding and showing the panel, the
# panel's "Load" opening the game list and its "Cancel" closing it, and the
# keyboard in dialogs and message boxes (box_e2e_steps.sh). The program is
# started through a link in a folder of its own from another folder: its
# folders cfg/, state/ and roms/ are made beside the link.
#
# desk_e2e.sh QUARNEL ROMDIR [SHOTDIR]   exit 0 passed, 77 skipped, 1 failed
set -u
HERE=$(dirname "$(realpath "$0")")
QUARNEL=$(realpath "$1")
ROMS=$(realpath "$2")/
SHOTS=${3:-}
. "$HERE/e2e_common.sh"
e2e_start Xvfb xdotool import convert compare xwininfo

ln -s "$QUARNEL" "$WORK/quarnel"
mkdir "$WORK/elsewhere"
cd "$WORK/elsewhere"
SDL_AUDIODRIVER=dummy "$WORK/quarnel" --rompath "$ROMS" --game ffight >"$WORK/out.txt" 2>&1 &
QPID=$!
cd "$WORK"

# The demo cartridge's files have the game table's lengths and CRCs: the ROM
# check finds the set all right and shows no box, so the game starts at once
# (a box would hold the start, before the window takes the game's title).
TITLE="Final Fight (World) - QMX CPS-1"
started() {
  local name
  for name in "Quarnel Warning" "Quarnel Error"; do
    [ -z "$(window_of "$name")" ] || fail "a '$name' box at start-up"
  done
  _has_window "$TITLE"
}
wait_until started || { kill -0 $QPID 2>/dev/null || fail "the program ended during start-up"; }
wait_window "$TITLE" || fail "no window titled '$TITLE'"
! grep -q "^Quarnel \(Warning\|Error\): " out.txt || fail "a box at start-up"
[ -d cfg ] && [ -d state ] && [ -d roms ] || fail "no cfg/, state/ and roms/ beside the program's link"
[ -z "$(ls -A elsewhere)" ] || fail "the program made files in the folder it was started from"
wait_focus || fail "the window did not take the keyboard"

# The sizing rule on a 1280 x 1024 work area without window frames: zoom 2,
# so the client is twice the picture (384 x 224) plus the panel.
PW=768
geometry() {
  local geom
  geom=$(xwininfo -id "$WIN")
  W=$(awk '/Width:/ {print $2}' <<<"$geom")
  H=$(awk '/Height:/ {print $2}' <<<"$geom")
  PANEL=$((H - 448))
  [ "$W" = $PW ] && [ $PANEL -gt 20 ] && [ $PANEL -lt 80 ]
}
if ! wait_until geometry; then
  [ "$W" = $PW ] || fail "client width $W, not $PW (zoom 2)"
  fail "client height $H leaves no panel of about 44 pixels"
fi

# The same demo as the headless runner draws: where the runner's picture
# holds still over three frames far apart (the texts, the frame), the window
# shows exactly those pixels once the demo is past its first frames. A
# swapped channel or a wrong colour map fails.
RUNNER=$(dirname "$QUARNEL")/quarnel-run
if [ -x "$RUNNER" ]; then
  for f in 30 400 700; do
    "$RUNNER" --game ffight --rompath "$ROMS" --frames $f --bpp 4 --rate 0 --png "$WORK/ref$f.png" >/dev/null 2>&1 ||
      fail "quarnel-run could not draw the demo"
  done
  changed() { compare "$WORK/$1.png" "$WORK/$2.png" -compose src -highlight-color white -lowlight-color black "$WORK/$3.png"; }
  changed ref30 ref400 m1
  changed ref30 ref700 m2
  convert "$WORK/m1.png" "$WORK/m2.png" -compose lighten -composite -negate "$WORK/still.png"
fi
# The picture fills 768 x 448 below the panel, every emulated pixel a 2 x 2 block.
shows_demo() {
  awk -v m="$(mean running 768x448+0+$PANEL)" 'BEGIN { exit !(m > 0.02) }' || return 1
  [ -x "$RUNNER" ] || return 0
  crop running 768x448+0+$PANEL pic
  convert "$WORK/pic.png" -sample 50% "$WORK/ref700.png" -compose difference -composite -threshold 0 \
    "$WORK/still.png" -compose darken -composite "$WORK/wrong.png"
  awk -v m="$(convert "$WORK/wrong.png" -format "%[fx:mean]" info:)" 'BEGIN { exit !(m < 0.01) }'
}
if ! shot_until running shows_demo; then
  awk -v m="$(mean running 768x448+0+$PANEL)" 'BEGIN { exit !(m > 0.02) }' || fail "the picture area is black"
  fail "the window's picture is not the demo's (see wrong.png)"
fi
crop running 768x448+0+$PANEL pic
convert "$WORK/pic.png" -sample 50% -sample 200% "$WORK/pic2.png"
[ "$(compare -metric AE "$WORK/pic.png" "$WORK/pic2.png" null: 2>&1)" = 0 ] || fail "the picture is not at zoom 2"

# Alt+P: the picture stops changing, and holds still a while longer; a
# second Alt+P lets it run again.
wait_moving before && MOVING=1 || MOVING=0
xdotool key --window "$WIN" alt+p
wait_still paused || fail "the picture still changes after Alt+P"
shot paused1
sleep 1
shot paused2
differ paused1 paused2 && fail "the picture changed again while paused"
xdotool key --window "$WIN" alt+p
[ $MOVING = 0 ] || wait_moving unpaused || fail "the picture did not move again after a second Alt+P"
[ $MOVING = 1 ] || echo "note: the demo picture did not move, so the pause check only saw a still picture"

# The input system: default keys, the Game Input dialog and its Defaults box
# from the keyboard, and P1 Up rebound through the dialog.
. "$HERE/input_e2e_steps.sh"
. "$HERE/box_e2e_steps.sh"
input_e2e_keys
box_e2e_defaults
input_e2e_rebind

# Escape hides the panel (the picture then sits in the middle of the whole
# client) and shows it again.
xdotool key --window "$WIN" Escape
no_panel() { awk -v m="$(mean nopanel ${PW}x$((PANEL / 2))+0+0)" 'BEGIN { exit !(m < 0.001) }'; }
shot_until nopanel no_panel || fail "the panel is still there after Escape"
xdotool key --window "$WIN" Escape
has_panel() { awk -v m="$(mean panel 300x$PANEL+0+0)" 'BEGIN { exit !(m > 0.02) }'; }
shot_until panel has_panel || fail "the panel did not come back after Escape"

# The panel's "Load" (dialog units 1,3 30x20) opens the game list, a dialog
# in the middle of the window; its "Cancel" closes it.
xdotool mousemove --window "$WIN" 24 21 click 1
# The list's caption bar (ImGui's blue title colours) at the dialog's top.
titlemask() {
  convert "$WORK/$1.png" -fuzz 12% -fill white -opaque "rgb(76,76,150)" -fill black +opaque white "$WORK/$2.png"
}
DW=423  # 282 dialog units
DX=$(((PW - DW) / 2))
DY=$(((H - 310) / 2))
title_bar() {  # shot mask: the share of caption-bar pixels at the list's top
  crop "$1" ${DW}x40+$DX+$((DY - 30)) "$1_top"
  titlemask "$1_top" "$2"
  convert "$WORK/$2.png" -format "%[fx:mean]" info:
}
list_open() { awk -v m="$(title_bar gamelist titlemask)" 'BEGIN { exit !(m > 0.2) }'; }
shot_until gamelist list_open || fail "no game list after the panel's Load"
# Cancel: dialog units 225,173 in the dialog, below its caption bar.
TOP=$(convert "$WORK/titlemask.png" -trim -format "%Y" info: | tr -d +)
BAR=$(convert "$WORK/titlemask.png" -trim -format "%h" info:)
CY=$((DY - 30 + TOP + BAR + 281 + 10))
xdotool mousemove --window "$WIN" $((DX + 337 + 30)) $CY click 1
list_closed() { awk -v m="$(title_bar closed closedmask)" 'BEGIN { exit !(m < 0.05) }'; }
shot_until closed list_closed || fail "the game list is still open after Cancel"
[ "$(xdotool getwindowname "$WIN")" = "$TITLE" ] || fail "the running game changed"

# The panel's "State" buttons: "Save" (dialog units 245,10) proposes the
# game's name, Enter saves state/ffight.qs; "Load" (220,10) takes a typed name.
# The game holds still while a state dialog is open, and runs again after it.
xdotool mousemove --window "$WIN" 385 28 click 1
wait_dialog save_open || fail "no dialog after the panel's State Save"
[ $MOVING = 0 ] || wait_still save_held || fail "the game runs on under the State Save dialog"
xdotool key Return
wait_until test -s state/ffight.qs || fail "no state/ffight.qs after the panel's Save"
wait_no_dialog saved || fail "the State Save dialog is still open after Enter"
xdotool mousemove --window "$WIN" 348 28 click 1
wait_dialog load_open || fail "no dialog after the panel's State Load"
xdotool type --delay 30 ffight
xdotool key Return
wait_no_dialog loaded || fail "the State Load dialog is still open after Enter (an error box? see loaded.png)"
[ -z "$(window_of "Quarnel Error")" ] && ! grep -q "^Quarnel Error: " out.txt || fail "loading state/ffight.qs gave an error box"
[ $MOVING = 0 ] || wait_moving loaded || fail "the game is still held after loading a state"

# The game list from the keyboard, and the boxes of a failed start.
box_e2e_gamelist

# A polite end: the program leaves through its shutdown and writes its settings.
kill -TERM $QPID
e2e_ended 50 "the program did not end on SIGTERM"
grep -q "^nVidWidth 640" cfg/quarnel.ini || fail "no configuration written at exit"
input_e2e_file
echo "PASS: no box at start-up, folders beside the program, picture at zoom 2 below a $PANEL-pixel panel, pause, input keys, Game Input and its Defaults box from the keyboard with the game running, rebinding, panel toggle, game list, state save and load, a game picked with the keyboard, a failed start's boxes"
exit 0
