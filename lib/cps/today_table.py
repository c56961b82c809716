#!/usr/bin/env python3
"""Writes the C++ table of today's ROM-set names from today.tsv.

usage: today_table.py today.tsv cps_today.h

today.tsv has one line per ROM of each game (lines starting with '#' are
comments): game, set, parent, rom, length, crc32, file_in_set, file_in_parent;
'-' marks a file that the set or its parent does not have. A game's lines are
consecutive. The output defines kTodayRoms[] and kTodayGames[] of the types
TodayRom and TodayGame, which the includer declares.
"""
import re
import sys


def set_name(s):
    # Set names become zip file names: plain names only.
    if not re.fullmatch(r"[a-z0-9_]+", s):
        raise ValueError(f"unusable set name {s!r}")
    return s


def cstr(s):
    if s == "-":
        return "nullptr"
    if not s or any(c in s for c in '"\\') or not s.isprintable():
        raise ValueError(f"unusable name {s!r}")
    return f'"{s}"'


def main(src, out):
    roms, games = [], []
    with open(src, encoding="ascii") as f:
        for n, line in enumerate(f, 1):
            line = line.rstrip("\r\n")
            if not line or line.startswith("#"):
                continue
            cols = line.split("\t")
            if len(cols) != 8:
                sys.exit(f"{src}:{n}: {len(cols)} columns, 8 expected")
            game, set_, parent, rom, length, crc, in_set, in_parent = cols
            try:
                length, crc = int(length, 16), int(crc, 16)
            except ValueError:
                sys.exit(f"{src}:{n}: bad length or CRC")
            try:
                set_name(game), set_name(set_), set_name(parent)
            except ValueError as e:
                sys.exit(f"{src}:{n}: {e}")
            if not games or games[-1][0] != game:
                if any(g[0] == game for g in games):
                    sys.exit(f"{src}:{n}: the lines of {game} are not together")
                games.append([game, set_, parent, len(roms), 0])
            g = games[-1]
            if (g[1], g[2]) != (set_, parent):
                sys.exit(f"{src}:{n}: {game} has two sets")
            g[4] += 1
            try:
                roms.append(f"    {{.szRom = {cstr(rom)}, .nLength = 0x{length:X}, .nCrc32 = 0x{crc:08X}, "
                            f".szInSet = {cstr(in_set)}, .szInParent = {cstr(in_parent)}}},")
            except ValueError as e:
                sys.exit(f"{src}:{n}: {e}")
    lines = [
        "// Generated from today.tsv by today_table.py: edit those instead.",
        "// Included once, by cps_gametable.cpp inside its own namespace.",
        "",
        "constexpr TodayRom kTodayRoms[] = {",
        *roms,
        "};",
        "",
        "constexpr TodayGame kTodayGames[] = {",
        *(f'    {{.szGame = "{g}", .szSet = "{s}", .szParent = "{p}", .nFirst = {first}, .nCount = {count}}},' for g, s, p, first, count in games),
        "};",
        "",
    ]
    with open(out, "w", encoding="ascii") as f:
        f.write("\n".join(lines))


if __name__ == "__main__":
    if len(sys.argv) != 3:
        sys.exit(__doc__)
    main(sys.argv[1], sys.argv[2])
