#!/usr/bin/env bash
# Screenshots of the whole screen under a real window manager (openbox):
# the main window with three slots sounding (slot 1 once, slot 2 looping,
# slot 3 in the timed loop), slot 3 between its timed passes, the window
# under the safety lock, before and after a refused close; then a second run
# with no sound server: the window without sound output, and so under the
# lock as well.
#   docs/make_state_shots.sh BUILD_DIR [OUT_DIR]
# OUT_DIR defaults to docs/. Needs Xvfb, xdotool, openbox, sox, PulseAudio
# and ImageMagick's import.
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
jingler="$1/app/jingler"
out="${2:-$here}"
source "$here/../scripts/lib/harness.sh"
session_begin states
need sox import wmctrl

x_screen=640x480x24
start_x -noreset
start_wm openbox --sm-disable
start_sound

sox -n -r 22050 -c 1 -b 16 "$work/Applause.wav" synth 20 sine 440 vol 0.05
sox -n -r 22050 -c 1 -b 16 "$work/Doorbell.wav" synth 3 sine 660 vol 0.05
sox -n -r 22050 -c 1 -b 16 "$work/Thunder.wav" synth 1.5 sine 220 vol 0.05
start_jingler
close_about_box
main_window_geometry
load_slots "$work/Applause.wav" "$work/Doorbell.wav" "$work/Thunder.wav"
# Slot 2 loops; slot 3 is the timed slot with a pause of 2.1 s (typing its
# digit into the box also plays it once, as a digit key does everywhere).
click_loop_box 1
click_main 118 228
xdotool key Home shift+End 3
for _ in 1 2; do click_main 168 220; done
sleep 2
focus_main
xdotool mousemove 0 0
xdotool key 1 2 3
sleep 0.8
screenshot "$out/sounding.png"
echo "wrote $out/sounding.png"
# Slot 3's pass has ended: its pause counts down.
sleep 1.3
screenshot "$out/timed-pause.png"
echo "wrote $out/timed-pause.png"

choose_form_safety
sleep 0.5
screenshot "$out/locked.png"
echo "wrote $out/locked.png"
wmctrl -i -c "$main_id"
sleep 0.5
screenshot "$out/locked-close-refused.png"
echo "wrote $out/locked-close-refused.png"

# The second run: no server where the sound clients look for one.
choose_form_safety
sleep 0.3
choose_form_exit
wait_until 5 exited "$jingler_pid" || fail "the first run did not end"
export PULSE_SERVER="unix:$work/no-server"
unset SDL_AUDIODRIVER
start_jingler
# The caption is not "Jingler" alone, as close_about_box wants.
wait_until 10 window_named About || fail "no About box"
xdotool key Return
wait_until 3 window_gone About || fail "Return did not close the About box"
main_window_geometry
wait_until 3 caption_is "Jingler - no sound output" || fail "caption '$(main_caption)' with no server"
xdotool mousemove 0 0
sleep 0.5
screenshot "$out/no-sound-output.png"
echo "wrote $out/no-sound-output.png"
choose_form_safety
sleep 0.5
screenshot "$out/no-sound-output-locked.png"
echo "wrote $out/no-sound-output-locked.png"
