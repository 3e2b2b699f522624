#!/usr/bin/env bash
# End-to-end checks of remote control: the jingler program on a private X
# server and sound server, driven by oscsend, a small OSC client and
# `jingler --send`.
#
#   remote_e2e.sh JINGLER PCM_SCAN CASE
#
# CASE:
#   osc      oscsend plays slot 2 and QUIET! silences it, as heard at the sink;
#            /jingler/state answers with the captions, the states and the
#            lock; a subscriber hears of a play; the lock refuses a loop box
#            but not a play; bad packets are counted in one stderr line
#   send     --send with no instance exits 1; --send play 1 sounds (0);
#            --send loop 1 on is refused under the lock (3); a second
#            instance leaves the socket to the first; a socket left by a
#            killed instance is replaced by the next one
#   handover A then B; A exits: --send quiet reaches B within 2 s, which
#            says so in one stderr line; B killed and C started at once:
#            C serves within 2 s
#   crowd    eight idle connections and a slow writer (a byte every 0.9 s)
#            hold the control socket: --send play 1 answers within 1 s and
#            sounds at once; the slow writer's command never sounds
#   foreign  a control folder or socket owned by another user: --send
#            refuses it (1) and the instance runs without it, saying so
#   port     an OSC port in use: one line, exit 1, no window; a bad port
#            or an address without a port: exit 2; a non-loopback address:
#            one warning line
# Exit code 77: the tools this case needs are missing (the test is skipped).
set -uo pipefail

jingler="$1"
pcm_scan="$2"
case_name="$3"
here="$(dirname "${BASH_SOURCE[0]}")"
source "$here/../../scripts/lib/harness.sh"
session_begin remote
ask="$here/osc_ask.py"
sink_rate=22050

# A free UDP port on 127.0.0.1, as the kernel hands one out.
free_port() { python3 -c 'import socket; s=socket.socket(socket.AF_INET, socket.SOCK_DGRAM); s.bind(("127.0.0.1",0)); print(s.getsockname()[1])'; }

# $work/NAME.WAV: SECONDS of a 440 Hz tone; its caption in the editor is NAME.
make_wave() { sox -D -n -r "$sink_rate" -c 1 -b 16 "$work/$1.WAV" synth "$2" sine 440 vol 0.5; }

# Peak of $1.raw from second $2 for $3 seconds.
peak_between() {
  sox -t raw -r "$sink_rate" -e signed -b 16 -c 1 "$work/$1.raw" -n trim "$2" "$3" stat 2>&1 |
    awk '/Maximum amplitude/ {print $3}'
}
loud() { awk -v p="$1" 'BEGIN { exit !(p > 0.2) }'; }
quiet_enough() { awk -v p="$1" 'BEGIN { exit !(p < 0.01) }'; }

send() { "$jingler" --send "$@" 2>"$work/send.err"; }
expect_send() {
  local want="$1"; shift
  send "$@"
  local code=$?
  [ "$code" -eq "$want" ] || fail "--send $*: exit $code, not $want; stderr: $(cat "$work/send.err")"
  if [ "$want" -ne 0 ]; then
    [ "$(wc -l <"$work/send.err")" -eq 1 ] || fail "--send $*: stderr is not one line: $(cat "$work/send.err")"
  fi
}

start_program() {
  start_jingler "$@"
  close_about_box
  main_window_geometry
}

case "$case_name" in
  osc)
    need sox parec oscsend python3
    start_x
    start_sound "rate=$sink_rate channels=1"
    make_wave BELL 0.3
    make_wave HORN 4
    port="$(free_port)"
    start_program --osc-port "$port"
    load_slot 0 "$work/BELL.WAV"
    load_slot 1 "$work/HORN.WAV"

    "$ask" "$port" 1 /jingler/state >"$work/state.txt" || fail "no answer to /jingler/state"
    expected="/jingler/slot 1 'BELL' 'idle' 0
/jingler/slot 2 'HORN' 'idle' 0
/jingler/slot 3 '' 'empty' 0
/jingler/slot 4 '' 'empty' 0
/jingler/slot 5 '' 'empty' 0
/jingler/slot 6 '' 'empty' 0
/jingler/slot 7 '' 'empty' 0
/jingler/slot 8 '' 'empty' 0
/jingler/locked F
/jingler/slotlevel 1 0
/jingler/slotlevel 2 0
/jingler/slotlevel 3 0
/jingler/slotlevel 4 0
/jingler/slotlevel 5 0
/jingler/slotlevel 6 0
/jingler/slotlevel 7 0
/jingler/slotlevel 8 0
/jingler/outputdevice ''
/jingler/cuedevice F"
    [ "$(cat "$work/state.txt")" = "$expected" ] || fail "state answers: $(cat "$work/state.txt")"
    echo "state answers as expected"

    # A subscriber hears slot 2 start, from this play on.
    "$ask" "$port" 2.5 /jingler/subscribe >"$work/subscribed.txt" &
    ask_pid=$!
    pids+=("$ask_pid")
    sleep 0.3
    start_recording heard
    sleep 0.5
    oscsend localhost "$port" /jingler/play i 2
    sleep 1.2
    oscsend localhost "$port" /jingler/quiet
    sleep 1
    stop_recording
    wait "$ask_pid"
    during="$(peak_between heard 0.6 1)"
    after="$(peak_between heard 2.0 0.6)"
    loud "$during" || fail "slot 2 did not sound after /jingler/play (peak $during); stderr: $(cat "$work/err.log")"
    quiet_enough "$after" || fail "/jingler/quiet did not silence slot 2 (peak $after)"
    echo "play 2: peak $during; after quiet: peak $after"
    grep -q "^/jingler/slot 2 'HORN' 'playing' [0-9.]*$" "$work/subscribed.txt" ||
      fail "the subscriber did not hear slot 2 playing: $(cat "$work/subscribed.txt")"
    playing="$(grep -c "^/jingler/slot 2 'HORN' 'playing'" "$work/subscribed.txt")"
    # 1.2 s of sound at ten answers a second at most.
    [ "$playing" -le 14 ] || fail "$playing answers for 1.2 s of sound: more than ten a second"
    grep -q "^/jingler/slot 2 'HORN' 'idle' 0$" "$work/subscribed.txt" ||
      fail "the subscriber did not hear slot 2 fall idle"
    echo "the subscriber got $playing answers while slot 2 played"

    # The lock: plays and QUIET! pass, the loop boxes do not.
    focus_main
    choose_form_safety
    sleep 0.3
    oscsend localhost "$port" /jingler/loop iT 1 true
    "$ask" "$port" 1 /jingler/state >"$work/locked.txt"
    grep -qx "/jingler/locked T" "$work/locked.txt" || fail "the lock is not reported: $(cat "$work/locked.txt")"
    grep -qx "/jingler/slot 1 'BELL' 'idle' 0" "$work/locked.txt" || fail "slot 1 under the lock: $(cat "$work/locked.txt")"
    start_recording locked
    sleep 0.5
    oscsend localhost "$port" /jingler/play i 1
    sleep 0.8
    stop_recording
    peak="$(peak_between locked 0.4 0.8)"
    loud "$peak" || fail "/jingler/play under the lock did not sound (peak $peak)"
    # Had the loop box been checked, the play would loop: it must have ended.
    # Into a file first: grep -q leaving the pipe early would break the
    # asker's writes, and pipefail would fail a line that matched.
    "$ask" "$port" 1 /jingler/state >"$work/after-lock.txt"
    grep -qx "/jingler/slot 1 'BELL' 'idle' 0" "$work/after-lock.txt" ||
      fail "slot 1 is not idle after its play under the lock: $(cat "$work/after-lock.txt")"
    echo "under the lock: play sounds (peak $peak), the loop box was refused"

    # Bad packets: ignored, one summary line.
    : >"$work/err.log.before"
    oscsend localhost "$port" /jingler/play i 9
    oscsend localhost "$port" /jingler/play s 2
    oscsend localhost "$port" /jingler/nothing
    printf 'garbage' | python3 -c 'import socket,sys; socket.socket(socket.AF_INET, socket.SOCK_DGRAM).sendto(sys.stdin.buffer.read(), ("127.0.0.1", int(sys.argv[1])))' "$port"
    wait_until 3 grep -q "ignored" "$work/err.log" || fail "no line about ignored packets; stderr: $(cat "$work/err.log")"
    sleep 0.5
    [ "$(grep -c ignored "$work/err.log")" -eq 1 ] || fail "more than one line: $(cat "$work/err.log")"
    echo "stderr: $(grep ignored "$work/err.log")"
    kill -0 "$jingler_pid" || fail "the program ended"
    ;;

  send)
    need sox parec python3
    start_x
    start_sound "rate=$sink_rate channels=1"
    make_wave BELL 0.4
    expect_send 1 play 1
    grep -q "no Jingler is running" "$work/send.err" || fail "no instance: $(cat "$work/send.err")"
    start_program
    [ -S "$XDG_RUNTIME_DIR/jingler/control" ] || fail "no control socket"
    [ "$(stat -c %a "$XDG_RUNTIME_DIR/jingler")" = 700 ] || fail "the folder's mode is $(stat -c %a "$XDG_RUNTIME_DIR/jingler")"
    load_slot 0 "$work/BELL.WAV"
    start_recording sent
    sleep 0.5
    expect_send 0 play 1
    sleep 0.8
    stop_recording
    peak="$(peak_between sent 0.4 0.8)"
    loud "$peak" || fail "--send play 1 did not sound (peak $peak)"
    echo "--send play 1: peak $peak"
    expect_send 2 play 9
    focus_main
    choose_form_safety
    sleep 0.3
    expect_send 3 loop 1 on
    grep -q "safety lock" "$work/send.err" || fail "the refusal does not name the lock: $(cat "$work/send.err")"
    expect_send 0 quiet
    focus_main
    choose_form_safety
    sleep 0.3
    expect_send 0 loop 1 on
    expect_send 0 loop 1 off

    # A second instance runs and leaves the socket to the first.
    first_pid="$jingler_pid"
    start_jingler
    second_pid="$jingler_pid"
    wait_until 10 window_named About || fail "the second instance shows no window"
    [ ! -s "$work/err.log" ] || fail "the second instance said: $(cat "$work/err.log")"
    kill "$second_pid"
    wait "$second_pid" 2>/dev/null
    expect_send 0 quiet
    echo "a second instance came and went; --send still reaches the first"

    # Killed: the socket stays behind, and is found stale.
    kill -KILL "$first_pid"
    wait "$first_pid" 2>/dev/null
    [ -S "$XDG_RUNTIME_DIR/jingler/control" ] || fail "the killed instance left no socket to test with"
    expect_send 1 quiet
    echo "stale socket: $(cat "$work/send.err")"
    start_program
    expect_send 0 quiet
    echo "the next instance replaced the stale socket"
    choose_form_exit
    expect_clean_exit
    [ ! -e "$XDG_RUNTIME_DIR/jingler/control" ] || fail "the socket is left after Exit"
    expect_send 1 quiet
    ;;

  handover)
    need python3
    start_x
    start_sound "rate=$sink_rate channels=1"
    start_program
    a_pid="$jingler_pid"
    expect_send 0 quiet
    start_jingler
    b_pid="$jingler_pid"
    close_about_box
    kill "$a_pid"
    wait "$a_pid" 2>/dev/null
    ended="$(date +%s.%N)"
    wait_until 3 send quiet || fail "--send does not reach the next instance: $(cat "$work/send.err")"
    took="$(awk -v a="$ended" -v b="$(date +%s.%N)" 'BEGIN { printf "%.2f", b - a }')"
    awk -v t="$took" 'BEGIN { exit !(t < 2) }' || fail "the next instance took ${took}s to serve"
    [ "$(grep -c 'serves it now' "$work/err.log")" -eq 1 ] || fail "B did not say it took over: $(cat "$work/err.log")"
    echo "B served ${took}s after A ended: $(cat "$work/err.log")"

    # Killed, and the next started at once, before the old one is gone.
    kill -KILL "$b_pid"
    start_jingler
    started="$(date +%s.%N)"
    # Its About box is still up: refused for that (3) is an answer too.
    answers() { send quiet; [ $? -eq 0 ] || grep -q "a dialog is open" "$work/send.err"; }
    wait_until 3 answers || fail "the restarted instance does not serve: $(cat "$work/send.err"); $(cat "$work/err.log")"
    took="$(awk -v a="$started" -v b="$(date +%s.%N)" 'BEGIN { printf "%.2f", b - a }')"
    awk -v t="$took" 'BEGIN { exit !(t < 2) }' || fail "the restarted instance took ${took}s to serve"
    echo "C served ${took}s after its start"
    ;;

  crowd)
    need sox parec python3
    start_x
    start_sound "rate=$sink_rate channels=1"
    make_wave BELL 0.4
    start_program
    load_slot 0 "$work/BELL.WAV"
    python3 - "$XDG_RUNTIME_DIR/jingler/control" >"$work/crowd.log" 2>&1 <<'PY' &
import socket, sys, time
idle = []
for _ in range(8):
    s = socket.socket(socket.AF_UNIX); s.connect(sys.argv[1]); idle.append(s)
slow = socket.socket(socket.AF_UNIX); slow.connect(sys.argv[1])
for c in b"play 1\n":
    try:
        slow.send(bytes([c]))
    except OSError:
        break
    time.sleep(0.9)
slow.settimeout(5)
print("slow writer told:", slow.recv(100).decode().strip())
PY
    crowd_pid=$!
    pids+=("$crowd_pid")
    sleep 0.5
    start_recording crowd
    sleep 0.3
    started="$(date +%s.%N)"
    expect_send 0 play 1
    took="$(awk -v a="$started" -v b="$(date +%s.%N)" 'BEGIN { printf "%.3f", b - a }')"
    awk -v t="$took" 'BEGIN { exit !(t < 1) }' || fail "--send play 1 took ${took}s behind the crowd"
    sleep 0.6
    peak="$(peak_between crowd 0.3 0.6)"
    loud "$peak" || fail "--send play 1 did not sound at once (peak $peak)"
    # The slow writer's line would be whole after 6.3 s: it is dropped at its
    # deadline, and nothing sounds after the play.
    wait "$crowd_pid"
    sleep 1
    stop_recording
    grep -q "slow writer told: ignored" "$work/crowd.log" || fail "the slow writer: $(cat "$work/crowd.log")"
    after="$(peak_between crowd 1.5 5)"
    quiet_enough "$after" || fail "something sounded after the play (peak $after)"
    echo "--send play 1 answered in ${took}s behind 8 idle connections and a slow writer, peak $peak; then quiet (peak $after); $(cat "$work/crowd.log")"
    ;;

  foreign)
    need python3
    [ "$(id -u)" -eq 0 ] || { echo "skipped: needs root to give files to another user"; exit $skip; }
    start_x
    start_sound
    start_program
    socket="$XDG_RUNTIME_DIR/jingler/control"
    chown 65534:65534 "$socket"
    expect_send 1 quiet
    grep -q "belongs to another user" "$work/send.err" || fail "foreign socket: $(cat "$work/send.err")"
    echo "socket of uid 65534: $(cat "$work/send.err")"
    kill "$jingler_pid"
    wait "$jingler_pid" 2>/dev/null
    # The folder itself another user's: the client refuses it, and an
    # instance runs without a socket, saying why in one line.
    rm -f "$socket"
    chown 65534:65534 "$XDG_RUNTIME_DIR/jingler"
    expect_send 1 quiet
    grep -q "belongs to another user" "$work/send.err" || fail "foreign folder: $(cat "$work/send.err")"
    start_program
    [ "$(wc -l <"$work/err.log")" -eq 1 ] && grep -q "no control socket.*belongs to another user" "$work/err.log" ||
      fail "the instance with a foreign folder said: $(cat "$work/err.log")"
    [ ! -e "$socket" ] || fail "the instance made a socket in another user's folder"
    echo "folder of uid 65534: $(cat "$work/err.log")"
    ;;

  port)
    need python3
    start_x
    start_sound
    port="$(free_port)"
    # The holder says when it has the port: a loaded machine may take longer
    # than any fixed sleep, and a program that got the port would run on.
    python3 -c 'import socket,sys,time; s=socket.socket(socket.AF_INET, socket.SOCK_DGRAM); s.bind(("127.0.0.1", int(sys.argv[1]))); open(sys.argv[2], "w").close(); time.sleep(30)' "$port" "$work/held" &
    holder=$!
    pids+=("$holder")
    wait_until 10 test -e "$work/held" || fail "the port holder did not start"
    timeout 20 "$jingler" --osc-port "$port" >"$work/out.log" 2>"$work/err.log"
    code=$?
    [ "$code" -eq 1 ] || fail "exit $code with the port in use"
    [ "$(wc -l <"$work/err.log")" -eq 1 ] && grep -q "in use" "$work/err.log" || fail "stderr: $(cat "$work/err.log")"
    window_named About && fail "a window was shown"
    echo "port in use: $(cat "$work/err.log")"
    for bad in "--osc-port 0" "--osc-port 70000" "--osc-port nine" "--osc-address 127.0.0.1"; do
      "$jingler" $bad >"$work/out.log" 2>"$work/err.log"
      code=$?
      [ "$code" -eq 2 ] || fail "$bad: exit $code, not 2"
      head -n1 "$work/err.log" | grep -q -- "--osc-" || fail "$bad: $(head -n1 "$work/err.log")"
    done
    start_jingler --osc-port "$(free_port)" --osc-address 0.0.0.0
    close_about_box
    [ "$(wc -l <"$work/err.log")" -eq 1 ] && grep -q "warning: .*anyone who can reach it" "$work/err.log" ||
      fail "non-loopback address: stderr $(cat "$work/err.log")"
    echo "non-loopback: $(cat "$work/err.log")"
    ;;

  *)
    fail "unknown case $case_name"
    ;;
esac
echo "ok: $case_name"
