#!/usr/bin/env bash
# End to end, on a private X server and sound server: what the main window
# shows is what sounds.
#
#   window-e2e.sh JINGLER PCM_SCAN CASE
#
# CASE:
#   settings-loop  slot 1 loops when the mixer settings change: within 1 s
#                  of OK it is heard looping again at the sink, and its loop
#                  box is still green; then the safety lock shows in the
#                  band along the window's foot (navy), and unlocking hides it
#   status-band    started with no sound server: the band along the foot
#                  says so (maroon) beside the caption, also under the lock
# Exit code 77: the tools this case needs are missing (the test is skipped).
set -uo pipefail

jingler="$1"
pcm_scan="$2"
case_name="$3"
source "$(dirname "${BASH_SOURCE[0]}")/session.sh"

sink_rate=11025

# The colour "#RRGGBB" of the screen at client point ($1, $2) of the main
# window (design pixels).
main_pixel() {
  local s="${ui_scale:-1}"
  import -window root -crop "1x1+$((main_x + $1 * s))+$((main_y + menu_h + $2 * s))" -depth 8 txt:- |
    grep -o '#[0-9A-F]\{6\}' | head -n1
}
# Slot $1's (0-7) loop box colour, read beside its caption.
loop_box_colour() { main_pixel 36 $((38 + 24 * $1)); }
# The status band's colour, at its left end below QUIET!.
band_colour() { main_pixel 3 261; }
band_is() { [ "$(band_colour)" = "$1" ]; }
maroon="#800000"
navy="#000080"

case "$case_name" in
  settings-loop)
    need sox parec import
    start_x
    start_sound "rate=$sink_rate channels=1"
    # One second of a tone: a pass that is heard for longer than that loops.
    sox -D -n -r "$sink_rate" -c 1 -b 16 "$work/TONE.WAV" synth 1 sine 220 vol 0.8
    start_looping "$work/TONE.WAV"
    sleep 0.8
    [ "$(loop_box_colour 0)" = "#008000" ] || fail "slot 1's box is $(loop_box_colour 0) while it loops"
    # Recorded from before the change to 2.5 s after OK: the silence at the
    # change is the one gap, and the loop sounds on to the end.
    start_recording change "$sink_rate"
    sleep 0.3
    choose_mixer 1
    sleep 2.5
    stop_recording
    total_s="$(awk -v b="$(stat -c %s "$work/change.raw")" -v r="$sink_rate" 'BEGIN { print b / 2 / r }')"
    onset="$("$pcm_scan" onset "$work/change.raw" 1000)"
    [ "$onset" -ge 0 ] || fail "slot 1 never sounded; stderr: $(cat "$work/err.log")"
    summary="$("$pcm_scan" gaps "$work/change.raw" "$sink_rate" 1000 | awk '/^gaps/')"
    echo "over ${total_s} s recorded: $summary"
    longest="$(awk '{ for (i = 1; i < NF; i++) if ($i == "longest_ms") print $(i + 1) }' <<<"$summary")"
    span="$(awk '{ for (i = 1; i < NF; i++) if ($i == "span_s") print $(i + 1) }' <<<"$summary")"
    # The loop sounds up to the end of the recording, 2.5 s after OK: a
    # single pass after the change would have ended a second before.
    awk -v o="$onset" -v r="$sink_rate" -v s="$span" -v t="$total_s" 'BEGIN { exit !(o / r + s > t - 0.3) }' ||
      fail "slot 1 is not heard to the end of the recording ($summary over ${total_s} s): silent after the change"
    awk -v l="$longest" 'BEGIN { exit !(l < 1000) }' || fail "slot 1 was silent for ${longest} ms at the change"
    echo "slot 1 silent for ${longest} ms at the change, then looping on"
    colour="$(loop_box_colour 0)"
    [ "$colour" = "#008000" ] || fail "slot 1's box is $colour after the settings changed, not green"
    ! band_is "$navy" && ! band_is "$maroon" || fail "a status band while sound goes out unlocked: $(band_colour)"
    choose_form_safety
    wait_until 2 band_is "$navy" || fail "the lock shows no band: $(band_colour); caption '$(main_caption)'"
    choose_form_safety
    wait_until 2 eval '! band_is "$navy"' || fail "the band stays after unlocking"
    choose_form_exit
    expect_clean_exit
    ;;

  status-band)
    need import
    start_x
    # No server where the sound clients look for one.
    export HOME="$work" PULSE_SERVER="unix:$work/no-server"
    unset SDL_AUDIODRIVER
    start_jingler
    # The caption is not "Jingler" alone, as close_about_box wants.
    wait_until 10 window_named About || fail "no About box; stderr: $(cat "$work/err.log")"
    xdotool key Return
    wait_until 3 window_gone About || fail "Return did not close the About box"
    main_window_geometry
    wait_until 3 caption_is "Jingler - no sound output" || fail "caption '$(main_caption)' with no server"
    wait_until 2 band_is "$maroon" || fail "no sound output, but the band is $(band_colour)"
    choose_form_safety
    wait_until 3 caption_is "Jingler - no sound output - locked" || fail "caption '$(main_caption)' locked"
    band_is "$maroon" || fail "no sound output under the lock, but the band is $(band_colour)"
    echo "the band says no sound output, locked or not"
    ;;

  *)
    fail "unknown case $case_name"
    ;;
esac
echo "ok: $case_name"
