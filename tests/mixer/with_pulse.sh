#!/usr/bin/env bash
# Runs a command beside a private PulseAudio server with a null sink, as
# the outputs' tests need: PULSE_SERVER points at it and
# JINGLER_TEST_PULSE_PID names it, so that a test may stop and resume it.
# Exit code 77 when no server can be started (the test is skipped).
set -uo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/../../scripts/lib/harness.sh"
session_begin mixer-pulse
start_sound
export JINGLER_TEST_PULSE_PID="$pulse_pid"
"$@"
code=$?
kill -CONT "$pulse_pid" 2>/dev/null
exit "$code"
