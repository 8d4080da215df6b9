#!/usr/bin/env python3
# Draws the program's GIFs into src/resources/images: the welcome page's 115 x 116 logo and
# 1 x 1 transparent spacer, and the 300 x 15 strip of the twelve reader-language flags.
"""Writes src/resources/images/logo.gif, blind.gif and flags.gif.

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


# ---------------------------------------------------------------- flags

FLAG_W, FLAG_H = 25, 15
# Pure red is the strip's transparent colour, so no flag uses it for its own red.
FLAG_COLOURS = {
    "key": (0xFF, 0x00, 0x00),
    "white": (0xFF, 0xFF, 0xFF),
    "black": (0x00, 0x00, 0x00),
    "red": (0xD0, 0x10, 0x20),
    "blue": (0x00, 0x38, 0xA8),
    "navy": (0x3C, 0x3B, 0x6E),
    "gold": (0xFF, 0xCC, 0x00),
    "green": (0x00, 0x8C, 0x45),
    "espgreen": (0x00, 0x99, 0x00),
    "ptgreen": (0x00, 0x66, 0x00),
    "swblue": (0x00, 0x6A, 0xA7),
    "isblue": (0x02, 0x52, 0x9C),
}
FLAG_NAMES = list(FLAG_COLOURS)


def stripes(x, y, colours, vertical=False):
    pos, size = (x, FLAG_W) if vertical else (y, FLAG_H)
    return colours[min(len(colours) - 1, pos * len(colours) // size)]


def flag_pixel(n, x, y):
    """Colour name of pixel (x, y) of flag n, in the order of the reader languages."""
    if n == 0:  # United States
        if x < 10 and y < 8:
            return "white" if (x % 3 == 1 and y % 2 == 1) else "navy"
        return "red" if y % 2 == 0 else "white"
    if n == 1:  # Germany
        return stripes(x, y, ["black", "red", "gold"])
    if n == 2:  # Spain
        return "gold" if 4 <= y <= 10 else "red"
    if n == 3:  # Italy
        return stripes(x, y, ["green", "white", "red"], vertical=True)
    if n == 4:  # France
        return stripes(x, y, ["blue", "white", "red"], vertical=True)
    if n == 5:  # Netherlands
        return stripes(x, y, ["red", "white", "blue"])
    if n == 6:  # Esperanto: a green star on a white canton
        if x < 10 and y < 8:
            return "espgreen" if abs(x - 4.5) + abs(y - 3.5) <= 2 else "white"
        return "espgreen"
    if n == 7:  # Portugal
        if (x - 10) ** 2 + (y - 7) ** 2 <= 9:
            return "gold"
        return "ptgreen" if x < 10 else "red"
    if n == 8:  # South Africa, simplified
        dy = abs(y - 7)
        if x <= 7 - dy * 1.1 and dy <= 6:
            return "black" if x <= 5 - dy * 1.1 else "gold"
        if (x <= 12 and abs(dy - x * 0.6) <= 1.5) or (x > 10 and dy <= 1):
            return "green"
        if (x <= 12 and abs(dy - x * 0.6) <= 2.5) or (x > 10 and dy <= 2):
            return "white"
        return "red" if y < 7 else "blue"
    if n == 9:  # Sweden
        return "gold" if (7 <= x <= 9 or 6 <= y <= 8) else "swblue"
    if n == 10:  # Iceland
        if 7 <= x <= 9 and 6 <= y <= 8 or x == 8 or y == 7:
            return "red" if (x == 8 or y == 7) else "white"
        if 7 <= x <= 9 or 6 <= y <= 8:
            return "white"
        return "isblue"
    if n == 11:  # Turkey: a white crescent and star
        outer = (x - 8.5) ** 2 + (y - 7) ** 2 <= 16
        inner = (x - 9.8) ** 2 + (y - 7) ** 2 <= 10
        star = abs(x - 15) + abs(y - 7) <= 1.5
        return "white" if (outer and not inner) or star else "red"
    return "key"


def flags():
    width = FLAG_W * 12
    pixels = []
    for y in range(FLAG_H):
        for x in range(width):
            name = flag_pixel(x // FLAG_W, x % FLAG_W, y)
            pixels.append(FLAG_NAMES.index(name))
    return gif89a(width, FLAG_H, [FLAG_COLOURS[n] for n in FLAG_NAMES], pixels)


def main():
    here = os.path.dirname(os.path.abspath(__file__))
    folder = sys.argv[1] if len(sys.argv) > 1 else os.path.join(here, "..", "src", "resources", "images")
    os.makedirs(folder, exist_ok=True)
    for name, data in (("logo.gif", logo()), ("blind.gif", blind()), ("flags.gif", flags())):
        path = os.path.join(folder, name)
        with open(path, "wb") as f:
            f.write(data)
        print(f"{os.path.normpath(path)}: {len(data)} bytes")


if __name__ == "__main__":
    main()
