#!/usr/bin/env bash
# End to end, on a private X server: a board of eight large waves (sparse,
# 96 kHz stereo float, each converted in stretches on workers) loaded under
# a task limit (prlimit --nproc, as an unprivileged user, since root is not
# held to it) and under address-space limits (ulimit -v). For every limit
# the program either refuses to start in one line (exit 1, when even its
# first threads cannot be had) or stays up, and the board settles: every
# load has ended, loaded or told in the one box about the board's problems
# (what that box says of each slot the unit tests show).
#
#   limits_e2e.sh JINGLER
#
# Exit code 77: tools missing, or no unprivileged user to run as.
set -uo pipefail

jingler="$1"
here="$(dirname "${BASH_SOURCE[0]}")"
source "$here/../../scripts/lib/harness.sh"
session_begin limits
need python3 setpriv prlimit xdotool
[ "$(id -u)" -eq 0 ] || { echo "skipped: needs root to run as another user"; exit $skip; }
id nobody >/dev/null 2>&1 || { echo "skipped: no user nobody"; exit $skip; }
# nobody must not be running anything: the task limit counts all its tasks.
[ -z "$(ps -u nobody -o pid= 2>/dev/null)" ] || { echo "skipped: nobody runs processes here"; exit $skip; }
setpriv --reuid=65534 --regid=65534 --clear-groups test -x "$jingler" ||
  { echo "skipped: nobody cannot run $jingler"; exit $skip; }

chmod 755 "$work"
for i in 1 2 3 4 5 6 7 8; do python3 "$here/../support/long_wav.py" "$work/w$i.wav" 0.4 || fail "no wave"; done
python3 - "$work/big.jingler" <<'PY'
import json, sys
slots = [{"slot": i, "wave": "w%d.wav" % i, "caption": "W%d" % i} for i in range(1, 9)]
open(sys.argv[1], "w").write(json.dumps({"jingler_board": 1, "mixer": {"rate_khz": 11}, "slots": slots}))
PY
mkdir -m 700 "$work/rt" && chown nobody "$work/rt"
chmod -R a+rX "$work"

start_x -noreset
start_wm openbox

# Runs the program on the board under `limit...` (a command prefix) and
# checks the outcome; prints one line.
check() {
  local name="$1"; shift
  SDL_AUDIODRIVER=dummy HOME="$work" XDG_RUNTIME_DIR="$work/rt" \
    "$@" "$jingler" "$work/big.jingler" >"$work/out.log" 2>"$work/err.log" &
  local pid=$!
  pids+=("$pid")
  if ! wait_until 15 window_named About; then
    wait_until 2 exited "$pid"
    if exited "$pid"; then
      wait "$pid"; local code=$?
      [ "$code" -eq 1 ] && [ "$(wc -l <"$work/err.log")" -eq 1 ] &&
        grep -q "not enough system resources to start" "$work/err.log" ||
        fail "$name: ended with $code: $(head -c 600 "$work/err.log")"
      echo "$name: refused to start: $(cat "$work/err.log")"
      return
    fi
    fail "$name: no About box and still running: $(head -c 600 "$work/err.log")"
  fi
  xdotool key Return
  loading() { grep -qx jingler-load /proc/"$pid"/task/*/comm 2>/dev/null || window_named "Loading Board"; }
  told() { window_named "Jingler - Board Loaded With Problems"; }
  settled() { exited "$pid" || told || { sleep 0.5; ! loading; }; }
  wait_until 60 settled || fail "$name: the board does not settle"
  exited "$pid" && fail "$name: the program ended: $(head -c 600 "$work/err.log")"
  echo "$name: up with $(ls /proc/"$pid"/task | wc -l) threads; $(told && echo 'some slots told as failed' || echo 'every slot loaded')"
  grep -v "^jingler: \(no audio output\|no control socket\|OSC is not\)" "$work/err.log" | grep . &&
    fail "$name: stderr has more than the program's own lines"
  kill -KILL "$pid"; wait "$pid" 2>/dev/null
  # The task limit counts nobody's tasks until they are reaped.
  wait_until 5 test -z "$(ps -u nobody -o pid= 2>/dev/null)"
}

as_nobody=(setpriv --reuid=65534 --regid=65534 --clear-groups)
for n in 4 8 10 12 14 16 20 24 32; do
  check "nproc=$n" "${as_nobody[@]}" prlimit --nproc="$n"
done
# AddressSanitizer reserves terabytes of shadow address space at start, so
# a sanitized build cannot start under any address-space limit at all.
if built_with_asan "$jingler"; then
  echo "skipped: the address-space limits (a sanitized build reserves its shadow memory)"
else
  for v in 600000 800000 1000000 1536000 2000000; do
    check "ulimit -v $v" prlimit --as="$((v * 1024))"
  done
fi
echo "ok: limits"
