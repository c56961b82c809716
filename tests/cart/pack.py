#!/usr/bin/env python3
"""Packs the test cartridge into a game's ROM zip, in that game's file layout:
the table's file names and lengths, the 68000 program split the way the
game's loader puts it back together, the graphics bank as bit planes in the
loader's order, the Z80 program and the MSM6295 sample image.

    pack.py LAYOUT --rom-list ROMS.txt --prog P.bin --z80 Z.bin [--samples S.bin]
            --out DIR/game.zip [--bank-image BANK.pix]

ROMS.txt is the game table's ROM lists as cart-romlist writes them. Every file
ends in four bytes that the cartridge never uses, chosen so that the file's
CRC-32 is the table's: the ROM check then finds the set all right.

The 68000 program is big-endian 68000 data. The board keeps it as 16-bit words
in host (little-endian) order; a file loaded "contiguous" must therefore hold
every word byte-swapped, a file loaded "even"/"odd" (every second host byte)
holds the bytes of the 68000's even or odd addresses.
"""
import argparse
import sys
import zipfile
import zlib
from pathlib import Path

sys.path.insert(0, str(Path(__file__).resolve().parent))
import gfx  # noqa: E402


def swapped(data):
    out = bytearray(data)
    out[0::2], out[1::2] = data[1::2], data[0::2]
    return bytes(out)


# The layouts, by the game's short name (the game table's ROM list they match).
# A program piece: (name, length, kind, 68000 address of its first byte).
#   'even' / 'odd': the bytes at even / odd 68000 addresses from there on;
#   'words': length bytes from there, each word byte-swapped;
#   'bytes': length bytes from there in the 68000's own order.
# Graphics: (names, loader, length) - one group of ROMs per loader call
#   ('word': CpsLoadTiles, 'byte': CpsLoadTilesByte) holding the first length
#   bytes of the bank; length 0 is an erased group.
LAYOUTS = {
    'ffight': {
        'prog': [('ff30-36.bin', 0x20000, 'even', 0), ('ff35-42.bin', 0x20000, 'odd', 0),
                 ('ff31-37.bin', 0x20000, 'even', 0x40000), ('ff36-43.bin', 0x20000, 'odd', 0x40000),
                 ('ff32-32m.bin', 0x80000, 'words', 0x80000)],
        'gfx': [(['ff05-05m.bin', 'ff07-07m.bin', 'ff01-01m.bin', 'ff03-03m.bin'], 'word', gfx.BANK_LEN)],
        'z80': ('ff09-09.bin', 0x10000),
        'samples': [('ff18-18.bin', 0x20000), ('ff19-19.bin', 0x20000)],
    },
    'sf2ce': {
        'prog': [('23', 0x80000, 'words', 0), ('22', 0x80000, 'words', 0x80000),
                 ('21', 0x80000, 'words', 0x100000)],
        'gfx': [(['01', '03', '02', '04'], 'word', gfx.BANK_LEN),  # sprites
                (['05', '07', '06', '08'], 'word', 0),
                (['10', '12', '11', '13'], 'word', gfx.BANK_LEN)],  # scroll layers (0x400000)
        'z80': ('09', 0x10000),
        'samples': [('18', 0x20000), ('19', 0x20000)],
    },
    'sf2': {
        'prog': [('30', 0x20000, 'even', 0), ('37', 0x20000, 'odd', 0),
                 ('31', 0x20000, 'even', 0x40000), ('38', 0x20000, 'odd', 0x40000),
                 ('28', 0x20000, 'even', 0x80000), ('35', 0x20000, 'odd', 0x80000),
                 ('29', 0x20000, 'even', 0xC0000), ('36', 0x20000, 'odd', 0xC0000)],
        'gfx': [(['06', '08', '05', '07'], 'word', gfx.BANK_LEN),
                (['15', '17', '14', '16'], 'word', 0),
                (['25', '27', '24', '26'], 'word', gfx.BANK_LEN)],
        'z80': ('09', 0x10000),
        'samples': [('18', 0x20000), ('19', 0x20000)],
    },
    # Entry 3 of the game's list is an empty row: no file.
    'megaman': {
        'prog': [('rcma_23b.rom', 0x80000, 'words', 0), ('rcma_22b.rom', 0x80000, 'words', 0x80000),
                 ('rcma_21a.rom', 0x80000, 'words', 0x100000)],
        'gfx': [(['rcm_01.rom', 'rcm_02.rom', 'rcm_03.rom', 'rcm_04.rom'], 'word', gfx.BANK_LEN),
                (['rcm_05.rom', 'rcm_06.rom', 'rcm_07.rom', 'rcm_08.rom'], 'word', 0),
                (['rcm_10.rom', 'rcm_11.rom', 'rcm_12.rom', 'rcm_13.rom'], 'word', 0),
                (['rcm_14.rom', 'rcm_15.rom', 'rcm_16.rom', 'rcm_17.rom'], 'word', 0)],
        'z80': ('rcm_09.rom', 0x20000),
        'samples': [('rcm_18.rom', 0x20000), ('rcm_19.rom', 0x20000)],
    },
    # The store ends up as: 0x000000 the first quarter of ROMs 5-8 (sprites),
    # 0x080000 ROMs 17-24 (the scroll layers' tiles, at 0x80000), then the
    # rest of ROMs 5-8 and ROMs 9-16. Both hold the bank's first 512 KB.
    'ghouls': {
        'prog': [('ghl29.bin', 0x20000, 'even', 0), ('ghl30.bin', 0x20000, 'odd', 0),
                 ('ghl27.bin', 0x20000, 'even', 0x40000), ('ghl28.bin', 0x20000, 'odd', 0x40000),
                 ('ghl17.bin', 0x80000, 'bytes', 0x80000)],
        'gfx': [(['ghl5.bin', 'ghl7.bin', 'ghl6.bin', 'ghl8.bin'], 'word', gfx.BANK_LEN // 4),
                (['ghl09.bin', 'ghl18.bin', 'ghl13.bin', 'ghl22.bin',
                  'ghl11.bin', 'ghl20.bin', 'ghl15.bin', 'ghl24.bin'], 'byte', 0),
                (['ghl10.bin', 'ghl19.bin', 'ghl14.bin', 'ghl23.bin',
                  'ghl12.bin', 'ghl21.bin', 'ghl16.bin', 'ghl25.bin'], 'byte', gfx.BANK_LEN // 4)],
        'gfx_sizes': [0x80000, 0x10000, 0x10000],
        'z80': ('ghl26.bin', 0x10000),
        'samples': [],
    },
}


def pad(data, length, fill=b'\xff'):
    if len(data) > length:
        raise SystemExit(f'pack: {len(data)} bytes do not fit in {length}')
    return data + fill * (length - len(data))


# Every file is packed as (name, data, used): its first used bytes are the
# cartridge's, the rest is padding.

def program_files(layout, prog):
    top = max(addr + (length if kind in ('words', 'bytes') else 2 * length)
              for _, length, kind, addr in layout['prog'])
    image = pad(prog, top)
    files = []
    for name, length, kind, addr in layout['prog']:
        span = max(0, len(prog) - addr)  # program bytes from addr on
        if kind == 'words':
            data, used = swapped(image[addr:addr + length]), span + (span & 1)
        elif kind == 'bytes':
            data, used = image[addr:addr + length], span
        else:
            piece = image[addr:addr + 2 * length]
            data, used = (piece[0::2], (span + 1) // 2) if kind == 'even' else (piece[1::2], span // 2)
        files.append((name, data, min(used, length)))
    return files


def graphics_files(layout, bank):
    files = []
    sizes = layout.get('gfx_sizes', [gfx.BANK_LEN // 4] * len(layout['gfx']))
    for (names, loader, length), size in zip(layout['gfx'], sizes):
        planes = gfx.planes_word if loader == 'word' else gfx.planes_byte
        roms = planes(bank, len(names), length) if length else []
        roms = [pad(r, size) for r in roms] if roms else [b'\xff' * size] * len(names)
        # Each 8-byte row of the bank takes 8 / len(names) bytes of every ROM.
        drawn = max((r + 1 for r in bank.rows if r < length // 8), default=0)
        files += [(name, rom, drawn * 8 // len(names)) for name, rom in zip(names, roms)]
    return files


def sample_files(layout, samples):
    """The MSM6295 image cut into the layout's files; in use are the phrase
    table (the first 0x400 bytes: 8 for each phrase 1-127, its 24-bit
    big-endian start and end addresses) and every phrase it points at."""
    total = sum(length for _, length in layout['samples'])
    image = pad(samples[:total], total, b'\x00')
    extent = max([0x400] + [int.from_bytes(image[8 * p + 3:8 * p + 6], 'big') + 1 for p in range(1, 128)])
    files, at = [], 0
    for name, length in layout['samples']:
        files.append((name, image[at:at + length], min(max(extent - at, 0), length)))
        at += length
    return files


# CRC-32 (the zip's): the reflected polynomial 0xEDB88320.
def _crc_table():
    table = []
    for i in range(256):
        c = i
        for _ in range(8):
            c = (c >> 1) ^ 0xEDB88320 if c & 1 else c >> 1
        table.append(c)
    return table


CRC_TABLE = _crc_table()
CRC_BY_TOP = {c >> 24: i for i, c in enumerate(CRC_TABLE)}  # the top bytes are all different


def with_crc(data, crc):
    """data with its last four bytes chosen so that its CRC-32 is crc. Four
    bytes b fed to the CRC register R leave it as four zero bytes fed to
    R ^ b would; running the register back from the wanted value through
    four zero bytes (each step's table entry is known by its top byte) gives
    R ^ b, and R is the register after the rest of the data."""
    reg = crc ^ 0xFFFFFFFF
    for _ in range(4):
        i = CRC_BY_TOP[reg >> 24]
        reg = ((reg ^ CRC_TABLE[i]) << 8 & 0xFFFFFFFF) | i
    before = zlib.crc32(data[:-4]) ^ 0xFFFFFFFF
    return data[:-4] + (reg ^ before).to_bytes(4, 'little')


def read_rom_list(path, game):
    """The game's ROM files from cart-romlist's output: name -> (length, crc)."""
    roms = {}
    for line in Path(path).read_text().splitlines():
        g, name, length, crc = line.split('\t')
        if g == game:
            roms[name] = (int(length, 16), int(crc, 16))
    return roms


def match_table(files, table, game):
    """The files with the table's CRCs, after checking that they are the
    table's files with its lengths."""
    names = [name for name, _, _ in files]
    if sorted(names) != sorted(table):
        raise SystemExit(f'pack: the {game} layout and the game table differ: only in the layout '
                         f'{sorted(set(names) - set(table))}, only in the table {sorted(set(table) - set(names))}')
    out = []
    for name, data, used in files:
        length, crc = table[name]
        if len(data) != length:
            raise SystemExit(f'pack: {name} is {len(data):#x} bytes, the game table says {length:#x}')
        if used > length - 4:
            raise SystemExit(f'pack: {name} is in use to its end; no four bytes are left for its CRC')
        out.append((name, with_crc(data, crc)))
    return out


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument('layout', choices=sorted(LAYOUTS))
    ap.add_argument('--rom-list', required=True)
    ap.add_argument('--prog', required=True)
    ap.add_argument('--z80', required=True)
    ap.add_argument('--samples')
    ap.add_argument('--out', required=True)
    ap.add_argument('--bank-image')
    a = ap.parse_args()
    layout = LAYOUTS[a.layout]
    bank = gfx.build()

    files = program_files(layout, Path(a.prog).read_bytes())
    files += graphics_files(layout, bank)
    name, length = layout['z80']
    z80 = Path(a.z80).read_bytes()
    files.append((name, pad(z80, length), len(z80)))
    files += sample_files(layout, Path(a.samples).read_bytes() if a.samples else b'')
    files = match_table(files, read_rom_list(a.rom_list, a.layout), a.layout)

    out = Path(a.out)
    out.parent.mkdir(parents=True, exist_ok=True)
    tmp = out.with_suffix('.tmp')
    # A fixed date keeps the zip identical from build to build.
    with zipfile.ZipFile(tmp, 'w', zipfile.ZIP_DEFLATED) as z:
        for name, data in files:
            info = zipfile.ZipInfo(name, date_time=(1991, 2, 6, 0, 0, 0))
            info.compress_type = zipfile.ZIP_DEFLATED
            z.writestr(info, data)
    tmp.replace(out)
    if a.bank_image:
        Path(a.bank_image).write_bytes(bank.image())


if __name__ == '__main__':
    main()
