#!/usr/bin/env python3
"""Draws the eight transport button images at 1x and 2x, for each look.

Each glyph is a set of polygons in points, filled with antialiasing by
supersampling. In this folder they are a light grey that reads on the
widget's dark translucent panel, the "_pushed" variant, shown while a button
is held down, darker; in light/ they are a dark grey for the light panel,
the pushed one lighter, each with the contrast against its panel that its
dark counterpart has against the dark one. Only the standard library is
used, so the images can be redrawn anywhere:

    python3 resources/draw_buttons.py
"""

import os
import struct
import zlib

HERE = os.path.dirname(os.path.abspath(__file__))

# Folder, then the normal and the pushed grey.
LOOKS = (("", 238, 150), ("light", 30, 93))
SUBSAMPLES = 8  # per axis, per device pixel

# Sizes in points, and polygons in points with y growing downwards.
SKIP_BAR = [(6.0, 8.0), (8.0, 8.0), (8.0, 18.0), (6.0, 18.0)]
SKIP_FIRST = [(8.0, 13.0), (14.25, 8.0), (14.25, 18.0)]
SKIP_SECOND = [(14.25, 13.0), (20.5, 8.0), (20.5, 18.0)]


def mirrored(polygon, width):
    return [(width - x, y) for x, y in reversed(polygon)]


GLYPHS = {
    "ncprev": ((27, 26), [SKIP_BAR, SKIP_FIRST, SKIP_SECOND]),
    "ncnext": ((27, 26), [mirrored(p, 27.0) for p in (SKIP_BAR, SKIP_FIRST, SKIP_SECOND)]),
    "ncplay": ((16, 26), [[(3.5, 7.5), (13.0, 13.0), (3.5, 18.5)]]),
    "ncpause": ((16, 26), [
        [(4.0, 8.0), (6.75, 8.0), (6.75, 18.0), (4.0, 18.0)],
        [(9.25, 8.0), (12.0, 8.0), (12.0, 18.0), (9.25, 18.0)],
    ]),
}


def inside(polygon, x, y):
    """Even-odd rule."""
    result = False
    j = len(polygon) - 1
    for i in range(len(polygon)):
        xi, yi = polygon[i]
        xj, yj = polygon[j]
        if (yi > y) != (yj > y) and x < (xj - xi) * (y - yi) / (yj - yi) + xi:
            result = not result
        j = i
    return result


def coverage(polygons, width, height, scale):
    """A row-major list of coverage values from 0 to 1, one per device pixel."""
    step = 1.0 / SUBSAMPLES
    values = []
    for py in range(height * scale):
        for px in range(width * scale):
            hits = 0
            for sy in range(SUBSAMPLES):
                y = (py + (sy + 0.5) * step) / scale
                for sx in range(SUBSAMPLES):
                    x = (px + (sx + 0.5) * step) / scale
                    if any(inside(p, x, y) for p in polygons):
                        hits += 1
            values.append(hits / (SUBSAMPLES * SUBSAMPLES))
    return values


def png_chunk(kind, payload):
    body = kind + payload
    return struct.pack(">I", len(payload)) + body + struct.pack(">I", zlib.crc32(body) & 0xFFFFFFFF)


def write_png(path, width, height, grey, values):
    rows = bytearray()
    for y in range(height):
        rows.append(0)  # no filter
        for x in range(width):
            alpha = round(values[y * width + x] * 255)
            rows += bytes((grey, grey, grey, alpha))
    header = struct.pack(">IIBBBBB", width, height, 8, 6, 0, 0, 0)  # 8-bit RGBA
    data = (b"\x89PNG\r\n\x1a\n" + png_chunk(b"IHDR", header) +
            png_chunk(b"IDAT", zlib.compress(bytes(rows), 9)) + png_chunk(b"IEND", b""))
    with open(path, "wb") as out:
        out.write(data)


def main():
    for folder, _, _ in LOOKS:
        os.makedirs(os.path.join(HERE, folder), exist_ok=True)
    for name, ((width, height), polygons) in GLYPHS.items():
        for scale, suffix in ((1, ""), (2, "@2x")):
            values = coverage(polygons, width, height, scale)
            for folder, normal, pushed in LOOKS:
                for variant, grey in (("", normal), ("_pushed", pushed)):
                    path = os.path.join(HERE, folder, f"{name}{variant}{suffix}.png")
                    write_png(path, width * scale, height * scale, grey, values)


if __name__ == "__main__":
    main()
