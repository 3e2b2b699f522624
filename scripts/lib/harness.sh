# The shell library of the set-up, the end-to-end tests, the install tests,
# the benches, the docs and fuzzing: a scratch folder whose processes end
# with the script, a private X server and window manager, a private sound
# server whose null sink is kept running, a recorder on the sink, and the
# moves that drive the jingler program's windows. Sourcing it only defines;
# `session_begin` starts a session. Works under `set -u` and `set -e` alike.
#
# Exit code 77 ($skip), from `need` and `start_sound`: the tools are missing
# (a ctest test that gets it is skipped).
#
# Variables read: jingler (the program, for start_jingler); ui_scale (screen
# pixels per design pixel, default 1); x_screen (Xvfb's screen, default
# 800x600x24); sink_args (the null sink's module arguments).
# Variables set: work, pids, xvfb_pid, wm_pid, pulse_pid, keeper_pid,
# rec_pid, jingler_pid, main_id, main_x, main_y, menu_h; root, build,
# jingler and pcm_scan from `use_build`.

skip=77
pids=()

fail() { echo "FAIL: $*" >&2; exit 1; }

# For the scripts run by hand from a checkout (the benchmarks): sets root
# (the checkout this harness is in), build ($JINGLER_BUILD, else build/ in
# it), and the program and the PCM scanner in that build.
use_build() {
  root="$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)"
  build="${JINGLER_BUILD:-$root/build}"
  jingler="$build/app/jingler"
  pcm_scan="$build/tests/support/pcm_scan"
}
need() {
  local t
  for t in "$@"; do command -v "$t" >/dev/null || { echo "skipped: no $t"; exit $skip; }; done
}

# Makes $work, a scratch folder under /tmp named after $1, and ends every
# process in $pids and removes the folder when the script exits.
session_begin() {
  work="$(mktemp -d "/tmp/jingler-${1:-session}.XXXXXX")"
  pids=()
  trap cleanup EXIT
}

# Ends what the session started: TERM, a moment, then KILL.
cleanup() {
  local pid
  for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done
  sleep 0.2
  for pid in "${pids[@]}"; do kill -KILL "$pid" 2>/dev/null || true; done
  for pid in "${pids[@]}"; do wait "$pid" 2>/dev/null || true; done
  [ -z "${work:-}" ] || rm -rf "$work"
}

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

exited() { ! kill -0 "$1" 2>/dev/null; }

# Whether program $1 is built with AddressSanitizer: GCC links its runtime
# as a shared library, clang into the program, and either way the program
# holds the runtime's entry point.
built_with_asan() { grep -aq __asan_init "$1"; }

# Installs the Debian packages named that are not installed yet (apt-get
# update first; through sudo unless root).
install_missing() {
  local p missing=()
  for p in "$@"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
  done
  [ "${#missing[@]}" -gt 0 ] || return 0
  echo "Installing: ${missing[*]}"
  local sudo_cmd=()
  if [ "$(id -u)" -ne 0 ]; then sudo_cmd=(sudo); fi
  "${sudo_cmd[@]}" apt-get update -qq
  DEBIAN_FRONTEND=noninteractive "${sudo_cmd[@]}" apt-get install -y -qq "${missing[@]}"
}

# ---- the X server and the window manager

# Starts Xvfb on a display of its own choosing (-displayfd, so that parallel
# runs never collide), with $x_screen and any further Xvfb options given;
# exports DISPLAY, and unsets WAYLAND_DISPLAY so that the program takes X.
start_x() {
  need Xvfb xdotool xwininfo
  exec 3>"$work/display"
  Xvfb -displayfd 3 -screen 0 "${x_screen:-800x600x24}" -nolisten tcp "$@" >"$work/xvfb.log" 2>&1 &
  xvfb_pid=$!
  pids+=("$xvfb_pid")
  exec 3>&-
  wait_until 10 test -s "$work/display" || fail "Xvfb did not start: $(tail -3 "$work/xvfb.log")"
  export DISPLAY=":$(head -n1 "$work/display")"
  unset WAYLAND_DISPLAY
  wait_until 5 xdotool getmouselocation >/dev/null 2>&1 || fail "no X server on $DISPLAY"
}

# Starts window manager $1 (openbox, fluxbox, xfwm4...) with any arguments
# given, its settings in $work, and waits until it has taken the screen. An
# X server resetting after its last client left refuses a manager that
# connects meanwhile, which then exits at once: it is started again, up to
# three times. (`start_x -noreset` avoids the reset altogether.)
start_wm() {
  local wm="$1"; shift
  need "$wm" xprop
  local try tries
  for try in 1 2 3; do
    HOME="$work" XDG_CONFIG_HOME="$work/config" "$wm" "$@" >>"$work/wm.log" 2>&1 &
    wm_pid=$!
    pids+=("$wm_pid")
    for ((tries = 100; tries > 0; tries--)); do
      wm_running && return 0
      exited "$wm_pid" && break
      sleep 0.1
    done
  done
  fail "$wm did not take the screen: $(tail -3 "$work/wm.log")"
}
wm_running() { xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id'; }

# The ids of the visible windows whose title matches the regular expression
# $1, one a line; how many there are; whether one is shown.
window_ids() { xdotool search --onlyvisible --name "$1" 2>/dev/null; }
window_count() { window_ids "$1" | wc -l; }
window_named() { xdotool search --onlyvisible --name "^$1\$" >/dev/null 2>&1; }
window_gone() { ! window_named "$1"; }
# The first visible window titled exactly $1.
window_id() { window_ids "^$1\$" | head -n1; }
# Raises and focuses window $1 (where no window manager does it, by focus).
activate_window() { xdotool windowactivate --sync "$1" 2>/dev/null || xdotool windowfocus "$1"; }
# The title of window $1, as the window system has it.
window_title() { xprop -id "$1" WM_NAME 2>/dev/null | sed -n 's/^WM_NAME([A-Z_]*) = "\(.*\)"$/\1/p'; }

# Saves the screen, or window $2, as the PNG $1 (ImageMagick's import).
screenshot() {
  need import
  import -window "${2:-root}" "$1"
}

# ---- the sound server

# A private PulseAudio daemon whose default sink is the null sink "jtest",
# made with the module arguments given (e.g. "rate=11025 channels=1"), and a
# silent client stream into it that keeps the sink's clock running, as a
# desktop's other streams do: a null sink with no client sleeps in blocks of
# up to 2 s, and a stream opened meanwhile waits for the block to end. It
# can be started again after it was killed: the socket stays the same.
# keeper_latency_msec sets the keeper's latency (default 20).
# e2e_output=sdl makes the program use its SDL fallback (SDL_AUDIODRIVER).
start_sound() {
  need pulseaudio pactl pacat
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
  start_keeper
  # The program's own PulseAudio output; with e2e_output=sdl, its SDL
  # fallback on SDL's PulseAudio driver.
  if [ "${e2e_output:-pulse}" = sdl ]; then export SDL_AUDIODRIVER=pulseaudio; else unset SDL_AUDIODRIVER; fi
}

# The sink's sample spec: sets sink_format, sink_channels and sink_rate_hz.
sink_spec() {
  read -r sink_format sink_channels sink_rate_hz < <(pactl list short sinks |
    awk '$2 == "jtest" { sub("ch", "", $5); sub("Hz", "", $6); print $4, $5, $6 }') ||
    fail "no sink jtest: $(pactl list short sinks 2>&1)"
}

# The silent stream, in the sink's own format so that nothing converts it.
# The sink is suspended while the stream connects: resumed, it starts its
# clock over in the stream's short blocks instead of finishing the long one
# it began alone. Returns once the sink takes data from the stream (the
# keeper's reads of /dev/zero grow).
start_keeper() {
  sink_spec
  pactl suspend-sink jtest 1
  pacat --playback -d jtest --raw --format="$sink_format" --rate="$sink_rate_hz" \
    --channels="$sink_channels" --latency-msec="${keeper_latency_msec:-20}" \
    --client-name=jingler-keeper --stream-name=keeper </dev/zero >>"$work/keeper.log" 2>&1 &
  keeper_pid=$!
  pids+=("$keeper_pid")
  wait_until 5 keeper_connected || fail "the keeper stream did not connect: $(tail -3 "$work/keeper.log")"
  pactl suspend-sink jtest 0
  keeper_read=0
  keeper_steps=0
  wait_until 5 keeper_reads || fail "the keeper stream does not run: $(tail -3 "$work/keeper.log")"
}
keeper_connected() { [ -n "$(pactl list short sink-inputs 2>/dev/null)" ]; }
keeper_reads() {
  local now
  now="$(awk '/^rchar/ {print $2}' "/proc/$keeper_pid/io" 2>/dev/null)" || return 1
  [ -n "$now" ] || return 1
  local before="$keeper_read"
  keeper_read="$now"
  # The first read fills the stream's buffer at once; later ones follow the
  # sink's clock.
  [ "$before" -gt 0 ] && [ "$now" -gt "$before" ] && ((++keeper_steps >= 3))
}

# Records the sink's monitor into $work/$1.raw as signed 16-bit samples at
# rate $2 (default $sink_rate, else the sink's own) with $3 channels
# (default 1); sets rec_pid. The recorder's low latency keeps its own
# reads in short blocks.
start_recording() {
  need parec
  local rate="${2:-${sink_rate:-}}"
  if [ -z "$rate" ]; then sink_spec; rate="$sink_rate_hz"; fi
  parec -d jtest.monitor --format=s16le --rate="$rate" --channels="${3:-1}" --raw \
    --latency-msec=20 >"$work/$1.raw" &
  rec_pid=$!
  pids+=("$rec_pid")
}
stop_recording() { kill "$rec_pid" 2>/dev/null || true; wait "$rec_pid" 2>/dev/null || true; }

# The peak of a mono 16-bit recording $1 at rate $2, as a fraction of full
# scale (sox).
peak_of() {
  sox -t raw -r "$2" -e signed -b 16 -c 1 "$1" -n stat 2>&1 | awk '/Maximum amplitude/ {print $3}'
}

# ---- the program's windows
# Coordinates are in design pixels, $ui_scale screen pixels each.

# Starts $jingler with the arguments given; its output goes to
# $work/out.log and $work/err.log.
start_jingler() {
  unset QT_QPA_PLATFORM
  "$jingler" "$@" >"$work/out.log" 2>"$work/err.log" &
  jingler_pid=$!
  pids+=("$jingler_pid")
}

# Waits for the About box over the main window and closes it with Return.
close_about_box() {
  wait_until 10 window_named About ||
    fail "no About box; stderr: $(cat "$work/err.log"); X server: $(tail -3 "$work/xvfb.log" 2>/dev/null)"
  window_named Jingler || fail "the main window is not shown under the About box"
  xdotool key Return
  wait_until 3 window_gone About || fail "Return did not close the About box"
}

# X, Y, WIDTH, HEIGHT: window $1's client area on the screen, from the X
# server's absolute position. (xdotool's geometry counts a reparenting
# window manager's frame offset twice.)
window_geometry() {
  local info
  info="$(xwininfo -id "$1")"
  X="$(sed -n 's/^ *Absolute upper-left X: *//p' <<<"$info")"
  Y="$(sed -n 's/^ *Absolute upper-left Y: *//p' <<<"$info")"
  WIDTH="$(sed -n 's/^ *Width: *//p' <<<"$info")"
  HEIGHT="$(sed -n 's/^ *Height: *//p' <<<"$info")"
}

# The main window's origin and the height of its menu bar, from the window's
# geometry: the client area is 265 design pixels high.
main_window_geometry() {
  local id X Y WIDTH HEIGHT
  id="$(window_ids '^Jingler' | head -n1)"
  [ -n "$id" ] || fail "no main window"
  window_geometry "$id"
  main_id="$id"
  main_x="$X"
  main_y="$Y"
  menu_h=$((HEIGHT - 265 * ${ui_scale:-1}))
}

# The main window's caption, as the window system has it.
main_caption() { window_title "$main_id"; }
caption_is() { [ "$(main_caption)" = "$1" ]; }

# Moves the pointer to design point ($2, $3) of window origin ($1 is "x y")
# and clicks (further xdotool click options in $4...).
click_at() {
  local s="${ui_scale:-1}" ox oy
  read -r ox oy <<<"$1"
  xdotool mousemove "$((ox + $2 * s))" "$((oy + $3 * s))" click "${@:4}" 1
}

# Clicks at client-area point (x, y) of the main window.
click_main() { click_at "$main_x $((main_y + menu_h))" "$1" "$2"; }

focus_main() { activate_window "$main_id"; }

# Opens the menu bar's first menu.
open_menu_bar() {
  xdotool mousemove "$((main_x + 18 * ${ui_scale:-1}))" "$((main_y + menu_h / 2))" click 1
  sleep 0.3
}

# Opens menu `1` (0 "Form", 1 "Config.") and chooses its last item.
choose_last_item() {
  open_menu_bar
  if (($1 > 0)); then xdotool key Right; fi
  xdotool key Up Return
}
# "Form" > "Exit", above the separator and "Levels…" that end the menu.
choose_form_exit() {
  open_menu_bar
  xdotool key Up Up Return
}
# "Form" > "Safety", the first item.
choose_form_safety() {
  open_menu_bar
  xdotool key Down Return
}

# Slot $1's (0-7) loop box and play button.
click_loop_box() { click_main 24 $((28 + 24 * $1)); }
click_play() { click_main 124 $((28 + 24 * $1)); }

# The colour "#RRGGBB" of the screen at client point ($1, $2) of the main
# window (design pixels).
main_pixel() {
  local s="${ui_scale:-1}"
  import -window root -crop "1x1+$((main_x + $1 * s))+$((main_y + menu_h + $2 * s))" -depth 8 txt:- |
    grep -o '#[0-9A-F]\{6\}' | head -n1
}
# Slot $1's (0-7) loop box colour, read beside its caption: green while it
# loops.
loop_box_colour() { main_pixel 36 $((38 + 24 * $1)); }
loop_box_green() { [ "$(loop_box_colour "$1")" = "#008000" ]; }

# Gives slot $1 (0-7) the wave $2 through the slot editor and its file dialog.
load_slot() {
  click_main 220 $((28 + 24 * $1))
  wait_until 5 window_named "Edit Button Settings" || fail "no slot editor"
  local editor X Y WIDTH HEIGHT
  editor="$(window_id "Edit Button Settings")"
  window_geometry "$editor"
  click_at "$X $Y" 160 24 --repeat 2 --delay 80
  wait_until 5 window_named "Load Wave File" || fail "no file dialog"
  # Under a sanitizer or a loaded machine the dialog's name box may not take
  # keys yet when it shows: a name that did not close it is typed once more
  # over whatever arrived.
  local try
  for try in 1 2; do
    sleep 0.6
    xdotool key ctrl+a
    xdotool type --delay 5 "$2"
    xdotool key Return
    wait_until 5 window_gone "Load Wave File" && break
    [ "$try" -eq 2 ] && fail "the file dialog did not close"
  done
  # Under a sanitizer or a loaded machine the editor may take a while to
  # take input again once the file dialog has gone: a click that found it
  # not yet ready is given once more.
  for try in 1 2; do
    sleep 0.5
    click_at "$X $Y" 56 116
    wait_until 4 window_gone "Edit Button Settings" && return 0
  done
  fail "OK did not close the editor"
}

# Gives slots 1, 2, ... the waves $1, $2, ... through the slot editor.
load_slots() {
  local row=0 wave
  for wave in "$@"; do
    load_slot "$row" "$wave"
    row=$((row + 1))
  done
}

# Starts the program with slot 1 looping $1, given through the editor, and
# presses its key; returns once its box shows it looping. Under a loaded
# machine the window may not take the key at once after the editor has
# gone: a key that found it not ready is pressed once more.
start_looping() {
  need import
  start_jingler
  close_about_box
  main_window_geometry
  load_slot 0 "$1"
  click_loop_box 0
  local try
  for try in 1 2; do
    focus_main
    xdotool key 1
    wait_until 2 loop_box_green 0 && return 0
  done
  fail "slot 1 does not loop after its box and key 1 (box $(loop_box_colour 0)); stderr: $(cat "$work/err.log")"
}

# "Config." > "Mixer": rate item $1 (0 11 kHz, 1 22 kHz, 2 44 kHz); OK.
choose_mixer() {
  choose_last_item 1
  wait_until 5 window_named "Mixer Settings" || fail "no mixer settings dialog"
  local box X Y WIDTH HEIGHT
  box="$(window_id "Mixer Settings")"
  window_geometry "$box"
  click_at "$X $Y" $((30 + 72 * $1)) 24
  sleep 0.2
  click_at "$X $Y" 60 84
  wait_until 5 window_gone "Mixer Settings" || fail "OK did not close the mixer settings"
}

# After "Exit": the window goes at once, the program within 5 s, status 0.
expect_clean_exit() {
  wait_until 2 window_gone Jingler || fail "the main window is still shown after Exit"
  local start code=0
  start=$(date +%s%N)
  wait_until 5 exited "$jingler_pid" || fail "jingler still runs after Exit"
  echo "ended $(( ($(date +%s%N) - start) / 1000000 )) ms after its window closed"
  wait "$jingler_pid" || code=$?
  [ "$code" -eq 0 ] || fail "exit code $code; stderr: $(cat "$work/err.log")"
}
