#!/usr/bin/env bash
# Gaps in a looping tone at a real sound server's sinks under load, for the
# program's two outputs and the two minimal clients side by side in the same
# run: each plays into a null sink of its own, recorded from its monitor.
#
#   bench/gaps.sh [--seconds S] [--cores LIST] [--realtime yes|no]
#
# The sound server, both programs (each on a private X server), both
# minimal clients and one busy nice-0 loop per core of LIST (default
# "13,14") all run pinned to LIST, so that only those cores are loaded on a
# shared machine. --realtime no starts the server without real-time
# scheduling or raised priority (a desktop without rtkit); the default lets
# it take real-time scheduling, as root or rtkit gives it. Prints, for each
# player, "gaps N total_ms T longest_ms L span_s S", then where the
# program's latency target settled. Builds nothing; needs Xvfb, xdotool,
# pulseaudio, pactl, parec, sox.
set -uo pipefail

source "$(dirname "${BASH_SOURCE[0]}")/../scripts/lib/harness.sh"
use_build
seconds=600
cores=13,14
realtime=yes
while [ $# -gt 0 ]; do
  case "$1" in
    --seconds) seconds="$2"; shift 2 ;;
    --cores) cores="$2"; shift 2 ;;
    --realtime) realtime="$2"; shift 2 ;;
    *) echo "usage: $0 [--seconds S] [--cores LIST] [--realtime yes|no]" >&2; exit 2 ;;
  esac
done
for tool in "$jingler" "$pcm_scan" "$build/bench/minimal_pulse" "$build/bench/minimal_sdl"; do
  [ -x "$tool" ] || { echo "missing $tool: build first" >&2; exit 1; }
done
session_begin gaps
need sox parec pulseaudio pactl taskset
load_pids=()
stop_load() { for pid in "${load_pids[@]}"; do kill "$pid" 2>/dev/null; done; load_pids=(); }
trap 'stop_load; cleanup' EXIT
# Not a function: what is started in the background must be the process
# itself, so that its recorded pid is the one killed.
pin=(taskset -c "$cores")

echo "# $(date -u +%FT%TZ) $(git -C "$root" log -1 --format='%h %s' 2>/dev/null)"
echo "# cores $cores, real-time server: $realtime, load average $(cut -d' ' -f1-3 /proc/loadavg)"
rate=44100
players=(jingler_pulse jingler_sdl minimal_pulse minimal_sdl)

export HOME="$work" XDG_RUNTIME_DIR="$work" PULSE_RUNTIME_PATH="$work/pulse"
export PULSE_SERVER="unix:$work/native"
modules=()
for p in "${players[@]}"; do modules+=(-L "module-null-sink sink_name=$p rate=$rate channels=2"); done
"${pin[@]}" pulseaudio -n --daemonize=no --exit-idle-time=-1 --use-pid-file=false --disallow-exit \
  --disable-shm --log-target=stderr --realtime="$realtime" --high-priority="$realtime" \
  "${modules[@]}" -L "module-native-protocol-unix socket=$work/native auth-anonymous=1" \
  >>"$work/pulse.log" 2>&1 &
pulse_pid=$!
pids+=("$pulse_pid")
wait_until 10 pactl info >/dev/null 2>&1 || fail "no sound server"
server_scheduling() {
  echo "# server threads' policy/priority: $(for t in /proc/$pulse_pid/task/*; do awk '{print $41 "/" $18}' "$t/stat"; done | sort | uniq -c | paste -sd' ')"
}

"$pcm_scan" tone "$work/tone.raw" "$rate" 1 441
sox -t raw -r "$rate" -e signed -b 16 -c 1 "$work/tone.raw" "$work/TONE.WAV"
rec_pids=()
for p in "${players[@]}"; do
  parec -d "$p.monitor" --format=s16le --rate="$rate" --channels=1 --raw --latency-msec=20 >"$work/$p.raw" &
  rec_pids+=($!)
  pids+=($!)
done
sleep 1

printf '#!/bin/sh\nexec taskset -c %s %s "$@"\n' "$cores" "$jingler" >"$work/jingler-pinned"
chmod +x "$work/jingler-pinned"
# Each program on an X server of its own, 44 kHz stereo, looping the tone.
start_program() {
  local name="$1"
  start_x
  if [ "$name" = jingler_sdl ]; then export SDL_AUDIODRIVER=pulseaudio; else unset SDL_AUDIODRIVER; fi
  PULSE_SINK="$name" jingler="$work/jingler-pinned" start_jingler
  close_about_box
  main_window_geometry
  choose_mixer 2
  load_slot 0 "$work/TONE.WAV"
  click_loop_box 0
  focus_main
  xdotool key 1
  mv "$work/err.log" "$work/err-$name.log"
}
start_program jingler_pulse
start_program jingler_sdl
unset SDL_AUDIODRIVER
PULSE_SINK=minimal_pulse "${pin[@]}" "$build/bench/minimal_pulse" --loop "$work/tone.raw" 2>"$work/err-minimal_pulse.log" &
pids+=($!)
PULSE_SINK=minimal_sdl SDL_AUDIODRIVER=pulseaudio PULSE_LATENCY_MSEC=30 \
  "${pin[@]}" "$build/bench/minimal_sdl" --loop "$work/tone.raw" 2>"$work/err-minimal_sdl.log" &
pids+=($!)
sleep 2

for _ in $(seq "$(tr ',' '\n' <<<"$cores" | wc -l)"); do
  "${pin[@]}" bash -c 'while :; do :; done' &
  load_pids+=($!)
done
server_scheduling
sleep "$seconds"
stop_load
echo "# load average at the end $(cut -d' ' -f1-3 /proc/loadavg)"
sleep 1
kill "${rec_pids[@]}"
sleep 0.5
for p in "${players[@]}"; do
  "$pcm_scan" gaps "$work/$p.raw" "$rate" 800 >"$work/$p.gaps"
  printf '%-14s %s; at (s, ms):%s\n' "$p" "$(tail -n 1 "$work/$p.gaps")" \
    "$(awk '$1 == "gap" {printf " %s %s;", $2, $3}' "$work/$p.gaps" | head -c 300)"
done
echo "jingler_pulse latency target: $(grep -o 'keeps [0-9]* ms' "$work/err-jingler_pulse.log" | tail -n1 || true) (10 ms unless grown)"
grep -c "ran dry" "$work/err-jingler_pulse.log" | sed 's/^/jingler_pulse growth steps: /'
cat "$work/err-minimal_pulse.log"
exit 0
