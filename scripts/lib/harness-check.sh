#!/usr/bin/env bash
# The shell library's sound server keeps its sink's clock running from the
# start: a recording begun right after start_sound holds what was played
# 0.3 s into it 0.3 s in. Without the keeper stream the null sink sleeps
# through its first block of up to 2 s, and the recording begins only when
# it wakes, after the sound has started: every onset measured from such a
# recording comes out early.
#
#   harness-check.sh PCM_SCAN
# Exit code 77: PulseAudio, parec, paplay or sox are missing.
set -uo pipefail
pcm_scan="$1"
source "$(dirname "${BASH_SOURCE[0]}")/harness.sh"
session_begin harness
need sox paplay parec
rate=11025
start_sound "rate=$rate channels=1"
start_recording rec "$rate"
sox -n -r "$rate" -c 1 -b 16 "$work/tone.wav" synth 0.5 sine 440 vol 0.8
sleep 0.3
paplay -d jtest "$work/tone.wav" &
pids+=($!)
sleep 1.5
stop_recording
onset_ms=$(( $("$pcm_scan" onset "$work/rec.raw" 1000) * 1000 / rate ))
echo "played 300 ms into the recording, heard at $onset_ms ms"
[ "$onset_ms" -ge 200 ] || fail "the recording began late: the tone is at $onset_ms ms, not about 300"
[ "$onset_ms" -le 900 ] || fail "the tone came $onset_ms ms into the recording, not about 300"
echo "ok: the sink's clock runs from the start"
