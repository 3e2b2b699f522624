# Drives the jingler program on a private X server (Xvfb) and a private sound
# server with a null sink, for the end-to-end tests and the benchmarks.
# Source it with `jingler` set to the program; it makes $work, a scratch
# directory removed on exit with every process started through it.
#
# Exit code 77 from `need` and `start_sound`: the tools are missing (a test
# that gets it is skipped).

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

# A private PulseAudio daemon whose default sink is the null sink "jtest",
# made with the module arguments given (e.g. "rate=11025 channels=1"). It
# can be started again after it was killed: the socket stays the same.
start_sound() {
  need pulseaudio pactl
  sink_args="${1:-${sink_args:-}}"
  export HOME="$work" XDG_RUNTIME_DIR="$work" PULSE_RUNTIME_PATH="$work/pulse"
  export PULSE_SERVER="unix:$work/native"
  pulseaudio -n --daemonize=no --exit-idle-time=-1 --use-pid-file=false \
    --disallow-exit --disable-shm --log-target=stderr \
    -L "module-null-sink sink_name=jtest $sink_args" \
    -L "module-native-protocol-unix socket=$work/native auth-anonymous=1" \
    >>"$work/pulse.log" 2>&1 &
  pulse_pid=$!
  pids+=("$pulse_pid")
  wait_until 10 pactl info >/dev/null 2>&1 || { echo "skipped: no sound server"; exit $skip; }
  pactl set-default-sink jtest
  # A silent client stream keeps the sink's clock running in short blocks,
  # as a desktop's other streams do: a sink with no client sleeps up to 2 s
  # at a time, and a stream or a recording started then begins late.
  pacat --playback -d jtest --raw --latency-msec=20 </dev/zero >/dev/null 2>&1 &
  silent_pid=$!
  pids+=("$silent_pid")
  # The program's own PulseAudio output, or with e2e_output=sdl its SDL
  # fallback on SDL's PulseAudio driver.
  if [ "${e2e_output:-pulse}" = sdl ]; then export SDL_AUDIODRIVER=pulseaudio; else unset SDL_AUDIODRIVER; fi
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
  id="$(xdotool search --onlyvisible --name '^Jingler' | head -n1)"
  eval "$(xdotool getwindowgeometry --shell "$id")"
  main_id="$id"
  main_x="$X"
  main_y="$Y"
  menu_h=$((HEIGHT - 265))
}

# The main window's caption, as the window system has it.
main_caption() { xprop -id "$main_id" WM_NAME 2>/dev/null | sed -n 's/^WM_NAME([A-Z_]*) = "\(.*\)"$/\1/p'; }
caption_is() { [ "$(main_caption)" = "$1" ]; }

# Clicks at client-area point (x, y) of the main window.
click_main() {
  xdotool mousemove "$((main_x + $1))" "$((main_y + menu_h + $2))" click 1
}

focus_main() {
  xdotool windowactivate --sync "$main_id" 2>/dev/null || xdotool windowfocus "$main_id"
}

# Opens menu `1` (0 "Form", 1 "Config.") and chooses its last item.
choose_last_item() {
  xdotool mousemove "$((main_x + 18))" "$((main_y + menu_h / 2))" click 1
  sleep 0.3
  (($1 > 0)) && xdotool key Right
  xdotool key Up Return
}
choose_form_exit() { choose_last_item 0; }
# "Form" > "Safety", the first item.
choose_form_safety() {
  xdotool mousemove "$((main_x + 18))" "$((main_y + menu_h / 2))" click 1
  sleep 0.3
  xdotool key Down Return
}

# Slot $1's (0-7) loop box, play button and edit button.
click_loop_box() { click_main 24 $((28 + 24 * $1)); }
click_play() { click_main 124 $((28 + 24 * $1)); }

# Gives slot $1 (0-7) the wave $2 through the slot editor and its file dialog.
load_slot() {
  click_main 220 $((28 + 24 * $1))
  wait_until 5 window_named "Edit Button Settings" || fail "no slot editor"
  local editor
  editor="$(xdotool search --onlyvisible --name '^Edit Button Settings$' | head -n1)"
  eval "$(xdotool getwindowgeometry --shell "$editor")"
  xdotool mousemove "$((X + 160))" "$((Y + 24))" click --repeat 2 --delay 80 1
  wait_until 5 window_named "Load Wave File" || fail "no file dialog"
  sleep 0.6
  xdotool type --delay 5 "$2"
  xdotool key Return
  wait_until 5 window_gone "Load Wave File" || fail "the file dialog did not close"
  # Under a sanitizer or a loaded machine the editor may take a while to
  # take input again once the file dialog has gone: a click that found it
  # not yet ready is given once more.
  local try
  for try in 1 2; do
    sleep 0.5
    xdotool mousemove "$((X + 56))" "$((Y + 116))" click 1
    wait_until 4 window_gone "Edit Button Settings" && return 0
  done
  fail "OK did not close the editor"
}

# "Config." > "Mixer": rate item $1 (0 11 kHz, 1 22 kHz, 2 44 kHz); OK.
choose_mixer() {
  choose_last_item 1
  wait_until 5 window_named "Mixer Settings" || fail "no mixer settings dialog"
  local box
  box="$(xdotool search --onlyvisible --name '^Mixer Settings$' | head -n1)"
  eval "$(xdotool getwindowgeometry --shell "$box")"
  xdotool mousemove "$((X + 30 + 72 * $1))" "$((Y + 24))" click 1
  sleep 0.2
  xdotool mousemove "$((X + 60))" "$((Y + 84))" click 1
  wait_until 5 window_gone "Mixer Settings" || fail "OK did not close the mixer settings"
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
  xdotool key Return
  wait_until 3 window_gone About || fail "Return did not close the About box"
}
