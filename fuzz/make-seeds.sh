#!/usr/bin/env bash
# Makes the seed inputs of the fuzz targets (committed under corpus/; run
# again only to renew them). wave_bytes: short sounds in every encoding and
# layout the loader meets, made by sox. wave_header: a few field choices
# from which the fuzzer finds the rest.
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
bytes="$here/corpus/wave_bytes"
header="$here/corpus/wave_header"
mkdir -p "$bytes" "$header"

tone() {  # name, rate, channels, sox encoding options..., frames
  local name=$1 rate=$2 channels=$3; shift 3
  sox -q -n -r "$rate" -c "$channels" "$@" "$bytes/$name.wav" synth 0.004 sine 440 sine 1234 remix - 2>/dev/null \
    || sox -q -n -r "$rate" -c "$channels" "$@" "$bytes/$name.wav" synth 0.004 sine 440
}
tone pcm16-44k-stereo 44100 2 -e signed-integer -b 16
tone pcm16-22k-mono 22050 1 -e signed-integer -b 16
tone pcm8-8k-mono 8000 1 -e unsigned-integer -b 8
tone pcm24-48k-stereo 48000 2 -e signed-integer -b 24
tone pcm32-96k-mono 96000 1 -e signed-integer -b 32
tone float-32k-stereo 32000 2 -e floating-point -b 32
tone double-11k-mono 11025 1 -e floating-point -b 64
tone ulaw-8k-mono 8000 1 -e u-law
tone alaw-16k-stereo 16000 2 -e a-law
tone ima-11k-mono 11025 1 -e ima-adpcm
tone msadpcm-22k-stereo 22050 2 -e ms-adpcm
tone gsm-8k-mono 8000 1 -e gsm-full-rate
tone six-channels-48k 48000 6 -e signed-integer -b 16
# Compressed kinds, whose length only decoding tells: FLAC and Ogg Vorbis by
# sox, Ogg Opus (which sox cannot write) by libsndfile through a few lines
# of C built here. Vorbis at its lowest quality, to stay within the
# fuzzer's input length.
sox -q -n -r 8000 -c 1 -b 16 "$bytes/flac16-8k-mono.flac" synth 0.02 sine 440
sox -q -n -r 44100 -c 2 -b 24 "$bytes/flac24-44k-stereo.flac" synth 0.004 sine 440 sine 1234
sox -q -n -r 8000 -c 1 -C -1 "$bytes/vorbis-8k-mono.ogg" synth 0.02 sine 440
scratch="$(mktemp -d)"
trap 'rm -rf "$scratch"' EXIT
cat > "$scratch/opus.c" <<'EOF_C'
#include <math.h>
#include <sndfile.h>
int main(int argc, char** argv) {
  SF_INFO info = {0};
  info.samplerate = 48000;
  info.channels = 1;
  info.format = SF_FORMAT_OGG | SF_FORMAT_OPUS;
  SNDFILE* file = sf_open(argv[1], SFM_WRITE, &info);
  if (file == NULL || argc < 2) return 1;
  float tone[960];
  for (int i = 0; i < 960; ++i) tone[i] = 0.5f * sinf(2 * 3.14159265f * 440 * i / 48000);
  sf_writef_float(file, tone, 960);
  return sf_close(file);
}
EOF_C
cc -o "$scratch/opus" "$scratch/opus.c" -lsndfile -lm
"$scratch/opus" "$bytes/opus-48k-mono.opus"

# A wave at 3 Hz and one at 700 kHz, written as plain PCM.
sox -q -n -r 3 -c 1 -e signed-integer -b 16 "$bytes/pcm16-3hz.wav" synth 4 sine 1
sox -q -n -r 700000 -c 1 -e signed-integer -b 16 "$bytes/pcm16-700k.wav" synth 0.0005 sine 5000

# wave_header: session byte, tag choice, channels (2), rate flag + rate (4),
# bits, align flag, byte-rate flag, then a little data.
seed() { printf "$2" > "$header/$1"; }
seed pcm16-stereo '\x05\x01\x01\x00\x01\x44\xac\x00\x00\x01\x01\x01\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x10\x20\x30\x40\x50\x60\x70\x80'
seed pcm8-one-hertz '\x00\x00\x00\x00\x00\x00\x00\x01\x01\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x7f\x80\x81\x90'
seed float-many-channels '\x02\x01\x4b\x04\x01\x40\x42\x0f\x00\x03\x01\x01\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00'
seed ima-adpcm '\x03\x05\x00\x00\x01\x11\x2b\x00\x00\x05\x00\x00\x01\x01\x01\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00'
seed extensible-pcm24 '\x04\x07\x01\x00\x01\x80\xbb\x00\x00\x02\x01\x01\x01\x03\x00\x00\x00\x01\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00'
seed lying-sizes '\x01\x00\x01\x00\x01\x22\x56\x00\x00\x01\x01\x01\x00\x00\x00\x00\x00\x0f\xf0\xff\xff\x7f\x00\x01\x02\x03\x04\x05'

# osc_packet: every message of the address space, a few that are ignored,
# and a control-socket line.
osc="$here/corpus/osc_packet"
mkdir -p "$osc" "$here/regressions/osc_packet"
python3 - "$osc" <<'PY'
import struct, sys, os
def pad(b): return b + b"\0" * (4 - len(b) % 4)
def msg(address, types="", *args):
    out = pad(address.encode()) + pad(("," + types).encode())
    for t, a in zip([t for t in types if t not in "TF"], args):
        out += struct.pack(">i", a) if t == "i" else struct.pack(">f", a) if t == "f" else pad(a.encode())
    return out
seeds = {
    "play-2": msg("/jingler/play", "i", 2),
    "play-9": msg("/jingler/play", "i", 9),
    "play-float": msg("/jingler/play", "f", 2.0),
    "quiet": msg("/jingler/quiet"),
    "loop-3-true": msg("/jingler/loop", "iT", 3),
    "loop-3-off": msg("/jingler/loop", "ii", 3, 0),
    "state": msg("/jingler/state"),
    "subscribe": msg("/jingler/subscribe"),
    "slot-answer": msg("/jingler/slot", "issf", 1, "HORN", "idle", 0.5),
    "bundle": b"#bundle\0" + struct.pack(">II", 0, 1) + struct.pack(">i", 20) + msg("/jingler/quiet"),
    "line-loop": b"loop 3 on",
}
for name, data in seeds.items():
    open(os.path.join(sys.argv[1], name), "wb").write(data)
PY
