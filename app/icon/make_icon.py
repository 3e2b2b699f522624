#!/usr/bin/env python3
"""Draws Jingler's 32 x 32 icon (a sound board: four pads and a speaker)
pixel by pixel in the 16 standard colours plus transparency, and writes it
as an indexed PNG. Usage: make_icon.py OUT.png"""
import struct
import sys
import zlib

PALETTE = [
    (0x00, 0x00, 0x00), (0x80, 0x00, 0x00), (0x00, 0x80, 0x00), (0x80, 0x80, 0x00),
    (0x00, 0x00, 0x80), (0x80, 0x00, 0x80), (0x00, 0x80, 0x80), (0xC0, 0xC0, 0xC0),
    (0x80, 0x80, 0x80), (0xFF, 0x00, 0x00), (0x00, 0xFF, 0x00), (0xFF, 0xFF, 0x00),
    (0x00, 0x00, 0xFF), (0xFF, 0x00, 0xFF), (0x00, 0xFF, 0xFF), (0xFF, 0xFF, 0xFF),
    (0x00, 0x00, 0x00),  # 16: transparent
]
BLACK, MAROON, GREEN, OLIVE, NAVY, PURPLE, TEAL, SILVER = range(8)
GREY, RED, LIME, YELLOW, BLUE, FUCHSIA, AQUA, WHITE, CLEAR = range(8, 17)

SIZE = 32
px = [[CLEAR] * SIZE for _ in range(SIZE)]


def rect(x0, y0, x1, y1, c):
    for y in range(y0, y1 + 1):
        for x in range(x0, x1 + 1):
            px[y][x] = c


def raised(x0, y0, x1, y1, face, light, dark):
    """A bevelled block: light top-left edge, dark bottom-right edge."""
    rect(x0, y0, x1, y1, face)
    rect(x0, y0, x1, y0, light)
    rect(x0, y0, x0, y1, light)
    rect(x0, y1, x1, y1, dark)
    rect(x1, y0, x1, y1, dark)


# The board: a raised grey slab with a black outline and rounded corners.
rect(1, 3, 30, 28, BLACK)
raised(2, 4, 29, 27, GREY, SILVER, BLACK)
for x, y in [(1, 3), (30, 3), (1, 28), (30, 28)]:
    px[y][x] = CLEAR

# Four pads, two by two, each lit from the top left.
SHADE = {RED: MAROON, LIME: GREEN, YELLOW: OLIVE, AQUA: TEAL}
for (x, y), face in zip([(4, 9), (11, 9), (4, 16), (11, 16)], [RED, LIME, YELLOW, AQUA]):
    rect(x - 1, y - 1, x + 6, y + 6, BLACK)
    raised(x, y, x + 5, y + 5, face, WHITE, SHADE[face])

# The speaker: a magnet block and a cone opening to the right.
rect(19, 13, 20, 18, BLACK)
for i, x in enumerate(range(21, 24)):
    rect(x, 12 - i, x, 19 + i, BLACK)

# Two sound waves, ")" shaped, in white.
for ends_x, mid_x, y_top, y_mid_top in [(25, 26, 12, 14), (27, 28, 10, 12)]:
    y_bottom = 31 - y_top
    rect(ends_x, y_top, ends_x, y_mid_top - 1, WHITE)
    rect(ends_x, 31 - y_mid_top + 1, ends_x, y_bottom, WHITE)
    rect(mid_x, y_mid_top, mid_x, 31 - y_mid_top, WHITE)


def chunk(kind, data):
    body = kind + data
    return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body) & 0xFFFFFFFF)


raw = b"".join(b"\0" + bytes(row) for row in px)
png = b"\x89PNG\r\n\x1a\n"
png += chunk(b"IHDR", struct.pack(">IIBBBBB", SIZE, SIZE, 8, 3, 0, 0, 0))
png += chunk(b"PLTE", b"".join(bytes(c) for c in PALETTE))
png += chunk(b"tRNS", bytes([255] * CLEAR + [0]))
png += chunk(b"IDAT", zlib.compress(raw, 9))
png += chunk(b"IEND", b"")
with open(sys.argv[1], "wb") as f:
    f.write(png)
