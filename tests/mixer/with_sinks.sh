#!/usr/bin/env bash
# Runs a command beside a private PulseAudio server that holds, besides its
# default null sink "jtest", two more null sinks, "house" and "phones", each
# at 22050 Hz mono 16-bit so that what a test plays there reaches their
# monitors sample for sample, and each with a silent stream keeping its
# clock running. JINGLER_TEST_PULSE_PID names the server.
# Exit code 77 when no server can be started (the test is skipped).
set -uo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/../../scripts/lib/harness.sh"
keeper_on() { pactl list sink-inputs 2>/dev/null | grep -q "media.name = \"keeper-$1\""; }
session_begin mixer-sinks
start_sound
export JINGLER_TEST_PULSE_PID="$pulse_pid"
for sink in house phones; do
  pactl load-module module-null-sink sink_name="$sink" rate=22050 channels=1 format=s16le \
    "sink_properties=device.description=${sink^}" >/dev/null || fail "no sink $sink"
  # Suspended while the keeper connects, the sink starts its clock over in
  # the keeper's short blocks (see start_keeper).
  pactl suspend-sink "$sink" 1
  pacat --playback -d "$sink" --raw --format=s16le --rate=22050 --channels=1 --latency-msec=20 \
    --client-name=jingler-keeper --stream-name="keeper-$sink" </dev/zero >>"$work/keeper.log" 2>&1 &
  pids+=("$!")
  wait_until 5 keeper_on "$sink" || fail "the keeper of $sink did not connect"
  pactl suspend-sink "$sink" 0
done
"$@"
code=$?
kill -CONT "$pulse_pid" 2>/dev/null
exit "$code"
