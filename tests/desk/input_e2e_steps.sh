# The input system in the desktop program end to end; sourced by desk_e2e.sh
# while the demo cartridge runs (GAME=1), with its WIN, W, H, PANEL, WORK and
# its helpers shot, crop, differ and fail.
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

# Holds a key (sent to the focused window as a real key press) for a moment.
hold_key() {  # key shot-name
  xdotool keydown "$1"
  sleep 0.4
  shot "$2"
  xdotool keyup "$1"
  sleep 0.3
}

input_e2e_keys() {
  xdotool windowfocus "$WIN" 2>/dev/null
  sleep 0.3
  shot in_idle
  # The cartridge prints the bytes it reads at 0x800001 (cells 9-10 of row 4)
  # and 0x800018 (cells 23-24), and the player sprite's x (cells 11-14, row 7).
  cart_cells in_idle 9 4 2 idle001
  cart_cells in_idle 23 4 2 idle018
  cart_cells in_idle 11 7 4 idlex
  hold_key 5 in_coin
  cart_cells in_coin 23 4 2 coin018
  differ idle018 coin018 || fail "holding 5 (P1 Coin) left the cartridge's 018 byte as it was"
  hold_key 1 in_start
  cart_cells in_start 23 4 2 start018
  differ idle018 start018 || fail "holding 1 (P1 Start) left the cartridge's 018 byte as it was"
  differ coin018 start018 || fail "coin and start show the same 018 byte"
  xdotool keydown Right
  sleep 0.5
  shot in_right
  xdotool keyup Right
  sleep 0.3
  cart_cells in_right 9 4 2 right001
  cart_cells in_right 11 7 4 rightx
  differ idle001 right001 || fail "holding Right left the cartridge's 001 byte as it was"
  differ idlex rightx || fail "holding Right did not move the player sprite"
  shot in_after
  cart_cells in_after 23 4 2 after018
  differ idle018 after018 && fail "the 018 byte did not return when the keys were released"
  return 0
}

# The Game Input dialog (212 x 196 dialog units: 318 x 318 pixels) opens
# centred in the client area; below its caption bar (19 pixels) the list
# (dialog units 5,20) has a header row and then one row of 17 pixels per input.
# The dialogs are translucent over the running game, so only the pixels of
# their text colour are compared.
GI_W=318
GUI_TEXT_RGB="rgb(230,230,230)"
gi_left() { echo $(((W - GI_W) / 2)); }
gi_top() { echo $(((H - GI_W) / 2)); }
gi_row_y() { echo $(($(gi_top) + 19 + 32 + 17 * ($1 + 1) + 8)); }  # row index -> middle
gui_text() {  # shot geometry name: white where the dialogs' text is
  convert "$WORK/$1.png" -crop "$2" +repage -fill black +opaque "$GUI_TEXT_RGB" -fill white -opaque "$GUI_TEXT_RGB" \
    "$WORK/$3.png"
}
lit() { convert "$WORK/$1.png" -format "%[fx:mean]" info:; }

input_e2e_rebind() {
  xdotool windowfocus "$WIN" 2>/dev/null
  local X Y ROW HINT CAPTURE
  X=$(gi_left)
  Y=$(gi_top)
  HINT=300x16+$((X + 7))+$((Y + 21))  # "Double-click on an input to change it"
  shot gi_closed
  gui_text gi_closed "$HINT" hint_closed
  # The panel's "Input" button: dialog units 31,3 30x20.
  xdotool mousemove --window "$WIN" 69 21 click 1
  sleep 0.8
  shot gi_open
  gui_text gi_open "$HINT" hint_open
  awk -v a="$(lit hint_closed)" -v b="$(lit hint_open)" 'BEGIN { exit !(a < 0.01 && b > 0.03) }' ||
    fail "no Game Input dialog after the panel's Input"
  # ffight's inputs begin P1 Coin, P1 Start, P1 Up.
  ROW=$(gi_row_y 2)
  gui_text gi_open 100x15+$((X + 117))+$((ROW - 7)) up_before
  gui_text gi_open 100x15+$((X + 117))+$((ROW + 10)) down_before
  differ up_before down_before || fail "the P1 Up and P1 Down rows show the same key"
  # The key capture (187 x 46 dialog units) opens centred over the Game Input dialog.
  CAPTURE=280x88+$((X + 159 - 140))+$((Y + 159 + 9 - 37))
  gui_text gi_open "$CAPTURE" under_capture
  xdotool mousemove --window "$WIN" $((X + 35)) "$ROW" click --repeat 2 --delay 80 1
  sleep 0.8
  shot capture_open
  gui_text capture_open "$CAPTURE" capture_text
  differ under_capture capture_text || fail "double-clicking P1 Up opened no key capture"
  # Press and release W: the capture takes it on release and closes.
  xdotool keydown w
  sleep 0.4
  xdotool keyup w
  sleep 0.8
  shot rebound
  gui_text rebound 100x15+$((X + 117))+$((ROW - 7)) up_after
  differ up_before up_after || fail "the list still shows the old key of P1 Up"
  gui_text rebound "$CAPTURE" capture_gone
  differ under_capture capture_gone && fail "the key capture is still open"
  # Escape closes the Game Input dialog; the game goes on.
  xdotool key Escape
  sleep 0.5
  return 0
}

input_e2e_file() {
  grep -qx 'input "P1 Up"            switch 0x11' cfg/ffight.ini ||
    fail "cfg/ffight.ini lacks the new P1 Up line: $(grep 'P1 Up' cfg/ffight.ini)"
  grep -qx 'input "P1 Coin"          switch 0x06' cfg/ffight.ini || fail "cfg/ffight.ini lost the P1 Coin default"
  return 0
}
