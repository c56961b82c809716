#!/usr/bin/env bash
# RetroArch itself on the core, under Xvfb.
#   retroarch_e2e.sh screenshot|runahead|netplay CORE ZIP QUARNEL_RUN
# screenshot: the picture RetroArch saves after N frames equals quarnel-run's
#             picture of the same frame, pixel for pixel.
# runahead:   the same with run-ahead of two frames and rewind on: RetroArch
#             shows frame N + 2, made through the core's states.
# netplay:    a host and a client on 127.0.0.1 (a random high port) play
#             together with frame checks and report no desync.
# Exits 77 (skipped) where Xvfb or RetroArch cannot start.
set -u
what=$1 core=$2 zip=$3 run=$4
skip() { echo "skipped: $*"; exit 77; }
command -v retroarch >/dev/null || skip "no retroarch"
command -v Xvfb >/dev/null || skip "no Xvfb"

work=$(mktemp -d)
pids=()
cleanup() {
  for p in "${pids[@]}"; do kill "$p" 2>/dev/null; done
  wait 2>/dev/null
  rm -rf "$work"
}
trap cleanup EXIT

Xvfb -displayfd 3 -screen 0 800x600x24 -nolisten tcp 3>"$work/display" >"$work/xvfb.log" 2>&1 &
pids+=($!)
for _ in $(seq 300); do [ -s "$work/display" ] && break; sleep 0.1; done
[ -s "$work/display" ] || skip "Xvfb did not start"
export DISPLAY=":$(cat "$work/display")"

# RetroArch finds netplay support in the core's info file, beside a core of the same name.
mkdir -p "$work/cores" "$work/info"
cp "$core" "$work/cores/quarnel_libretro.so"
cp "$(dirname "$core")/quarnel_libretro.info" "$work/info/"
cat >"$work/retroarch.cfg" <<CFG
video_driver = "sdl2"
audio_driver = "null"
menu_driver = "rgui"
video_gpu_screenshot = "false"
config_save_on_exit = "false"
libretro_directory = "$work/cores"
libretro_info_path = "$work/info"
netplay_public_announce = "false"
netplay_nat_traversal = "false"
netplay_use_mitm_server = "false"
CFG
# Each RetroArch writes its playlists and options into a HOME of its own. A
# subshell that becomes the timeout, so that a kill of its id reaches RetroArch.
retroarch_run() (  # NAME ARGS...
  name=$1; shift
  mkdir -p "$work/$name"
  HOME="$work/$name" exec timeout 120 retroarch -c "$work/retroarch.cfg" -L "$work/cores/quarnel_libretro.so" \
    "$zip" --verbose "$@" >"$work/$name.log" 2>&1
)
fail() { echo "FAILED: $*"; for l in "$work"/*.log; do echo "== $l"; tail -30 "$l"; done; exit 1; }

case $what in
  screenshot|runahead)
    frames=300 shown=300
    if [ "$what" = runahead ]; then
      shown=302
      printf 'run_ahead_enabled = "true"\nrun_ahead_frames = "2"\nrewind_enable = "true"\n' >>"$work/retroarch.cfg"
    fi
    retroarch_run ra --max-frames=$frames --max-frames-ss --max-frames-ss-path="$work/retroarch.png" ||
      { grep -qi "failed to init\|cannot open display\|video driver" "$work/ra.log" && skip "RetroArch cannot show a window"; fail "retroarch"; }
    [ -f "$work/retroarch.png" ] || fail "no screenshot"
    "$run" --game ffight --rompath "$(dirname "$zip")/" --frames $shown --png "$work/quarnel.png" || fail "quarnel-run"
    size=$(identify -format "%wx%h" "$work/retroarch.png")
    [ "$size" = "384x224" ] || fail "screenshot is $size"
    diff=$(compare -metric AE "$work/retroarch.png" "$work/quarnel.png" null: 2>&1)
    [ "$diff" = "0" ] || fail "$diff pixels differ from quarnel-run's frame $shown"
    grep -q "Final Fight (World) (ffight), 44100 Hz" "$work/ra.log" || fail "the core's log line is missing"
    echo "$what: the screenshot after $frames frames equals quarnel-run's frame $shown"
    ;;
  netplay)
    port=$((20000 + RANDOM % 40000))
    retroarch_run host -H --port $port --check-frames=30 --max-frames=1200 &
    pids+=($!)
    # The client connects once the host listens, however long its start takes.
    for _ in $(seq 300); do ss -ltnH "sport = :$port" | grep -q . && break; sleep 0.1; done
    retroarch_run client -C 127.0.0.1 --port $port --check-frames=30 --max-frames=900 || fail "client"
    wait "${pids[1]}"
    grep -q "You have joined as player 2" "$work/client.log" || fail "the client did not join"
    grep -q "has joined as player 2" "$work/host.log" || fail "the host saw nobody join"
    if grep -qi "desync\|CRCs mismatch" "$work/host.log" "$work/client.log"; then fail "desync"; fi
    echo "netplay on port $port: joined, no desync"
    ;;
  *) echo "usage: $0 screenshot|runahead|netplay CORE ZIP QUARNEL_RUN"; exit 2 ;;
esac
