#!/usr/bin/env bash
# RetroArch itself on the core, under Xvfb.
#   retroarch_e2e.sh screenshot|runahead|netplay|options CORE ZIP QUARNEL_RUN
# screenshot: the picture RetroArch saves after N frames equals quarnel-run's
#             picture of the same frame, pixel for pixel.
# runahead:   the same with run-ahead of two frames and rewind on: RetroArch
#             shows frame N + 2, made through the core's states.
# netplay:    a host and a client on 127.0.0.1 (a random high port) play
#             together with frame checks and report no desync.
# options:    ffight with a switch changed, then ghouls (ZIP's folder), in one
#             HOME: the one options file keeps each game's switches apart, and
#             ghouls starts with its own defaults.
# Exits 77 (skipped) where Xvfb or RetroArch cannot start.
set -u
what=$1 core=$2 zip=$3 run=$4
content=$zip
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
  mkdir -p "$work/${home:-$name}"
  HOME="$work/${home:-$name}" exec timeout 120 retroarch -c "$work/retroarch.cfg" -L "$work/cores/quarnel_libretro.so" \
    "$content" --verbose "$@" >"$work/$name.log" 2>&1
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
  options)
    # One HOME for the three runs: RetroArch keeps the core's options there, in Quarnel/Quarnel.opt.
    home=opts retroarch_run ffight1 --max-frames=30 ||
      { grep -qi "failed to init\|cannot open display\|video driver" "$work/ffight1.log" && skip "RetroArch cannot show a window"; fail "retroarch"; }
    opt=$(find "$work/opts" -name 'Quarnel.opt' | head -1)
    [ -n "$opt" ] || fail "no options file"
    grep -q '^quarnel_ffight_lives = "2"$' "$opt" || fail "ffight's Lives is not at its default 2: $(grep lives "$opt")"
    grep -q "DIP switch banks: A FF, B FC, C 9F" "$work/ffight1.log" || fail "ffight's banks are not its defaults"
    # Four lives: SW(C):1 off, SW(C):2 on, bank C reads 9D.
    sed -i 's/^quarnel_ffight_lives = .*/quarnel_ffight_lives = "4"/' "$opt"
    home=opts retroarch_run ffight2 --max-frames=30 || fail "retroarch (ffight again)"
    grep -q "DIP switch banks: A FF, B FC, C 9D" "$work/ffight2.log" || fail "ffight did not take four lives"
    content="$(dirname "$zip")/ghouls.zip"
    home=opts retroarch_run ghouls --max-frames=30 || fail "retroarch (ghouls)"
    grep -q "Ghouls 'N Ghosts (World) (ghouls)" "$work/ghouls.log" || fail "ghouls did not start"
    grep -q "DIP switch banks: A FF, B FF, C FF" "$work/ghouls.log" || fail "ghouls did not start with its own switches"
    grep -q '^quarnel_ffight_lives = "4"$' "$opt" || fail "ffight's switch was not kept"
    grep -q '^quarnel_ghouls_lives = "3"$' "$opt" || fail "ghouls' Lives is not at its default"
    [ "$(grep -c '^quarnel_ffight_' "$opt")" -ge 10 ] && [ "$(grep -c '^quarnel_ghouls_' "$opt")" -ge 10 ] ||
      fail "the file does not hold both games' switches: $(cat "$opt")"
    echo "options: ffight's and ghouls' switches apart in $(basename "$opt"); ghouls started with its own"
    ;;
  *) echo "usage: $0 screenshot|runahead|netplay|options CORE ZIP QUARNEL_RUN"; exit 2 ;;
esac
