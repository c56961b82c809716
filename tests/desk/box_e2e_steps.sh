# Message boxes and the keyboard in the desktop program end to end; sourced
# by desk_e2e.sh (after input_e2e_steps.sh) while the demo cartridge runs,
# with its WIN, W, H, PANEL, WORK, ROMS and helpers.
#
#   box_e2e_defaults   "Game Input" from the keyboard alone: Tab to the player
#                      and device lists, a preset picked with Down, Tab to
#                      "Defaults", Enter: the box opens in the window while the
#                      game's frame counter goes on; Tab to Yes, Enter: the
#                      preset is undone
#   box_e2e_gamelist   the game list from the keyboard: Down to Mega Man, Enter
#                      starts it; End, Enter: a game whose zip is missing, its
#                      boxes answered from the keyboard, and no game runs

# Keys typed as a person would, a little apart; each step then waits for
# what the keys do.
key() { xdotool key --delay 200 "$@"; }
# The demo's frame tick: cells 6-9 of the cartridge's row 1, 16 x 16 pixels each at zoom 2.
frame_cells() { crop "$1" "64x16+96+$((PANEL + 16))" "$2"; }

box_e2e_defaults() {
  wait_focus || fail "the window did not take the keyboard"
  local LINES=() ROW GI_TOP
  xdotool mousemove --window "$WIN" 69 21 click 1  # the panel's "Input"
  wait_dialog kb_open || fail "the Game Input dialog has no active caption bar"
  GI_TOP=$DIALOG_TOP
  listed() { LINES=($(gi_lines kb_open)); [ ${#LINES[@]} -ge 6 ]; }
  shot_until kb_open listed || fail "the Game Input list shows ${#LINES[@]} lines of text"
  ROW=${LINES[4]}  # P1 Up
  gi_key_cell kb_open "$ROW" kb_up_default
  # The list has the keyboard; Tab: the player list, Down: "Player 1"; Tab:
  # the device list, Down Down: "Joystick 1", which applies at once.
  key Tab Down Tab Down Down
  preset() {
    gi_key_cell kb_preset "$ROW" kb_up_joystick
    gui_differ kb_up_default kb_up_joystick
  }
  shot_until kb_preset preset || fail "the Joystick 1 preset picked with the keyboard changed nothing"
  # Tab: "Defaults", Enter: the question, in a box of its own over the dialog.
  key Tab Return
  wait_dialog box_defaults "$GI_TOP" || fail "no box after Enter on Defaults (see box_defaults.png)"
  # The game runs on under the box: its frame counter moves.
  frame_cells box_defaults frames1
  ticking() {
    frame_cells box_defaults2 frames2
    differ frames1 frames2
  }
  shot_until box_defaults2 ticking || fail "the game's frame counter stood still while the box was open"
  # No is the default; Tab to Yes, Enter: the controls are the defaults again.
  key Tab Return
  back() { [ "$(active_title_top kb_defaults)" = "$GI_TOP" ]; }
  shot_until kb_defaults back || fail "the box is still open after Tab, Enter"
  undone() {
    gi_key_cell kb_defaults "$ROW" kb_up_again
    ! gui_differ kb_up_default kb_up_again
  }
  shot_until kb_defaults undone || fail "Defaults answered Yes left P1 Up on the joystick"
  key Escape  # closes Game Input
  wait_no_dialog kb_closed || fail "the Game Input dialog is still open after Escape"
  return 0
}

# The game table's short names in table order, as the game list shows them.
table_row() {  # short name -> 0-based row, or nothing
  awk '{print $1}' "$ROMS/../cart/romlist.txt" 2>/dev/null | uniq | grep -nx "$1" | cut -d: -f1 | awk '{print $1 - 1}'
}

box_e2e_gamelist() {
  wait_focus || fail "the window did not take the keyboard"
  local ROW i LIST LIST_TOP
  ROW=$(table_row megaman)
  [ -n "$ROW" ] || fail "megaman is not in the game table's ROM list"
  LIST=${DW}x250+$DX+$((DY + 20))
  xdotool mousemove --window "$WIN" 24 21 click 1  # the panel's "Load"
  wait_dialog list_open || fail "no game list after the panel's Load"
  for i in $(seq 0 "$ROW"); do xdotool key Down; done  # from no selection, Down takes row 0
  key Return
  wait_title "Mega Man* - QMX CPS-1" ||
    fail "Down x$((ROW + 1)), Enter in the game list started '$(xdotool getwindowname "$WIN")', not Mega Man"
  # End selects the last game and scrolls it into view; its zip is not there.
  xdotool mousemove --window "$WIN" 24 21 click 1
  wait_dialog list_top || fail "no game list after the panel's Load"
  LIST_TOP=$DIALOG_TOP
  crop list_top "$LIST" list_top_rows
  key End
  scrolled() {
    crop list_end "$LIST" list_end_rows
    differ list_top_rows list_end_rows
  }
  shot_until list_end scrolled || fail "End did not scroll the game list"
  key Return
  # The ROM check's verdict, a question with No as its default: Tab, Enter
  # (Yes) shows the details, which fit the window; Enter.
  wait_dialog box_verdict "$LIST_TOP" || fail "no box with the ROM check's verdict (see box_verdict.png)"
  key Tab Return
  # The details take the verdict's place, at the same height.
  details() { _dialog_not_at box_detail "" && [ "$DIALOG_TOP" -ge 0 ] && differ box_verdict box_detail; }
  shot_until box_detail details || fail "no box with the ROM check's details (see box_detail.png)"
  key Return
  # Then the failed start, in a box with its text and OK: Enter.
  failed_box() { _dialog_not_at box_failed "" && differ box_verdict box_failed && differ box_detail box_failed; }
  shot_until box_failed failed_box || fail "no box for the failed start (see box_failed.png)"
  key Return
  wait_no_dialog box_gone || fail "a box is still open after Enter (see box_gone.png)"
  wait_title "QMX CPS-1" || fail "a game runs after the failed start"
  return 0
}
