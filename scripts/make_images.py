#!/usr/bin/env python3
# Draws the welcome page's two GIFs (the 115 x 116 logo and the 1 x 1 transparent spacer) into src/resources/images.
"""Writes src/resources/images/logo.gif and src/resources/images/blind.gif.

The pictures are drawn from a few shapes and encoded with the small GIF89a/LZW
writer below, so the script needs nothing outside the standard library and
writes the same bytes each time it runs.

Usage: scripts/make_images.py [output-folder]
"""

import math
import os
import struct
import sys

# ---------------------------------------------------------------- GIF writer


def lzw_encode(indices, min_code_size):
    """Compresses palette indices into the variable-length LZW code stream of a GIF image."""
    clear = 1 << min_code_size
    end = clear + 1
    out = bytearray()
    acc = 0
    nbits = 0

    def emit(code, size):
        nonlocal acc, nbits
        acc |= code << nbits
        nbits += size
        while nbits >= 8:
            out.append(acc & 0xFF)
            acc >>= 8
            nbits -= 8

    def reset():
        return {}, end + 1, min_code_size + 1

    table, next_code, size = reset()
    emit(clear, size)
    prefix = None
    for k in indices:
        if prefix is None:
            prefix = k
            continue
        code = table.get((prefix, k))
        if code is not None:
            prefix = code
            continue
        emit(prefix, size)
        table[(prefix, k)] = next_code
        next_code += 1
        # The decoder learns each entry one code later, so it widens its codes
        # only once the code just added no longer fits the current width.
        if next_code > (1 << size) and size < 12:
            size += 1
        if next_code == 4096:
            emit(clear, size)
            table, next_code, size = reset()
        prefix = k
    if prefix is not None:
        emit(prefix, size)
    emit(end, size)
    if nbits:
        out.append(acc & 0xFF)
    return bytes(out)


def sub_blocks(data):
    """Splits data into GIF sub-blocks of at most 255 bytes, closed by an empty block."""
    out = bytearray()
    for i in range(0, len(data), 255):
        chunk = data[i:i + 255]
        out.append(len(chunk))
        out += chunk
    out.append(0)
    return bytes(out)


def gif89a(width, height, palette, pixels, transparent=None):
    """Builds a one-frame GIF89a; palette is a list of (r, g, b), pixels a row-major list of indices."""
    assert len(pixels) == width * height
    assert max(pixels) < len(palette) <= 256
    bits = max(1, (len(palette) - 1).bit_length())
    table = list(palette) + [(0, 0, 0)] * ((1 << bits) - len(palette))

    out = bytearray(b"GIF89a")
    out += struct.pack("<HHBBB", width, height, 0x80 | ((bits - 1) << 4) | (bits - 1), 0, 0)
    for r, g, b in table:
        out += bytes((r, g, b))
    if transparent is not None:
        # Graphic Control Extension: no disposal, no delay, transparent colour set.
        out += struct.pack("<BBBBHBB", 0x21, 0xF9, 4, 0x01, 0, transparent, 0)
    out += struct.pack("<BHHHHB", 0x2C, 0, 0, width, height, 0)
    min_code_size = max(2, bits)
    out.append(min_code_size)
    out += sub_blocks(lzw_encode(pixels, min_code_size))
    out.append(0x3B)
    return bytes(out)


# ---------------------------------------------------------------- drawing

WHITE, BLUE, PALE, MID = range(4)
PALETTE = [
    (0xFF, 0xFF, 0xFF),  # background
    (0x00, 0x67, 0x90),  # the mark
    (0xCF, 0xDA, 0xE6),  # pale-blue pages
    (0x7F, 0xA6, 0xC0),  # page edges
]

LOGO_W, LOGO_H = 115, 116


def in_round_rect(x, y, left, top, right, bottom, radius):
    if not (left <= x <= right and top <= y <= bottom):
        return False
    cx = min(max(x, left + radius), right - radius)
    cy = min(max(y, top + radius), bottom - radius)
    return (x - cx) ** 2 + (y - cy) ** 2 <= radius ** 2


def near_segment(x, y, ax, ay, bx, by, half_width):
    dx, dy = bx - ax, by - ay
    t = ((x - ax) * dx + (y - ay) * dy) / (dx * dx + dy * dy)
    t = min(max(t, 0.0), 1.0)
    px, py = ax + t * dx, ay + t * dy
    return (x - px) ** 2 + (y - py) ** 2 <= half_width ** 2


def page(x, y, left, top, right, bottom, fill):
    """A sheet with a 2-pixel edge; returns the colour at (x, y) or None outside it."""
    if not in_round_rect(x, y, left, top, right, bottom, 7):
        return None
    if in_round_rect(x, y, left + 2, top + 2, right - 2, bottom - 2, 5):
        return fill
    return MID


def logo_pixel(x, y):
    # Pixel centres, so the shapes stay symmetric on the integer grid.
    px, py = x + 0.5, y + 0.5

    # A round "Q": a thick ring with a diagonal tail that cuts through it.
    cx, cy = 55.0, 54.0
    r = math.hypot(px - cx, py - cy)
    tail = near_segment(px, py, 70.0, 70.0, 97.0, 100.0, 6.5)
    tail_gap = near_segment(px, py, 66.0, 65.5, 100.0, 103.5, 10.5)
    if tail:
        return BLUE
    if 25.0 <= r <= 39.0 and not tail_gap:
        return BLUE
    if r < 25.0:
        return WHITE

    # Behind the Q, two pages of a stack fan out towards the upper right.
    for colour in (page(px, py, 12.0, 9.0, 84.0, 101.0, WHITE),
                   page(px, py, 22.0, 4.0, 94.0, 96.0, PALE),
                   page(px, py, 32.0, 0.5, 104.0, 91.0, PALE)):
        if colour is not None:
            return colour
    return WHITE


def logo():
    pixels = [logo_pixel(x, y) for y in range(LOGO_H) for x in range(LOGO_W)]
    return gif89a(LOGO_W, LOGO_H, PALETTE, pixels)


def blind():
    return gif89a(1, 1, [(0xFF, 0xFF, 0xFF), (0, 0, 0)], [0], transparent=0)


def main():
    here = os.path.dirname(os.path.abspath(__file__))
    folder = sys.argv[1] if len(sys.argv) > 1 else os.path.join(here, "..", "src", "resources", "images")
    os.makedirs(folder, exist_ok=True)
    for name, data in (("logo.gif", logo()), ("blind.gif", blind())):
        path = os.path.join(folder, name)
        with open(path, "wb") as f:
            f.write(data)
        print(f"{os.path.normpath(path)}: {len(data)} bytes")


if __name__ == "__main__":
    main()
