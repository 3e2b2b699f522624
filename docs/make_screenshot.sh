#!/usr/bin/env bash
# Makes docs/main-window.png from the real program: on a private Xvfb, three
# slots are given waves through the slot editor, slot 2 is set looping and
# played (its loop box turns green), and the main window is captured, drawn
# at twice its size (QT_SCALE_FACTOR) for software centres' screens.
#   docs/make_screenshot.sh BUILD_DIR
# Needs Xvfb, xdotool, sox and ImageMagick's import.
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
jingler="$1/app/jingler"
out="$here/main-window.png"
source "$here/../scripts/lib/harness.sh"
session_begin shot
need sox import

x_screen=1280x960x24
ui_scale=2  # design pixels to screen pixels
start_x
export SDL_AUDIODRIVER=dummy QT_SCALE_FACTOR=$ui_scale

for name in Applause Doorbell Thunder; do
  sox -n -r 22050 -c 1 -b 16 "$work/$name.wav" synth 30 sine 440 vol 0.1
done
start_jingler
close_about_box
main_window_geometry
load_slots "$work/Applause.wav" "$work/Doorbell.wav" "$work/Thunder.wav"
# Slot 2 loops: its loop box, then its key.
click_loop_box 1
focus_main
xdotool key 2
xdotool mousemove $((main_x + 300 * ui_scale)) $((main_y + 300 * ui_scale))
sleep 0.5
screenshot "$out" "$main_id"
echo "wrote $out"
