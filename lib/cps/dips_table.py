#!/usr/bin/env python3
"""Writes the C++ table of the games' DIP switches by name from dips.tsv.

usage: dips_table.py dips.tsv cps_dips.h

dips.tsv has one line per setting of a switch (lines starting with '#' are
comments): game, set, port, switch, mask, value, setting, default, location.
value is the bank as the 68000 reads it; the table holds the bits of our
stored DIP byte, its complement. A switch's lines are consecutive, and so are
a game's. The service-mode switch (port IN0) is the board's Diagnostic
control, which the front ends bind like any control: it is left out. The
output defines kDipSettings[], kDipSwitches[] and kDipGames[] of the types
DipSettingRow, DipSwitchRow and DipGameRow, which the includer declares.
"""
import re
import sys

BANKS = {"DSWA": 0, "DSWB": 1, "DSWC": 2}


def cstr(s):
    if not s or any(c in s for c in '"\\') or not s.isprintable():
        raise ValueError(f"unusable text {s!r}")
    return f'"{s}"'


def main(src, out):
    settings, switches, games = [], [], []
    with open(src, encoding="utf-8") as f:
        for n, line in enumerate(f, 1):
            line = line.rstrip("\r\n")
            if not line or line.startswith("#"):
                continue
            cols = line.split("\t")
            if len(cols) != 9:
                sys.exit(f"{src}:{n}: {len(cols)} columns, 9 expected")
            game, _set, port, switch, mask, value, setting, default, location = cols
            if port == "IN0":
                continue
            if port not in BANKS or not re.fullmatch(r"[a-z0-9_]+", game):
                sys.exit(f"{src}:{n}: unknown port {port!r} or game {game!r}")
            try:
                mask, value = int(mask, 16), int(value, 16)
            except ValueError:
                sys.exit(f"{src}:{n}: bad mask or value")
            if not 0 < mask <= 0xFF or value & ~mask or default not in ("0", "1"):
                sys.exit(f"{src}:{n}: value outside its mask, or a default other than 0 or 1")
            key = (game, BANKS[port], switch, mask)
            if not switches or switches[-1][0] != key:
                if any(s[0] == key for s in switches):
                    sys.exit(f"{src}:{n}: the lines of {switch} are not together")
                if not games or games[-1][0] != game:
                    if any(g[0] == game for g in games):
                        sys.exit(f"{src}:{n}: the lines of {game} are not together")
                    games.append([game, len(switches), 0])
                games[-1][2] += 1
                switches.append([key, location, len(settings), 0, 0])
            sw = switches[-1]
            sw[3] += 1
            sw[4] += default == "1"
            bits = ~value & mask
            try:
                settings.append(f"    {{{cstr(setting)}, 0x{bits:02X}, {default}}},")
            except ValueError as e:
                sys.exit(f"{src}:{n}: {e}")
    for (game, _bank, switch, _mask), _loc, _first, _count, defaults in switches:
        if defaults != 1:
            sys.exit(f"{src}: {game} {switch}: {defaults} factory settings, 1 expected")
    lines = [
        "// Generated from dips.tsv by dips_table.py: edit those instead.",
        "// Included once, by cps_dips.cpp inside its own namespace.",
        "",
        "constexpr DipSettingRow kDipSettings[] = {",
        *settings,
        "};",
        "",
        "constexpr DipSwitchRow kDipSwitches[] = {",
        *(f"    {{.szName = {cstr(sw)}, .szLocation = {cstr(loc or '-')}, .nBank = {bank}, .nMask = 0x{mask:02X}, "
          f".nFirst = {first}, .nCount = {count}}},"
          for (_g, bank, sw, mask), loc, first, count, _d in switches),
        "};",
        "",
        "constexpr DipGameRow kDipGames[] = {",
        *(f'    {{"{g}", {first}, {count}}},' for g, first, count in games),
        "};",
        "",
    ]
    with open(out, "w", encoding="ascii") as f:
        f.write("\n".join(lines))


if __name__ == "__main__":
    if len(sys.argv) != 3:
        sys.exit(__doc__)
    main(sys.argv[1], sys.argv[2])
