#!/usr/bin/env bash
# Boards end to end, on a private X server with openbox and a private
# PulseAudio null sink: two slots given sounds through the slot editor,
# Config. > Save through the real save dialog, Exit; then `jingler
# show.jingler` starts with both slots, which play on their keys at the
# sink; a wave dragged from outside (X drag and drop) onto slot 3's play
# button takes slot 3 and plays on key 3; under the safety lock Config. >
# Load cannot be reached and a drop on slot 4 is refused; Exit asks to save
# the changed board, and the saved board holds the dropped slot.
#
#   boards-e2e.sh JINGLER XDND_DROP
# Exit code 77: Xvfb, openbox, PulseAudio, sox, parec or XDND_DROP (the
# drag source, tests/support/XdndDrop.cpp) are missing.
set -uo pipefail
jingler="$1"
xdnd_drop="${2:-}"
source "$(dirname "${BASH_SOURCE[0]}")/../../scripts/lib/harness.sh"
session_begin boards
need Xvfb xdotool sox parec openbox
[ -x "$xdnd_drop" ] || { echo "skipped: no drag source (xdnd_drop)"; exit $skip; }
start_x
start_wm openbox

start_sound

mkdir -p "$work/show/waves"
sox -n -r 22050 -c 1 -b 16 "$work/show/waves/low.wav" synth 0.6 sine 440 vol 0.5
sox -n -r 22050 -c 1 -b 16 "$work/show/waves/high.wav" synth 0.6 sine 1320 vol 0.5
sox -n -r 22050 -c 1 -b 16 "$work/show/waves/drop bell.wav" synth 0.6 sine 880 vol 0.5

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

# A drag from outside onto slot 3's play button (the middle of row 2):
# the slot takes the wave, its caption from the file name, and plays it.
drop_on_slot() {
  "$xdnd_drop" "$((main_x + 124))" "$((main_y + menu_h + 28 + 24 * $1))" "${@:2}"
}
drop_on_slot 2 "$work/moved/waves/drop bell.wav" || fail "the drop on slot 3 was not taken"
sleep 0.3
screenshot "$work/dropped.png"
expect_key_sounds 3

# A broken file dropped on the working slot 3: told once, and slot 3 still
# plays its old sound.
head -c 3000 /dev/urandom >"$work/moved/waves/broken.wav"
drop_on_slot 2 "$work/moved/waves/broken.wav" || fail "the drop of the broken file was not taken"
wait_until 5 window_named "Jingler - Wave File Not Loaded" || fail "the broken drop was not told"
xdotool key Return
wait_until 3 window_gone "Jingler - Wave File Not Loaded" || fail "the broken drop's box stays"
sleep 0.5
! window_named "Jingler - Wave File Not Loaded" || fail "the broken drop was told twice"
expect_key_sounds 3

# Under the lock the Config. menu, and so Load, is out of reach, and a drop
# is refused.
choose_form_safety
wait_until 3 caption_is "Jingler - show - locked" || fail "caption under the lock: $(main_caption)"
drop_on_slot 3 "$work/moved/waves/high.wav"
status=$?
# 3: the window refused the drag itself, so the pointer showed it.
[ "$status" = 3 ] || fail "the drag under the lock was not refused by the drag protocol (xdnd_drop: $status)"
sleep 0.5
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

# The drop changed the board: Exit asks, and Save (the first button) keeps
# slot 3 as dropped and slot 4 as it was.
choose_form_exit
wait_until 5 window_named Jingler || fail "Exit did not ask to save the changed board"
xdotool key Return
expect_clean_exit
board="$(cat "$work/moved/show.jingler")"
grep -q '"caption": "drop bell"' <<<"$board" || fail "slot 3's dropped caption is not in the board: $board"
grep -q '"wave": "waves/drop bell.wav"' <<<"$board" || fail "slot 3's dropped wave is not in the board: $board"
[ "$(grep -c '"wave": "waves/high.wav"' <<<"$board")" = 1 ] || fail "the drop under the lock reached slot 4: $board"
echo "ok: boards"
