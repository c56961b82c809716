"""The program's icon: a yellow Q with a red tail on a blue tile, one letter a
pixel below. Writes the icon as PNG files of 32 x 32 and 64 x 64 pixels (the
larger one each pixel doubled) and as a C++ header with the 32 x 32 pixels for
the window.

    icon.py OUTDIR    -> OUTDIR/quarnel-32.png, quarnel-64.png, quarnel_icon.h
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


def rgba_rows(scale):
    rows = []
    for line in PIXELS:
        row = b''.join(bytes(PALETTE[c]) * scale for c in line)
        rows.extend([row] * scale)
    return rows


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
    for scale in (1, 2):
        (out / ('quarnel-%d.png' % (32 * scale))).write_bytes(png(rgba_rows(scale)))
    (out / 'quarnel_icon.h').write_text(header())


if __name__ == '__main__':
    main()
