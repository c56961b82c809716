"""The program's icon: a yellow Q with a red tail on a blue tile, one letter a
pixel below. Writes the icon as PNG files at the sizes desktops ask for (the
32 x 32 pixels as drawn, whole multiples of them repeated, other sizes by the
share of each drawn pixel that falls on a pixel of the new size), as a
scalable SVG with one square per drawn pixel, and as a C++ header with the
32 x 32 pixels for the window.

    icon.py OUTDIR    -> OUTDIR/quarnel-N.png for N in SIZES, quarnel.svg, quarnel_icon.h
"""
import struct
import sys
import zlib
from pathlib import Path

PALETTE = {  # letter: (red, green, blue, alpha)
    '.': (0, 0, 0, 0),
    'k': (16, 16, 36, 255),     # outline
    'B': (72, 100, 210, 255),   # tile, upper half
    'b': (44, 64, 160, 255),    # tile, lower half
    'y': (250, 212, 48, 255),   # the Q, lit
    'Y': (214, 158, 24, 255),   # the Q, in shade
    'r': (222, 44, 44, 255),    # its tail
}

PIXELS = [
    "................................",
    "....kkkkkkkkkkkkkkkkkkkkkkkk....",
    "..kkBBBBBBBBBBBBBBBBBBBBBBBBkk..",
    "..kBBBBBBBBBBBBBBBBBBBBBBBBBBk..",
    ".kBBBBBBBBBkkkkkkkkkBBBBBBBBBBk.",
    ".kBBBBBBBkkyyyyyyyyykkBBBBBBBBk.",
    ".kBBBBBBkyyyyyyyyyyyyykBBBBBBBk.",
    ".kBBBBBkyyyyyyyyyyyyyyykBBBBBBk.",
    ".kBBBBkyyyyyyyyyyyyyyyyykBBBBBk.",
    ".kBBBBkyyyyyykkkkkyyyyyykBBBBBk.",
    ".kBBBkyyyyyykBBBBBkyyyyyykBBBBk.",
    ".kBBBkyyyyykBBBBBBBkyyyyykBBBBk.",
    ".kBBkyyyyykBBBBBBBBBkyyyyykBBBk.",
    ".kBBkyyyyykBBBBBBBBBkyyyyykBBBk.",
    ".kBBkyyyyykBBBBBBBBBkyyyyykBBBk.",
    ".kBBkYYYYYkBBBBBBBBBkYYYYYkBBBk.",
    ".kbbkYYYYYkbbbbbbkkkkYYYYYkbbbk.",
    ".kbbkYYYYYkbbbbbkrrrkYYYYYkbbbk.",
    ".kbbbkYYYYYkbbbbkrrrrYYYYkbbbbk.",
    ".kbbbkYYYYYYkbbbkrrrrrYYYkbbbbk.",
    ".kbbbbkYYYYYYkkkkkrrrrrYkbbbbbk.",
    ".kbbbbkYYYYYYYYYYYYrrrrrkbbbbbk.",
    ".kbbbbbkYYYYYYYYYYYYrrrrrkbbbbk.",
    ".kbbbbbbkYYYYYYYYYYYYrrrrrkbbbk.",
    ".kbbbbbbbkkYYYYYYYYYkkrrrrrkbbk.",
    ".kbbbbbbbbbkkkkkkkkkbkrrrrrrbbk.",
    ".kbbbbbbbbbbbbbbbbbbbbkrrrrrkbk.",
    ".kbbbbbbbbbbbbbbbbbbbbbkrrrrbbk.",
    "..kbbbbbbbbbbbbbbbbbbbbbkkkkbk..",
    "..kkbbbbbbbbbbbbbbbbbbbbbbbbkk..",
    "....kkkkkkkkkkkkkkkkkkkkkkkk....",
    "................................",
]


SIZES = (16, 24, 32, 48, 64, 128, 256)


def rgba_rows(size):
    n = len(PIXELS)
    if size % n == 0:  # whole multiples: each drawn pixel repeated
        scale = size // n
        rows = []
        for line in PIXELS:
            row = b''.join(bytes(PALETTE[c]) * scale for c in line)
            rows.extend([row] * scale)
        return rows
    # Else each new pixel averages the drawn pixels under it, weighted by the
    # area they cover and by their alpha, so transparent corners do not darken
    # the edges.
    def spans(i):  # the drawn pixels under new pixel i, with how much of each
        lo, hi = i * n / size, (i + 1) * n / size
        k = int(lo)
        while k < hi:
            yield k, min(hi, k + 1) - max(lo, k)
            k += 1
    rows = []
    for y in range(size):
        row = bytearray()
        for x in range(size):
            acc = [0.0, 0.0, 0.0, 0.0]
            for py, wy in spans(y):
                for px, wx in spans(x):
                    r, g, b, a = PALETTE[PIXELS[py][px]]
                    w = wx * wy * a
                    acc[0] += r * w
                    acc[1] += g * w
                    acc[2] += b * w
                    acc[3] += w
            area = (n / size) ** 2
            alpha = acc[3] / area
            rgb = [round(c / acc[3]) if acc[3] else 0 for c in acc[:3]]
            row += bytes(rgb + [round(alpha)])
        rows.append(bytes(row))
    return rows


def svg():
    # One rectangle per run of equal pixels on a line, in the drawn pixels' own units.
    parts = []
    for y, line in enumerate(PIXELS):
        x = 0
        while x < len(line):
            c = line[x]
            end = x
            while end < len(line) and line[end] == c:
                end += 1
            r, g, b, a = PALETTE[c]
            if a:
                parts.append('<rect x="%d" y="%d" width="%d" height="1" fill="#%02x%02x%02x"/>' % (x, y, end - x, r, g, b))
            x = end
    n = len(PIXELS)
    return ('<svg xmlns="http://www.w3.org/2000/svg" width="%d" height="%d" viewBox="0 0 %d %d" '
            'shape-rendering="crispEdges">\n%s\n</svg>\n' % (n * 8, n * 8, n, n, '\n'.join(parts)))


def png(rows):
    def chunk(kind, data):
        return struct.pack('>I', len(data)) + kind + data + struct.pack('>I', zlib.crc32(kind + data))
    w, h = len(rows[0]) // 4, len(rows)
    header = struct.pack('>IIBBBBB', w, h, 8, 6, 0, 0, 0)  # 8-bit RGBA, no interlace
    raw = b''.join(b'\0' + r for r in rows)  # filter 0 on every line
    return b'\x89PNG\r\n\x1a\n' + chunk(b'IHDR', header) + chunk(b'IDAT', zlib.compress(raw, 9)) + chunk(b'IEND', b'')


def header():
    words = []
    for line in PIXELS:
        for c in line:
            r, g, b, a = PALETTE[c]
            words.append('0x%08x' % (a << 24 | r << 16 | g << 8 | b))
    lines = [', '.join(words[i:i + 8]) + ',' for i in range(0, len(words), 8)]
    return ('// Made by app/icon/icon.py from its pixel description; do not edit.\n'
            '#pragma once\n#include <cstdint>\n\n'
            'constexpr int kIconSize = %d;\n'
            '// Rows from the top, each pixel 0xAARRGGBB.\n'
            'constexpr uint32_t kIconPixels[kIconSize * kIconSize] = {\n    %s\n};\n'
            % (len(PIXELS), '\n    '.join(lines)))


def main():
    assert len(PIXELS) == 32 and all(len(r) == 32 for r in PIXELS)
    out = Path(sys.argv[1])
    out.mkdir(parents=True, exist_ok=True)
    for size in SIZES:
        (out / ('quarnel-%d.png' % size)).write_bytes(png(rgba_rows(size)))
    (out / 'quarnel.svg').write_text(svg())
    (out / 'quarnel_icon.h').write_text(header())


if __name__ == '__main__':
    main()
