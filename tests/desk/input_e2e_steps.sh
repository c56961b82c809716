# The input system in the desktop program end to end; sourced by desk_e2e.sh
# while the demo cartridge runs, with its WIN, W, H, PANEL, WORK and the
# helpers of e2e_common.sh.
#
#   input_e2e_keys      the default keys for P1 Coin, P1 Start and Right change
#                       the cartridge's input display, and the player sprite moves
#   input_e2e_rebind    "Input" -> "Game Input", double-click P1 Up, press W:
#                       the list shows the new key
#   input_e2e_file      after the program ended: the new line in cfg/ffight.ini

# Text cell (cx, cy) of the cartridge's 48 x 28 grid is 8 x 8 picture pixels,
# 16 x 16 in the window at zoom 2, below the panel. The value fields are
# drawn in one yellow over moving scroll layers, so only those pixels count.
CART_VALUE_RGB="rgb(240,240,96)"
cart_cells() {  # shot cx cy cells name
  crop "$1" "$((16 * $4))x16+$((16 * $2))+$((PANEL + 16 * $3))" "$5"
  convert "$WORK/$5.png" -fill black +opaque "$CART_VALUE_RGB" -fill white -opaque "$CART_VALUE_RGB" "$WORK/$5.png"
}

# The cartridge's input bytes at 0x800001 (cells 9-10 of row 4) and 0x800018
# (cells 23-24) in a shot are those of the shot in_idle.
_cells_differ() {  # shot cx cy cells name base
  cart_cells "$1" "$2" "$3" "$4" "$5"
  differ "$6" "$5"
}
inputs_idle() {  # shot
  ! _cells_differ "$1" 9 4 2 "$1_001" idle001 && ! _cells_differ "$1" 23 4 2 "$1_018" idle018
}
# Holds a key (sent to the focused window as a real key press) until the
# cartridge's cells cx..cx+cells-1 of row cy differ from those of the shot
# BASE; then releases it and waits for the input bytes to be idle again.
hold_until() {  # key shot-name cx cy cells name base
  xdotool keydown "$1"
  shot_until "$2" _cells_differ "$2" "$3" "$4" "$5" "$6" "$7"
  xdotool keyup "$1"
  shot_until "$2_up" inputs_idle "$2_up" || fail "the input bytes did not return when $1 was released"
}

input_e2e_keys() {
  wait_focus || fail "the window did not take the keyboard"
  shot in_idle
  # The cartridge prints the bytes it reads at 0x800001 (cells 9-10 of row 4)
  # and 0x800018 (cells 23-24), and the player sprite's x (cells 11-14, row 7).
  cart_cells in_idle 9 4 2 idle001
  cart_cells in_idle 23 4 2 idle018
  cart_cells in_idle 11 7 4 idlex
  hold_until 5 in_coin 23 4 2 coin018 idle018
  differ idle018 coin018 || fail "holding 5 (P1 Coin) left the cartridge's 018 byte as it was"
  hold_until 1 in_start 23 4 2 start018 idle018
  differ idle018 start018 || fail "holding 1 (P1 Start) left the cartridge's 018 byte as it was"
  differ coin018 start018 || fail "coin and start show the same 018 byte"
  hold_until Right in_right 11 7 4 rightx idlex
  cart_cells in_right 9 4 2 right001
  differ idle001 right001 || fail "holding Right left the cartridge's 001 byte as it was"
  differ idlex rightx || fail "holding Right did not move the player sprite"
  return 0
}

# The Game Input dialog (212 x 196 dialog units: 318 x 318 pixels) opens
# centred in the client area, with its caption bar above. The text is
# smoothed into its background, so only its bright pixels are compared, and
# the list's rows are found from its text lines (whatever the font).
GI_W=318
gi_left() { echo $(((W - GI_W) / 2)); }
gi_top() { echo $(((H - GI_W) / 2)); }
gui_text() {  # shot geometry name: white where the dialogs' text is
  convert "$WORK/$1.png" -crop "$2" +repage -colorspace gray -threshold 60% "$WORK/$3.png"
}
# Two such masks differ by more than the edges of smoothed text over a moving
# picture: 1% of their pixels, and at least 30.
gui_differ() {
  local n ae
  n=$(convert "$WORK/$1.png" -format "%[fx:w*h]" info:)
  ae=$(compare -metric AE "$WORK/$1.png" "$WORK/$2.png" null: 2>&1)
  awk -v n="$n" -v ae="$ae" 'BEGIN { t = n / 100; if (t < 30) t = 30; exit !(ae > t) }'
}
# The middle y (in the shot) of each line of text in a strip, top to bottom.
text_lines() {  # shot WxH+X+Y
  local y0=${2##*+} h=${2#*x}
  h=${h%%+*}
  convert "$WORK/$1.png" -crop "$2" +repage -colorspace gray -threshold 60% -scale "1x$h!" -depth 8 txt:- |
    awk -F'[,: ]+' -v y0="$y0" 'NR > 1 {
      on = $0 !~ /#000000/
      if (on && !inb) { s = $2; inb = 1 }
      if (!on && inb) { if ($2 - s >= 3) print y0 + int((s + $2 - 1) / 2); inb = 0 } }'
}

# The lines of text of the Game Input list's first column in a shot: the hint,
# the header, then ffight's inputs P1 Coin, P1 Start, P1 Up, P1 Down, ...
gi_lines() {  # shot
  text_lines "$1" 90x$((GI_W - 19))+$(($(gi_left) + 10))+$(($(gi_top) + 19))
}
# The "Key to use" cell of the list line at y (a mask named name).
gi_key_cell() {  # shot y name
  gui_text "$1" 100x13+$(($(gi_left) + 117))+$(($2 - 6)) "$3"
}

input_e2e_rebind() {
  wait_focus || fail "the window did not take the keyboard"
  local X Y ROW NEXT VALUES CAPTURE LINES
  X=$(gi_left)
  Y=$(gi_top)
  # The list's value column is plain background for most rows: flat when the
  # dialog is open, the moving game picture when it is not.
  VALUES=60x200+$((X + 230))+$((Y + 60))
  # The panel's "Input" button: dialog units 31,3 30x20.
  xdotool mousemove --window "$WIN" 69 21 click 1
  flat() {
    awk -v d="$(convert "$WORK/$1.png" -crop "$VALUES" +repage -colorspace gray -format "%[fx:standard_deviation]" info:)" \
      'BEGIN { exit !(d < 0.12) }'
  }
  gi_shown() { flat gi_open && _dialog_not_at gi_open ""; }
  shot_until gi_open gi_shown || fail "no Game Input dialog after the panel's Input"
  # Lines of the first column: the hint, the header, then ffight's inputs
  # P1 Coin, P1 Start, P1 Up, P1 Down.
  LINES=($(gi_lines gi_open))
  [ ${#LINES[@]} -ge 6 ] || fail "the Game Input list shows ${#LINES[@]} lines of text"
  ROW=${LINES[4]}
  NEXT=${LINES[5]}
  gi_key_cell gi_open "$ROW" up_before
  gi_key_cell gi_open "$NEXT" down_before
  gui_differ up_before down_before || fail "the P1 Up and P1 Down rows show the same key"
  # The key capture (187 x 46 dialog units) opens centred over the Game Input
  # dialog, over the list's first two columns.
  CAPTURE=198x60+$((X + 19))+$((Y + 159 - 37 + 20))
  gui_text gi_open "$CAPTURE" under_capture
  xdotool mousemove --window "$WIN" $((X + 35)) "$ROW" click --repeat 2 --delay 80 1
  capture_shown() {
    gui_text capture_open "$CAPTURE" capture_text
    gui_differ under_capture capture_text
  }
  shot_until capture_open capture_shown || fail "double-clicking P1 Up opened no key capture"
  # Press and release W: the capture takes it on release and closes. (The
  # key is held a moment as a player's would be.)
  xdotool keydown w
  sleep 0.2
  xdotool keyup w
  rebound() {
    gi_key_cell rebound "$ROW" up_after
    gui_text rebound "$CAPTURE" capture_gone
    gui_differ up_before up_after && ! gui_differ under_capture capture_gone
  }
  if ! shot_until rebound rebound; then
    gui_differ up_before up_after || fail "the list still shows the old key of P1 Up"
    fail "the key capture is still open"
  fi
  # Escape closes the Game Input dialog; the game goes on.
  xdotool key Escape
  wait_no_dialog gi_closed || fail "the Game Input dialog is still open after Escape"
  return 0
}

input_e2e_file() {
  grep -qx 'input "P1 Up"            switch 0x11' cfg/ffight.ini ||
    fail "cfg/ffight.ini lacks the new P1 Up line: $(grep 'P1 Up' cfg/ffight.ini)"
  grep -qx 'input "P1 Coin"          switch 0x06' cfg/ffight.ini || fail "cfg/ffight.ini lost the P1 Coin default"
  return 0
}
