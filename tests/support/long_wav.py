#!/usr/bin/env python3
"""Writes a long WAV cheaply: 96 kHz stereo 32-bit float, its data sparse
(a hole the size of the data), so the file takes no disk space and reading
it costs no disk time, while a loader still decodes and converts every
frame of it.

    long_wav.py PATH GIGABYTES
"""
import struct
import sys


def main():
    if len(sys.argv) != 3:
        sys.exit(__doc__)
    path, size = sys.argv[1], int(float(sys.argv[2]) * 1e9)
    rate, channels, width = 96000, 2, 4
    frame = channels * width
    data = (size - 58) // frame * frame
    fmt = struct.pack('<HHIIHH', 3, channels, rate, rate * frame, frame, 32)  # 3: IEEE float
    with open(path, 'wb') as f:
        f.write(b'RIFF' + struct.pack('<I', 4 + 8 + len(fmt) + 12 + 8 + data) + b'WAVE')
        f.write(b'fmt ' + struct.pack('<I', len(fmt)) + fmt)
        f.write(b'fact' + struct.pack('<II', 4, data // frame))
        f.write(b'data' + struct.pack('<I', data))
        f.truncate(f.tell() + data)


if __name__ == '__main__':
    main()
