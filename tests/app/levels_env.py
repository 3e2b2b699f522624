#!/usr/bin/env python3
"""Measures the level of a mono signed 16-bit recording from the sink.

    levels_env.py rms FILE RATE [SKIP_S]
        the RMS of the recording, in dBFS, after its first SKIP_S seconds
    levels_env.py fade FILE RATE
        of the last fall to silence in the recording: the time from the end
        of the steady sound before it (the last 10 ms window within 1 dB of
        the steady level) to the first silent window (below -70 dBFS), in
        ms, less any silent windows within it (a server that ran dry under
        a busy machine puts gaps into the sound), then the loudest of the
        three windows just before silence, in dB under the steady level
        (near 0: a cut; far down: a fade). Three, because a cut's short
        ramp may fall at the start of the last window and leave it nearly
        silent.

Exits 1 when the recording holds no sound."""
import math
import struct
import sys

WINDOW_S = 0.01


def samples(path):
    data = open(path, "rb").read()
    return struct.unpack("<%dh" % (len(data) // 2), data[: len(data) // 2 * 2])


def db(rms):
    return 20 * math.log10(rms / 32768) if rms > 0 else -200.0


def rms(values):
    return math.sqrt(sum(v * v for v in values) / len(values)) if values else 0.0


def windows(values, rate):
    n = max(1, int(rate * WINDOW_S))
    return [db(rms(values[i : i + n])) for i in range(0, len(values) - n + 1, n)]


def main():
    what, path, rate = sys.argv[1], sys.argv[2], int(sys.argv[3])
    values = samples(path)
    if what == "rms":
        skip = int(float(sys.argv[4]) * rate) if len(sys.argv) > 4 else 0
        level = db(rms(values[skip:]))
        if level < -100:
            sys.exit(1)
        print("%.2f" % level)
        return
    env = windows(values, rate)
    sounding = [i for i, w in enumerate(env) if w > -70]
    if not sounding:
        sys.exit(1)
    silent = next((i for i in range(sounding[-1], len(env)) if env[i] <= -70), len(env))
    first = sounding[0]
    steady_windows = sorted(env[first + 5 : first + 35]) or [env[first]]
    steady = steady_windows[len(steady_windows) // 2]
    last_steady = max(i for i in range(first, silent) if env[i] >= steady - 1)
    before = max(env[max(first, silent - 3) : silent])
    gaps = sum(1 for w in env[last_steady:silent] if w <= -70)
    print("%d %.1f" % ((silent - last_steady - gaps) * WINDOW_S * 1000, before - steady))


main()
