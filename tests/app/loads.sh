#!/usr/bin/env bash
# End to end, on a private X server and sound server: a long wave loading in
# the background never holds the window.
#
#   loads.sh JINGLER PCM_SCAN
#
# The program runs on one core. A 2 GB WAV (sparse, 96 kHz stereo float:
# every frame is decoded, the disk reads nothing) is given to slot 5 through
# its editor. While it loads:
# the editor has closed, slot 5 shows that it loads (a screenshot is kept in
# $JINGLER_E2E_SHOTS when that names a folder), slot 1's key sounds at the
# sink; a second edit of slot 5 starts the load again, and SIGTERM then ends
# the run with status 0, no load thread holding it. Exit code 77: tools missing.
set -uo pipefail

jingler="$1"
pcm_scan="$2"
source "$(dirname "${BASH_SOURCE[0]}")/session.sh"
need sox parec python3

rate=11025
free_gb="$(df -BG --output=avail "$work" | tail -n1 | tr -dc 0-9)"
[ "$free_gb" -ge 4 ] || { echo "skipped: only ${free_gb} GB free for the sparse file"; exit 77; }
big="$work/long.wav"
python3 "$(dirname "${BASH_SOURCE[0]}")/../support/long_wav.py" "$big" 2 || fail "cannot write $big"
sox -D -n -r "$rate" -c 1 -b 16 "$work/TONE.WAV" synth 0.6 sine 440 vol 0.5

start_x
start_sound "rate=$rate channels=1"
start_jingler
# On one core, so that the load lasts through the checks on a fast machine
# too, and competes with the window and the audio for that core.
taskset -a -pc "$(python3 -c 'import os; print(min(os.sched_getaffinity(0)))')" "$jingler_pid" >/dev/null
close_about_box
main_window_geometry
load_slot 0 "$work/TONE.WAV"
# The mixer names its load threads.
loading() { grep -qx jingler-load /proc/"$jingler_pid"/task/*/comm 2>/dev/null; }

load_slot 4 "$work/long.wav"
loading || fail "the editor closed, but no load runs"
# Screenshots for a person to look at: at once, and a second later with the
# pointer resting on the slot (its tooltip, and the progress bar that a load
# of more than half a second shows).
keep_shot() {
  screenshot "$work/$1"
  if [ -n "${JINGLER_E2E_SHOTS:-}" ] && [ -d "$JINGLER_E2E_SHOTS" ]; then cp "$work/$1" "$JINGLER_E2E_SHOTS/"; fi
}
keep_shot loading.png

start_recording rec "$rate"
sleep 0.3
focus_main
xdotool key 1
sleep 0.8
stop_recording
loading || fail "the load ended before the other slot's sound was checked: this check needs a longer load"
peak="$(peak_of "$work/rec.raw" "$rate")"
awk -v p="$peak" 'BEGIN { exit !(p > 0.2) }' ||
  fail "slot 1 did not sound while slot 5 loaded (peak ${peak:-none}); stderr: $(cat "$work/err.log")"
echo "slot 1 sounded during the load, peak $peak"
xdotool mousemove "$((main_x + 124))" "$((main_y + menu_h + 28 + 24 * 4))"
sleep 1
keep_shot loading-later.png

load_slot 4 "$work/long.wav"
loading || fail "the second edit left no load running"
start=$(date +%s%N)
kill -TERM "$jingler_pid"
wait_until 5 exited "$jingler_pid" || fail "SIGTERM during a load: jingler still runs"
echo "SIGTERM during a load: ended after $(( ($(date +%s%N) - start) / 1000000 )) ms"
wait "$jingler_pid"
code=$?
[ "$code" -eq 0 ] || fail "SIGTERM during a load: exit code $code; stderr: $(cat "$work/err.log")"
echo "ok: loads"
