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
#   board-loading  a board whose slot 1 is short and slots 3-8 are big waves,
#                  on two cores: while slots 3-8 still load and "Loading
#                  Board" shows, key 1, a click on slot 1 and OSC
#                  /jingler/play i 1 each sound slot 1 at once at the sink
#   status-band    started with no sound server: the band along the foot
#                  says so (maroon) beside the caption, also under the lock
# Exit code 77: the tools this case needs are missing (the test is skipped).
set -uo pipefail

jingler="$1"
pcm_scan="$2"
case_name="$3"
source "$(dirname "${BASH_SOURCE[0]}")/session.sh"

sink_rate=11025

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

  board-loading)
    need sox parec python3 oscsend taskset
    free_gb="$(df -BG --output=avail "$work" | tail -n1 | tr -dc 0-9)"
    [ "$free_gb" -ge 4 ] || { echo "skipped: only ${free_gb} GB free for the sparse files"; exit 77; }
    cores="$(python3 -c 'import os; c = sorted(os.sched_getaffinity(0)); print(",".join(map(str, c[:2])))')"
    start_x
    start_wm openbox --sm-disable
    start_sound "rate=$sink_rate channels=1"
    sox -D -n -r "$sink_rate" -c 1 -b 16 "$work/BELL.WAV" synth 0.15 sine 440 vol 0.5
    slots="{\"slot\": 1, \"caption\": \"Bell\", \"wave\": \"BELL.WAV\"}"
    for k in 3 4 5 6 7 8; do
      python3 "$(dirname "${BASH_SOURCE[0]}")/../support/long_wav.py" "$work/big$k.wav" 3 || fail "cannot write big$k.wav"
      slots+=", {\"slot\": $k, \"caption\": \"Big $k\", \"wave\": \"big$k.wav\"}"
    done
    cat >"$work/show.jingler" <<JSON
{"jingler_board": 1, "mixer": {"rate_khz": 11, "stereo": false},
 "timed_loop": {"pause_ms": 100}, "slots": [$slots]}
JSON
    port="$(python3 -c 'import socket; s=socket.socket(socket.AF_INET, socket.SOCK_DGRAM); s.bind(("127.0.0.1",0)); print(s.getsockname()[1])')"
    unset QT_QPA_PLATFORM
    taskset -c "$cores" "$jingler" --osc-port "$port" "$work/show.jingler" >"$work/out.log" 2>"$work/err.log" &
    jingler_pid=$!
    pids+=("$jingler_pid")
    close_about_box
    main_window_geometry
    loading() { grep -qx jingler-load /proc/"$jingler_pid"/task/*/comm 2>/dev/null; }
    wait_until 5 window_named "Loading Board" || fail "no Loading Board window while the board loads"
    loading || fail "nothing loads any more: this case needs longer loads"

    # One recording; the presses 1 s apart, each timed from its start. A
    # press may be heard up to 0.3 s late, and its 0.15 s bell is over well
    # before the next press's quiet window (0.35 to 0.15 s before it).
    start_recording presses "$sink_rate"
    rec_start=$(date +%s%N)
    sleep 0.5
    at=()
    press_time() { at+=("$(( ($(date +%s%N) - rec_start) / 1000000 ))"); }
    focus_main
    press_time; xdotool key 1; sleep 1
    press_time; click_play 0; sleep 1
    press_time; oscsend localhost "$port" /jingler/play i 1; sleep 0.8
    stop_recording
    still_loading=0
    loading && window_named "Loading Board" && still_loading=1
    k=0
    for what in "key 1" "a click on slot 1" "/jingler/play i 1"; do
      ms="${at[$k]}"
      k=$((k + 1))
      # The recording's first sample comes a little after parec starts, so
      # a sound lies a little earlier in it than on the clock.
      before="$(sox -t raw -r "$sink_rate" -e signed -b 16 -c 1 "$work/presses.raw" -n \
        trim "$(awk -v m="$ms" 'BEGIN { print (m - 350) / 1000 }')" 0.2 stat 2>&1 | awk '/Maximum amplitude/ {print $3}')"
      after="$(sox -t raw -r "$sink_rate" -e signed -b 16 -c 1 "$work/presses.raw" -n \
        trim "$(awk -v m="$ms" 'BEGIN { print (m - 150) / 1000 }')" 0.45 stat 2>&1 | awk '/Maximum amplitude/ {print $3}')"
      awk -v p="$before" 'BEGIN { exit !(p < 0.01) }' || fail "$what at ${ms} ms: sound before the press (peak $before; presses at ${at[*]} ms)"
      awk -v p="$after" 'BEGIN { exit !(p > 0.2) }' ||
        fail "$what at ${ms} ms: slot 1 silent during the board's load (peak ${after:-none}); stderr: $(cat "$work/err.log")"
      echo "$what at ${ms} ms into the recording: slot 1 sounded within 0.3 s (peak $after)"
    done
    # The window manager gives a window held by a modal run the focus only
    # once the run ends.
    [ "${at[0]}" -lt 2000 ] || fail "the main window took the focus only ${at[0]} ms into the load's recording"
    [ "$still_loading" = 1 ] || fail "the loads ended before the presses were checked: this case needs longer loads"
    echo "slots 3-8 were still loading, under Loading Board, after the third press"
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
