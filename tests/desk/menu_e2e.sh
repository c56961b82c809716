#!/usr/bin/env bash
# The program as the desktop menu starts it, after `cmake --install` into a
# scratch prefix: the menu entry's command, with a scratch HOME and no XDG_*
# variables, from a folder of its own. The program keeps cfg/, roms/ and
# state/ in ~/.local/share/quarnel and makes nothing in the folder it was
# started from. With a home it cannot write, it shows a box at start-up, which
# Enter closes, and runs on.
#
# menu_e2e.sh BUILDDIR ROMDIR   exit 0 passed, 77 skipped, 1 failed
set -u
HERE=$(dirname "$(realpath "$0")")
BUILD=$(realpath "$1")
ROMS=$(realpath "$2")/
. "$HERE/e2e_common.sh"
e2e_start Xvfb xdotool xwininfo import convert
chmod 755 "$WORK"  # the read-only run is another user's when this one is root

PREFIX=$WORK/prefix
cmake --install "$BUILD" --prefix "$PREFIX" >/dev/null || fail "cmake --install failed"
EXEC=$(sed -n 's/^Exec=//p' "$PREFIX/share/applications/quarnel.desktop")
[ -n "$EXEC" ] || fail "the menu entry has no Exec line"

# menu_start HOME [USER]: the menu's command as a desktop runs it, found on the
# PATH, with the scratch home, started in $WORK/start.
menu_start() {
  local as=()
  [ $# -ge 2 ] && as=(setpriv --reuid="$2" --regid="$2" --clear-groups)
  mkdir -p "$WORK/start" && cd "$WORK/start" || fail "no start folder"
  env -u XDG_DATA_HOME -u XDG_CONFIG_HOME -u XDG_RUNTIME_DIR HOME="$1" PATH="$PREFIX/bin:$PATH" \
    SDL_AUDIODRIVER=dummy "${as[@]}" $EXEC >"$WORK/out.txt" 2>&1 &
  QPID=$!
  cd "$WORK"
  wait_window "QMX CPS-1" || fail "no window titled 'QMX CPS-1'"
  wait_focus
}

# A home with nothing in it yet: the folder is made under ~/.local/share.
mkdir "$WORK/home"
menu_start "$WORK/home"
# A box at start-up is drawn with the panel's first frame.
_panel_drawn() { awk -v m="$(mean "$1" 300x20+0+0)" 'BEGIN { exit !(m > 0.02) }'; }
shot_until first _panel_drawn first || fail "no panel drawn (see first.png)"
[ -z "$(active_title_top first)" ] || fail "a box at the first start from the menu (see first.png)"
kill -TERM $QPID
e2e_ended 50 "the program did not end on SIGTERM"
DATA=$WORK/home/.local/share/quarnel
[ -f "$DATA/cfg/quarnel.ini" ] || fail "no cfg/quarnel.ini in ~/.local/share/quarnel"
[ -d "$DATA/roms" ] && [ -d "$DATA/state" ] || fail "no roms/ and state/ in ~/.local/share/quarnel"
[ -z "$(ls -A "$WORK/start")" ] || fail "the program made files in the folder it was started from: $(ls -A "$WORK/start")"
[ "$(ls -A "$WORK/home")" = .local ] || fail "the home holds more than .local: $(ls -A "$WORK/home")"

# A home the program cannot write: the box at start-up, closed with Enter, and the program runs on.
mkdir "$WORK/rohome"
chmod 555 "$WORK/rohome"
USER_ARGS=()
[ "$(id -u)" = 0 ] && USER_ARGS=(65534)
menu_start "$WORK/rohome" "${USER_ARGS[@]}"
wait_dialog robox || fail "no box for a home that cannot be written (see robox.png)"
xdotool key Return
wait_no_dialog rogone || fail "the start-up box is still open after Enter (see rogone.png)"
kill -0 $QPID 2>/dev/null || fail "the program ended after the box"
kill -TERM $QPID
e2e_ended 50 "the program did not end on SIGTERM"
[ -z "$(ls -A "$WORK/rohome")" ] || fail "something was written in the read-only home"
[ -z "$(ls -A "$WORK/start")" ] || fail "the program made files in the folder it was started from"
echo "PASS: the menu's command keeps the files in ~/.local/share/quarnel, nothing where it started; a read-only home gives a box that Enter closes"
exit 0
