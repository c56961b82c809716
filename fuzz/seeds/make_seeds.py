#!/usr/bin/env python3
"""Seeds for the fuzzers that start from a running machine, made from the
test cartridge (tests/cart) as quarnel-run runs it:

  board_state/  patches that turn the fuzzer's machine (ffight layout, 30
                frames) into the cartridge's machine at later frames
  cps_draw/     the CPS registers and RAM of the cartridge's pictures
  zilo/         the sound CPU's registers from the cartridge's states
  today/        the cartridge's megaman.zip as today's set megamana.zip: its
                own member names, and today's names (lib/cps/today.tsv)
  retro_state/  patches to the core's state: none, its header, its sound chips

make_seeds.py QUARNEL_RUN ROMDIR [OUTDIR]   (OUTDIR defaults to this folder)
"""
import io
import os
import struct
import subprocess
import sys
import tempfile
import zipfile
import zlib

# The CPS-1 drivers' whole state, in scan order (lib/cps/cps_run.cpp CpsAreaScan,
# lib/cps/psnd.cpp PsndScan): RAM at 0x900000 and 0xFF0000, the registers, the
# board's two interleave words, the Z80 block, the sound board's areas, the 68000.
AREAS = [("CpsRam90", 0x30000), ("CpsRamFF", 0x10000), ("CpsReg", 0x100), ("nZExtra", 4),
         ("nIrqNext", 4), ("Zilo", 30), ("nTimerPeriod", 4), ("nNextTimer", 4), ("FmReg", 256),
         ("nFmSel", 1), ("nPsndZBank", 4), ("PsndZRam", 0x800), ("PsndIrq", 1), ("PsndCode", 1),
         ("PsndFade", 1), ("M68k", 128)]
AT = {}
_o = 0
for _name, _len in AREAS:
    AT[_name] = (_o, _len)
    _o += _len
STATE_LEN = _o


def area(state, name):
    o, n = AT[name]
    return state[o:o + n]


def machine(run, roms, game, frames, extra=()):
    """The whole state after `frames` frames, as the fuzzers run the game."""
    with tempfile.TemporaryDirectory() as d:
        path = os.path.join(d, "s.qs")
        subprocess.run([run, "--game", game, "--rompath", roms, "--frames", str(frames), "--bpp", "2",
                        "--rate", "44100", "--save-state", path, *extra], check=True,
                       stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        data = open(path, "rb").read()
    state = zlib.decompress(data[32:])
    assert len(state) == STATE_LEN, (game, len(state), STATE_LEN)
    return state


def patches(base, target, ram_budget):
    """board_state's input: runs of changed bytes as (4-byte offset, length, bytes),
    every change outside the RAM blocks and as many RAM runs as the budget allows,
    spread over the whole RAM."""
    runs = []
    i = 0
    while i < len(base):
        if base[i] == target[i]:
            i += 1
            continue
        j = i
        while j < len(base) and j - i < 255 and base[j] != target[j]:
            j += 1
        runs.append((i, j))
        i = j
    ram_end = AT["CpsReg"][0]
    small = [r for r in runs if r[0] >= ram_end]
    ram = [r for r in runs if r[0] < ram_end]
    step = max(1, sum(b - a for a, b in ram) // ram_budget + 1)
    out = bytearray()
    for a, b in ram[::step] + small:
        out += struct.pack("<IB", a, b - a) + target[a:b]
    return bytes(out)


def cps_draw_seed(state, board):
    """Registers, board byte, then a 16 KB body that the fuzzer repeats over the
    RAM block: the palette, the sprite table (its base moved to 0x901000) and
    the start of scroll layer 1's map. Every map then reads that mix; small
    inputs run faster and led further in a minute than the whole block did."""
    reg = bytearray(area(state, "CpsReg"))
    ram = area(state, "CpsRam90")
    word = lambda at: struct.unpack_from("<H", reg, at)[0]  # host-order 16-bit words
    obj = ((word(0x00) & 0xFFF8) << 8) - 0x900000
    scroll1 = ((word(0x02) & 0xFFC0) << 8) - 0x900000
    struct.pack_into("<H", reg, 0x00, 0x9010)
    return bytes(reg) + bytes([board]) + ram[:0x1000] + ram[obj:obj + 0x800] + ram[scroll1:scroll1 + 0x2800]


def zilo_seed(state, cycles):
    """The Z80's registers and a run length; the fuzzer writes the program.
    Over a minute these reached more of the core than the empty corpus did,
    and more than seeds that also held the start of the sound program."""
    return area(state, "Zilo") + struct.pack("<H", cycles)


def main():
    run, roms = sys.argv[1], sys.argv[2].rstrip("/") + "/"
    out = sys.argv[3] if len(sys.argv) > 3 else os.path.dirname(os.path.abspath(__file__))

    def write(target, name, data):
        os.makedirs(os.path.join(out, target), exist_ok=True)
        with open(os.path.join(out, target, name), "wb") as f:
            f.write(data)

    coin = ["--input", "100-105:P1 Coin", "--input", "160-165:P1 Start", "--input", "200-400:P1 Right",
            "--input", "250-260:P1 Attack"]
    base = machine(run, roms, "ffight", 30)
    for name, frames, extra in [("next-frame", 31, ()), ("attract", 240, ()), ("late", 700, ()),
                                ("playing", 420, coin)]:
        write("board_state", name, patches(base, machine(run, roms, "ffight", frames, extra), 3000))

    # The picture fuzzer's board byte: bits 0-1 depth - 1, bits 2-5 the layers
    # shown (all of them here), bit 6 the larger graphics (ghouls), bit 7 the
    # sf2 board's layer register and enables.
    for game, frames, board in [("ffight", 240, 0x3D), ("sf2", 240, 0xBF), ("ghouls", 240, 0x7E)]:
        write("cps_draw", game, cps_draw_seed(machine(run, roms, game, frames), board))

    for name, frames, cycles in [("start", 2, 0x0400), ("music", 240, 0x1000), ("late", 700, 0x3FFF)]:
        write("zilo", name, zilo_seed(machine(run, roms, "ffight", frames), cycles))

    tsv = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "lib", "cps", "today.tsv")
    write("today", "our-names.zip", open(roms + "megaman.zip", "rb").read())
    write("today", "todays-names.zip", renamed_zip(roms + "megaman.zip", today_names(tsv, "megamana")))

    # The core's state: 32-byte header, then the areas; the offsets wrap at its size.
    write("retro_state", "none", b"")
    write("retro_state", "header", struct.pack("<IB", 8, 8) + struct.pack("<II", 1, 0xFFFFFFFF))
    write("retro_state", "chips", struct.pack("<IB", 0x42F00, 64) + bytes(range(0x80, 0xC0)))


def today_names(tsv, set_name):
    """Our ROM names to today's file names in the set."""
    names = {}
    for line in open(tsv):
        f = line.rstrip("\n").split("\t")
        if len(f) >= 7 and f[1] == set_name and f[6] != "-":
            names[f[3]] = f[6]
    return names


def renamed_zip(src, names):
    """The zip with its members renamed (names missing from the map kept)."""
    buf = io.BytesIO()
    with zipfile.ZipFile(src) as z, zipfile.ZipFile(buf, "w", zipfile.ZIP_DEFLATED) as o:
        for n in z.namelist():
            o.writestr(names.get(n, n), z.read(n))
    return buf.getvalue()


if __name__ == "__main__":
    main()
