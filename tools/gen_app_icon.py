#!/usr/bin/env python3
# SPDX-License-Identifier: GPL-3.0-or-later
"""Draws the program icon of Velkorn: a floppy disk with a sticking plaster
across its label, for a tool that patches the files of DOS games.

The icon is a list of filled shapes on a 256 x 256 canvas. The same list is
written out as the scalable SVG and rasterised (4 x 4 samples a pixel, so
edges are smooth) into the RGBA PNGs of the hicolor icon theme, so the sizes
cannot drift apart.

Usage: tools/gen_app_icon.py [OUTPUT-DIR]   (default: data/icons/hicolor)
"""

import math
import os
import struct
import sys
import zlib

CANVAS = 256
SIZES = (16, 22, 24, 32, 48, 64, 128, 256)
SAMPLES = 4  # per axis and pixel

EDGE = "#0b1e4f"
BODY = "#2851b8"
SHUTTER = "#cdd3dc"
LABEL = "#f4f1e8"
LINE = "#9aa8c8"
PLASTER_EDGE = "#8a4b16"
PLASTER = "#e9a25a"
PAD = "#f6d3a6"
HOLE = "#c9854a"

PLASTER_ANGLE = -30.0
PLASTER_CENTRE = (128.0, 168.0)


def turned(cx, cy, degrees, along, across):
    """The point at (along, across) from (cx, cy) in a frame turned by degrees."""
    a = math.radians(degrees)
    return (cx + along * math.cos(a) - across * math.sin(a), cy + along * math.sin(a) + across * math.cos(a))


def plaster_point(along, across):
    return turned(*PLASTER_CENTRE, PLASTER_ANGLE, along, across)


# Bottom to top. ("poly", colour, points), ("rect", colour, x0, y0, x1, y1),
# ("rrect", colour, cx, cy, width, height, radius, degrees), ("circle", colour, cx, cy, r).
SHAPES = [
    ("poly", EDGE, [(16, 16), (204, 16), (240, 52), (240, 240), (16, 240)]),
    ("poly", BODY, [(26, 26), (200, 26), (230, 56), (230, 230), (26, 230)]),
    ("rect", SHUTTER, 72, 26, 184, 100),
    ("rect", EDGE, 138, 40, 164, 86),
    ("rect", LABEL, 52, 126, 204, 230),
    ("rect", LINE, 66, 146, 190, 152),
    ("rect", LINE, 66, 164, 190, 170),
    ("rrect", PLASTER_EDGE, *PLASTER_CENTRE, 252, 76, 38, PLASTER_ANGLE),
    ("rrect", PLASTER, *PLASTER_CENTRE, 240, 64, 32, PLASTER_ANGLE),
    ("rrect", PAD, *PLASTER_CENTRE, 84, 48, 8, PLASTER_ANGLE),
] + [("circle", HOLE, *plaster_point(along, across), 4) for along in (-80, -60, 60, 80) for across in (-10, 10)]


def rgb(colour):
    return tuple(int(colour[i:i + 2], 16) for i in (1, 3, 5))


def inside_polygon(points, x, y):
    inside = False
    for (x0, y0), (x1, y1) in zip(points, points[1:] + points[:1]):
        if (y0 > y) != (y1 > y) and x < x0 + (y - y0) * (x1 - x0) / (y1 - y0):
            inside = not inside
    return inside


def rounded_rect_test(cx, cy, width, height, radius, degrees):
    a = math.radians(-degrees)
    cos_a, sin_a = math.cos(a), math.sin(a)
    half_w, half_h = width / 2 - radius, height / 2 - radius

    def test(x, y):
        dx, dy = x - cx, y - cy
        u = abs(dx * cos_a - dy * sin_a) - half_w
        v = abs(dx * sin_a + dy * cos_a) - half_h
        return max(u, 0.0) ** 2 + max(v, 0.0) ** 2 <= radius * radius and max(u, v) <= radius

    reach = math.hypot(width, height) / 2
    return test, (cx - reach, cy - reach, cx + reach, cy + reach)


def shape_tests():
    """(colour, bounding box, inside test) for each shape, top shape first."""
    tests = []
    for shape in SHAPES:
        kind, colour = shape[0], rgb(shape[1])
        if kind == "poly":
            points = shape[2]
            xs, ys = [p[0] for p in points], [p[1] for p in points]
            tests.append((colour, (min(xs), min(ys), max(xs), max(ys)),
                          lambda x, y, points=points: inside_polygon(points, x, y)))
        elif kind == "rect":
            x0, y0, x1, y1 = shape[2:]
            tests.append((colour, (x0, y0, x1, y1), lambda x, y: True))
        elif kind == "rrect":
            test, box = rounded_rect_test(*shape[2:])
            tests.append((colour, box, test))
        else:
            cx, cy, r = shape[2:]
            tests.append((colour, (cx - r, cy - r, cx + r, cy + r),
                          lambda x, y, cx=cx, cy=cy, r=r: (x - cx) ** 2 + (y - cy) ** 2 <= r * r))
    return list(reversed(tests))


def render(size):
    tests = shape_tests()
    scale = CANVAS / size
    rows = bytearray()
    for py in range(size):
        rows.append(0)  # filter type None
        for px in range(size):
            red = green = blue = alpha = 0
            for sy in range(SAMPLES):
                y = (py + (sy + 0.5) / SAMPLES) * scale
                for sx in range(SAMPLES):
                    x = (px + (sx + 0.5) / SAMPLES) * scale
                    for colour, (x0, y0, x1, y1), test in tests:
                        if x0 <= x <= x1 and y0 <= y <= y1 and test(x, y):
                            red += colour[0]
                            green += colour[1]
                            blue += colour[2]
                            alpha += 1
                            break
            if alpha:
                rows += bytes((round(red / alpha), round(green / alpha), round(blue / alpha),
                               round(255 * alpha / SAMPLES ** 2)))
            else:
                rows += bytes(4)
    return bytes(rows)


def chunk(kind, payload):
    return struct.pack(">I", len(payload)) + kind + payload + struct.pack(">I", zlib.crc32(kind + payload))


def png(size):
    header = struct.pack(">IIBBBBB", size, size, 8, 6, 0, 0, 0)  # 8-bit RGBA
    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header) + chunk(b"IDAT", zlib.compress(render(size), 9)) +
            chunk(b"IEND", b""))


def svg():
    lines = [f'<svg xmlns="http://www.w3.org/2000/svg" width="{CANVAS}" height="{CANVAS}" '
             f'viewBox="0 0 {CANVAS} {CANVAS}">',
             "  <!-- SPDX-License-Identifier: GPL-3.0-or-later -->",
             "  <title>Velkorn</title>"]
    for shape in SHAPES:
        kind, colour = shape[0], shape[1]
        if kind == "poly":
            points = " ".join(f"{x:g},{y:g}" for x, y in shape[2])
            lines.append(f'  <polygon fill="{colour}" points="{points}"/>')
        elif kind == "rect":
            x0, y0, x1, y1 = shape[2:]
            lines.append(f'  <rect fill="{colour}" x="{x0:g}" y="{y0:g}" width="{x1 - x0:g}" height="{y1 - y0:g}"/>')
        elif kind == "rrect":
            cx, cy, width, height, radius, degrees = shape[2:]
            lines.append(f'  <path fill="{colour}" d="{rounded_rect_path(*shape[2:])}"/>')
        else:
            cx, cy, r = shape[2:]
            lines.append(f'  <circle fill="{colour}" cx="{cx:.2f}" cy="{cy:.2f}" r="{r:g}"/>')
    lines.append("</svg>")
    return "\n".join(lines) + "\n"


def rounded_rect_path(cx, cy, width, height, radius, degrees):
    # Written out point by point rather than as a transform, which some
    # renderers of icon themes apply in the wrong order.
    w, h, r = width / 2, height / 2, radius
    point = lambda u, v: "{:.2f},{:.2f}".format(*turned(cx, cy, degrees, u, v))
    arc = f"A{r:g},{r:g} 0 0 1 "
    return (f"M{point(-w + r, -h)} L{point(w - r, -h)} {arc}{point(w, -h + r)} L{point(w, h - r)} "
            f"{arc}{point(w - r, h)} L{point(-w + r, h)} {arc}{point(-w, h - r)} L{point(-w, -h + r)} "
            f"{arc}{point(-w + r, -h)} Z")


def write(path, data):
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with open(path, "wb") as file:
        file.write(data)
    print(f"{path}: {len(data)} bytes")


def main():
    root = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
    output = sys.argv[1] if len(sys.argv) > 1 else os.path.join(root, "data", "icons", "hicolor")
    write(os.path.join(output, "scalable", "apps", "velkorn.svg"), svg().encode())
    for size in SIZES:
        write(os.path.join(output, f"{size}x{size}", "apps", "velkorn.png"), png(size))


if __name__ == "__main__":
    main()
