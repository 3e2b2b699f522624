#!/usr/bin/env bash
# Makes docs/main-window.png from the real program: on a private Xvfb, three
# slots are given waves through the slot editor, slot 2 is set looping and
# played (its loop box turns green), and the main window is captured, drawn
# at twice its size (QT_SCALE_FACTOR) for software centres' screens.
#   docs/make_screenshot.sh BUILD_DIR
# Needs Xvfb, xdotool, sox and ImageMagick's import.
set -euo pipefail
jingler="$1/app/jingler"
out="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)/main-window.png"
work="$(mktemp -d /tmp/jingler-shot.XXXXXX)"
pids=()
trap 'for p in "${pids[@]}"; do kill "$p" 2>/dev/null || true; done; rm -rf "$work"' EXIT

exec 3>"$work/display"
Xvfb -displayfd 3 -screen 0 1280x960x24 -nolisten tcp >/dev/null 2>&1 &
pids+=($!)
exec 3>&-
until [ -s "$work/display" ]; do sleep 0.1; done
export DISPLAY=":$(head -n1 "$work/display")" SDL_AUDIODRIVER=dummy QT_SCALE_FACTOR=2
s=2  # design pixels to screen pixels
unset QT_QPA_PLATFORM WAYLAND_DISPLAY

for name in Applause Doorbell Thunder; do
  sox -n -r 22050 -c 1 -b 16 "$work/$name.wav" synth 30 sine 440 vol 0.1
done
"$jingler" >/dev/null 2>&1 &
pids+=($!)
until xdotool search --onlyvisible --name '^About$' >/dev/null 2>&1; do sleep 0.1; done
xdotool key Return
sleep 0.5
main="$(xdotool search --onlyvisible --name '^Jingler$' | head -n1)"
eval "$(xdotool getwindowgeometry --shell "$main")"
mx=$X my=$Y menu_h=$((HEIGHT - 265 * s))

row=0
for name in Applause Doorbell Thunder; do
  xdotool mousemove $((mx + 220 * s)) $((my + menu_h + (28 + 24 * row) * s)) click 1
  sleep 0.6
  editor="$(xdotool search --onlyvisible --name '^Edit Button Settings$' | head -n1)"
  eval "$(xdotool getwindowgeometry --shell "$editor")"
  xdotool mousemove $((X + 160 * s)) $((Y + 24 * s)) click --repeat 2 --delay 80 1
  sleep 1
  xdotool type --delay 5 "$work/$name.wav"
  xdotool key Return
  sleep 0.6
  xdotool mousemove $((X + 56 * s)) $((Y + 116 * s)) click 1
  sleep 0.6
  row=$((row + 1))
done
# Slot 2 loops: its loop box, then its key.
xdotool mousemove $((mx + 24 * s)) $((my + menu_h + (28 + 24) * s)) click 1
xdotool windowactivate --sync "$main" 2>/dev/null || true
xdotool key 2
xdotool mousemove $((mx + 300 * s)) $((my + 300 * s))
sleep 0.5
import -window "$main" "$out"
echo "wrote $out"
