#!/usr/bin/env bash
# End-to-end checks of the jingler program on a private X server (Xvfb) and,
# where one can be started, a private sound server with a null sink.
#
#   e2e.sh JINGLER CASE [SHOT.png]
#
# CASE:
#   no-display   without a display: exits at once, non-zero, one line on stderr
#   start-exit   About box first, then the main window; Return closes the
#                About box; "Form" > "Exit" ends the program with code 0
#   titles       every window's title, as the window manager and taskbar read
#                it (_NET_WM_NAME and WM_NAME), is its caption and no more
#   plays        a slot given a wave through its editor sounds on the sink
#                when its digit key is pressed; "Exit" while it loops ends
#                the program cleanly
# Exit code 77: the tools this case needs are missing (the test is skipped).
set -uo pipefail

jingler="$1"
case_name="$2"
shot="${3:-}"
skip=77

work="$(mktemp -d /tmp/jingler-e2e.XXXXXX)"
pids=()
cleanup() {
  for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null; done
  sleep 0.2
  for pid in "${pids[@]}"; do kill -KILL "$pid" 2>/dev/null; done
  for pid in "${pids[@]}"; do wait "$pid" 2>/dev/null; done
  rm -rf "$work"
}
trap cleanup EXIT

fail() { echo "FAIL: $*" >&2; exit 1; }
need() { for t in "$@"; do command -v "$t" >/dev/null || { echo "skipped: no $t"; exit $skip; }; done; }

# Polls `command...` every 0.1 s for up to $1 seconds.
wait_until() {
  local seconds="$1"; shift
  local tries=$((seconds * 10))
  while ((tries-- > 0)); do
    "$@" && return 0
    sleep 0.1
  done
  return 1
}

window_named() { xdotool search --onlyvisible --name "^$1\$" >/dev/null 2>&1; }
window_gone() { ! window_named "$1"; }
exited() { ! kill -0 "$1" 2>/dev/null; }

start_x() {
  need Xvfb xdotool
  exec 3>"$work/display"
  Xvfb -displayfd 3 -screen 0 800x600x24 -nolisten tcp >"$work/xvfb.log" 2>&1 &
  pids+=($!)
  exec 3>&-
  wait_until 10 test -s "$work/display" || fail "Xvfb did not start"
  export DISPLAY=":$(head -n1 "$work/display")"
  wait_until 5 xdotool getmouselocation >/dev/null 2>&1 || fail "no X server on $DISPLAY"
}

# A private PulseAudio daemon whose default sink is the null sink "jtest".
start_sound() {
  need pulseaudio pactl
  export HOME="$work" XDG_RUNTIME_DIR="$work" PULSE_RUNTIME_PATH="$work/pulse"
  export PULSE_SERVER="unix:$work/native"
  pulseaudio -n --daemonize=no --exit-idle-time=-1 --use-pid-file=false \
    --disallow-exit --disable-shm --log-target=stderr \
    -L "module-null-sink sink_name=jtest" \
    -L "module-native-protocol-unix socket=$work/native auth-anonymous=1" \
    >"$work/pulse.log" 2>&1 &
  pids+=($!)
  wait_until 10 pactl info >/dev/null 2>&1 || { echo "skipped: no sound server"; exit $skip; }
  pactl set-default-sink jtest
  export SDL_AUDIODRIVER=pulseaudio
}

start_jingler() {
  unset QT_QPA_PLATFORM
  "$jingler" >"$work/out.log" 2>"$work/err.log" &
  jingler_pid=$!
  pids+=("$jingler_pid")
}

# The main window's origin and the height of its menu bar, from the window's
# geometry: the client area is 265 design pixels high.
main_window_geometry() {
  local id
  id="$(xdotool search --onlyvisible --name '^Jingler$' | head -n1)"
  eval "$(xdotool getwindowgeometry --shell "$id")"
  main_id="$id"
  main_x="$X"
  main_y="$Y"
  menu_h=$((HEIGHT - 265))
}

# Clicks at client-area point (x, y) of the main window.
click_main() {
  xdotool mousemove "$((main_x + $1))" "$((main_y + menu_h + $2))" click 1
}

choose_form_exit() {
  xdotool mousemove "$((main_x + 18))" "$((main_y + menu_h / 2))" click 1
  sleep 0.3
  xdotool key Up Return
}

expect_clean_exit() {
  wait_until 2 window_gone Jingler || fail "the main window is still shown after Exit"
  local start=$(date +%s%N)
  wait_until 5 exited "$jingler_pid" || fail "jingler still runs after Exit"
  echo "ended $(( ($(date +%s%N) - start) / 1000000 )) ms after its window closed"
  wait "$jingler_pid"
  local code=$?
  [ "$code" -eq 0 ] || fail "exit code $code; stderr: $(cat "$work/err.log")"
}

close_about_box() {
  wait_until 10 window_named About || fail "no About box; stderr: $(cat "$work/err.log")"
  window_named Jingler || fail "the main window is not shown under the About box"
  [ -n "$shot" ] && command -v import >/dev/null && import -window root "$shot"
  xdotool key Return
  wait_until 3 window_gone About || fail "Return did not close the About box"
}

case "$case_name" in
  no-display)
    # No display named at all, and one named where no server listens.
    unused=77
    while [ -e "/tmp/.X11-unix/X$unused" ] || [ -e "/tmp/.X$unused-lock" ]; do unused=$((unused + 1)); done
    for display in "" ":$unused"; do
      start=$(date +%s%N)
      if [ -z "$display" ]; then
        env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM "$jingler" >"$work/out.log" 2>"$work/err.log"
      else
        env -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM DISPLAY="$display" "$jingler" >"$work/out.log" 2>"$work/err.log"
      fi
      code=$?
      elapsed_ms=$(( ($(date +%s%N) - start) / 1000000 ))
      what="DISPLAY='$display'"
      [ "$code" -ne 0 ] || fail "$what: exit code 0 without a display"
      [ "$(wc -l <"$work/err.log")" -eq 1 ] || fail "$what: stderr is not one line: $(cat "$work/err.log")"
      grep -qi display "$work/err.log" || fail "$what: stderr does not name the display: $(cat "$work/err.log")"
      [ "$elapsed_ms" -lt 3000 ] || fail "$what: took ${elapsed_ms} ms to give up"
    done
    ;;

  start-exit)
    start_x
    start_sound
    start_jingler
    close_about_box
    window_named Jingler || fail "no main window after the About box"
    main_window_geometry
    choose_form_exit
    expect_clean_exit
    ;;

  plays)
    need sox parec
    start_x
    start_sound
    sox -n -r 22050 -c 1 -b 16 "$work/TONE.WAV" synth 0.6 sine 440 vol 0.5
    start_jingler
    close_about_box
    main_window_geometry
    # Slot 1's edit button, then a double-click on the path panel.
    click_main 220 28
    wait_until 5 window_named "Edit Button Settings" || fail "no slot editor"
    editor="$(xdotool search --onlyvisible --name '^Edit Button Settings$' | head -n1)"
    eval "$(xdotool getwindowgeometry --shell "$editor")"
    xdotool mousemove "$((X + 160))" "$((Y + 24))" click --repeat 2 --delay 80 1
    wait_until 5 window_named "Load Wave File" || fail "no file dialog"
    sleep 0.6
    xdotool type --delay 5 "$work/TONE.WAV"
    xdotool key Return
    wait_until 5 window_gone "Load Wave File" || fail "the file dialog did not close"
    sleep 0.3
    # The editor's OK button.
    xdotool mousemove "$((X + 56))" "$((Y + 116))" click 1
    wait_until 5 window_gone "Edit Button Settings" || fail "OK did not close the editor"
    parec -d jtest.monitor --format=s16le --rate=22050 --channels=1 --raw >"$work/rec.raw" &
    rec_pid=$!
    pids+=("$rec_pid")
    sleep 0.5
    xdotool windowactivate --sync "$main_id" 2>/dev/null || xdotool windowfocus "$main_id"
    xdotool key 1
    sleep 1.2
    kill "$rec_pid"
    wait "$rec_pid" 2>/dev/null
    peak="$(sox -t raw -r 22050 -e signed -b 16 -c 1 "$work/rec.raw" -n stat 2>&1 |
            awk '/Maximum amplitude/ {print $3}')"
    awk -v p="$peak" 'BEGIN { exit !(p > 0.2) }' ||
      fail "no sound on the sink (peak ${peak:-none}); stderr: $(cat "$work/err.log")"
    echo "peak on the sink: $peak"
    # Exit while the slot loops: the window closes at once, the program ends.
    click_main 24 28
    xdotool key 1
    sleep 0.3
    choose_form_exit
    expect_clean_exit
    ;;

  titles)
    need xprop
    start_x
    start_sound
    start_jingler
    # Waits for the window captioned $1 and checks both title properties.
    expect_title() {
      wait_until 5 window_named "$1" || fail "no window \"$1\""
      local id props
      id="$(xdotool search --onlyvisible --name "^$1\$" | head -n1)"
      props="$(xprop -id "$id" _NET_WM_NAME WM_NAME)"
      grep -qxF "_NET_WM_NAME(UTF8_STRING) = \"$1\"" <<<"$props" || fail "title of \"$1\": $props"
      grep -qxF "WM_NAME(STRING) = \"$1\"" <<<"$props" || fail "title of \"$1\": $props"
    }
    expect_title About
    xdotool key Return
    expect_title Jingler
    main_window_geometry
    click_main 220 28
    expect_title "Edit Button Settings"
    editor="$(xdotool search --onlyvisible --name '^Edit Button Settings$' | head -n1)"
    eval "$(xdotool getwindowgeometry --shell "$editor")"
    xdotool mousemove "$((X + 160))" "$((Y + 84))" click 1
    expect_title CONFIRM
    xdotool key Escape
    wait_until 3 window_gone CONFIRM || fail "Esc did not close CONFIRM"
    xdotool mousemove "$((X + 160))" "$((Y + 24))" click --repeat 2 --delay 80 1
    expect_title "Load Wave File"
    sleep 0.3
    xdotool key Escape
    wait_until 3 window_gone "Load Wave File" || fail "Esc did not close the file dialog"
    sleep 0.3
    xdotool key Escape
    wait_until 3 window_gone "Edit Button Settings" || fail "Esc did not close the editor"
    # "Form" > "Mixer", then "Config." > "Mixer".
    xdotool mousemove "$((main_x + 18))" "$((main_y + menu_h / 2))" click 1
    sleep 0.3
    xdotool key Down Down Down Return
    expect_title "Mixer Version"
    xdotool key Return
    wait_until 3 window_gone "Mixer Version" || fail "Return did not close Mixer Version"
    xdotool mousemove "$((main_x + 60))" "$((main_y + menu_h / 2))" click 1
    sleep 0.3
    xdotool key Up Return
    expect_title "Mixer Settings"
    xdotool key Escape
    wait_until 3 window_gone "Mixer Settings" || fail "Esc did not close Mixer Settings"
    choose_form_exit
    expect_clean_exit
    ;;

  *)
    fail "unknown case $case_name"
    ;;
esac
echo "ok: $case_name"
