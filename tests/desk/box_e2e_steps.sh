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
key() {
  xdotool key "$@"
  sleep 0.3
}
# The demo's frame tick: cells 6-9 of the cartridge's row 1, 16 x 16 pixels each at zoom 2.
frame_cells() { crop "$1" "64x16+96+$((PANEL + 16))" "$2"; }

box_e2e_defaults() {
  xdotool windowfocus "$WIN" 2>/dev/null
  local LINES ROW GI_TOP BOX_TOP
  xdotool mousemove --window "$WIN" 69 21 click 1  # the panel's "Input"
  sleep 0.8
  shot kb_open
  LINES=($(gi_lines kb_open))
  [ ${#LINES[@]} -ge 6 ] || fail "the Game Input list shows ${#LINES[@]} lines of text"
  ROW=${LINES[4]}  # P1 Up
  gi_key_cell kb_open "$ROW" kb_up_default
  GI_TOP=$(active_title_top kb_open)
  [ -n "$GI_TOP" ] || fail "the Game Input dialog has no active caption bar"
  # The list has the keyboard; Tab: the player list, Down: "Player 1"; Tab:
  # the device list, Down Down: "Joystick 1", which applies at once.
  key Tab
  key Down
  key Tab
  key Down
  key Down
  shot kb_preset
  gi_key_cell kb_preset "$ROW" kb_up_joystick
  gui_differ kb_up_default kb_up_joystick || fail "the Joystick 1 preset picked with the keyboard changed nothing"
  # Tab: "Defaults", Enter: the question, in a box of its own over the dialog.
  key Tab
  key Return
  sleep 0.5
  shot box_defaults
  BOX_TOP=$(active_title_top box_defaults)
  [ -n "$BOX_TOP" ] && [ "$BOX_TOP" != "$GI_TOP" ] || fail "no box after Enter on Defaults (see box_defaults.png)"
  # The game runs on under the box: its frame counter moves.
  frame_cells box_defaults frames1
  sleep 0.6
  shot box_defaults2
  frame_cells box_defaults2 frames2
  differ frames1 frames2 || fail "the game's frame counter stood still while the box was open"
  # No is the default; Tab to Yes, Enter: the controls are the defaults again.
  key Tab
  key Return
  sleep 0.3
  shot kb_defaults
  [ "$(active_title_top kb_defaults)" = "$GI_TOP" ] || fail "the box is still open after Tab, Enter"
  gi_key_cell kb_defaults "$ROW" kb_up_again
  gui_differ kb_up_default kb_up_again && fail "Defaults answered Yes left P1 Up on the joystick"
  key Escape  # closes Game Input
  sleep 0.3
  return 0
}

# The game table's short names in table order, as the game list shows them.
table_row() {  # short name -> 0-based row, or nothing
  awk '{print $1}' "$ROMS/../cart/romlist.txt" 2>/dev/null | uniq | grep -nx "$1" | cut -d: -f1 | awk '{print $1 - 1}'
}

box_e2e_gamelist() {
  xdotool windowfocus "$WIN" 2>/dev/null
  local ROW i LIST BOX_TOP
  ROW=$(table_row megaman)
  [ -n "$ROW" ] || fail "megaman is not in the game table's ROM list"
  LIST=${DW}x250+$DX+$((DY + 20))
  xdotool mousemove --window "$WIN" 24 21 click 1  # the panel's "Load"
  sleep 0.8
  for i in $(seq 0 "$ROW"); do xdotool key Down; done  # from no selection, Down takes row 0
  key Return
  for _ in $(seq 25); do
    [[ "$(xdotool getwindowname "$WIN")" == "Mega Man"*" - QMX CPS-1" ]] && break
    sleep 0.2
  done
  [[ "$(xdotool getwindowname "$WIN")" == "Mega Man"*" - QMX CPS-1" ]] ||
    fail "Down x$((ROW + 1)), Enter in the game list started '$(xdotool getwindowname "$WIN")', not Mega Man"
  # End selects the last game and scrolls it into view; its zip is not there.
  xdotool mousemove --window "$WIN" 24 21 click 1
  sleep 0.8
  shot list_top
  crop list_top "$LIST" list_top_rows
  key End
  shot list_end
  crop list_end "$LIST" list_end_rows
  differ list_top_rows list_end_rows || fail "End did not scroll the game list"
  key Return
  sleep 1
  # The ROM check's verdict, a question with No as its default: Tab, Enter
  # (Yes) shows the details, which fit the window; Enter.
  shot box_verdict
  [ -n "$(active_title_top box_verdict)" ] || fail "no box with the ROM check's verdict (see box_verdict.png)"
  key Tab
  key Return
  sleep 0.5
  shot box_detail
  BOX_TOP=$(active_title_top box_detail)
  [ -n "$BOX_TOP" ] && [ "$BOX_TOP" -ge 0 ] || fail "no box with the ROM check's details (see box_detail.png)"
  differ box_verdict box_detail || fail "Yes to the verdict's question showed no details"
  key Return
  sleep 0.5
  # Then the failed start, in a box with its text and OK: Enter.
  shot box_failed
  [ -n "$(active_title_top box_failed)" ] || fail "no box for the failed start (see box_failed.png)"
  differ box_verdict box_failed || fail "the verdict box did not give way to the failed-start box"
  key Return
  sleep 0.5
  shot box_gone
  [ -z "$(active_title_top box_gone)" ] || fail "a box is still open after Enter (see box_gone.png)"
  [ "$(xdotool getwindowname "$WIN")" = "QMX CPS-1" ] || fail "a game runs after the failed start"
  return 0
}
