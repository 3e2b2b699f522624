#!/usr/bin/env bash
# Output devices and pre-listening end to end, on a private X server with
# openbox and a private sound server holding, besides its default sink
# "jtest", the null sinks "house" and "phones" (each recorded from its
# monitor). Cases:
#   pfl      a board naming house as the output and phones as the cue
#            output: slot 1's PFL button in the Levels window sounds on
#            phones alone; its key then sounds on house; QUIET! silences both
#   remote   --send output phones, then default: the next press sounds there
#   missing  a board naming a device this computer lacks, opened at the
#            start, plays on the default sink and says so once on stderr
#            (and in the board's box, when the server has been heard from
#            before the board applies)
#   idle     a cue output chosen and nothing sounding: no CPU time, no
#            wake-ups of the program over 10 s, and no stream open
#   look     the Levels window with the cue output chosen and a PFL
#            playing: a screenshot (LEVELS_SHOT names the file)
# Exit code 77: the tools this case needs are missing (the test is skipped).
set -uo pipefail

jingler="$1"
case_name="$2"
here="$(dirname "${BASH_SOURCE[0]}")"
source "$here/../../scripts/lib/harness.sh"
keeper_on() { pactl list sink-inputs 2>/dev/null | grep -q "media.name = \"keeper-$1\""; }
session_begin outputs
sink_rate=22050
x_screen=1280x800x24

need Xvfb xdotool sox parec pactl openbox

# The sinks house and phones, at the board's rate, each kept running.
add_sinks() {
  local sink
  for sink in house phones; do
    pactl load-module module-null-sink sink_name="$sink" rate=$sink_rate channels=1 format=s16le \
      "sink_properties=device.description=${sink^}" >/dev/null || fail "no sink $sink"
    # Suspended while the keeper connects, the sink starts its clock over in
    # the keeper's short blocks (see start_keeper).
    pactl suspend-sink "$sink" 1
    pacat --playback -d "$sink" --raw --format=s16le --rate=$sink_rate --channels=1 --latency-msec=20 \
      --client-name=jingler-keeper --stream-name="keeper-$sink" </dev/zero >>"$work/keeper.log" 2>&1 &
    pids+=("$!")
    wait_until 5 keeper_on "$sink" || fail "the keeper of $sink did not connect"
    pactl suspend-sink "$sink" 0
  done
}

# $work/TONE.WAV: two seconds of a 440 Hz tone.
# A board in $work/show.jingler with the tone in slot 1 and the outputs $1
# (a JSON object).
write_board() {
  sox -D -n -r "$sink_rate" -c 1 -b 16 "$work/TONE.WAV" synth 2 sine 440 vol 0.5
  printf '{"jingler_board": 1, "mixer": {"rate_khz": 22}, "outputs": %s, "slots": [{"slot": 1, "caption": "Tone", "wave": "%s"}]}\n' \
    "$1" "$work/TONE.WAV" >"$work/show.jingler"
}

start_with_board() {
  start_x
  start_wm openbox
  start_sound "rate=$sink_rate channels=1"
  add_sinks
  write_board "$1"
  start_jingler "$work/show.jingler"
  close_about_box
  wait_until 5 window_named "Jingler - show" || fail "the board did not load: $(cat "$work/err.log")"
  main_window_geometry
}

# Form > Levels…, the menu's last item; sets levels_x and levels_y.
open_levels() {
  open_menu_bar
  xdotool key Up Return
  wait_until 5 window_named Levels || fail "Form > Levels… opened no window"
  levels_id="$(window_id Levels)"
  local X Y WIDTH HEIGHT
  window_geometry "$levels_id"
  levels_x="$X" levels_y="$Y" levels_w="$WIDTH" levels_h="$HEIGHT"
}
# Slot k's (0-7) PFL button.
click_pfl() { click_at "$levels_x $levels_y" $((8 + 62 * $1 + 28)) 352; }

# Records sink $1's monitor into $work/$2.raw for $3 seconds, in the
# background; wait_recordings waits for all.
rec_pids=()
record() {
  parec -d "$1.monitor" --format=s16le --rate=$sink_rate --channels=1 --raw --latency-msec=20 >"$work/$2.raw" &
  local pid=$!
  pids+=("$pid")
  rec_pids+=("$pid")
  (sleep "$3"; kill "$pid" 2>/dev/null) &
}
wait_recordings() {
  local pid
  for pid in "${rec_pids[@]}"; do wait "$pid" 2>/dev/null || true; done
  rec_pids=()
}
peak() { peak_of "$work/$1.raw" "$sink_rate"; }
loud() { awk -v p="$(peak "$1")" 'BEGIN { exit !(p > 0.2) }'; }
silent() { awk -v p="$(peak "$1")" 'BEGIN { exit !(p < 0.001) }'; }

case "$case_name" in
  pfl)
    start_with_board '{"device": "house", "cue_device": "phones"}'
    open_levels
    record house pfl-house 1.2
    record phones pfl-phones 1.2
    sleep 0.2
    click_pfl 0
    wait_recordings
    echo "PFL: phones peak $(peak pfl-phones), house peak $(peak pfl-house)"
    loud pfl-phones || fail "PFL did not sound on phones"
    silent pfl-house || fail "the house heard the PFL"
    # The slot's key on the house while the PFL still plays; then QUIET!.
    click_pfl 0
    sleep 0.3
    click_pfl 0
    focus_main
    record house both-house 0.6
    record phones both-phones 0.6
    xdotool key 1
    wait_recordings
    loud both-house && loud both-phones || fail "the key and the PFL did not both sound"
    xdotool key Control_L
    sleep 0.3
    record house quiet-house 1
    record phones quiet-phones 1
    wait_recordings
    echo "after QUIET!: house peak $(peak quiet-house), phones peak $(peak quiet-phones)"
    silent quiet-house || fail "the house sounds after QUIET!"
    silent quiet-phones || fail "phones sounds after QUIET!"
    ;;

  remote)
    start_with_board '{"device": "house", "cue_device": null}'
    "$jingler" --send output phones || fail "--send output phones was refused"
    record phones remote-phones 0.8
    focus_main
    xdotool key 1
    wait_recordings
    loud remote-phones || fail "--send output phones did not move the output: $(cat "$work/err.log")"
    "$jingler" --send output default || fail "--send output default was refused"
    record jtest remote-default 0.8
    xdotool key 1
    wait_recordings
    loud remote-default || fail "--send output default did not go back to the default sink"
    ;;

  missing)
    start_with_board '{"device": "gone_sink", "cue_device": null}'
    # When the output has heard from the server before the board applies,
    # the board's box says so too; it is closed first.
    if wait_until 1 window_named "Jingler - Board Loaded With Problems"; then
      echo "the board's box tells of the missing device"
      xdotool key Return
      wait_until 3 window_gone "Jingler - Board Loaded With Problems" || fail "the board's box stays"
    fi
    focus_main
    sleep 0.5
    record jtest missing-default 1
    xdotool key 1
    wait_recordings
    loud missing-default || fail "a board naming a missing device did not play on the default: $(cat "$work/err.log")"
    lines="$(grep -c 'the audio output.s device "gone_sink" is not there' "$work/err.log")"
    echo "stderr lines about the device: $lines"
    [ "$lines" -eq 1 ] || fail "the missing device was told $lines times: $(cat "$work/err.log")"
    ;;

  idle)
    start_with_board '{"device": "house", "cue_device": "phones"}'
    open_levels
    click_pfl 0
    sleep 0.5
    click_pfl 0
    # The cue output's closing grace, then quiet.
    sleep 2
    stat_of() { awk '{print $14 + $15}' "/proc/$jingler_pid/stat"; }
    switches_of() { cat /proc/"$jingler_pid"/task/*/status | awk '/ctxt_switches/ {s += $2} END {print s}'; }
    cpu0="$(stat_of)" sw0="$(switches_of)"
    sleep 10
    cpu1="$(stat_of)" sw1="$(switches_of)"
    streams="$(pactl list sink-inputs | grep -c 'media.name = "Sound board"')"
    echo "idle 10 s with a cue output chosen: $((cpu1 - cpu0)) ticks of CPU, $((sw1 - sw0)) context switches, $streams streams open"
    [ $((cpu1 - cpu0)) -eq 0 ] || fail "the program used $((cpu1 - cpu0)) ticks of CPU while idle"
    [ $((sw1 - sw0)) -eq 0 ] || fail "the program woke $((sw1 - sw0)) times while idle"
    [ "$streams" -eq 0 ] || fail "$streams streams stay open while idle"
    ;;

  look)
    need import convert
    start_with_board '{"device": "house", "cue_device": "house"}'
    open_levels
    click_pfl 0
    sleep 0.5
    shot="${LEVELS_SHOT:-$work/levels.png}"
    screenshot "$work/root.png"
    convert "$work/root.png" -crop "$((levels_w + 2))x$((levels_h + 24))+$((levels_x - 1))+$((levels_y - 23))" +repage "$shot"
    echo "screenshot: $shot"
    ;;

  *) fail "unknown case $case_name" ;;
esac
echo "PASS: $case_name"
