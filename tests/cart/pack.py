#!/usr/bin/env python3
"""Packs the test cartridge into a game's ROM zip, in that game's file layout:
the table's file names and lengths, the 68000 program split the way the
game's loader puts it back together, the graphics bank as bit planes in the
loader's order, the Z80 program and the MSM6295 sample image.

    pack.py LAYOUT --prog P.bin --z80 Z.bin [--samples S.bin] --out DIR/game.zip
            [--bank-image BANK.pix]

The 68000 program is big-endian 68000 data. The board keeps it as 16-bit words
in host (little-endian) order; a file loaded "contiguous" must therefore hold
every word byte-swapped, a file loaded "even"/"odd" (every second host byte)
holds the bytes of the 68000's even or odd addresses.
"""
import argparse
import sys
import zipfile
from pathlib import Path

sys.path.insert(0, str(Path(__file__).resolve().parent))
import gfx  # noqa: E402


def swapped(data):
    out = bytearray(data)
    out[0::2], out[1::2] = data[1::2], data[0::2]
    return bytes(out)


# A program piece: (name, length, kind, 68000 address of its first byte).
#   'even' / 'odd': the bytes at even / odd 68000 addresses from there on;
#   'words': length bytes from there, each word byte-swapped.
# Graphics: (names, loader, banks) - one group of ROMs per CpsLoadTiles call;
#   a bank of None is an erased group.
LAYOUTS = {
    'ffight': {
        'prog': [('ff30-36.bin', 0x20000, 'even', 0), ('ff35-42.bin', 0x20000, 'odd', 0),
                 ('ff31-37.bin', 0x20000, 'even', 0x40000), ('ff36-43.bin', 0x20000, 'odd', 0x40000),
                 ('ff32-32m.bin', 0x80000, 'words', 0x80000)],
        'gfx': [(['ff05-05m.bin', 'ff07-07m.bin', 'ff01-01m.bin', 'ff03-03m.bin'], 'word', True)],
        'z80': ('ff09-09.bin', 0x10000),
        'samples': [('ff18-18.bin', 0x20000), ('ff19-19.bin', 0x20000)],
    },
    'sf2ce': {
        'prog': [('23', 0x80000, 'words', 0), ('22', 0x80000, 'words', 0x80000),
                 ('21', 0x80000, 'words', 0x100000)],
        'gfx': [(['01', '03', '02', '04'], 'word', True),   # sprites
                (['05', '07', '06', '08'], 'word', False),
                (['10', '12', '11', '13'], 'word', True)],  # scroll layers (0x400000)
        'z80': ('09', 0x10000),
        'samples': [('18', 0x20000), ('19', 0x20000)],
    },
    'sf2': {
        'prog': [('30', 0x20000, 'even', 0), ('37', 0x20000, 'odd', 0),
                 ('31', 0x20000, 'even', 0x40000), ('38', 0x20000, 'odd', 0x40000),
                 ('28', 0x20000, 'even', 0x80000), ('35', 0x20000, 'odd', 0x80000),
                 ('29', 0x20000, 'even', 0xC0000), ('36', 0x20000, 'odd', 0xC0000)],
        'gfx': [(['06', '08', '05', '07'], 'word', True),
                (['15', '17', '14', '16'], 'word', False),
                (['25', '27', '24', '26'], 'word', True)],
        'z80': ('09', 0x10000),
        'samples': [('18', 0x20000), ('19', 0x20000)],
    },
}


def pad(data, length, fill=b'\xff'):
    if len(data) > length:
        raise SystemExit(f'pack: {len(data)} bytes do not fit in {length}')
    return data + fill * (length - len(data))


def program_files(layout, prog):
    top = max(addr + (length if kind == 'words' else 2 * length)
              for _, length, kind, addr in layout['prog'])
    image = pad(prog, top)
    files = []
    for name, length, kind, addr in layout['prog']:
        if kind == 'words':
            data = swapped(image[addr:addr + length])
        else:
            span = image[addr:addr + 2 * length]
            data = span[0::2] if kind == 'even' else span[1::2]
        files.append((name, data))
    return files


def graphics_files(layout, bank):
    files = []
    for names, loader, used in layout['gfx']:
        planes = gfx.planes_word if loader == 'word' else gfx.planes_byte
        if used:
            roms = planes(bank, len(names))
        else:
            roms = [b'\xff' * (gfx.BANK_LEN // len(names))] * len(names)
        files += list(zip(names, roms))
    return files


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument('layout', choices=sorted(LAYOUTS))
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
    files.append((name, pad(Path(a.z80).read_bytes(), length)))
    samples = Path(a.samples).read_bytes() if a.samples else b''
    total = sum(length for _, length in layout['samples'])
    samples = pad(samples, total, b'\x00')
    at = 0
    for name, length in layout['samples']:
        files.append((name, samples[at:at + length]))
        at += length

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
