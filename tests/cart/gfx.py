"""The test cartridge's graphics: a small description (a font, a few scroll
tiles, arrow sprites) drawn into a 2 MB bank of the CPS-1 tile store, and the
bit-plane ROM images that the board's loaders turn back into that bank.

Tile store: rows of 8 bytes, two 32-bit words of eight 4-bit pixels each (16
pixels, left word first). An 8x8 tile is the first word of 8 consecutive rows,
a 16x16 tile 16 rows, a 32x32 tile 32 rows of 16 bytes (two 8-byte rows). Pen
15 is transparent; erased space holds pen 15.
"""

BANK_LEN = 0x200000
ROWS = BANK_LEN // 8  # 8-byte rows in the bank
BLANK = 15

# 5x7 letters in an 8x8 cell (columns 1-5, rows 0-6); '#' is ink.
FONT = {
    ' ': [],
    '0': [" ### ", "#   #", "#  ##", "# # #", "##  #", "#   #", " ### "],
    '1': ["  #  ", " ##  ", "  #  ", "  #  ", "  #  ", "  #  ", " ### "],
    '2': [" ### ", "#   #", "    #", "   # ", "  #  ", " #   ", "#####"],
    '3': ["#####", "   # ", "  #  ", "   # ", "    #", "#   #", " ### "],
    '4': ["   # ", "  ## ", " # # ", "#  # ", "#####", "   # ", "   # "],
    '5': ["#####", "#    ", "#### ", "    #", "    #", "#   #", " ### "],
    '6': ["  ## ", " #   ", "#    ", "#### ", "#   #", "#   #", " ### "],
    '7': ["#####", "    #", "   # ", "  #  ", " #   ", " #   ", " #   "],
    '8': [" ### ", "#   #", "#   #", " ### ", "#   #", "#   #", " ### "],
    '9': [" ### ", "#   #", "#   #", " ####", "    #", "   # ", " ##  "],
    'A': [" ### ", "#   #", "#   #", "#####", "#   #", "#   #", "#   #"],
    'B': ["#### ", "#   #", "#   #", "#### ", "#   #", "#   #", "#### "],
    'C': [" ### ", "#   #", "#    ", "#    ", "#    ", "#   #", " ### "],
    'D': ["###  ", "#  # ", "#   #", "#   #", "#   #", "#  # ", "###  "],
    'E': ["#####", "#    ", "#    ", "#### ", "#    ", "#    ", "#####"],
    'F': ["#####", "#    ", "#    ", "#### ", "#    ", "#    ", "#    "],
    'G': [" ### ", "#   #", "#    ", "# ###", "#   #", "#   #", " ####"],
    'H': ["#   #", "#   #", "#   #", "#####", "#   #", "#   #", "#   #"],
    'I': [" ### ", "  #  ", "  #  ", "  #  ", "  #  ", "  #  ", " ### "],
    'J': ["  ###", "   # ", "   # ", "   # ", "   # ", "#  # ", " ##  "],
    'K': ["#   #", "#  # ", "# #  ", "##   ", "# #  ", "#  # ", "#   #"],
    'L': ["#    ", "#    ", "#    ", "#    ", "#    ", "#    ", "#####"],
    'M': ["#   #", "## ##", "# # #", "# # #", "#   #", "#   #", "#   #"],
    'N': ["#   #", "#   #", "##  #", "# # #", "#  ##", "#   #", "#   #"],
    'O': [" ### ", "#   #", "#   #", "#   #", "#   #", "#   #", " ### "],
    'P': ["#### ", "#   #", "#   #", "#### ", "#    ", "#    ", "#    "],
    'Q': [" ### ", "#   #", "#   #", "#   #", "# # #", "#  # ", " ## #"],
    'R': ["#### ", "#   #", "#   #", "#### ", "# #  ", "#  # ", "#   #"],
    'S': [" ####", "#    ", "#    ", " ### ", "    #", "    #", "#### "],
    'T': ["#####", "  #  ", "  #  ", "  #  ", "  #  ", "  #  ", "  #  "],
    'U': ["#   #", "#   #", "#   #", "#   #", "#   #", "#   #", " ### "],
    'V': ["#   #", "#   #", "#   #", "#   #", "#   #", " # # ", "  #  "],
    'W': ["#   #", "#   #", "#   #", "# # #", "# # #", "# # #", " # # "],
    'X': ["#   #", "#   #", " # # ", "  #  ", " # # ", "#   #", "#   #"],
    'Y': ["#   #", "#   #", " # # ", "  #  ", "  #  ", "  #  ", "  #  "],
    'Z': ["#####", "    #", "   # ", "  #  ", " #   ", "#    ", "#####"],
    ':': ["     ", "  #  ", "  #  ", "     ", "  #  ", "  #  ", "     "],
    '-': ["     ", "     ", "     ", " ### ", "     ", "     ", "     "],
    '.': ["     ", "     ", "     ", "     ", "     ", " ##  ", " ##  "],
    '/': ["    #", "    #", "   # ", "  #  ", " #   ", "#    ", "#    "],
}

# Tile codes, as in cart.h.
S1_BLOCK = 0x7F
S2_BLANK, S2_SOLID, S2_HOLED = 0x100, 0x101, 0x102
S3_DIAMOND, S3_RING, S3_DOME, S3_GEM = 0x100, 0x101, 0x102, 0
SPR_SHEET = 0x200  # sprite tile numbers run 16 per sheet row
SPR_STAR = 0x20D
ARROWS = [  # (first tile, width, height) in tiles
    (0x200, 4, 4), (0x204, 3, 3), (0x207, 2, 2), (0x209, 2, 1), (0x20B, 1, 2), (0x20C, 1, 1)]


class Bank:
    """The 2 MB tile-store bank as pixel values, 16 per 8-byte row."""

    def __init__(self):
        self.rows = {}  # row index -> list of 16 pens; absent rows are blank

    def _row(self, r):
        if r not in self.rows:
            self.rows[r] = [BLANK] * 16
        return self.rows[r]

    def put(self, offset, size, x, y, pen):
        """Pen of pixel (x, y) of the size x size tile at byte offset."""
        if size == 32:
            row = offset // 8 + 2 * y + x // 16
            self._row(row)[x % 16] = pen
        else:
            self._row(offset // 8 + y)[x] = pen

    def pen(self, r, p):
        row = self.rows.get(r)
        return BLANK if row is None else row[p]

    def image(self):
        """The bank as bytes, one pen per byte, 16 per 8-byte row."""
        out = bytearray([BLANK]) * (ROWS * 16)
        for r, row in self.rows.items():
            out[r * 16:r * 16 + 16] = bytes(row)
        return bytes(out)


def draw_font(bank):
    for ch, rows in FONT.items():
        o = ord(ch) * 64
        ink = {(x + 1, y) for y, line in enumerate(rows) for x, c in enumerate(line) if c == '#'}
        for (x, y) in ink:
            bank.put(o, 8, x, y, 1)
        for (x, y) in ink:  # drop shadow below-right
            if (x + 1, y + 1) not in ink:
                bank.put(o, 8, x + 1, y + 1, 2)
    for y in range(8):
        for x in range(8):
            bank.put(S1_BLOCK * 64, 8, x, y, 1)


def bevel(x, y, n):
    """Shade of a bevelled square of n pixels: light top-left, dark bottom-right."""
    edge = min(x, y, n - 1 - x, n - 1 - y)
    if edge == 0:
        return 1 if x == n - 1 or y == n - 1 else 14
    if edge == 1:
        return 3 if x >= n - 2 or y >= n - 2 else 12
    return 5 + (x + y) * 6 // (2 * n - 2)


def draw_scroll2(bank):
    for y in range(16):
        for x in range(16):
            bank.put(S2_SOLID * 128, 16, x, y, bevel(x, y, 16))
            d2 = (2 * x - 15) ** 2 + (2 * y - 15) ** 2
            bank.put(S2_HOLED * 128, 16, x, y, BLANK if d2 < 100 else bevel(x, y, 16))


def draw_scroll3(bank):
    for y in range(32):
        for x in range(32):
            dx, dy = abs(2 * x - 31), abs(2 * y - 31)
            d = (dx + dy) // 2  # diamond distance 1..31 from the centre
            bank.put(S3_DIAMOND * 512, 32, x, y, BLANK if d > 28 else 14 - d // 2)
            r2 = dx * dx + dy * dy
            ring = 14 - abs(r2 - 600) // 60
            bank.put(S3_RING * 512, 32, x, y, ring if ring >= 2 else BLANK)
            # A dome standing on row 15; rows 16-31 stay clear.
            ddx, ddy = 2 * x - 31, 2 * (15 - y)
            inside = y < 16 and ddx * ddx + ddy * ddy <= 30 * 30
            bank.put(S3_DOME * 512, 32, x, y, 3 + (30 - ddy) * 11 // 31 if inside else BLANK)
            # An octagonal gem cut in facets, at the very start of the store.
            if max(dx, dy) <= 27 and dx + dy <= 40:
                ring_no = max(dx, dy, (dx + dy) * 2 // 3) // 7
                facet = (x >= 16) * 2 + (y >= 16)
                bank.put(S3_GEM * 512, 32, x, y, 13 - ring_no * 2 - facet)


def arrow(x, y, w, h):
    """Pen of a right-pointing arrow filling a w x h box, lit from the top."""
    cy = (h - 1) / 2
    head = min(w // 2, h // 2 + 2)
    shaft = w - head
    dy = abs(y - cy)
    if x < shaft:
        inside = dy <= h / 5 + 0.5
        edge = dy > h / 5 - 0.5 or x == 0
    else:
        reach = (w - 1 - x) * (h / 2) / max(head - 1, 1)
        inside = dy <= reach + 0.5
        edge = dy > reach - 0.8
    if not inside:
        return BLANK
    if edge:
        return 1
    return 13 if y < cy else 7 + int(6 * (1 - (y - cy) / (h / 2)))


def draw_sprites(bank):
    for first, tw, th in ARROWS:
        w, h = 16 * tw, 16 * th
        for y in range(h):
            for x in range(w):
                pen = arrow(x, y, w, h)
                tile = first + 16 * (y // 16) + x // 16
                bank.put(tile * 128, 16, x % 16, y % 16, pen)
    for y in range(16):  # a four-pointed sparkle
        for x in range(16):
            dx, dy = abs(2 * x - 15), abs(2 * y - 15)
            d = min(dx, dy) * 4 + max(dx, dy)
            if d <= 15:
                bank.put(SPR_STAR * 128, 16, x, y, 14 - d * 12 // 16)


def build():
    bank = Bank()
    draw_font(bank)
    draw_scroll2(bank)
    draw_scroll3(bank)
    draw_sprites(bank)
    return bank


def _rows(bank, limit):
    return ((r, row) for r, row in bank.rows.items() if r < limit)


def _plane_byte(px, plane):
    """Bit `plane` of eight pixels, the leftmost in bit 7."""
    return sum(((v >> plane) & 1) << (7 - p) for p, v in enumerate(px))


def planes_word(bank, count, length=BANK_LEN):
    """CpsLoadTiles order: four ROMs of length / 4 bytes. ROM 0 and 1 hold the
    left word of every 8-byte row j, ROM 2 and 3 the right word: byte 2j of ROM
    k (k even) gives bit 0 (ROM k + 1: bit 2) of each pixel, byte 2j + 1 bit 1
    (ROM k + 1: bit 3); bit 7 of a byte is the leftmost pixel."""
    assert count == 4
    rows = length // 8
    roms = [bytearray(b'\xff') * (rows * 2) for _ in range(4)]
    for r, row in _rows(bank, rows):
        for half in (0, 1):
            px = row[8 * half:8 * half + 8]
            for plane in range(4):
                roms[2 * half + plane // 2][2 * r + (plane & 1)] = _plane_byte(px, plane)
    return [bytes(r) for r in roms]


def planes_byte(bank, count, length=BANK_LEN):
    """CpsLoadTilesByte order: eight ROMs of length / 8 bytes; byte j of ROM k
    (k < 4) gives bit k of each pixel of left word j, ROM 4 + k the right word."""
    assert count == 8
    rows = length // 8
    roms = [bytearray(b'\xff') * rows for _ in range(8)]
    for r, row in _rows(bank, rows):
        for half in (0, 1):
            px = row[8 * half:8 * half + 8]
            for plane in range(4):
                roms[4 * half + plane][r] = _plane_byte(px, plane)
    return [bytes(r) for r in roms]
