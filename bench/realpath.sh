#!/usr/bin/env bash
# What an operator gets, measured through the real path: the jingler program
# on a private X server (Xvfb) playing into a private PulseAudio server's null
# sink, recorded from the sink's monitor, with a silent client stream keeping
# the sink's clock running as a desktop's other streams do. Never run by the
# tests.
#
#   bench/realpath.sh [--presses N] [--idle-seconds S] [--gap-seconds S] [WHAT...]
#
# WHAT (default: latency idle pause gaps):
#   latency  key press (an XTest event) to the first sample at the sink,
#            median and p90 over N presses (default 30), in a 44.1 kHz
#            stereo session, for both of the program's outputs (its own
#            PulseAudio output and the SDL fallback) in two states: a press
#            into an idle output, and a press while another slot sounds.
#            Beside them, in the same run: the minimal libpulse client
#            (bench/minimal_pulse, minreq-sized writes at the program's
#            starting latency and where its latency settled) and the minimal
#            SDL2 client, each running (a sound going on) and opening per
#            press (idle); and `paplay` of the same sound, process start
#            included
#   growth   the PulseAudio output's latency target over N presses into
#            an idle output and N while a slot sounds: how often it grew
#            (it should only for starvation in steady playback)
#   quiet    QUIET! (Ctrl) to silence at the sink while three slots loop
#   idle     with eight slots loaded and nothing sounding: CPU % and
#            wake-ups per second (voluntary context switches of all threads,
#            from /proc) of the program and of the sound server, over S seconds
#            (default 20), and the state of the program's stream
#   pause    the timed loop at 0.5, 1.0 and 5.0 s: the silence at the sink
#            between its passes, against the pause set
#   gaps     a looping tone recorded from the sink for S seconds (default
#            600) while one busy process per core runs at normal priority:
#            every stretch of 1 ms or more without the tone (bench/gaps.sh
#            runs both outputs and both minimal clients side by side)
#
# JINGLER_SERVER_PID: measure against a server already running (its pid,
# for the idle figures) instead of a private PulseAudio.
#
# Builds nothing: run scripts/setup.sh (or ./test.sh) first. The build is
# $JINGLER_BUILD, else build/ beside this folder. Takes about 4 minutes plus
# the gap run. Needs Xvfb, xdotool, pulseaudio, pactl, parec, paplay, sox.
set -uo pipefail

source "$(dirname "${BASH_SOURCE[0]}")/../scripts/lib/harness.sh"
use_build
key_to_sink="$build/bench/key_to_sink"
minimal_pulse="$build/bench/minimal_pulse"
minimal_sdl="$build/bench/minimal_sdl"
presses=30
idle_seconds=20
gap_seconds=600
what=()
while [ $# -gt 0 ]; do
  case "$1" in
    --presses) presses="$2"; shift 2 ;;
    --idle-seconds) idle_seconds="$2"; shift 2 ;;
    --gap-seconds) gap_seconds="$2"; shift 2 ;;
    latency|growth|quiet|idle|pause|gaps) what+=("$1"); shift ;;
    *) echo "usage: $0 [--presses N] [--idle-seconds S] [--gap-seconds S] [latency|growth|quiet|idle|pause|gaps]..." >&2; exit 2 ;;
  esac
done
[ "${#what[@]}" -gt 0 ] || what=(latency idle pause gaps)
for tool in "$jingler" "$pcm_scan" "$key_to_sink" "$minimal_pulse" "$minimal_sdl"; do
  [ -x "$tool" ] || { echo "missing $tool: build first" >&2; exit 1; }
done

session_begin realpath
need sox parec paplay xprop
load_pids=()
stop_load() { for pid in "${load_pids[@]}"; do kill "$pid" 2>/dev/null; done; load_pids=(); }
trap 'stop_load; cleanup' EXIT

echo "# $(date -u +%FT%TZ) $(git -C "$root" log -1 --format='%h %s' 2>/dev/null)"
echo "# $(nproc) cores, load average $(cut -d' ' -f1-3 /proc/loadavg)"

rate=44100
start_x
if [ -n "${JINGLER_SERVER_PID:-}" ]; then
  # A server the caller runs (PipeWire's pipewire-pulse, say) at
  # $PULSE_SERVER, with a default sink "jtest": only the silent stream is
  # added here.
  pulse_pid="$JINGLER_SERVER_PID"
  pacat --playback -d jtest --raw --latency-msec=20 </dev/zero >/dev/null 2>&1 &
  pids+=($!)
  sleep 1
else
  start_sound "rate=$rate channels=2"
fi

# The waves, all at 44.1 kHz mono: a 30 ms burst for the presses, a second of
# silence to keep the output running, a second of a 441 Hz tone (a whole
# number of periods: it loops without a step). The tone and the burst lie
# between 0.05 and 0.85 of full scale, so that any gap shows.
wave() { sox -t raw -r "$rate" -e signed -b 16 -c 1 "$work/$1.raw" "$work/$1.WAV"; }
"$pcm_scan" tone "$work/burst.raw" "$rate" 0.03 441 && wave burst
"$pcm_scan" tone "$work/tone.raw" "$rate" 1 441 && wave tone
head -c $((rate * 2)) /dev/zero >"$work/silence.raw" && wave silence

# "Config." > "Mixer": 44 kHz, stereo, OK.
choose_44k_stereo() {
  choose_last_item 1
  wait_until 5 window_named "Mixer Settings" || fail "no mixer settings dialog"
  local box X Y WIDTH HEIGHT SCREEN
  box="$(window_id "Mixer Settings")"
  eval "$(xdotool getwindowgeometry --shell "$box")"
  click_at "$X $Y" $((30 + 72 * 2)) 24
  sleep 0.2
  click_at "$X $Y" 32 56
  sleep 0.2
  click_at "$X $Y" 60 84
  wait_until 5 window_gone "Mixer Settings" || fail "OK did not close the mixer settings"
}

# Starts the program on output $1 (pulse: its own; sdl: the SDL fallback on
# SDL's PulseAudio driver) in a 44.1 kHz stereo session with the eight slots
# loaded: 1 the burst, 2 silence, 3 the tone, 4-8 the burst.
start_program() {
  if [ "$1" = sdl ]; then export SDL_AUDIODRIVER=pulseaudio; else unset SDL_AUDIODRIVER; fi
  start_jingler
  close_about_box
  main_window_geometry
  choose_44k_stereo
  load_slot 0 "$work/burst.WAV"
  load_slot 1 "$work/silence.WAV"
  load_slot 2 "$work/tone.WAV"
  for slot in 3 4 5 6 7; do load_slot "$slot" "$work/burst.WAV"; done
  focus_main
}
stop_program() {
  choose_form_exit
  expect_clean_exit >/dev/null
}
start_program pulse

# Stops every slot ("QUIET!") and waits for the tails to go out.
quiet() { focus_main; xdotool key ctrl; sleep "${1:-0.5}"; }

# measure_latency LABEL [--apart-ms MS] KEY_TO_SINK_ARGS...
measure_latency() {
  local label="$1" apart=()
  shift
  [ "$1" = --apart-ms ] && { apart=("$1" "$2"); shift 2; }
  local out
  out="$("$key_to_sink" "${apart[@]}" "$presses" "$@" | tail -n1)"
  printf '%-34s %s\n' "$label" "$out"
}

for step in "${what[@]}"; do
  case "$step" in
    latency)
      echo "## key press to sink, 44.1 kHz stereo, $presses presses each (ms)"
      # The program first, so that the minimal libpulse client can be
      # measured where the program's latency settled too.
      for output in pulse sdl; do
        [ "$output" = pulse ] || { stop_program; start_program "$output"; }
        quiet 2
        # 0.9 s apart: the output closes half a second after each burst.
        measure_latency "jingler $output, into idle" --apart-ms 900 1
        click_loop_box 1
        focus_main
        xdotool key 2
        sleep 0.5
        measure_latency "jingler $output, while a slot sounds" 1
        quiet
        click_loop_box 1
        focus_main
        if [ "$output" = pulse ]; then
          settled="$(grep -o 'keeps [0-9]* ms' "$work/err.log" | tail -n1 | tr -dc 0-9)"
          # Not grown: where the streams start.
          settled="${settled:-10}"
          echo "jingler pulse latency target: $settled ms"
        fi
      done
      stop_program
      start_program pulse
      burst_raw="$work/burst.raw"
      measure_latency "minimal_pulse 5 ms, running" --pipe "$minimal_pulse" --latency-ms 5 "$burst_raw"
      measure_latency "minimal_pulse 10 ms, running" --pipe "$minimal_pulse" --latency-ms 10 "$burst_raw"
      [ "$settled" = 10 ] ||
        measure_latency "minimal_pulse $settled ms, running" --pipe "$minimal_pulse" --latency-ms "$settled" "$burst_raw"
      measure_latency "minimal_pulse 10 ms, open per press" --pipe "$minimal_pulse" --latency-ms 10 --open-per-press "$burst_raw"
      export PULSE_LATENCY_MSEC=30
      measure_latency "minimal_sdl 30 ms, running" --pipe env SDL_AUDIODRIVER=pulseaudio "$minimal_sdl" "$burst_raw"
      measure_latency "minimal_sdl 30 ms, open per press" --pipe env SDL_AUDIODRIVER=pulseaudio "$minimal_sdl" --open-per-press "$burst_raw"
      unset PULSE_LATENCY_MSEC
      measure_latency "paplay into the same sink" 1 --paplay "$work/burst.WAV"
      # The peer cue player, only where Debian's package is installed and
      # never in CI: a machine without it is not measured against it.
      if [ "${CI:-}" = true ]; then
        echo "peer cue player: not measured in CI"
      elif ! command -v linux-show-player >/dev/null 2>&1; then
        echo "peer cue player: linux-show-player is not installed; not measured"
      else
        echo "peer cue player: linux-show-player is installed, but no Cart Layout session is written for it yet; not measured"
      fi
      focus_main
      ;;

    growth)
      # The program's latency target grows only for starvation in steady
      # playback: a press into an idle output opens a stream each time.
      quiet 2
      echo "## the PulseAudio output's latency target over $presses presses each"
      dry() { grep -c 'ran dry' "$work/err.log"; }
      before="$(dry)"
      measure_latency "jingler pulse, into idle" --apart-ms 900 1
      echo "into idle: the target grew $(( $(dry) - before )) times"
      click_loop_box 1
      focus_main
      xdotool key 2
      sleep 0.5
      before="$(dry)"
      measure_latency "jingler pulse, while a slot sounds" 1
      echo "while a slot sounds: the target grew $(( $(dry) - before )) times"
      quiet
      click_loop_box 1
      focus_main
      grep "ran dry" "$work/err.log" | tail -n 3
      ;;

    quiet)
      # QUIET! (Ctrl) to the first 5 ms of silence at the sink while three
      # slots loop the tone: 3, and 4 and 5 given the tone for this.
      quiet 1
      load_slot 3 "$work/tone.WAV"
      load_slot 4 "$work/tone.WAV"
      focus_main
      for slot in 2 3 4; do click_loop_box "$slot"; done
      focus_main
      echo "## QUIET! to silence at the sink, three slots sounding, $presses presses (ms)"
      measure_latency "jingler pulse, QUIET! with three" Control_L --silence 3,4,5
      for slot in 2 3 4; do click_loop_box "$slot"; done
      load_slot 3 "$work/burst.WAV"
      load_slot 4 "$work/burst.WAV"
      focus_main
      ;;

    idle)
      quiet 3
      echo "## idle, eight slots loaded, over ${idle_seconds} s"
      pulse_now="$pulse_pid"
      ticks_of() { awk '{print $14 + $15}' "/proc/$1/stat"; }
      # A thread that sleeps and wakes switches voluntarily; a preempted one
      # did not wake up, so those are not counted.
      switches_of() { cat /proc/"$1"/task/*/status 2>/dev/null | awk '/^voluntary_ctxt_switches/ {n += $2} END {print n}'; }
      hz="$(getconf CLK_TCK)"
      j0=$(ticks_of "$jingler_pid"); js0=$(switches_of "$jingler_pid")
      p0=$(ticks_of "$pulse_now"); ps0=$(switches_of "$pulse_now")
      t0=$(date +%s%N)
      sleep "$idle_seconds"
      j1=$(ticks_of "$jingler_pid"); js1=$(switches_of "$jingler_pid")
      p1=$(ticks_of "$pulse_now"); ps1=$(switches_of "$pulse_now")
      t1=$(date +%s%N)
      awk -v dt=$(( t1 - t0 )) -v hz="$hz" -v j=$((j1 - j0)) -v js=$((js1 - js0)) \
          -v p=$((p1 - p0)) -v ps=$((ps1 - ps0)) 'BEGIN {
        s = dt / 1e9
        printf "jingler       CPU %.3f %%  wake-ups %.1f /s\n", 100 * j / hz / s, js / s
        printf "sound server  CPU %.3f %%  wake-ups %.1f /s\n", 100 * p / hz / s, ps / s
      }'
      echo "jingler threads: $(ls /proc/"$jingler_pid"/task | wc -l)"
      # What corking instead of closing would cost: a corked stream of the
      # minimal client, the server measured the same way.
      sleep "$((idle_seconds + 5))" | "$minimal_pulse" --latency-ms 10 --corked "$work/burst.raw" 2>/dev/null &
      corked_pid=$!
      sleep 2
      c0=$(ticks_of "$corked_pid"); cs0=$(switches_of "$corked_pid")
      p0=$(ticks_of "$pulse_now"); ps0=$(switches_of "$pulse_now"); t0=$(date +%s%N)
      sleep "$idle_seconds"
      c1=$(ticks_of "$corked_pid"); cs1=$(switches_of "$corked_pid")
      p1=$(ticks_of "$pulse_now"); ps1=$(switches_of "$pulse_now"); t1=$(date +%s%N)
      kill "$corked_pid"
      awk -v dt=$(( t1 - t0 )) -v hz="$hz" -v j=$((c1 - c0)) -v js=$((cs1 - cs0)) \
          -v p=$((p1 - p0)) -v ps=$((ps1 - ps0)) 'BEGIN {
        s = dt / 1e9
        printf "with a corked 10 ms stream instead: client CPU %.3f %%  wake-ups %.1f /s\n", 100 * j / hz / s, js / s
        printf "                                    server CPU %.3f %%  wake-ups %.1f /s\n", 100 * p / hz / s, ps / s
      }'
      # The program's streams only, not the sound server's keeper.
      streams="$(pactl list sink-inputs 2>/dev/null | awk '
        /^Sink Input/ { if (c != "" && !k) print "corked=" c; c = ""; k = 0 }
        /Corked:/ { c = $2 }
        /application.name = "jingler-keeper"/ { k = 1 }
        END { if (c != "" && !k) print "corked=" c }' | paste -sd' ')"
      echo "the program's stream: ${streams:-none (closed)}"
      ;;

    pause)
      quiet 1
      echo "## timed loop: silence at the sink between passes of slot 3 (the tone, 1 s)"
      # The timed slot: slot 3 from the combo box.
      click_main 132 228
      sleep 0.3
      xdotool key 3 Return
      sleep 0.3
      tenths_up() { for _ in $(seq "$1"); do click_main 224 221; sleep 0.15; done; }
      secs_up() { for _ in $(seq "$1"); do click_main 168 221; sleep 0.15; done; }
      for set in 0.5 1.0 5.0; do
        case "$set" in
          0.5) tenths_up 4 ;;
          1.0) tenths_up 5 ;;
          5.0) secs_up 4 ;;
        esac
        passes=$([ "$set" = 5.0 ] && echo 3 || echo 5)
        start_recording "pause$set" "$rate"
        sleep 0.3
        focus_main
        xdotool key 3
        sleep "$(awk -v p="$set" -v n="$passes" 'BEGIN { print n * (1 + p) + 0.5 }')"
        focus_main
        xdotool key 3  # the pass under way plays out; no other follows
        sleep 1.5
        stop_recording
        "$pcm_scan" gaps "$work/pause$set.raw" "$rate" 800 >"$work/pause$set.txt"
        awk -v p="$set" '$1 == "gap" && $3 > 100 { d = $3 - 1000 * p; n++; s += d; if (n == 1 || d < lo) lo = d; if (n == 1 || d > hi) hi = d; all = all sprintf(" %.1f", $3) }
          END { printf "pause %s s: %d silences (ms):%s; off by %.1f ms on average, %.1f to %.1f\n", p, n, all, n ? s / n : 0, lo, hi }' "$work/pause$set.txt"
      done
      ;;

    gaps)
      echo "## gaps in a looping tone over ${gap_seconds} s, one busy process on each of $(nproc) cores"
      start_recording gaps "$rate"
      sleep 0.5
      click_loop_box 2
      focus_main
      xdotool key 3
      sleep 1
      for _ in $(seq "$(nproc)"); do
        bash -c 'while :; do :; done' &
        load_pids+=($!)
      done
      sleep "$gap_seconds"
      stop_load
      echo "load average at the end $(cut -d' ' -f1-3 /proc/loadavg)"
      sleep 1
      quiet
      sleep 0.5
      stop_recording
      "$pcm_scan" gaps "$work/gaps.raw" "$rate" 800 >"$work/gaps.txt"
      tail -n 1 "$work/gaps.txt"
      awk '$1 == "gap" { n[$3 < 5 ? "<5" : $3 < 20 ? "5-20" : $3 < 100 ? "20-100" : ">=100"]++ }
           END { printf "by length (ms):"; for (k in n) printf " %s: %d", k, n[k]; print "" }' "$work/gaps.txt"
      echo "longest (at s, ms): $(awk '$1 == "gap"' "$work/gaps.txt" | sort -k3 -rn | head -n 5 | awk '{printf "%s %s; ", $2, $3}')"
      echo "the program's latency target: $(grep -o 'keeps [0-9]* ms' "$work/err.log" | tail -n1 | tr -dc 0-9) ms (blank: as it started)"
      click_loop_box 2
      ;;
  esac
done
grep -i underrun "$work/pulse.log" 2>/dev/null | sed 's/^/server: /' | sort | uniq -c | head -5
exit 0
