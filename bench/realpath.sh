#!/usr/bin/env bash
# What an operator gets, measured through the real path: the jingler program
# on a private X server (Xvfb) playing into a private PulseAudio server's null
# sink, recorded from the sink's monitor. Never run by the tests.
#
#   bench/realpath.sh [--presses N] [--idle-seconds S] [--gap-seconds S] [WHAT...]
#
# WHAT (default: latency idle gaps):
#   latency  key press (an XTest event) to the first sample at the sink,
#            median and p90 over N presses (default 30) at 11, 22 and 44 kHz:
#            from idle, and with another slot looping silence so that the
#            output runs; and, as the reference, `paplay` of the same sound
#            into the same sink (process start included)
#   idle     with eight slots loaded and nothing sounding: CPU % and
#            wake-ups per second (voluntary context switches of all threads,
#            from /proc) of the program and of the sound server, over S seconds
#            (default 20), and the state of the program's stream
#   gaps     a looping tone recorded from the sink for S seconds (default
#            600) while one busy process per core runs at normal priority:
#            every stretch of 1 ms or more without the tone
#
# Builds nothing: run scripts/setup.sh (or ./test.sh) first. The build is
# $JINGLER_BUILD, else build/ beside this folder. Takes about 2 minutes plus
# the gap run. Needs Xvfb, xdotool, pulseaudio, pactl, parec, paplay, sox.
set -uo pipefail

root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="${JINGLER_BUILD:-$root/build}"
jingler="$build/app/jingler"
pcm_scan="$build/tests/support/pcm_scan"
key_to_sink="$build/bench/key_to_sink"
presses=30
idle_seconds=20
gap_seconds=600
what=()
while [ $# -gt 0 ]; do
  case "$1" in
    --presses) presses="$2"; shift 2 ;;
    --idle-seconds) idle_seconds="$2"; shift 2 ;;
    --gap-seconds) gap_seconds="$2"; shift 2 ;;
    latency|idle|gaps) what+=("$1"); shift ;;
    *) echo "usage: $0 [--presses N] [--idle-seconds S] [--gap-seconds S] [latency|idle|gaps]..." >&2; exit 2 ;;
  esac
done
[ "${#what[@]}" -gt 0 ] || what=(latency idle gaps)
for tool in "$jingler" "$pcm_scan" "$key_to_sink"; do
  [ -x "$tool" ] || { echo "missing $tool: build first" >&2; exit 1; }
done

source "$root/tests/support/harness.sh"
session_begin realpath
need sox parec paplay xprop
load_pids=()
stop_load() { for pid in "${load_pids[@]}"; do kill "$pid" 2>/dev/null; done; load_pids=(); }
trap 'stop_load; cleanup' EXIT

echo "# $(date -u +%FT%TZ) $(git -C "$root" log -1 --format='%h %s' 2>/dev/null)"
echo "# $(nproc) cores, load average $(cut -d' ' -f1-3 /proc/loadavg)"

rate=44100
start_x
start_sound "rate=$rate channels=2"

# The waves, all at 44.1 kHz mono: a 30 ms burst for the presses, a second of
# silence to keep the output running, a second of a 441 Hz tone (a whole
# number of periods: it loops without a step). The tone and the burst lie
# between 0.05 and 0.85 of full scale, so that any gap shows.
wave() { sox -t raw -r "$rate" -e signed -b 16 -c 1 "$work/$1.raw" "$work/$1.WAV"; }
"$pcm_scan" tone "$work/burst.raw" "$rate" 0.03 441 && wave burst
"$pcm_scan" tone "$work/tone.raw" "$rate" 1 441 && wave tone
head -c $((rate * 2)) /dev/zero >"$work/silence.raw" && wave silence

start_jingler
close_about_box
main_window_geometry
load_slot 0 "$work/burst.WAV"
load_slot 1 "$work/silence.WAV"
load_slot 2 "$work/tone.WAV"
for slot in 3 4 5 6 7; do load_slot "$slot" "$work/burst.WAV"; done
focus_main

# Stops every slot ("QUIET!") and waits for the tails to go out.
quiet() { focus_main; xdotool key ctrl; sleep "${1:-0.5}"; }

measure_latency() {
  local label="$1"
  shift
  local out
  out="$("$key_to_sink" "$presses" "$@" | tail -n1)"
  printf '%-34s %s\n' "$label" "$out"
}

for step in "${what[@]}"; do
  case "$step" in
    latency)
      echo "## key press to sink, $presses presses each (ms)"
      measure_latency "paplay into the same sink" 1 --paplay "$work/burst.WAV"
      for item in 0 1 2; do
        kHz=$(( (item == 0) ? 11 : (item == 1) ? 22 : 44 ))
        choose_mixer "$item"
        sleep 0.5
        focus_main
        sleep 2
        measure_latency "${kHz} kHz mono, from idle" 1
        click_loop_box 1
        focus_main
        xdotool key 2
        sleep 0.5
        measure_latency "${kHz} kHz mono, output running" 1
        quiet
        click_loop_box 1
        focus_main
      done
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
      # The program's streams only, not the sound server's keeper.
      streams="$(pactl list sink-inputs 2>/dev/null | awk '
        /^Sink Input/ { if (c != "" && !k) print "corked=" c; c = ""; k = 0 }
        /Corked:/ { c = $2 }
        /application.name = "jingler-keeper"/ { k = 1 }
        END { if (c != "" && !k) print "corked=" c }' | paste -sd' ')"
      echo "the program's stream: ${streams:-none (closed)}"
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
      click_loop_box 2
      ;;
  esac
done
grep -i underrun "$work/pulse.log" | sed 's/^/server: /' | sort | uniq -c | head -5
exit 0
