#!/usr/bin/env bash
# Whether pre-listening costs the main output anything, through the real
# path: key press to the first sample at the main sink ("jtest", recorded
# by bench/key_to_sink), with and without a PFL playing on a second null
# sink ("phones") at the same time, in one run. Never run by the tests.
#
#   bench/pfl.sh [--presses N]
#
# Pin it to give both halves the same cores: taskset -c 0-3 bench/pfl.sh.
# The build is $JINGLER_BUILD, else build/ beside this folder.
set -uo pipefail

source "$(dirname "${BASH_SOURCE[0]}")/../scripts/lib/harness.sh"
use_build
key_to_sink="$build/bench/key_to_sink"
presses=30
[ "${1:-}" = --presses ] && presses="$2"
for tool in "$jingler" "$pcm_scan" "$key_to_sink"; do
  [ -x "$tool" ] || { echo "missing $tool: build first" >&2; exit 1; }
done
session_begin pfl-bench
need sox parec pactl xprop openbox
echo "# $(date -u +%FT%TZ) $(git -C "$root" log -1 --format='%h %s' 2>/dev/null)"
echo "# $(nproc) cores, cpus allowed $(taskset -pc $$ | awk '{print $NF}'), load average $(cut -d' ' -f1-3 /proc/loadavg)"

rate=44100
start_x
start_wm openbox
start_sound "rate=$rate channels=2"
pactl load-module module-null-sink sink_name=phones rate=$rate channels=2 >/dev/null || fail "no sink phones"
pacat --playback -d phones --raw --latency-msec=20 </dev/zero >/dev/null 2>&1 &
pids+=("$!")

# A 30 ms burst for the presses, a minute of tone for the PFL.
wave() { sox -t raw -r "$rate" -e signed -b 16 -c 1 "$work/$1.raw" "$work/$1.WAV"; }
"$pcm_scan" tone "$work/burst.raw" "$rate" 0.03 441 && wave burst
"$pcm_scan" tone "$work/long.raw" "$rate" 60 441 && wave long
printf '{"jingler_board": 1, "mixer": {"rate_khz": 44, "stereo": true}, "outputs": {"device": "", "cue_device": "phones"}, "slots": [{"slot": 1, "wave": "%s"}, {"slot": 3, "wave": "%s"}]}\n' \
  "$work/burst.WAV" "$work/long.WAV" >"$work/show.jingler"
start_jingler "$work/show.jingler"
close_about_box
wait_until 5 window_named "Jingler - show" || fail "the board did not load: $(cat "$work/err.log")"
main_window_geometry
focus_main
sleep 1

echo "## key press to the main sink, 44.1 kHz stereo, $presses presses each, 0.9 s apart (ms)"
printf '%-28s %s\n' "no PFL" "$("$key_to_sink" --apart-ms 900 "$presses" 1 | tail -n1)"
"$jingler" --send pfl 3 || fail "--send pfl 3 was refused"
sleep 0.5
pactl list sink-inputs | grep -q 'media.name = "Sound board"' || fail "no cue stream"
printf '%-28s %s\n' "a PFL playing on phones" "$("$key_to_sink" --apart-ms 900 "$presses" 1 | tail -n1)"
