#!/usr/bin/env bash
# End-to-end checks of the jingler program on a private X server (Xvfb) and,
# where one can be started, a private sound server with a null sink.
#
#   e2e.sh JINGLER PCM_SCAN CASE
#
# CASE:
#   no-display   without a display: exits at once, non-zero, one line on stderr
#   resetting-server
#                an X server that resets when its last client leaves still
#                lets the program start
#   start-exit   About box first, then the main window; Return closes the
#                About box; "Form" > "Exit" ends the program with code 0
#   titles       every window's title, as the window manager and taskbar read
#                it (_NET_WM_NAME and WM_NAME), is its caption and no more
#   plays        a slot given a wave through its editor sounds on the sink
#                when its digit key is pressed; "Exit" while it loops ends
#                the program cleanly
#   plays-whole  a 3 s FLAC and a 3 s Ogg Vorbis tone, each in a slot of its
#                own, sound for their whole length on the sink
#   signals      SIGTERM, SIGINT and SIGHUP while a slot loops, with and
#                without the safety lock: status 0, and the sound fades out
#                (no step on the sink steeper than the wave's own)
#   server-restart
#                the sound server killed under a running loop: the caption
#                says "Jingler - no sound output"; a new server gets the
#                loop's sound within 3 s, and the caption is "Jingler" again
#   late-server  started with no sound server; one started 5 s later on the
#                socket the program was given: the caption loses "no sound
#                output" within 2 s, stderr says the output is back, and
#                key 1 then sounds on the sink
#   server-hang  the sound server stopped (SIGSTOP) under a running loop:
#                the caption says "Jingler - no sound output" within 1 s;
#                QUIET!, a menu and a mixer-settings change work meanwhile;
#                after SIGCONT the loop sounds again within 3 s; SIGTERM
#                during a hang ends the run with status 0 at once
# With e2e_output=sdl in the environment, the cases that play run the
# program's SDL fallback instead of its own PulseAudio output.
# Exit code 77: the tools this case needs are missing (the test is skipped).
set -uo pipefail

jingler="$1"
pcm_scan="$2"
case_name="$3"
source "$(dirname "${BASH_SOURCE[0]}")/session.sh"

# The rate of the sink and of the recordings in the cases that measure the
# sound: the program's start-up rate, so that nothing resamples on the way.
sink_rate=11025

# $work/TONE.WAV and its samples $work/tone.raw: one second of a 220 Hz tone
# at $sink_rate, a whole number of periods, so that it loops without a step.
make_tone() {
  sox -D -n -r "$sink_rate" -c 1 -b 16 "$work/TONE.WAV" synth 1 sine 220 vol 0.8
  sox "$work/TONE.WAV" -t raw "$work/tone.raw"
}

case "$case_name" in
  no-display)
    # No display named at all, one named where no server listens, and that
    # one with the platform named with options (xcb:OPTIONS), which must
    # not reach Qt's abort either.
    unused=77
    while [ -e "/tmp/.X11-unix/X$unused" ] || [ -e "/tmp/.X$unused-lock" ]; do unused=$((unused + 1)); done
    for target in "|" ":$unused|" ":$unused|xcb:nograb"; do
      display="${target%|*}" platform="${target#*|}"
      start=$(date +%s%N)
      if [ -z "$display" ]; then
        env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM "$jingler" >"$work/out.log" 2>"$work/err.log"
      elif [ -z "$platform" ]; then
        env -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM DISPLAY="$display" "$jingler" >"$work/out.log" 2>"$work/err.log"
      else
        env -u WAYLAND_DISPLAY QT_QPA_PLATFORM="$platform" DISPLAY="$display" "$jingler" >"$work/out.log" 2>"$work/err.log"
      fi
      code=$?
      elapsed_ms=$(( ($(date +%s%N) - start) / 1000000 ))
      what="DISPLAY='$display' QT_QPA_PLATFORM='$platform'"
      [ "$code" -eq 1 ] || fail "$what: exit code $code without a display, not 1"
      [ "$(wc -l <"$work/err.log")" -eq 1 ] || fail "$what: stderr is not one line: $(cat "$work/err.log")"
      grep -qi display "$work/err.log" || fail "$what: stderr does not name the display: $(cat "$work/err.log")"
      [ "$elapsed_ms" -lt 3000 ] || fail "$what: took ${elapsed_ms} ms to give up"
    done
    ;;

  resetting-server)
    # Xvfb without -noreset resets whenever its last client leaves: the
    # program is started right after one did (the server is resetting as it
    # looks for the display), five times over: the race is lost often, not
    # always.
    start_x
    for run in 1 2 3 4 5; do
      xdotool getmouselocation >/dev/null 2>&1
      start_jingler
      wait_until 10 window_named About ||
        fail "run $run: no About box after a reset; stderr: $(cat "$work/err.log")"
      kill "$jingler_pid"
      wait_until 5 exited "$jingler_pid" || fail "run $run: the program did not end"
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
    load_slot 0 "$work/TONE.WAV"
    start_recording rec 22050
    sleep 0.3
    focus_main
    xdotool key 1
    sleep 1.2
    stop_recording
    peak="$(peak_of "$work/rec.raw" 22050)"
    awk -v p="$peak" 'BEGIN { exit !(p > 0.2) }' ||
      fail "no sound on the sink (peak ${peak:-none}); stderr: $(cat "$work/err.log")"
    echo "peak on the sink: $peak"
    # Exit while the slot loops: the window closes at once, the program ends.
    click_loop_box 0
    xdotool key 1
    sleep 0.3
    choose_form_exit
    expect_clean_exit
    ;;

  plays-whole)
    # Compressed files whose length only decoding tells, at a rate and
    # channel count the session converts.
    need sox parec
    start_x
    start_sound "rate=$sink_rate channels=1"
    sox -n -r 44100 -c 2 -b 16 "$work/TONE.FLAC" synth 3 sine 440 vol 0.5
    sox -n -r 44100 -c 2 "$work/TONE.OGG" synth 3 sine 440 vol 0.5
    start_jingler
    close_about_box
    main_window_geometry
    load_slot 0 "$work/TONE.FLAC"
    load_slot 1 "$work/TONE.OGG"
    for slot in 1 2; do
      start_recording "rec$slot" "$sink_rate"
      sleep 0.3
      focus_main
      xdotool key "$slot"
      # Room for a busy machine's output latency after the 3 s.
      sleep 4.6
      stop_recording
      # What sounded: from the first sound to the last, less the gaps a
      # server that ran dry under a busy machine put into it.
      read -r _ _ _ gaps_ms _ _ _ span < <("$pcm_scan" gaps "$work/rec$slot.raw" "$sink_rate" 1000 | tail -n1)
      heard="$(awk -v s="${span:-0}" -v g="${gaps_ms:-0}" 'BEGIN { printf "%.3f", s - g / 1000 }')"
      echo "slot $slot: sound on the sink for $heard s (over ${span:-no} s, ${gaps_ms:-no} ms of it gaps)"
      awk -v s="$heard" 'BEGIN { exit !(s > 2.95 && s < 3.05) }' ||
        fail "slot $slot sounded $heard s of 3 s (over ${span:-no} s); stderr: $(cat "$work/err.log")"
    done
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
    window_geometry "$(window_id "Edit Button Settings")"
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

  signals)
    need sox parec xprop
    start_x
    start_sound "rate=$sink_rate channels=1"
    # A fade of a few dozen frames steepens the tone by a few per cent at
    # most; a cut steps by the tone's value where it falls, which beats that
    # unless it falls within a tenth of a period of a zero crossing: three
    # runs all missing a cut are unlikely.
    make_tone
    steepest="$("$pcm_scan" steepest "$work/tone.raw")"
    allowed=$((steepest * 11 / 10))
    for run in "TERM lock" "INT" "HUP lock"; do
      set -- $run
      start_recording "$1"
      start_looping "$work/TONE.WAV"
      [ "${2:-}" = lock ] && { choose_form_safety; sleep 0.3; }
      sleep 1
      start=$(date +%s%N)
      kill -s "$1" "$jingler_pid"
      wait_until 5 exited "$jingler_pid" || fail "SIG$1: jingler still runs"
      elapsed_ms=$(( ($(date +%s%N) - start) / 1000000 ))
      wait "$jingler_pid"
      code=$?
      sleep 0.3
      stop_recording
      [ "$code" -eq 0 ] || fail "SIG$1 ${2:-}: exit code $code; stderr: $(cat "$work/err.log")"
      [ "$("$pcm_scan" onset "$work/$1.raw" 1000)" -ge 0 ] || fail "SIG$1: the loop never sounded"
      # The way out only: the fade (64 frames, 5.8 ms at this rate) and a
      # little before it. The check is of the signal, not of the buffering:
      # on a machine so busy that the sound server underruns, a gap in the
      # sound 30 ms before its end is the load's, while a cut still shows
      # here, as a step from the wave's level to silence.
      step="$("$pcm_scan" ending "$work/$1.raw" 1000 $((sink_rate * 7 / 1000)))"
      echo "SIG$1 ${2:-}: ended ${elapsed_ms} ms after the signal; steepest step $step (wave $steepest)"
      [ "$step" -le "$allowed" ] || fail "SIG$1 ${2:-}: the sound was cut, a step of $step (the wave's steepest is $steepest)"
    done
    ;;

  server-restart)
    need sox parec xprop
    start_x
    start_sound "rate=$sink_rate channels=1"
    make_tone
    start_recording before
    start_looping "$work/TONE.WAV"
    sleep 1
    stop_recording
    [ "$("$pcm_scan" onset "$work/before.raw" 1000)" -ge 0 ] || fail "the loop never sounded"
    caption_is Jingler || fail "caption '$(main_caption)' while sound goes out"
    kill -KILL "$pulse_pid"
    wait "$pulse_pid" 2>/dev/null
    wait_until 3 caption_is "Jingler - no sound output" ||
      fail "caption '$(main_caption)' 3 s after the sound server went away"
    sleep 1.5
    caption_is "Jingler - no sound output" || fail "caption '$(main_caption)' while the server is down"
    start_sound "rate=$sink_rate channels=1"
    start_recording after
    sleep 3
    stop_recording
    onset="$("$pcm_scan" onset "$work/after.raw" 1000)"
    [ "$onset" -ge 0 ] || fail "no sound on the new server's sink within 3 s; stderr: $(cat "$work/err.log")"
    echo "sound on the new server's sink $((onset * 1000 / sink_rate)) ms after recording began"
    wait_until 2 caption_is Jingler || fail "caption '$(main_caption)' after the sound came back"
    choose_form_exit
    expect_clean_exit
    ;;

  late-server)
    need sox parec xprop pulseaudio pactl pacat
    start_x
    # The environment start_sound gives, with nothing listening yet.
    export HOME="$work" XDG_RUNTIME_DIR="$work" PULSE_RUNTIME_PATH="$work/pulse"
    export PULSE_SERVER="unix:$work/native"
    if [ "${e2e_output:-pulse}" = sdl ]; then export SDL_AUDIODRIVER=pulseaudio; else unset SDL_AUDIODRIVER; fi
    make_tone
    started=$(date +%s%N)
    start_jingler
    wait_until 10 window_named About || fail "no About box; stderr: $(cat "$work/err.log")"
    window_named "Jingler - no sound output" || fail "the main window does not say there is no sound output"
    xdotool key Return
    wait_until 3 window_gone About || fail "Return did not close the About box"
    main_window_geometry
    load_slot 0 "$work/TONE.WAV"
    caption_is "Jingler - no sound output" || fail "caption '$(main_caption)' with no sound server"
    # Five seconds from the start, as a login's sound server that comes up
    # after the programs it starts.
    sleep "$(awk -v ns="$(( $(date +%s%N) - started ))" 'BEGIN { s = 5 - ns / 1e9; print (s > 0 ? s : 0) }')"
    caption_is "Jingler - no sound output" || fail "caption '$(main_caption)' before the server came"
    up=$(date +%s%N)
    start_sound "rate=$sink_rate channels=1"
    ready_ms=$(( ($(date +%s%N) - up) / 1000000 ))
    # Within 2 s of the server's start; its own start-up (and the keeper's)
    # is not the program's to shorten.
    wait_until 2 caption_is Jingler ||
      fail "caption '$(main_caption)' 2 s after the server took connections; stderr: $(cat "$work/err.log")"
    echo "caption lost \"no sound output\" $(( ($(date +%s%N) - up) / 1000000 )) ms after the server was started" \
      "(it took connections, with its keeper stream, after ${ready_ms} ms)"
    grep -q "audio output is back" "$work/err.log" || fail "stderr does not tell the output is back: $(cat "$work/err.log")"
    start_recording after
    sleep 0.3
    focus_main
    xdotool key 1
    sleep 1.5
    stop_recording
    [ "$("$pcm_scan" onset "$work/after.raw" 1000)" -ge 0 ] || fail "key 1 gave no sound on the late server's sink"
    choose_form_exit
    expect_clean_exit
    ;;

  server-hang)
    need sox parec xprop
    start_x
    start_sound "rate=$sink_rate channels=1"
    make_tone
    # SDL's driver cannot tell a hang from a slow server as quickly.
    caption_limit=1
    [ "${e2e_output:-pulse}" = sdl ] && caption_limit=3
    hang() {
      kill -STOP "$pulse_pid"
      local start=$(date +%s%N)
      wait_until "$caption_limit" caption_is "Jingler - no sound output" ||
        fail "caption '$(main_caption)' ${caption_limit} s into the hang ($1); stderr: $(cat "$work/err.log")"
      echo "hang ($1): caption after $(( ($(date +%s%N) - start) / 1000000 )) ms"
    }
    resume() { kill -CONT "$pulse_pid"; start_recording "$1"; sleep "$2"; stop_recording; }
    start_looping "$work/TONE.WAV"
    sleep 1
    caption_is Jingler || fail "caption '$(main_caption)' while sound goes out"

    hang "QUIET!"
    focus_main
    xdotool key ctrl
    sleep 0.3
    resume quiet 1.5
    [ "$("$pcm_scan" onset "$work/quiet.raw" 1000)" -lt 0 ] || fail "the loop sounds again after QUIET! in the hang"

    # A hang is seen while sound is due: the loop plays again first.
    focus_main
    xdotool key 1
    sleep 0.5
    hang "menu and mixer settings"
    choose_mixer 1
    # Then "Form" > "Mixer": its box opens and closes, so the window took
    # the new session without waiting on the server.
    xdotool mousemove "$((main_x + 18))" "$((main_y + menu_h / 2))" click 1
    sleep 0.3
    xdotool key Down Down Down Return
    wait_until 3 window_named "Mixer Version" || fail "the menu does not open its box in the hang"
    xdotool key Return
    wait_until 3 window_gone "Mixer Version" || fail "Return did not close Mixer Version in the hang"
    # The new session plays the loop on once its wave has landed; QUIET!
    # and key 1 then start it afresh.
    focus_main
    xdotool key ctrl
    sleep 0.3
    xdotool key 1
    sleep 0.5
    resume back 3
    onset="$("$pcm_scan" onset "$work/back.raw" 1000)"
    [ "$onset" -ge 0 ] || fail "no sound within 3 s of the server resuming; stderr: $(cat "$work/err.log")"
    echo "sound $((onset * 1000 / sink_rate)) ms after the recording began on resuming"
    wait_until 2 caption_is Jingler || fail "caption '$(main_caption)' after the sound came back"

    hang "SIGTERM"
    start=$(date +%s%N)
    kill -TERM "$jingler_pid"
    # Watched every 10 ms: the figure is the program's, not the poll's.
    timeout 5 tail --pid="$jingler_pid" -s 0.01 -f /dev/null
    exited "$jingler_pid" || fail "SIGTERM: jingler still runs in the hang"
    elapsed_ms=$(( ($(date +%s%N) - start) / 1000000 ))
    wait "$jingler_pid"
    code=$?
    echo "SIGTERM in the hang: status $code after ${elapsed_ms} ms"
    [ "$code" -eq 0 ] || fail "SIGTERM in the hang: exit code $code; stderr: $(cat "$work/err.log")"
    # Generous against a loaded machine; a run that waits on the server
    # takes seconds. A sanitized build is slowed too much, and too unevenly,
    # to tell one from the other (0.3 s alone, 2.5 s beside three other
    # end-to-end tests on two cores): it is held only to ending at all, and
    # with status 0, within the 5 s above.
    bound_ms=1000
    if built_with_asan "$jingler"; then bound_ms=5001; fi
    [ "$elapsed_ms" -lt "$bound_ms" ] || fail "SIGTERM in the hang took ${elapsed_ms} ms"
    kill -CONT "$pulse_pid"
    ;;

  *)
    fail "unknown case $case_name"
    ;;
esac
echo "ok: $case_name"
