#!/usr/bin/env bash
# With no sound server and no sound card, the program's stderr holds its own
# lines only ("jingler: ..."), one per problem; the libraries' chatter (ALSA
# probing, Qt's warnings) comes through only with JINGLER_DEBUG=1.
#
#   stderr.sh JINGLER
# Exit code 77: the tools are missing (the test is skipped).
set -uo pipefail

jingler="$1"
source "$(dirname "${BASH_SOURCE[0]}")/session.sh"

start_x
# No server where the sound clients look for one, no runtime folder for Qt.
export PULSE_SERVER="unix:$work/no-server"
unset SDL_AUDIODRIVER XDG_RUNTIME_DIR

run_once() {  # $1: the value of JINGLER_DEBUG, or "" for none
  if [ -n "$1" ]; then export JINGLER_DEBUG="$1"; else unset JINGLER_DEBUG; fi
  start_jingler
  # The caption says "no sound output": the harness's About check wants
  # "Jingler" alone, so the box is closed here.
  wait_until 10 window_named About || fail "no About box; stderr: $(cat "$work/err.log")"
  xdotool key Return
  wait_until 3 window_gone About || fail "Return did not close the About box"
  sleep 1
  main_window_geometry
  choose_form_exit
  wait_until 5 exited "$jingler_pid" || fail "the program did not end"
}

run_once ""
[ -s "$work/err.log" ] || fail "no line at all about the missing sound output"
if grep -v '^jingler: ' "$work/err.log" >/dev/null; then
  fail "stderr holds lines not of the program's own: $(grep -v '^jingler: ' "$work/err.log" | head -3)"
fi
echo "stderr without JINGLER_DEBUG ($(wc -l <"$work/err.log") lines):"
cat "$work/err.log"
own="$(wc -l <"$work/err.log")"

run_once 1
echo "with JINGLER_DEBUG=1: $(wc -l <"$work/err.log") lines, $(grep -vc '^jingler: ' "$work/err.log") of the libraries"
[ "$(wc -l <"$work/err.log")" -gt "$own" ] || fail "JINGLER_DEBUG=1 let no library line through"
exit 0
