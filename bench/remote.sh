#!/usr/bin/env bash
# Remote control through the real path: the jingler program on a private X
# server playing into a private PulseAudio null sink (a silent client stream
# keeps the sink's clock running, as a desktop's other streams do),
# recorded from the sink's monitor. Never run by the tests.
#
#   bench/remote.sh [--trials N] [--flood RATE]
#
# Measures, in one run (see bench/RemoteToSink.cpp): `/jingler/play` over
# OSC against the digit key, each to the first sample at the sink, N trials
# alternating (default 60); then the key press while RATE OSC packets a
# second (default 10000) arrive, against the key press without them. Also
# the program's CPU over the flood phase, from /proc. Builds nothing: the
# build is $JINGLER_BUILD, else build/ beside this folder. Takes about a
# minute.
set -uo pipefail

source "$(dirname "${BASH_SOURCE[0]}")/../scripts/lib/harness.sh"
use_build
remote_to_sink="$build/bench/remote_to_sink"
trials=60
flood=10000
while [ $# -gt 0 ]; do
  case "$1" in
    --trials) trials="$2"; shift 2 ;;
    --flood) flood="$2"; shift 2 ;;
    *) echo "usage: $0 [--trials N] [--flood RATE]" >&2; exit 2 ;;
  esac
done
for tool in "$jingler" "$pcm_scan" "$remote_to_sink"; do
  [ -x "$tool" ] || { echo "missing $tool: build first" >&2; exit 1; }
done
session_begin bench-remote
need sox parec python3

echo "# $(date -u +%FT%TZ) $(git -C "$root" log -1 --format='%h %s' 2>/dev/null)"
echo "# $(nproc) cores, load average $(cut -d' ' -f1-3 /proc/loadavg)"
rate=44100
start_x
# start_sound also starts the silent keeper stream on the sink.
start_sound "rate=$rate channels=2"
pactl list sink-inputs | grep -q 'application.name = "jingler-keeper"' || fail "no silent client stream on the sink"
"$pcm_scan" tone "$work/burst.raw" "$rate" 0.03 441
sox -t raw -r "$rate" -e signed -b 16 -c 1 "$work/burst.raw" "$work/burst.WAV"
port="$(python3 -c 'import socket; s=socket.socket(socket.AF_INET, socket.SOCK_DGRAM); s.bind(("127.0.0.1",0)); print(s.getsockname()[1])')"
start_jingler --osc-port "$port"
close_about_box
main_window_geometry
load_slot 0 "$work/burst.WAV"
choose_mixer 2
focus_main
sleep 1

ticks_of() { awk '{print $14 + $15}' "/proc/$1/stat"; }
j0=$(ticks_of "$jingler_pid"); t0=$(date +%s%N)
"$remote_to_sink" "$trials" 1 "$port" 1 "$flood" >"$work/trials.txt"
j1=$(ticks_of "$jingler_pid"); t1=$(date +%s%N)
grep -v '^trial' "$work/trials.txt"
awk -v dt=$(( t1 - t0 )) -v hz="$(getconf CLK_TCK)" -v j=$((j1 - j0)) \
  'BEGIN { printf "jingler CPU over the whole run (both phases): %.1f %%\n", 100 * j / hz / (dt / 1e9) }'
sleep 1
grep ignored "$work/err.log" | head -3
kill -0 "$jingler_pid" || fail "the program ended during the run"
