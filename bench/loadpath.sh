#!/usr/bin/env bash
# What the operator gets while a long wave loads, measured through the real
# path: the program on a private X server playing into a private PulseAudio
# null sink (with a silent client stream keeping the sink's clock running),
# recorded from the sink's monitor. Never run by the tests.
#
#   bench/loadpath.sh [--presses N] [--terms N] [--cores LIST] [--size-gb G]
#
# A WAV of G GB (default 2; 96 kHz stereo float, sparse: the loader decodes
# every frame, the disk reads nothing) loads into a 44.1 kHz stereo session.
# Each figure is taken with no load running (the reference, same run) and
# during the load:
#   ctrl   Ctrl to the first 5 ms of silence at the sink, a looping tone
#          sounding (N presses, default 20)
#   digit  the digit key of another slot to its first sample at the sink
#          (N presses), with another slot looping silence so that the
#          output runs
#   term   SIGTERM to the process's exit (N runs, default 5)
# A long load is restarted (the slot edited again, which cancels the load
# under way) as often as needed to cover the presses; a press counts only
# while the load's threads (named "jingler-load") run.
# The program runs on the cores LIST (default: the first two this script
# may use), the size of a small machine, where the load competes with the
# window and the audio for the same cores.
#
# LOADPATH_VERBOSE=1 prints every press of every round during the load.
# Builds nothing: run scripts/setup.sh first. The build is $JINGLER_BUILD,
# else build/ beside this folder. Takes about 3 minutes. Needs Xvfb, xdotool,
# pulseaudio, parec, sox, python3 and 2 GB of free disk space for the file,
# which is removed at the end.
set -uo pipefail

source "$(dirname "${BASH_SOURCE[0]}")/../scripts/lib/harness.sh"
use_build
key_to_sink="$build/bench/key_to_sink"
presses=20
terms=5
size_gb=2
cores="$(python3 -c "import os; c = sorted(os.sched_getaffinity(0)); print(','.join(map(str, c[:2])))")"
while [ $# -gt 0 ]; do
  case "$1" in
    --presses) presses="$2"; shift 2 ;;
    --terms) terms="$2"; shift 2 ;;
    --cores) cores="$2"; shift 2 ;;
    --size-gb) size_gb="$2"; shift 2 ;;
    *) echo "usage: $0 [--presses N] [--terms N] [--cores LIST] [--size-gb G]" >&2; exit 2 ;;
  esac
done
for tool in "$jingler" "$pcm_scan" "$key_to_sink"; do
  [ -x "$tool" ] || { echo "missing $tool: build first" >&2; exit 1; }
done

session_begin loadpath
need sox parec xdotool python3

echo "# $(date -u +%FT%TZ) $(git -C "$root" log -1 --format='%h %s' 2>/dev/null)"
echo "# $(nproc) cores, the program on cores $cores; load average $(cut -d' ' -f1-3 /proc/loadavg)"

free_gb="$(df -BG --output=avail "$work" | tail -n1 | tr -dc 0-9)"
[ "$free_gb" -gt $((size_gb + 1)) ] || fail "only ${free_gb} GB free in $work"
big="$work/long.wav"
python3 "$root/tests/support/long_wav.py" "$big" "$size_gb" || fail "cannot write $big"
echo "# $(du -h --apparent-size "$big" | cut -f1) WAV, 96 kHz stereo float, $(du -h "$big" | cut -f1) on disk"

rate=44100
start_x
start_sound "rate=$rate channels=2"
wave() { sox -t raw -r "$rate" -e signed -b 16 -c 1 "$work/$1.raw" "$work/$1.wav"; }
"$pcm_scan" tone "$work/burst.raw" "$rate" 0.03 441 && wave burst
"$pcm_scan" tone "$work/tone.raw" "$rate" 1 441 && wave tone
head -c $((rate * 2)) /dev/zero >"$work/silence.raw" && wave silence

# True while the program runs a load thread (the mixer names them).
loading() { grep -qx jingler-load /proc/"$jingler_pid"/task/*/comm 2>/dev/null; }

# Config. > Mixer: 44 kBd, stereo, OK.
mixer_44k_stereo() {
  choose_last_item 1
  wait_until 5 window_named "Mixer Settings" || fail "no mixer settings dialog"
  local box X Y WIDTH HEIGHT SCREEN
  box="$(window_id "Mixer Settings")"
  eval "$(xdotool getwindowgeometry --shell "$box")"
  click_at "$X $Y" 174 24
  click_at "$X $Y" 32 56
  sleep 0.2
  click_at "$X $Y" 60 84
  wait_until 5 window_gone "Mixer Settings" || fail "OK did not close the mixer settings"
}

# The program pinned to $cores, its About box closed, 44.1 kHz stereo.
start_pinned() {
  start_jingler
  taskset -a -pc "$cores" "$jingler_pid" >/dev/null
  close_about_box
  main_window_geometry
  mixer_44k_stereo
  sleep 0.5
}

# Starts the long load into slot 5 and waits until its threads run.
begin_load() {
  load_slot 5 "$big"
  wait_until 5 loading || fail "no load started"
  focus_main
}

# Press lines "press i: X ms" of key_to_sink ($1 presses, the rest its
# arguments), kept only for presses made while the load ran when $LOADED.
presses_of() {
  local n="$1"
  shift
  "$key_to_sink" "$n" "$@" | grep '^press'
}

# `label` then the median, p90 and max of the "press i: X ms" lines on stdin.
summary() {
  local lines values n
  lines="$(cat)"
  values="$(grep ' ms' <<<"$lines" | awk '{print $3}' | sort -n)"
  n="$(grep -c . <<<"$values")"
  if [ -z "$values" ]; then
    printf '%-30s no figure\n' "$1"
    return
  fi
  awk -v label="$1" -v n="$n" -v missed="$(grep -c 'no ' <<<"$lines")" '{ v[NR] = $1 }
    END {
      printf "%-30s n %d  median %.1f ms  p90 %.1f ms  max %.1f ms  missed %d\n",
             label, n, v[int((n - 1) * 0.5) + 1], v[int((n - 1) * 0.9 + 0.5) + 1], v[n], missed
    }' <<<"$values"
}

# The CLOCK_MONOTONIC time (ns) at which the program's last load thread
# ends, written to $1: the load's end.
watch_load_end() {
  python3 - "$jingler_pid" >"$1" <<'EOF'
import os, sys, time
tasks = f"/proc/{sys.argv[1]}/task"

def loading():
    for tid in os.listdir(tasks):
        try:
            with open(f"{tasks}/{tid}/comm") as f:
                if f.read().strip() == "jingler-load":
                    return True
        except OSError:
            pass
    return False

try:
    while loading():
        time.sleep(0.002)
except OSError:
    pass
print(time.monotonic_ns())
EOF
}

# Takes `presses` presses during the load, in rounds of $2, starting the load
# again (a second edit of its slot) before each round; a press counts when
# it came before the load's end. $1 "ctrl" or "digit".
during_load() {
  local kind="$1" round="$2" got=0 lines end watcher
  : >"$work/$kind-load.txt"
  while [ "$got" -lt "$presses" ]; do
    begin_load
    watch_load_end "$work/end.txt" &
    watcher=$!
    if [ "$kind" = ctrl ]; then
      lines="$(presses_of "$round" Control_L --silence 3)"
    else
      lines="$(presses_of "$round" 1)"
    fi
    # A load that still runs ends at the next round's edit, later than all.
    if ! kill -0 "$watcher" 2>/dev/null; then end="$(cat "$work/end.txt")"; else end=""; fi
    kill "$watcher" 2>/dev/null
    wait "$watcher" 2>/dev/null
    [ -n "${LOADPATH_VERBOSE:-}" ] && sed "s/^/# $kind raw (load end ${end:-later}): /" <<<"$lines" >&2
    lines="$(awk -v end="$end" '$1 == "press" && (end == "" || $NF + 0 < end + 0)' <<<"$lines")"
    [ -n "$lines" ] && echo "$lines" >>"$work/$kind-load.txt"
    # Each round's presses, for a look at where in a round the slow ones fall.
    [ -n "${LOADPATH_VERBOSE:-}" ] && sed "s/^/# $kind round: /" <<<"$lines" >&2
    got="$(grep -c . "$work/$kind-load.txt")"
  done
  summary "$kind, during the load" <"$work/$kind-load.txt"
}

start_pinned
load_slot 0 "$work/burst.wav"
load_slot 2 "$work/tone.wav"
load_slot 6 "$work/silence.wav"
click_loop_box 2
click_loop_box 6
focus_main

begin_load
start_s=$EPOCHREALTIME
wait_until 600 bash -c "! grep -qx jingler-load /proc/$jingler_pid/task/*/comm"
echo "# the load alone takes $(awk -v a="$start_s" -v b="$EPOCHREALTIME" 'BEGIN { printf "%.1f", b - a }') s here (from the editor's OK)"
sleep 0.5

echo "## Ctrl to silence at the sink, a tone looping on slot 3"
presses_of "$presses" Control_L --silence 3 | summary "ctrl, no load (reference)"
during_load ctrl 5
echo "## the digit key of another slot to its sound at the sink, the output running"
# Slot 7 loops silence throughout, so that every press finds the output
# running: a first press after the output has gone idle also waits for the
# output to start again, which is the output's figure (realpath.sh's "from
# idle"), not the load's, and the rounds below would have one in four.
focus_main
xdotool key 7
sleep 0.5
presses_of "$presses" 1 | summary "digit, no load (reference)"
during_load digit 5

echo "## SIGTERM to exit"
term_once() {  # $1: "load" or "idle"
  start_pinned
  if [ "$1" = load ]; then begin_load; sleep 0.5; loading || fail "the load ended before SIGTERM"; fi
  local t0 t1
  t0=$EPOCHREALTIME
  kill -TERM "$jingler_pid"
  wait "$jingler_pid"
  t1=$EPOCHREALTIME
  awk -v a="$t0" -v b="$t1" 'BEGIN { printf "press 0: %.1f ms\n", (b - a) * 1000 }'
}
for _ in $(seq "$terms"); do term_once idle; done | summary "term, no load (reference)"
for _ in $(seq "$terms"); do term_once load; done | summary "term, during the load"
exit 0
