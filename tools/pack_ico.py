#!/usr/bin/env python3
# SPDX-License-Identifier: GPL-3.0-or-later
"""Packs PNG images into one Windows icon file (.ico), for the program icon
of velkorn.exe. Each image stays a PNG inside the icon, as Windows has read
them since Vista; the sizes come from the PNG headers.

Usage: tools/pack_ico.py OUTPUT.ico IMAGE.png...
"""

import struct
import sys


def png_size(data, path):
    if data[:8] != b"\x89PNG\r\n\x1a\n" or data[12:16] != b"IHDR":
        sys.exit(f"pack_ico: {path} is not a PNG file")
    width, height = struct.unpack(">II", data[16:24])
    if not (1 <= width <= 256 and 1 <= height <= 256):
        sys.exit(f"pack_ico: {path} is {width} x {height}; an icon holds at most 256 x 256")
    return width, height


def main():
    if len(sys.argv) < 3:
        sys.exit(__doc__.strip().splitlines()[-1])
    output, paths = sys.argv[1], sys.argv[2:]
    images = []
    for path in paths:
        with open(path, "rb") as file:
            data = file.read()
        images.append((png_size(data, path), data))
    images.sort(key=lambda image: image[0])  # smallest first
    header = struct.pack("<HHH", 0, 1, len(images))
    offset = len(header) + 16 * len(images)
    entries, payload = b"", b""
    for (width, height), data in images:
        # 0 stands for 256 in the one-byte sizes.
        entries += struct.pack("<BBBBHHII", width % 256, height % 256, 0, 0, 1, 32, len(data), offset)
        payload += data
        offset += len(data)
    with open(output, "wb") as file:
        file.write(header + entries + payload)


if __name__ == "__main__":
    main()
