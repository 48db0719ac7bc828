#!/usr/bin/env python3
# SPDX-License-Identifier: GPL-3.0-or-later
"""Draws resources/icons.png, the severity icons of the message log.

A 64 x 16 strip of four 16 x 16 icons, indexed by severity from the left:
warning (yellow triangle with "!"), error (red circle with a white cross),
note (blue circle with a white "i"), image message (a block of ones and
zeros). Palette image, 4 bits per pixel, five colours, white background,
every row with filter type 0, not interlaced. The zlib settings that give the
smallest file are picked, since the strip is compiled into the program.

Usage: tools/gen_icons.py [OUTPUT]   (default: resources/icons.png)
"""

import os
import struct
import sys
import zlib

WHITE, BLUE, RED, BLACK, YELLOW = range(5)
PALETTE = [(255, 255, 255), (0, 0, 255), (255, 0, 0), (0, 0, 0), (255, 255, 0)]
SIDE = 16

WARNING = """
.......KK.......
......KYYK......
......KYYK......
.....KYYYYK.....
.....KYKKYK.....
....KYYKKYYK....
....KYYKKYYK....
...KYYYKKYYYK...
...KYYYKKYYYK...
..KYYYYKKYYYYK..
..KYYYYYYYYYYK..
.KYYYYYKKYYYYYK.
.KYYYYYKKYYYYYK.
KYYYYYYYYYYYYYYK
KKKKKKKKKKKKKKKK
................
"""

NOTE_LETTER = """
................
................
................
.......WW.......
.......WW.......
................
......WWW.......
.......WW.......
.......WW.......
.......WW.......
.......WW.......
.......WW.......
......WWWW......
................
................
................
"""

# Plain glyphs and a regular pattern: they read as binary data at 16 pixels
# and compress best.
DIGITS = {"0": [".K.", "K.K", "K.K", ".K."], "1": [".K.", ".K.", ".K.", ".K."]}
BINARY_ROWS = ["1010", "0101", "1010"]

CODES = {".": WHITE, "W": WHITE, "B": BLUE, "R": RED, "K": BLACK, "Y": YELLOW}


def parse(art):
    rows = [line for line in art.strip("\n").split("\n")]
    assert len(rows) == SIDE and all(len(row) == SIDE for row in rows), art
    return [[CODES[c] for c in row] for row in rows]


def inside_circle(x, y):
    # Centre between the middle pixels; the radius keeps a clean edge.
    return (x - 7.5) ** 2 + (y - 7.5) ** 2 <= 7.4 ** 2


def circle(colour, mark):
    return [[WHITE if mark(x, y) else colour if inside_circle(x, y) else WHITE
             for x in range(SIDE)] for y in range(SIDE)]


def cross(x, y):
    return 4 <= x <= 11 and 4 <= y <= 11 and (abs(x - y) <= 1 or abs(x + y - 15) <= 1)


def binary_block():
    icon = [[WHITE] * SIDE for _ in range(SIDE)]
    for row_index, digits in enumerate(BINARY_ROWS):
        for column, digit in enumerate(digits):
            for dy, line in enumerate(DIGITS[digit]):
                for dx, c in enumerate(line):
                    icon[1 + row_index * 5 + dy][1 + column * 4 + dx] = CODES[c]
    return icon


def icons():
    letter = NOTE_LETTER.strip("\n").split("\n")
    return [
        parse(WARNING),
        circle(RED, cross),
        circle(BLUE, lambda x, y: letter[y][x] == "W"),
        binary_block(),
    ]


def raw_rows(strip):
    data = bytearray()
    for y in range(SIDE):
        pixels = [icon[y][x] for icon in strip for x in range(SIDE)]
        data.append(0)  # filter type None
        for x in range(0, len(pixels), 2):
            data.append(pixels[x] << 4 | pixels[x + 1])
    return bytes(data)


def smallest_zlib(data):
    best = None
    for strategy in (zlib.Z_DEFAULT_STRATEGY, zlib.Z_FILTERED, zlib.Z_HUFFMAN_ONLY, zlib.Z_RLE, zlib.Z_FIXED):
        for window_bits in range(9, 16):
            for mem_level in range(1, 10):
                packer = zlib.compressobj(9, zlib.DEFLATED, window_bits, mem_level, strategy)
                packed = packer.compress(data) + packer.flush()
                if zlib.decompress(packed) == data and (best is None or len(packed) < len(best)):
                    best = packed
    return best


def chunk(kind, payload):
    return struct.pack(">I", len(payload)) + kind + payload + struct.pack(">I", zlib.crc32(kind + payload))


def png(strip):
    width = SIDE * len(strip)
    header = struct.pack(">IIBBBBB", width, SIDE, 4, 3, 0, 0, 0)
    palette = b"".join(bytes(rgb) for rgb in PALETTE)
    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header) + chunk(b"PLTE", palette) +
            chunk(b"IDAT", smallest_zlib(raw_rows(strip))) + chunk(b"IEND", b""))


def main():
    root = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
    output = sys.argv[1] if len(sys.argv) > 1 else os.path.join(root, "resources", "icons.png")
    data = png(icons())
    with open(output, "wb") as file:
        file.write(data)
    print(f"{output}: {len(data)} bytes")


if __name__ == "__main__":
    main()
