#!/usr/bin/env python3
"""Generate a synthetic site for the Quobel benchmark.

    python3 bench/gen_site.py OUTDIR --pages N --images M [--seed S] [--depth D] [--links L]

Writes OUTDIR/index.htm as the start page, N pages in all spread over folders
up to D levels deep, M images (GIF, JPEG and BMP, about 1 KB to 60 KB each) and
one style sheet. Every page and image is reachable from index.htm through
HREF, SRC and BACKGROUND values. The pages use the reference forms a scanner
meets on real old sites: double, single and no quotes, mixed-case attribute
names, blanks around "=", "../" paths, fragments, %20 escapes, links to pages
that do not exist, external and mailto links, frame sets, comments holding
tags and META refresh. The same seed always gives the same bytes.

Only the Python standard library is used.
"""

import argparse
import base64
import math
import os
import random
import struct
import sys

# Small baseline JPEGs (JFIF, standard Huffman tables). Larger JPEG files are
# made from one of these by adding COM segments after SOI, so each file stays a
# valid JPEG of the template's size.
JPEG_TEMPLATES = [base64.b64decode("".join(t)) for t in (
    (
        "/9j/4AAQSkZJRgABAQAAAQABAAD/2wBDAA0JCgsKCA0LCgsODg0PEyAVExISEyccHhcgLikx"
        "MC4pLSwzOko+MzZGNywtQFdBRkxOUlNSMj5aYVpQYEpRUk//2wBDAQ4ODhMREyYVFSZPNS01"
        "T09PT09PT09PT09PT09PT09PT09PT09PT09PT09PT09PT09PT09PT09PT09PT09PT0//wAAR"
        "CAAYACADASIAAhEBAxEB/8QAHwAAAQUBAQEBAQEAAAAAAAAAAAECAwQFBgcICQoL/8QAtRAA"
        "AgEDAwIEAwUFBAQAAAF9AQIDAAQRBRIhMUEGE1FhByJxFDKBkaEII0KxwRVS0fAkM2JyggkK"
        "FhcYGRolJicoKSo0NTY3ODk6Q0RFRkdISUpTVFVWV1hZWmNkZWZnaGlqc3R1dnd4eXqDhIWG"
        "h4iJipKTlJWWl5iZmqKjpKWmp6ipqrKztLW2t7i5usLDxMXGx8jJytLT1NXW19jZ2uHi4+Tl"
        "5ufo6erx8vP09fb3+Pn6/8QAHwEAAwEBAQEBAQEBAQAAAAAAAAECAwQFBgcICQoL/8QAtREA"
        "AgECBAQDBAcFBAQAAQJ3AAECAxEEBSExBhJBUQdhcRMiMoEIFEKRobHBCSMzUvAVYnLRChYk"
        "NOEl8RcYGRomJygpKjU2Nzg5OkNERUZHSElKU1RVVldYWVpjZGVmZ2hpanN0dXZ3eHl6goOE"
        "hYaHiImKkpOUlZaXmJmaoqOkpaanqKmqsrO0tba3uLm6wsPExcbHyMnK0tPU1dbX2Nna4uPk"
        "5ebn6Onq8vP09fb3+Pn6/9oADAMBAAIRAxEAPwC35lHmVUaZV+8cU1bpScHI+tenKtCLs2ef"
        "Y2dNtDfSsCxVEALEfy/nUuqWP2ILJG5aNjjnqD/XvWfYajJYzF0AZWGGUnr/APX/AMaXVNZa"
        "8KhlCIvIQHJP1rmnKtGvzX9w2Xs/Z2+0YlFFFeUZihmAwCcUlFFNybVmwP/Z"
    ),
    (
        "/9j/4AAQSkZJRgABAQAAAQABAAD/2wBDAA0JCgsKCA0LCgsODg0PEyAVExISEyccHhcgLikx"
        "MC4pLSwzOko+MzZGNywtQFdBRkxOUlNSMj5aYVpQYEpRUk//2wBDAQ4ODhMREyYVFSZPNS01"
        "T09PT09PT09PT09PT09PT09PT09PT09PT09PT09PT09PT09PT09PT09PT09PT09PT0//wAAR"
        "CAAgADADASIAAhEBAxEB/8QAHwAAAQUBAQEBAQEAAAAAAAAAAAECAwQFBgcICQoL/8QAtRAA"
        "AgEDAwIEAwUFBAQAAAF9AQIDAAQRBRIhMUEGE1FhByJxFDKBkaEII0KxwRVS0fAkM2JyggkK"
        "FhcYGRolJicoKSo0NTY3ODk6Q0RFRkdISUpTVFVWV1hZWmNkZWZnaGlqc3R1dnd4eXqDhIWG"
        "h4iJipKTlJWWl5iZmqKjpKWmp6ipqrKztLW2t7i5usLDxMXGx8jJytLT1NXW19jZ2uHi4+Tl"
        "5ufo6erx8vP09fb3+Pn6/8QAHwEAAwEBAQEBAQEBAQAAAAAAAAECAwQFBgcICQoL/8QAtREA"
        "AgECBAQDBAcFBAQAAQJ3AAECAxEEBSExBhJBUQdhcRMiMoEIFEKRobHBCSMzUvAVYnLRChYk"
        "NOEl8RcYGRomJygpKjU2Nzg5OkNERUZHSElKU1RVVldYWVpjZGVmZ2hpanN0dXZ3eHl6goOE"
        "hYaHiImKkpOUlZaXmJmaoqOkpaanqKmqsrO0tba3uLm6wsPExcbHyMnK0tPU1dbX2Nna4uPk"
        "5ebn6Onq8vP09fb3+Pn6/9oADAMBAAIRAxEAPwDpt9G+q2+jfXkWPQuWd9G+q2+jfRYLmstp"
        "lPmchj+lU2YqxU8EHBpy6m6xbSgLDoxP86pmQkkk5JpWEm+piS6xxiGM/V/8BVObULqU/wCs"
        "KD0Tj/69VaK61FIzuy3bahPb4XdvQfwt2+hrUt9RhnwM7H/ut/SsCik4Jgm0dDPfQwcO2W/u"
        "ryazLjU55uEPlL/snn86o0UKCQOTP//Z"
    ),
    (
        "/9j/4AAQSkZJRgABAQAAAQABAAD/2wBDAA0JCgsKCA0LCgsODg0PEyAVExISEyccHhcgLikx"
        "MC4pLSwzOko+MzZGNywtQFdBRkxOUlNSMj5aYVpQYEpRUk//2wBDAQ4ODhMREyYVFSZPNS01"
        "T09PT09PT09PT09PT09PT09PT09PT09PT09PT09PT09PT09PT09PT09PT09PT09PT0//wAAR"
        "CAAoACgDASIAAhEBAxEB/8QAHwAAAQUBAQEBAQEAAAAAAAAAAAECAwQFBgcICQoL/8QAtRAA"
        "AgEDAwIEAwUFBAQAAAF9AQIDAAQRBRIhMUEGE1FhByJxFDKBkaEII0KxwRVS0fAkM2JyggkK"
        "FhcYGRolJicoKSo0NTY3ODk6Q0RFRkdISUpTVFVWV1hZWmNkZWZnaGlqc3R1dnd4eXqDhIWG"
        "h4iJipKTlJWWl5iZmqKjpKWmp6ipqrKztLW2t7i5usLDxMXGx8jJytLT1NXW19jZ2uHi4+Tl"
        "5ufo6erx8vP09fb3+Pn6/8QAHwEAAwEBAQEBAQEBAQAAAAAAAAECAwQFBgcICQoL/8QAtREA"
        "AgECBAQDBAcFBAQAAQJ3AAECAxEEBSExBhJBUQdhcRMiMoEIFEKRobHBCSMzUvAVYnLRChYk"
        "NOEl8RcYGRomJygpKjU2Nzg5OkNERUZHSElKU1RVVldYWVpjZGVmZ2hpanN0dXZ3eHl6goOE"
        "hYaHiImKkpOUlZaXmJmaoqOkpaanqKmqsrO0tba3uLm6wsPExcbHyMnK0tPU1dbX2Nna4uPk"
        "5ebn6Onq8vP09fb3+Pn6/9oADAMBAAIRAxEAPwDrt9G+q++jfWhBY31NDF5i7mJAPTFUd9TQ"
        "3ZiXaRuH1rKtzuPublQ5b+8SSgxvtJz70VXkmMj7m60VcL8q5txO19Cq0gVSzEAAZJJ6Vny6"
        "3axzLGpZxnDOo4H+Nc7PcTXDbppGcjpnoPoKirpjRXUyc+x2sU6TRrJGwZGGQRTt9cjZ301m"
        "3yHKE5ZD0P8AhWnPraCIfZ0Jc/3xwKiVJp6FKaNW6vYbSPfM+M9AOSaK5CWR5ZGkkYs7HJJo"
        "rRUl1Ic2NooorUgKKKKACiiigD//2Q=="
    ),
)]
JPEG_TEMPLATE_SIZES = [(32, 24), (48, 32), (40, 40)]

WORDS = """
the of and a to in is it that was for on are as with his they at be this have
from or one had by word but not what all were we when your can said there use
an each which she do how their if will up other about out many then them these
so some her would make like him into time has look two more write go see number
no way could people my than first water been call who oil its now find long down
day did get come made may part over new sound take only little work know place
year live me back give most very after thing our just name good sentence man
think say great where help through much before line right too mean old any same
tell boy follow came want show also around form three small set put end does
another well large must big even such because turn here why ask went men read
need land different home us move try kind hand picture again change off play
spell air away animal house point page letter mother answer found study still
learn should world high every near add food between own below country plant
last school father keep tree never start city earth eye light thought head under
story saw left few while along might close something seem next hard open example
begin life always those both paper together got group often run important until
children side feet car mile night walk white sea began grow took river four
carry state once book hear stop without second later miss idea enough eat face
watch far really almost let above girl sometimes mountain cut young talk soon
list song being leave family garden harbour lantern meadow orchard pebble
""".split()

LATIN1_WORDS = ["caf\xe9", "na\xefve", "r\xe9sum\xe9", "Z\xfcrich", "fa\xe7ade",
                "M\xfcnchen", "se\xf1or", "\xe9t\xe9", "d\xe9j\xe0", "co\xf6perate"]

FOLDER_WORDS = ["news", "archive", "products", "help", "people", "travel", "recipes",
                "history", "gallery", "docs", "club", "events", "misc", "faq",
                "reviews", "downloads", "links", "projects", "garden", "music"]

EXTERNAL = ["http://example.org/", "http://www.example.com/index.html",
            "http://www.example.net/cgi-bin/search?q=old+pages&amp;lang=en",
            "HTTP://EXAMPLE.ORG/LINKS.HTM", "https://example.com/secure/",
            "ftp://ftp.example.net/pub/readme.txt", "news:comp.infosystems.www",
            "javascript:history.back()"]

MAILTO = ["mailto:webmaster@example.com", "mailto:info@example.org?subject=Hello",
          "MAILTO:sales@example.net"]


# ---------------------------------------------------------------- images

def pick_palette(rng, n):
    """n colours along a path through two or three random colours."""
    stops = [(rng.randrange(256), rng.randrange(256), rng.randrange(256))
             for _ in range(rng.randint(2, 3))]
    out = []
    for i in range(n):
        t = i / max(1, n - 1) * (len(stops) - 1)
        k = min(int(t), len(stops) - 2)
        f = t - k
        a, b = stops[k], stops[k + 1]
        out.append(tuple(int(a[c] + (b[c] - a[c]) * f) for c in range(3)))
    return out


def pattern_indices(rng, w, h, ncolours):
    """A w*h image of colour indices below ncolours: a few distinct rows,
    repeated in bands and shifted sideways so stripes, slants and rings show."""
    kind = rng.choice(("stripes", "gradient", "rings", "checker"))
    k = rng.randint(3, 12)
    band = rng.randint(2, 12)
    rows = []
    cx, cy = rng.randrange(w), rng.randrange(k)
    for j in range(k):
        if kind == "stripes":
            row = [((x + j * 3) // band) % ncolours for x in range(w)]
        elif kind == "gradient":
            row = [(x * ncolours // w + j) % ncolours for x in range(w)]
        elif kind == "rings":
            row = [int(math.hypot(x - cx, (j - cy) * band) / band) % ncolours for x in range(w)]
        else:
            row = [((x // band + j) % 2) * (ncolours - 1 - (j % 3)) for x in range(w)]
        rows.append(bytes(row))
    slope = rng.choice((0, 0, 1, 2, -1))
    bandh = rng.randint(1, 6)
    out = []
    for y in range(h):
        row = rows[(y // bandh) % k]
        s = (y * slope) % w
        out.append(row[s:] + row[:s])
    return out


def add_noise(rng, data, mask_byte, density):
    """XOR a sparse random pattern of mask_byte bits into data."""
    n = len(data)
    if n == 0 or mask_byte == 0:
        return data
    noise = int.from_bytes(rng.randbytes(n), "little")
    for _ in range(density):
        noise &= int.from_bytes(rng.randbytes(n), "little")
    noise &= int.from_bytes(bytes([mask_byte]) * n, "little")
    return (int.from_bytes(data, "little") ^ noise).to_bytes(n, "little")


def lzw_encode(pixels, min_code_size):
    """Plain GIF LZW, variable code width, clear code when the table is full."""
    clear = 1 << min_code_size
    eoi = clear + 1
    width = min_code_size + 1
    next_code = eoi + 1
    table = {}
    out = bytearray()
    acc = 0
    nbits = 0

    def emit(code):
        nonlocal acc, nbits
        acc |= code << nbits
        nbits += width
        while nbits >= 8:
            out.append(acc & 0xFF)
            acc >>= 8
            nbits -= 8

    emit(clear)
    prefix = pixels[0]
    get = table.get
    for c in memoryview(pixels)[1:]:
        key = (prefix << 8) | c
        code = get(key)
        if code is not None:
            prefix = code
            continue
        emit(prefix)
        if next_code < 4095:
            table[key] = next_code
            next_code += 1
            if next_code > (1 << width) and width < 12:
                width += 1
        else:
            emit(clear)
            table.clear()
            width = min_code_size + 1
            next_code = eoi + 1
        prefix = c
    emit(prefix)
    emit(eoi)
    if nbits:
        out.append(acc & 0xFF)
    return bytes(out)


def literal_stream(pixels):
    """GIF code stream with 7-bit pixels sent as 8-bit literal codes and a
    clear code every 100 codes, so the code width never grows. Valid for any
    decoder and cheap to build for large images."""
    parts = []
    for i in range(0, len(pixels), 100):
        parts.append(b"\x80")
        parts.append(pixels[i:i + 100])
    parts.append(b"\x81")
    return b"".join(parts)


def sub_blocks(data):
    parts = []
    for i in range(0, len(data), 255):
        chunk = data[i:i + 255]
        parts.append(bytes([len(chunk)]))
        parts.append(chunk)
    parts.append(b"\x00")
    return b"".join(parts)


def gif_pixels(rng, guess, ncol, bits, density):
    w = max(8, min(2000, int(math.sqrt(guess * rng.uniform(0.6, 1.8)))))
    h = max(8, min(2000, guess // w))
    rows = pattern_indices(rng, w, h, ncol)
    mask = ncol - 1 if bits < 4 else rng.choice((1, 3, 7))
    return w, h, add_noise(rng, b"".join(rows), mask, density)


def make_gif(rng, target):
    if target <= 16000:
        # real LZW; patterns compress well, so aim high and correct once
        bits = rng.choice((2, 4, 4, 8))
        mcs = max(2, bits)
        density = rng.randint(0, 1)
        guess = int(target * {2: 4.0, 4: 2.5, 8: 1.6}[bits] * rng.uniform(0.8, 1.2))
        w, h, pixels = gif_pixels(rng, guess, 1 << bits, bits, density)
        stream = lzw_encode(pixels, mcs)
        if len(stream) < target * 0.7:
            guess = min(target * 8, int(guess * target / max(1, len(stream))))
            w, h, pixels = gif_pixels(rng, guess, 1 << bits, bits, density)
            stream = lzw_encode(pixels, mcs)
    else:
        bits = mcs = 7
        w, h, pixels = gif_pixels(rng, int(target * 0.98), 1 << bits, bits, rng.randint(0, 3))
        stream = literal_stream(pixels)
    ncol = 1 << bits
    pal = pick_palette(rng, ncol)
    out = [b"GIF89a", struct.pack("<HHBBB", w, h, 0x80 | ((bits - 1) << 4) | (bits - 1), 0, 0),
           b"".join(bytes(c) for c in pal)]
    if rng.random() < 0.3:
        out.append(b"\x21\xf9\x04\x01\x00\x00" + bytes([rng.randrange(ncol)]) + b"\x00")
    if rng.random() < 0.2:
        out.append(b"\x21\xfe" + sub_blocks(b"Drawn for the bench site"))
    out.append(b"\x2c" + struct.pack("<HHHHB", 0, 0, w, h, 0))
    out.append(bytes([mcs]))
    out.append(sub_blocks(stream))
    out.append(b"\x3b")
    return b"".join(out), (w, h)


def make_bmp(rng, target):
    px = max(16, (target - 54) // 3)
    w = max(4, int(math.sqrt(px * rng.uniform(0.6, 1.8))))
    h = max(4, px // w)
    pal = pick_palette(rng, 64)
    pal3 = [bytes((c[2], c[1], c[0])) for c in pal]  # BMP stores B, G, R
    pad = b"\x00" * ((4 - (w * 3) % 4) % 4)
    cache = {}
    rows = []
    for r in pattern_indices(rng, w, h, 64):
        line = cache.get(r)
        if line is None:
            line = cache[r] = b"".join(pal3[v] for v in r) + pad
        rows.append(line)
    data = b"".join(rows)
    mask = rng.choice((0x03, 0x07, 0x0F, 0x1F))
    mask_row = bytes([mask]) * (w * 3) + bytes(len(pad))
    noise_mask = int.from_bytes(mask_row * h, "little")
    n = len(data)
    noise = int.from_bytes(rng.randbytes(n), "little")
    for _ in range(rng.randint(0, 2)):
        noise &= int.from_bytes(rng.randbytes(n), "little")
    data = (int.from_bytes(data, "little") ^ (noise & noise_mask)).to_bytes(n, "little")
    header = b"BM" + struct.pack("<IHHI", 54 + n, 0, 0, 54)
    info = struct.pack("<IiiHHIIiiII", 40, w, h, 1, 24, 0, n, 2835, 2835, 0, 0)
    return header + info + data, (w, h)


def make_jpeg(rng, target):
    k = rng.randrange(len(JPEG_TEMPLATES))
    tpl = JPEG_TEMPLATES[k]
    pad = target - len(tpl)
    segments = []
    first = True
    while pad > 4:
        size = min(pad - 4, 65533)
        if first:
            text = b"Scanned from a print, kept for the family album. "
            body = (text * (size // len(text) // 4 + 1))[:size // 4]
            body += rng.randbytes(size - len(body))
            first = False
        else:
            body = rng.randbytes(size)
        segments.append(b"\xff\xfe" + struct.pack(">H", size + 2) + body)
        pad -= size + 4
    # after SOI and the JFIF APP0 segment, which has to come first
    cut = 4 + struct.unpack(">H", tpl[4:6])[0]
    return tpl[:cut] + b"".join(segments) + tpl[cut:], JPEG_TEMPLATE_SIZES[k]


# ---------------------------------------------------------------- pages

def rel_path(from_file, target):
    """Reference from the folder of from_file to target; both are paths from
    the site root with "/" separators."""
    a = from_file.split("/")[:-1]
    b = target.split("/")
    i = 0
    while i < len(a) and i < len(b) - 1 and a[i] == b[i]:
        i += 1
    return "../" * (len(a) - i) + "/".join(b[i:])


def escape_ref(ref):
    return ref.replace(" ", "%20")


UNQUOTED_OK = set("abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789._/%#:-")


class Writer:
    """One page's writing habits: tag case and how attribute values are
    quoted; a sloppy page mixes its habits."""

    def __init__(self, rng):
        self.rng = rng
        self.upper = rng.random() < 0.55
        self.sloppy = rng.random() < 0.35

    def t(self, name):
        up = self.upper
        if self.sloppy and self.rng.random() < 0.3:
            up = not up
        return name.upper() if up else name.lower()

    def a(self, name, value):
        """A reference attribute, written the way this page's author would."""
        rng = self.rng
        r = rng.random()
        if r < 0.45:
            n = name.lower()
        elif r < 0.9:
            n = name.upper()
        else:
            n = name.capitalize()
        eq = "=" if rng.random() < 0.88 else rng.choice((" = ", "= ", " =", "  =  "))
        r = rng.random()
        if r < 0.15 and all(ch in UNQUOTED_OK for ch in value):
            return " %s%s%s" % (n, eq, value)
        if r < 0.35 and "'" not in value:
            return " %s%s'%s'" % (n, eq, value)
        return ' %s%s"%s"' % (n, eq, value)

    def p(self, name, value):
        """A plain attribute (sizes, names): case follows the tag habit."""
        return " %s=%s" % (self.t(name), value)


def sentence(rng, latin):
    n = rng.randint(5, 17)
    words = rng.choices(WORDS, k=n)
    if latin and rng.random() < 0.15:
        words[rng.randrange(n)] = rng.choice(LATIN1_WORDS)
    r = rng.random()
    if r < 0.05:
        words.insert(rng.randrange(n), "&amp;")
    elif r < 0.08:
        words.insert(rng.randrange(n), "&quot;%s&quot;" % rng.choice(WORDS))
    s = " ".join(words)
    return s[0].upper() + s[1:] + rng.choice("......?!")


def paragraph(rng, latin):
    parts = []
    for _ in range(rng.randint(3, 9)):
        parts.append(sentence(rng, latin))
        parts.append("\n" if rng.random() < 0.4 else " ")
    return "".join(parts).rstrip()


def title_words(rng):
    return " ".join(w.capitalize() for w in rng.choices(WORDS, k=rng.randint(2, 4)))


def build_site(rng, n_pages, n_images, depth):
    # folders, root first; a folder is a path ending in "/"
    folders = [("", 0)]
    n_folders = 1 + (n_pages // 12 if depth > 0 else 0)
    taken = {""}
    while len(folders) < n_folders:
        parent, d = rng.choice([f for f in folders if f[1] < depth])
        name = rng.choice(FOLDER_WORDS)
        path = parent + name + "/"
        k = 2
        while path in taken:
            path = "%s%s%d/" % (parent, name, k)
            k += 1
        taken.add(path)
        folders.append((path, d + 1))

    pages = []
    for i in range(n_pages):
        if i == 0:
            path = "index.htm"
        else:
            folder = rng.choice(folders)[0]
            word = rng.choice(WORDS)
            sep = " " if rng.random() < 0.03 else rng.choice(("", "", "_", "-"))
            ext = ".html" if rng.random() < 0.15 else ".htm"
            path = "%s%s%s%04d%s" % (folder, word, sep, i, ext)
        pages.append({
            "path": path,
            "title": "Welcome" if i == 0 else title_words(rng),
            "parent": None if i == 0 else rng.randrange(i // 6, i // 3 + 1),
            "children": [],
            "images": [],
        })
    for i, pg in enumerate(pages):
        if pg["parent"] is not None:
            pages[pg["parent"]]["children"].append(i)

    images = []
    for j in range(n_images):
        folder = rng.choice(folders)[0]
        kind = rng.choices(("gif", "jpeg", "bmp"), weights=(40, 35, 25))[0]
        ext = {"gif": ".gif", "bmp": ".bmp", "jpeg": ".jpeg" if rng.random() < 0.2 else ".jpg"}[kind]
        stem = rng.choice(("pic", "img", "photo", "icon", "scan", "bg"))
        sep = " " if rng.random() < 0.03 else ""
        target = int(math.exp(rng.uniform(math.log(1024), math.log(61440))))
        images.append({"path": "%s%s%s%04d%s" % (folder, stem, sep, j, ext),
                       "kind": kind, "target": target})
    if n_images:
        for j in range(n_images):
            pages[rng.randrange(n_pages)]["images"].append(j)
        for _ in range(max(0, 3 * n_pages - n_images)):
            pages[rng.randrange(n_pages)]["images"].append(rng.randrange(n_images))
    return pages, images


def api_block(rng, i, pages, here, rows):
    """A generated API reference as documentation tools write it: rows of items with many
    attributes (class, id, title, data-*, aria-*), few of them references, most links to
    anchors of the page itself, and a script whose strings hold paths."""
    out = ['<section id="main-content" class="content" data-kind="module" aria-label="items">']
    kinds = ("fn", "struct", "trait", "enum", "macro", "type", "constant", "method")
    for r in range(rows):
        kind = rng.choice(kinds)
        name = "%s_%d" % (rng.choice(WORDS), r)
        ident = "%s.%s" % (kind, name)
        if rng.random() < 0.08:
            other = pages[rng.randrange(len(pages))]["path"]
            target = escape_ref(rel_path(here, other)) + "#" + ident
        else:
            target = "#" + ident
        out.append('<div class="item-row" id="%s" data-kind="%s" data-stable="%d"><span class="since rightside" '
                   'title="Stable since 1.%d">1.%d</span><a class="%s" href="%s" title="%s %s::%s" '
                   'aria-describedby="d-%d" tabindex="-1">%s</a><pre class="rust item-decl"><code>'
                   '<span class="kw">pub</span> <span class="kw">fn</span> <span class="fn">%s</span>&lt;'
                   '<span class="generic">B</span>, <span class="generic">F</span>&gt;(<span class="self">self</span>, '
                   'f: <span class="generic">F</span>) -&gt; <span class="struct" data-ty="Map">Map</span>&lt;'
                   '<span class="self">Self</span>, <span class="generic">F</span>&gt;</code></pre>'
                   '<span class="where fmt-newline" data-tooltip="impl %s"></span></div>'
                   % (ident, kind, r % 2, r % 80, r % 80, kind, target, kind, rng.choice(WORDS), name,
                      r, name, name, name))
    out.append("</section>")
    links = "".join('<a href=\\"../%s/%s.%s.html\\">%s</a>' % (rng.choice(FOLDER_WORDS), rng.choice(kinds),
                                                                   rng.choice(WORDS), rng.choice(WORDS))
                    for _ in range(max(1, rows // 20)))
    out.append('<script type="text/javascript">var sidebar = "%s";</script>' % links)
    return "\n".join(out)


def render_page(rng, i, pages, images, links=0, attrs=0):
    pg = pages[i]
    here = pg["path"]
    w = Writer(rng)
    t = w.t
    latin = rng.random() < 0.5

    def ref_to(target, frag=""):
        r = escape_ref(rel_path(here, target))
        if rng.random() < 0.04 and not r.startswith("../"):
            r = "./" + r
        return r + frag

    def link(target_ref, text, extra=""):
        target_attr = ""
        if not target_ref.startswith("#") and rng.random() < 0.06:
            target_attr = w.a("target", rng.choice(("_top", "_blank", "main")))
        return "<%s%s%s%s>%s</%s>" % (t("a"), w.a("href", target_ref), target_attr, extra, text, t("a"))

    def img(j, align=True):
        im = images[j]
        s = "<%s%s%s%s%s" % (t("img"), w.a("src", ref_to(im["path"])),
                             w.p("width", im["size"][0]), w.p("height", im["size"][1]),
                             w.p("alt", '"%s"' % title_words(rng)))
        if align and rng.random() < 0.4:
            s += w.p("align", rng.choice(("left", "right")))
        if rng.random() < 0.2:
            s += w.p("border", 0)
        return s + ">"

    frameset = pg.get("frames")
    img_list = list(pg["images"])
    rng.shuffle(img_list)
    body_bg = td_bg = None
    if img_list and rng.random() < 0.25:
        if rng.random() < 0.5:
            body_bg = img_list.pop()
        else:
            td_bg = img_list.pop()

    # links into the text: tree children (unless shown as frames), cross links
    items = []
    for c in pg["children"]:
        if frameset and c in frameset:
            continue
        frag = "#sec%d" % rng.randint(1, 2) if rng.random() < 0.15 else ""
        items.append(link(ref_to(pages[c]["path"], frag), pages[c]["title"]))
    for _ in range(rng.randint(2, 6)):
        c = rng.randrange(len(pages))
        if c == i:
            continue
        frag = "#sec%d" % rng.randint(1, 2) if rng.random() < 0.15 else ""
        items.append(link(ref_to(pages[c]["path"], frag), pages[c]["title"]))
    if rng.random() < 0.2:
        for _ in range(rng.randint(1, 2)):
            gone = rng.choice(("draft%d.htm" % i, "old/%s.html" % rng.choice(WORDS),
                               "../%s/index.htm" % rng.choice(FOLDER_WORDS),
                               "%s-2.htm" % rng.choice(WORDS), "Missing%20Page.htm"))
            items.append(link(gone, "an older page"))
    for _ in range(rng.choice((0, 0, 1, 1, 2))):
        items.append(link(rng.choice(EXTERNAL), "elsewhere"))
    for j in img_list:
        items.append(img(j))
    rng.shuffle(items)
    if links:
        # A documentation-style navigation block: the pages around this one in the table
        # of contents, each with a few anchors, as generated manuals have on every page.
        nav = []
        for k in range(links):
            c = (i + k // 3 - links // 6) % len(pages)
            if c == i:
                continue
            frag = "" if k % 3 == 0 else "#s%d" % (k % 3)
            nav.append(link(escape_ref(rel_path(here, pages[c]["path"])) + frag, pages[c]["title"]))
        items = ["<div class=nav>" + "\n".join(nav) + "</div>"] + items

    # text mass, then the items spread over the paragraphs
    target = rng.randint(500, 2000) if attrs else rng.randint(2000, 20000)
    paras = []
    size = 0
    while size < target or len(paras) < 2:
        p = paragraph(rng, latin)
        paras.append(p)
        size += len(p)
    extra = [[] for _ in paras]
    for it in items:
        extra[rng.randrange(len(paras))].append(it)
    n_sections = max(2, min(len(paras), rng.randint(2, 6)))
    per = len(paras) / n_sections

    lines = []
    if frameset or rng.random() < 0.7:
        kind = "Frameset" if frameset else "Transitional"
        lines.append('<!DOCTYPE HTML PUBLIC "-//W3C//DTD HTML 4.01 %s//EN">' % kind)
    lines += ["<%s>" % t("html"), "<%s>" % t("head")]
    if latin or rng.random() < 0.3:
        lines.append('<%s%s%s>' % (t("meta"), w.p("http-equiv", '"Content-Type"'),
                                   w.a("content", "text/html; charset=ISO-8859-1")))
    lines.append("<%s>%s</%s>" % (t("title"), pg["title"], t("title")))
    if pg.get("refresh") is not None:
        secs = rng.randint(5, 60)
        url = ref_to(pages[pg["refresh"]]["path"])
        val = rng.choice(("%d; URL=%s", "%d;url=%s", "%d; url=%s")) % (secs, url)
        lines.append('<%s%s%s>' % (t("meta"), w.p("http-equiv", '"refresh"'), w.a("content", val)))
    lines.append('<%s%s%s%s>' % (t("link"), w.p("rel", '"stylesheet"'), w.p("type", '"text/css"'),
                                 w.a("href", ref_to("site.css"))))
    lines.append("</%s>" % t("head"))

    if frameset:
        split = rng.choice(("cols", "rows"))
        sizes = ",".join(["180"] + ["*"] * (len(frameset) - 1))
        lines.append('<%s%s>' % (t("frameset"), w.p(split, '"%s"' % sizes)))
        for k, c in enumerate(frameset):
            lines.append('  <%s%s%s>' % (t("frame"), w.a("src", ref_to(pages[c]["path"])),
                                         w.p("name", '"%s"' % ("nav" if k == 0 else "main"))))
        lines.append("<%s>" % t("noframes"))

    body = "<%s" % t("body")
    if body_bg is not None:
        body += w.a("background", ref_to(images[body_bg]["path"]))
    lines.append(body + ">")
    lines.append('<%s%s></%s>' % (t("a"), w.p("name", '"top"'), t("a")))
    head_cell = "<%s" % t("td")
    if td_bg is not None:
        head_cell += w.a("background", ref_to(images[td_bg]["path"]))
    lines.append('<%s%s><%s>%s><%s>%s</%s></%s></%s></%s>' % (
        t("table"), w.p("width", '"100%"'), t("tr"), head_cell, t("h1"), pg["title"], t("h1"),
        t("td"), t("tr"), t("table")))
    if i != 0:
        nav = [link(ref_to("index.htm"), "Home"), link(ref_to(pages[pg["parent"]]["path"]), "Up")]
        lines.append("<%s>%s</%s>" % (t("p"), " | ".join(nav), t("p")))
    if n_sections >= 3 and rng.random() < 0.3:
        toc = ["<%s>%s" % (t("li"), link("#sec%d" % k, "Part %d" % k)) for k in range(1, n_sections + 1)]
        lines.append("<%s>\n%s\n</%s>" % (t("ul"), "\n".join(toc), t("ul")))
    if rng.random() < 0.3:
        lines.append(rng.choice((
            '<!-- old menu, kept for later:\n<A HREF="old/menu.htm">Menu</A> | '
            '<IMG SRC="old/bar.gif" WIDTH=400 HEIGHT=2>\n-->',
            '<!-- <a href="under-construction.htm"><img src="images/construction.gif"></a> -->',
            '<!--\n<TABLE><TR><TD BACKGROUND="tile.bmp"><A HREF=../gone.htm>gone</A></TD></TR></TABLE>\n-->',
        )))

    section = 0
    for k, p in enumerate(paras):
        if k >= section * per and section < n_sections:
            section += 1
            lines.append('<%s><%s%s>%s</%s></%s>' % (t("h2"), t("a"), w.p("name", '"sec%d"' % section),
                                                     title_words(rng), t("a"), t("h2")))
        text = p
        for it in extra[k]:
            if it.lower().startswith("<img"):
                text = it + "\n" + text
            else:
                text += " See %s." % it
        lines.append("<%s>%s</%s>" % (t("p"), text, t("p")))

    foot = [link("#top", "Top")]
    if rng.random() < 0.5:
        foot.append(link(rng.choice(MAILTO), "Write to us"))
    if attrs:
        lines.append(api_block(rng, i, pages, here, attrs))
    lines.append("<%s>" % t("hr"))
    lines.append("<%s>%s</%s>" % (t("p"), " | ".join(foot), t("p")))
    lines.append("</%s>" % t("body"))
    if frameset:
        lines += ["</%s>" % t("noframes"), "</%s>" % t("frameset")]
    lines.append("</%s>" % t("html"))
    eol = "\r\n" if rng.random() < 0.25 else "\n"
    return (eol.join(lines) + eol).encode("latin-1")


STYLE_SHEET = b"""/* bench site */
body { font-family: Georgia, "Times New Roman", serif; margin: 12px 20px; }
h1 { font-size: 18pt; color: #334455; }
h2 { font-size: 13pt; color: #556677; }
a:link { color: #0044aa; }
a:visited { color: #663399; }
p { line-height: 1.3; }
"""


def main(argv=None):
    ap = argparse.ArgumentParser(description="Generate a synthetic site for the Quobel benchmark.")
    ap.add_argument("outdir")
    ap.add_argument("--pages", type=int, required=True, help="number of pages, index.htm included")
    ap.add_argument("--images", type=int, required=True, help="number of images")
    ap.add_argument("--seed", type=int, default=1)
    ap.add_argument("--links", type=int, default=0,
                    help="links of a navigation block on every page (a documentation-style site)")
    ap.add_argument("--attrs", type=int, default=0,
                    help="rows of a generated API reference on every page, each with many attributes "
                         "that are not references (a documentation-tool site)")
    ap.add_argument("--depth", type=int, default=3, help="deepest folder level (0: all in OUTDIR)")
    args = ap.parse_args(argv)
    if args.pages < 1 or args.images < 0 or args.depth < 0:
        ap.error("need --pages >= 1, --images >= 0 and --depth >= 0")
    if os.path.isdir(args.outdir) and os.listdir(args.outdir):
        ap.error("%s exists and is not empty" % args.outdir)

    rng = random.Random(args.seed)
    pages, images = build_site(rng, args.pages, args.images, args.depth)
    # about 3 % frame sets and 3 % META refresh pages, at least one of each
    quota = max(1, round(len(pages) * 0.03))
    cands = [i for i in range(1, len(pages)) if len(pages[i]["children"]) >= 2]
    for i in sorted(rng.sample(cands, min(quota, len(cands)))):
        pages[i]["frames"] = pages[i]["children"][:rng.choice((2, 3))]
    cands = [i for i in range(1, len(pages)) if "frames" not in pages[i]]
    for i in sorted(rng.sample(cands, min(quota, len(cands)))):
        pages[i]["refresh"] = pages[i]["parent"]

    total = 0
    made_dirs = set()

    def write(rel, data):
        nonlocal total
        full = os.path.join(args.outdir, *rel.split("/"))
        d = os.path.dirname(full)
        if d not in made_dirs:
            os.makedirs(d, exist_ok=True)
            made_dirs.add(d)
        with open(full, "wb") as f:
            f.write(data)
        total += len(data)

    makers = {"gif": make_gif, "jpeg": make_jpeg, "bmp": make_bmp}
    counts = {"gif": 0, "jpeg": 0, "bmp": 0}
    for im in images:
        data, im["size"] = makers[im["kind"]](rng, im["target"])
        counts[im["kind"]] += 1
        write(im["path"], data)
    write("site.css", STYLE_SHEET)
    for i in range(len(pages)):
        write(pages[i]["path"], render_page(rng, i, pages, images, args.links, args.attrs))

    print("%d pages, %d images (%d GIF, %d JPEG, %d BMP), 1 style sheet, %d bytes in %s"
          % (len(pages), len(images), counts["gif"], counts["jpeg"], counts["bmp"], total, args.outdir))
    return 0


if __name__ == "__main__":
    sys.exit(main())
