#!/usr/bin/env bash
# Levels and fades end to end, on a private X server with openbox and a
# private PulseAudio null sink, the level measured from recordings of the
# sink's monitor. The slots' tones come from a board named on the command
# line (its levels, fade times and loop boxes included).
#
#   levels-e2e.sh JINGLER CASE
#
# CASE:
#   fader    a fader moved two pages down (Page Down, Page Down) in the
#            Levels window while slot 1 loops: -12 dB at the sink (± 0.5)
#   fade     under the safety lock, Form > Levels… still opens the window,
#            and slot 3's Fade takes it to silence over its 1.5 s (± 50 ms
#            at the sink) while slot 1 plays on
#   esc      Esc in the main window fades everything out over the Fade all
#            time (2 s ± 50 ms); Esc, then Esc again 0.5 s later, cuts at
#            the second press
#   board    a board with levels loads them (slot 2 at -12 dB against slot 1
#            at 0 dB at the sink), Config. > Save writes them back, and the
#            saved board, loaded in a new run, plays slot 2 at -12 dB again
#   remote   /jingler/level i 2 f -20 over OSC: -20 dB at the sink (± 0.5);
#            --send fadeall fades slot 1 and 2 out over 2 s
#   look     three slots sounding with the Levels window open: a screenshot
#            ($LEVELS_SHOT, else $work/levels.png)
#   idle     the Levels window open, eight slots loaded, nothing sounding:
#            no CPU time and no wake-ups of the program over 10 s
# Exit code 77: the tools this case needs are missing (the test is skipped).
set -uo pipefail

jingler="$1"
case_name="$2"
here="$(dirname "${BASH_SOURCE[0]}")"
source "$here/../../scripts/lib/harness.sh"
session_begin levels
env_py="$here/levels_env.py"
sink_rate=11025
# Room beside the main window for the Levels window.
x_screen=1280x800x24

need Xvfb xdotool sox parec openbox python3

# $work/TONEn.WAV: one second of a tone (a whole number of periods, so that
# it loops without a step), 220 Hz times n.
make_tones() {
  local n
  for n in 1 2 3 4 5 6 7 8; do
    sox -D -n -r "$sink_rate" -c 1 -b 16 "$work/TONE$n.WAV" synth 1 sine $((220 * n)) vol 0.5
  done
}

# A board in $work/show.jingler: slot k (1 to 8) the tone k, looping, at the
# level and fade time the arguments "k:LEVEL:FADE_MS" give (default 0 dB,
# 2000 ms); slots named "k" only get their tone.
write_board() {
  local k entries="" level fade spec
  for k in 1 2 3 4 5 6 7 8; do
    level=0
    fade=2000
    for spec in "$@"; do
      IFS=: read -r n l f <<<"$spec"
      [ "$n" = "$k" ] && level="${l:-0}" && fade="${f:-2000}"
    done
    entries+="${entries:+,}{\"slot\": $k, \"caption\": \"Tone $k\", \"wave\": \"$work/TONE$k.WAV\","
    entries+=" \"loop\": true, \"level_db\": $level, \"fade_ms\": $fade}"
  done
  printf '{"jingler_board": 1, "mixer": {"rate_khz": 11}, "slots": [%s]}\n' "$entries" >"$work/show.jingler"
}

# The board's specs as write_board takes them; the program's own arguments
# before the board in program_args.
program_args=()
start_with_board() {
  start_x
  start_wm openbox
  start_sound "rate=$sink_rate channels=1"
  make_tones
  write_board "$@"
  start_jingler "${program_args[@]}" "$work/show.jingler"
  close_about_box
  wait_until 5 caption_named_show || fail "the board did not load: $(cat "$work/err.log")"
  main_window_geometry
}
caption_named_show() { window_named "Jingler - show"; }

# Form > Levels…, the menu's last item; sets levels_id, levels_x, levels_y.
open_levels() {
  open_menu_bar
  xdotool key Up Return
  wait_until 5 window_named Levels || fail "Form > Levels… opened no window"
  levels_id="$(window_id Levels)"
  local X Y WIDTH HEIGHT
  window_geometry "$levels_id"
  levels_x="$X"
  levels_y="$Y"
  levels_w="$WIDTH"
  levels_h="$HEIGHT"
}
# Clicks design point ($1, $2) of the Levels window.
click_levels() { click_at "$levels_x $levels_y" "$1" "$2"; }
# Column k's (0-7, 8 the master) Fade and Stop buttons.
click_fade() { click_levels $((8 + 62 * $1 + 28)) 294; }
click_stop() { click_levels $((8 + 62 * $1 + 28)) 323; }

# Keys $1... to the main window.
main_keys() { focus_main; sleep 0.2; xdotool key "$@"; }

# Records $2 seconds of the sink into $work/$1.raw.
record_for() {
  start_recording "$1" "$sink_rate"
  sleep "$2"
  stop_recording
}
rms_of() { python3 "$env_py" rms "$work/$1.raw" "$sink_rate" 0.2 || fail "$1: no sound at the sink"; }
# "DURATION_MS LAST_WINDOW_DB" of the last fall to silence in $1.
fall_of() { python3 "$env_py" fade "$work/$1.raw" "$sink_rate" || fail "$1: no sound at the sink"; }
# Passes when $1 is within $3 of $2.
near() { awk -v a="$1" -v b="$2" -v d="$3" 'BEGIN { x = a - b; if (x < 0) x = -x; exit !(x <= d) }'; }
# The level of recording $2 against recording $1 must be $3 dB (± 0.5);
# $4 says what changed it.
expect_change() {
  local before after change
  before="$(rms_of "$1")"
  after="$(rms_of "$2")"
  change="$(awk -v a="$after" -v b="$before" 'BEGIN { printf "%.2f", a - b }')"
  echo "$4: $before dBFS, then $after dBFS: $change dB"
  near "$change" "$3" 0.5 || fail "$4 changed the level by $change dB, not $3"
}
# Records $1 from half a second before `$3...` to $2 seconds after it, and
# sets ms and last to the recording's last fall to silence (fall_of).
record_fall() {
  local name="$1" seconds="$2"
  shift 2
  start_recording "$name" "$sink_rate"
  sleep 0.5
  "$@"
  sleep "$seconds"
  stop_recording
  read -r ms last <<<"$(fall_of "$name")"
}

case "$case_name" in
  fader)
    start_with_board
    open_levels
    main_keys 1
    sleep 0.3
    record_for before 1.2
    # The first tab stop of the window is slot 1's fader.
    activate_window "$levels_id"
    sleep 0.3
    xdotool key Next Next
    sleep 0.3
    record_for after 1.2
    expect_change before after -12 "slot 1 at the sink, before and after two pages down its fader"
    ;;

  fade)
    start_with_board 3:0:1500
    choose_form_safety
    wait_until 3 caption_is "Jingler - show - locked" || fail "no lock: $(main_caption)"
    open_levels
    main_keys 1 3
    sleep 0.5
    # Slot 3's fade leaves slot 1 playing.
    click_fade 2
    sleep 2
    record_for alone 0.8
    rms_of alone >/dev/null
    click_stop 0
    sleep 0.3
    record_for stopped 0.6
    peak="$(peak_of "$work/stopped.raw" "$sink_rate")"
    awk -v p="$peak" 'BEGIN { exit !(p < 0.001) }' || fail "Stop left slot 1 sounding (peak $peak)"
    # The fade itself, alone: slot 3 by itself, faded.
    main_keys 3
    sleep 0.5
    record_fall fade3 2.3 click_fade 2
    echo "slot 3 alone: from its steady level to silence in $ms ms, loudest of the last 30 ms at $last dB"
    near "$ms" 1500 50 || fail "slot 3 faded out in $ms ms, not 1500"
    awk -v l="$last" 'BEGIN { exit !(l < -40) }' || fail "slot 3 was cut at $last dB, not faded"
    ;;

  esc)
    start_with_board
    main_keys 1 2
    sleep 0.5
    record_fall once 2.6 main_keys Escape
    echo "Esc: everything falls silent over $ms ms, loudest of the last 30 ms at $last dB"
    near "$ms" 2000 50 || fail "Esc faded out in $ms ms, not 2000"
    main_keys 1 2
    sleep 0.5
    esc_twice() { main_keys Escape; sleep 0.5; xdotool key Escape; }
    record_fall twice 0.8 esc_twice
    echo "Esc, Esc: silent $ms ms after the fade began, loudest of the last 30 ms at $last dB"
    # Half a second into a 2 s fade to -60 dB the mix is some 15 dB down: a
    # cut from there, where a fade would have gone on down to -60.
    awk -v l="$last" 'BEGIN { exit !(l > -30) }' || fail "the second Esc did not cut (last window $last dB)"
    near "$ms" 500 150 || fail "the second Esc cut $ms ms after the first, not about 500"
    ;;

  board)
    start_with_board 2:-12
    main_keys 1
    sleep 0.3
    record_for one 1.0
    main_keys 1 2
    sleep 0.3
    record_for two 1.0
    expect_change one two -12 "slot 1, then slot 2 at its level from the board"
    main_keys Control_L
    # Saved back through Config. > Save, the levels stay in the board.
    open_menu_bar
    xdotool key Right Down Return
    wait_until 5 window_named "Save Board" || fail "no save dialog"
    sleep 0.6
    xdotool type --delay 5 "$work/saved"
    xdotool key Return
    wait_until 5 test -f "$work/saved.jingler" || fail "no board written"
    grep -q '"level_db": -12.0,' "$work/saved.jingler" || fail "slot 2's level is not saved: $(cat "$work/saved.jingler")"
    grep -q '"fade_all_ms": 2000' "$work/saved.jingler" || fail "no Fade all time saved"
    echo "saved with slot 2 at -12.0 dB"
    # And loaded back, in a new run.
    choose_form_exit
    wait_until 5 exited "$jingler_pid" || fail "Exit did not end the program"
    start_jingler "$work/saved.jingler"
    close_about_box
    wait_until 5 window_named "Jingler - saved" || fail "the saved board did not load: $(cat "$work/err.log")"
    main_window_geometry
    main_keys 1
    sleep 0.3
    record_for one_again 1.0
    main_keys 1 2
    sleep 0.3
    record_for two_again 1.0
    expect_change one_again two_again -12 "the saved board loaded again: slot 1, then slot 2"
    ;;

  remote)
    need oscsend
    port="$(python3 -c 'import socket; s=socket.socket(socket.AF_INET, socket.SOCK_DGRAM); s.bind(("127.0.0.1",0)); print(s.getsockname()[1])')"
    program_args=(--osc-port "$port")
    start_with_board
    oscsend localhost "$port" /jingler/play i 2
    sleep 0.3
    record_for before 1.0
    # oscsend takes the type tags as one word: "if" for /jingler/level i N f dB.
    oscsend localhost "$port" /jingler/level if 2 -20
    sleep 0.3
    record_for after 1.0
    expect_change before after -20 "slot 2, before and after /jingler/level i 2 f -20"
    oscsend localhost "$port" /jingler/play i 1
    sleep 0.5
    send_fadeall() { "$jingler" --send fadeall 2>"$work/send.err" || fail "--send fadeall: $(cat "$work/send.err")"; }
    record_fall fadeall 2.6 send_fadeall
    echo "--send fadeall: silent over $ms ms, loudest of the last 30 ms at $last dB"
    near "$ms" 2000 50 || fail "--send fadeall faded out in $ms ms, not 2000"
    ;;

  look)
    need import
    start_with_board 1:-6 2:-12 3:0
    open_levels
    main_keys 1 2 3
    sleep 0.8
    activate_window "$levels_id"
    sleep 0.5
    shot="${LEVELS_SHOT:-$work/levels.png}"
    screenshot "$work/root.png"; convert "$work/root.png" -crop "$((levels_w + 2))x$((levels_h + 24))+$((levels_x - 1))+$((levels_y - 23))" +repage "$shot"
    echo "screenshot: $shot"
    ;;

  idle)
    start_with_board
    # idle_reference=1: the same without the Levels window, for comparison.
    [ -n "${idle_reference:-}" ] || open_levels
    main_keys 1
    sleep 0.5
    main_keys Control_L
    # The meters' hold and the output's own closing, then quiet.
    sleep 3
    stat_of() { awk '{print $14 + $15}' "/proc/$jingler_pid/stat"; }
    # Each thread's name and switches, one line each.
    switches_by_thread() {
      local t
      for t in /proc/"$jingler_pid"/task/*; do
        echo "$(awk '/ctxt_switches/ {s += $2} END {print s}' "$t/status") ${t##*/} $(cat "$t/comm")"
      done
    }
    switches_of() { switches_by_thread | awk '{s += $1} END {print s}'; }
    cpu0="$(stat_of)"
    sw0="$(switches_of)"
    switches_by_thread >"$work/threads0"
    sleep 10
    cpu1="$(stat_of)"
    sw1="$(switches_of)"
    switches_by_thread >"$work/threads1"
    join -1 2 -2 2 <(sort -k2 "$work/threads0") <(sort -k2 "$work/threads1") |
      awk '{n = (NF - 3) / 2; if ($2 != $(3 + n)) print "  thread", $1, "woke", $(3 + n) - $2, "times"}' 
    echo "idle 10 s with the Levels window open and eight slots loaded: $((cpu1 - cpu0)) ticks of CPU, $((sw1 - sw0)) context switches"
    [ $((cpu1 - cpu0)) -eq 0 ] || fail "the program used $((cpu1 - cpu0)) ticks of CPU while idle"
    [ $((sw1 - sw0)) -eq 0 ] || fail "the program woke $((sw1 - sw0)) times while idle"
    ;;

  *) fail "unknown case $case_name" ;;
esac
echo "PASS: $case_name"
