#!/usr/bin/env bash
# Boards end to end, on a private X server with openbox and a private
# PulseAudio null sink: two slots given sounds through the slot editor,
# Config. > Save through the real save dialog, Exit; then `jingler
# show.jingler` starts with both slots, which play on their keys at the
# sink; under the safety lock Config. > Load cannot be reached.
#
#   boards-e2e.sh JINGLER
# Exit code 77: Xvfb, openbox, PulseAudio, sox or parec are missing.
set -uo pipefail
jingler="$1"
source "$(dirname "${BASH_SOURCE[0]}")/../support/harness.sh"
session_begin boards
need Xvfb xdotool sox parec
start_x

start_sound

mkdir -p "$work/show/waves"
sox -n -r 22050 -c 1 -b 16 "$work/show/waves/low.wav" synth 0.6 sine 440 vol 0.5
sox -n -r 22050 -c 1 -b 16 "$work/show/waves/high.wav" synth 0.6 sine 1320 vol 0.5

# "Config." (the second menu), its item N from the top.
choose_config_item() {
  open_menu_bar
  xdotool key Right
  local k
  # After Right the first item is already highlighted.
  for ((k = 1; k < $1; k++)); do xdotool key Down; done
  xdotool key Return
}

# Key $1 at the sink: its recording's peak must show a sound.
expect_key_sounds() {
  start_recording "key$1" 22050
  sleep 0.3
  focus_main
  xdotool key "$1"
  sleep 1.0
  stop_recording
  local peak
  peak="$(peak_of "$work/key$1.raw" 22050)"
  awk -v p="$peak" 'BEGIN { exit !(p > 0.2) }' || fail "key $1: no sound at the sink (peak ${peak:-none})"
  echo "key $1: peak $peak at the sink"
}

start_jingler
close_about_box
main_window_geometry
load_slot 0 "$work/show/waves/low.wav"
load_slot 1 "$work/show/waves/high.wav"
choose_config_item 2
wait_until 5 window_named "Save Board" || fail "no save dialog"
sleep 0.6
xdotool type --delay 5 "$work/show/show"
xdotool key Return
wait_until 5 window_gone "Save Board" || fail "the save dialog did not close"
wait_until 5 test -f "$work/show/show.jingler" || fail "no board written"
wait_until 3 caption_is "Jingler - show" || fail "caption after the save: $(main_caption)"
grep -q '"wave": "waves/low.wav"' "$work/show/show.jingler" || fail "slot 1 is not kept relative: $(cat "$work/show/show.jingler")"
screenshot "$work/saved.png"
choose_form_exit
expect_clean_exit

# The show folder moves; the board still finds its waves.
mv "$work/show" "$work/moved"
start_jingler "$work/moved/show.jingler"
close_about_box
main_window_geometry
wait_until 5 caption_is "Jingler - show" || fail "caption with the board: $(main_caption)"
expect_key_sounds 1
expect_key_sounds 2

# Under the lock the Config. menu, and so Load, is out of reach.
choose_form_safety
sleep 0.3
choose_config_item 1
sleep 1
window_gone "Load Board" || fail "Load Board opened under the safety lock"
[ -n "${JINGLER_SCREENSHOT:-}" ] && screenshot "$JINGLER_SCREENSHOT"
# The keys went past the greyed "Config." to "Help" > "About": close it.
if window_named About; then xdotool key Return; fi
wait_until 3 window_gone About || fail "About stays open"
choose_form_safety
sleep 0.3
[ -n "${JINGLER_SCREENSHOT:-}" ] && screenshot "${JINGLER_SCREENSHOT%.png}-unlocked.png"
choose_form_exit
expect_clean_exit
echo "ok: boards"
