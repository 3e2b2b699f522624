#!/usr/bin/env bash
# End-to-end checks that a show stays safe to run: the panic works under
# every dialog, remote commands act where they may, and a held key is one
# press. On a private X server and sound server, every claim checked on a
# recording of the sink.
#
#   safety.sh JINGLER PCM_SCAN KEY_TO_SINK CASE
#
# CASE:
#   panic     slot 1 loops; with the slot editor of slot 2 open over it,
#             Ctrl+A, Ctrl+C, Right and Ctrl+V in its caption box leave the
#             loop sounding and paste (OK makes the caption "TONETONE", as
#             OSC's state tells); with the editor open again, a Ctrl tap
#             silences the sink (the time from its release is measured);
#             the same over a running timed loop
#   remote    --send play 1 sounds under the About box; under the slot
#             editor, --send play 1 exits 3 and --send quiet exits 0 and
#             silences the loop
#   held-key  a digit held down for 2 s with the X server's auto-repeat on
#             plays its 1 s one-shot once; held on a slot whose loop box is
#             checked, the slot starts looping and stays looping
# Exit code 77: the tools this case needs are missing (the test is skipped).
set -uo pipefail

jingler="$1"
pcm_scan="$2"
key_to_sink="$3"
case_name="$4"
source "$(dirname "${BASH_SOURCE[0]}")/session.sh"
ask="$(dirname "${BASH_SOURCE[0]}")/../remote/osc_ask.py"

sink_rate=11025

# $work/TONE.WAV: one second of a 220 Hz tone, a whole number of periods.
make_tone() { sox -D -n -r "$sink_rate" -c 1 -b 16 "$work/TONE.WAV" synth 1 sine 220 vol 0.8; }

# Whether $work/$1.raw holds sound.
sounds() { [ "$("$pcm_scan" onset "$work/$1.raw" 1000)" -ge 0 ]; }
# Records $2 seconds into $work/$1.raw.
record_for() { start_recording "$1"; sleep "$2"; stop_recording; }

free_port() { python3 -c 'import socket; s=socket.socket(socket.AF_INET, socket.SOCK_DGRAM); s.bind(("127.0.0.1",0)); print(s.getsockname()[1])'; }

# Opens slot $1's editor (0-7) and waits for it; sets editor_x, editor_y.
open_editor() {
  click_main 220 $((28 + 24 * $1))
  wait_until 5 window_named "Edit Button Settings" || fail "no slot editor"
  local X Y WIDTH HEIGHT
  window_geometry "$(window_id "Edit Button Settings")"
  editor_x="$X" editor_y="$Y"
  sleep 0.4
}
# Clicks into the editor's caption box.
click_caption_box() { click_at "$editor_x $editor_y" 130 52; sleep 0.2; }
editor_ok() {
  click_at "$editor_x $editor_y" 56 116
  wait_until 4 window_gone "Edit Button Settings" || fail "OK did not close the editor"
}
editor_cancel() {
  xdotool key Escape
  wait_until 4 window_gone "Edit Button Settings" || fail "Esc did not close the editor"
}

# Times a Ctrl tap, from its release, to silence at the sink, on the sound
# that runs now; sets quiet_ms.
time_ctrl_tap() {
  local out
  out="$("$key_to_sink" --at-release 1 Control_L --silence - 2>&1)"
  quiet_ms="$(sed -n 's/^press 0: \([0-9.-]*\) ms.*/\1/p' <<<"$out")"
  [ -n "$quiet_ms" ] || fail "$1: the Ctrl tap did not silence the sink: $out"
  echo "$1: silent ${quiet_ms} ms after Ctrl was released"
  # The figure is reported; the bound is generous against a loaded machine.
  awk -v ms="$quiet_ms" 'BEGIN { exit !(ms < 100) }' || fail "$1: silent only ${quiet_ms} ms after the release"
}

case "$case_name" in
  panic)
    need sox parec xprop python3
    [ -x "$key_to_sink" ] || { echo "skipped: no key_to_sink"; exit $skip; }
    start_x
    start_sound "rate=$sink_rate channels=1"
    make_tone
    port="$(free_port)"
    start_jingler --osc-port "$port"
    close_about_box
    main_window_geometry
    load_slot 0 "$work/TONE.WAV"
    load_slot 1 "$work/TONE.WAV"
    click_loop_box 0
    focus_main
    # The reference, in this run: Ctrl in the main window, which acts at
    # its press, timed from the press.
    reference="$("$key_to_sink" 3 Control_L --silence 1 2>&1 | tail -n1)"
    echo "reference, Ctrl in the main window from its press: $reference"
    xdotool key 1
    sleep 0.5

    # The clipboard keys in the caption box are no panic.
    open_editor 1
    click_caption_box
    xdotool key ctrl+a ctrl+c Right ctrl+v
    record_for clip 0.8
    sounds clip || fail "the clipboard keys in the editor silenced the loop"
    editor_ok
    "$ask" "$port" 1 /jingler/state >"$work/state.txt" || fail "no answer to /jingler/state"
    grep -q "^/jingler/slot 2 'TONETONE' " "$work/state.txt" ||
      fail "Ctrl+V did not paste into the caption box: $(cat "$work/state.txt")"

    open_editor 1
    click_caption_box
    time_ctrl_tap "editor over a loop"
    editor_cancel

    # The timed loop: slot 2 chosen at the foot and pressed.
    focus_main
    click_main 118 228
    xdotool key ctrl+a
    xdotool type 2
    focus_main
    xdotool key 2
    sleep 0.3
    open_editor 3
    click_caption_box
    record_for timed 1.2
    sounds timed || fail "the timed loop does not sound under the editor"
    time_ctrl_tap "editor over the timed loop"
    # QUIET! ended the timed loop: no pass follows.
    record_for after-timed 2
    ! sounds after-timed || fail "the timed loop went on after Ctrl under the editor"
    editor_cancel
    choose_form_exit
    expect_clean_exit
    ;;

  remote)
    need sox parec xprop
    start_x
    start_sound "rate=$sink_rate channels=1"
    make_tone
    start_jingler
    close_about_box
    main_window_geometry
    load_slot 0 "$work/TONE.WAV"
    # "Help" > "About": a dialog that edits nothing.
    xdotool mousemove "$((main_x + 150))" "$((main_y + menu_h / 2))" click 1
    sleep 0.3
    xdotool key Down Return
    wait_until 3 window_named About || fail "Help > About shows no About box"
    start_recording about
    sleep 0.2
    "$jingler" --send play 1 2>"$work/send.err" || fail "--send play 1 under the About box: exit $?, $(cat "$work/send.err")"
    sleep 0.8
    stop_recording
    sounds about || fail "--send play 1 under the About box gave no sound"
    xdotool key Return
    wait_until 3 window_gone About || fail "Return did not close the About box"

    click_loop_box 0
    focus_main
    xdotool key ctrl 1
    sleep 0.5
    open_editor 1
    "$jingler" --send play 1 2>"$work/send.err"
    code=$?
    [ "$code" -eq 3 ] || fail "--send play 1 under the slot editor: exit $code, not 3"
    grep -q "dialog is open" "$work/send.err" || fail "--send play 1 refused without the reason: $(cat "$work/send.err")"
    "$jingler" --send quiet 2>"$work/send.err" || fail "--send quiet under the slot editor: exit $?, $(cat "$work/send.err")"
    sleep 0.3
    record_for quiet 1
    ! sounds quiet || fail "--send quiet under the slot editor left the loop sounding"
    editor_cancel
    choose_form_exit
    expect_clean_exit
    ;;

  held-key)
    need sox parec xprop xset
    start_x
    start_sound "rate=$sink_rate channels=1"
    make_tone
    # The X server repeats a held key after 250 ms, 30 times a second.
    xset r on
    xset r rate 250 30
    start_jingler
    close_about_box
    main_window_geometry
    load_slot 0 "$work/TONE.WAV"
    focus_main
    start_recording held
    sleep 0.3
    xdotool keydown 1
    sleep 2
    xdotool keyup 1
    sleep 1
    stop_recording
    sounds held || fail "a held digit gave no sound at all"
    read -r _ _ _ _ _ _ _ span < <("$pcm_scan" gaps "$work/held.raw" "$sink_rate" 1000 | tail -n1)
    echo "a digit held for 2 s sounded for ${span} s (the wave lasts 1 s)"
    awk -v s="$span" 'BEGIN { exit !(s > 0.8 && s < 1.3) }' || fail "a held digit sounded for ${span} s, not once"

    click_loop_box 0
    focus_main
    xdotool keydown 1
    sleep 2
    xdotool keyup 1
    sleep 0.3
    record_for looping 1.5
    read -r _ _ _ _ _ _ _ span < <("$pcm_scan" gaps "$work/looping.raw" "$sink_rate" 1000 | tail -n1)
    awk -v s="$span" 'BEGIN { exit !(s > 1.2) }' || fail "a digit held on a looping slot left it silent (sound for ${span} s of 1.5)"
    choose_form_exit
    expect_clean_exit
    ;;

  *)
    fail "unknown case $case_name"
    ;;
esac
echo "ok: $case_name"
