#!/usr/bin/env bash
# The frame rate of the desktop program on sound devices that do not play in
# real time (SDL's dummy and disk drivers): the run loop paces by the clock,
# so the game runs at 60 frames a second; and with the sound lag at 2 frames
# (disk driver) the sound follows the picture by less than 60 ms. Each run
# plays the demo for SECONDS (default 20) and reads what the program prints
# with --fps.
#
# pace_e2e.sh QUARNEL ROMDIR [SECONDS]   exit 0 passed, 77 skipped, 1 failed
set -u
HERE=$(dirname "$(realpath "$0")")
QUARNEL=$(realpath "$1")
ROMS=$(realpath "$2")/
SECONDS_RUN=${3:-20}
. "$HERE/e2e_common.sh"
e2e_start Xvfb xdotool xwininfo

TITLE="Final Fight (World) - QMX CPS-1"

# run DRIVER [SEGMENTS]: the rate, within 0.5 % of 60 (a margin for a loaded
# machine); with SEGMENTS, the sound lag at that many frames, under 60 ms.
run() {
  local driver=$1
  mkdir -p "$WORK/$driver/cfg" && cd "$WORK/$driver" || fail "no folder"
  [ $# -ge 2 ] && printf 'nDSoundSegCount %s\n' "$2" >cfg/quarnel.ini
  OUT=$WORK/$driver/out.txt
  ln -s "$QUARNEL" quarnel
  SDL_AUDIODRIVER=$driver SDL_DISKAUDIOFILE=$WORK/$driver/sound.raw ./quarnel --rompath "$ROMS" --game ffight --fps \
    >out.txt 2>&1 &
  QPID=$!
  wait_window "$TITLE" || fail "$driver: no window titled '$TITLE'"
  sleep "$SECONDS_RUN"
  xdotool windowclose "$WIN"
  e2e_ended 100 "$driver: the program still runs without its window"
  local fps
  fps=$(awk '/^frames: / {print $6}' out.txt)
  [ -n "$fps" ] || fail "$driver: no frame rate printed"
  awk -v f="$fps" 'BEGIN { exit !(f > 59.7 && f < 60.3) }' || fail "$driver: $fps frames a second, not 60"
  echo "$driver: $fps frames a second"
  if [ $# -ge 2 ]; then
    local lag
    lag=$(awk '/^sound lag: / {print $3}' out.txt)
    [ -n "$lag" ] || fail "$driver: no sound lag printed"
    awk -v l="$lag" 'BEGIN { exit !(l < 60) }' || fail "$driver: sound lag $lag ms with $2 frames"
    echo "$driver: sound lag $lag ms with $2 frames"
  fi
  cd "$WORK"
}

run dummy
run disk 2
echo "PASS: 60 frames a second on the dummy and disk drivers, the sound lag under 60 ms at 2 frames"
exit 0
