#!/usr/bin/env python3
"""Builds stand-in ROM sets under today's names, in one of the three layouts
that users have, from the game table's copy of today.tsv:

    standin.py {split,non-merged,merged} OUTDIR [--form FORM] [--upper] [--table today.tsv]

Every file has the name, length and CRC-32 that today.tsv gives it; its
contents are made up (a block repeated, from its CRC) and end in the four bytes that
give it that CRC, as the test cartridge's files do.

- split: PARENT.zip holds the parent's files, SET.zip only the clone's own
  (the files whose CRC the parent has not), under SET/ in upper case;
- non-merged: SET.zip holds every file of the set, one zip per game;
- merged: PARENT.zip holds the parent's files and every clone's own, and also
  files under the game table's names of several clones: the same name with
  different CRCs. A name is used so only where today's files hold every one
  of its CRCs, so no data turns up that today's sets do not have.
Every set also carries two small files that no game uses.

The form of each set (--form): a zip whose files are stored (the default),
deflated or LZMA-packed, a solid 7z (made by Debian's 7z), or a plain folder
NAME/; --upper gives every archive or folder its name in upper case.
"""
import argparse
import os
import random
import shutil
import subprocess
import tempfile
import sys
import warnings
import zipfile
from collections import defaultdict
from pathlib import Path

HERE = Path(__file__).resolve().parent
sys.path.insert(0, str(HERE.parent / 'cart'))
from pack import with_crc  # noqa: E402

UNUSED = [('buf1', 0x117), ('ioa1', 0x117)]  # PAL dumps, as sets carry them


def read_table(path):
    rows = []
    for line in Path(path).read_text(encoding='ascii').splitlines():
        if line and not line.startswith('#'):
            game, set_, parent, rom, length, crc, in_set, in_parent = line.split('\t')
            rows.append((game, set_, parent, rom, int(length, 16), int(crc, 16), in_set, in_parent))
    return rows


def layouts(rows):
    """zip name -> list of (file name, length, crc) for each layout."""
    in_set = defaultdict(dict)     # set -> name -> (length, crc)
    in_parent = defaultdict(dict)  # parent -> name -> (length, crc)
    clones = defaultdict(set)      # parent -> its clones among our games' sets
    ours = defaultdict(lambda: defaultdict(set))  # parent -> our name -> {(length, crc)}
    for game, set_, parent, rom, length, crc, fs, fp in rows:
        if fs != '-':
            in_set[set_][fs] = (length, crc)
        if fp != '-':
            in_parent[parent][fp] = (length, crc)
        if set_ != parent:
            clones[parent].add(set_)
        ours[parent][rom].add((length, crc))
    for parent in in_parent:
        in_parent[parent].update(in_set.get(parent, {}))

    def own(set_, parent):
        have = {crc for _, crc in in_parent[parent].values()}
        return {n: v for n, v in in_set[set_].items() if v[1] not in have}

    def files(d, fmt=lambda n: n):
        return [(fmt(n), length, crc) for n, (length, crc) in sorted(d.items())]

    today_crcs = {crc for d in in_set.values() for _, crc in d.values()}
    split, merged = {}, {}
    nonmerged = {s: files(d) for s, d in in_set.items()}
    for parent in in_parent:
        split[parent] = files(in_parent[parent])
        merged[parent] = list(split[parent])
        for s in sorted(clones[parent]):
            split[s] = files(own(s, parent), lambda n, s=s: f'{s}/{n.upper()}')
            merged[parent] += [f for f in files(own(s, parent)) if f not in merged[parent]]
        for rom, variants in sorted(ours[parent].items()):
            if len(variants) > 1 and all(crc in today_crcs for _, crc in variants):
                merged[parent] += [(rom, length, crc) for length, crc in sorted(variants)]
    return {'split': split, 'non-merged': nonmerged, 'merged': merged}


def contents(length, crc):
    # A 4 KiB block repeated: packing it is quick in every form.
    block = random.Random(crc).randbytes(min(length, 4096))
    return with_crc((block * (length // len(block) + 1))[:length] if length else b'', crc)


ZIP_METHODS = {'stored': zipfile.ZIP_STORED, 'deflate': zipfile.ZIP_DEFLATED, 'lzma': zipfile.ZIP_LZMA}
FORMS = list(ZIP_METHODS) + ['7z', 'folder']


def members(name, entries):
    rng = random.Random(name)
    for fname, length, crc in entries:
        yield fname, contents(length, crc)
    for fname, length in UNUSED:
        yield fname, rng.randbytes(length)


def write_folder(path, name, entries):
    for fname, data in members(name, entries):
        f = path / fname
        f.parent.mkdir(parents=True, exist_ok=True)
        f.write_bytes(data)


def write(out, zips, form='stored', upper=False):
    out.mkdir(parents=True, exist_ok=True)
    warnings.simplefilter('ignore', UserWarning)  # merged zips repeat names on purpose
    for name, entries in zips.items():
        base = name.upper() if upper else name
        if form in ZIP_METHODS:
            with zipfile.ZipFile(out / f'{base}.{"ZIP" if upper else "zip"}', 'w', ZIP_METHODS[form]) as z:
                for fname, data in members(name, entries):
                    z.writestr(zipfile.ZipInfo(fname, date_time=(1992, 3, 13, 0, 0, 0)), data, ZIP_METHODS[form])
            continue
        # A folder (and the 7z made from one) holds a name once: the first file of it.
        seen, unique = set(), []
        for e in entries:
            if e[0] not in seen:
                seen.add(e[0])
                unique.append(e)
        if form == 'folder':
            write_folder(out / base, name, unique)
            continue
        with tempfile.TemporaryDirectory() as tmp:
            write_folder(Path(tmp), name, unique)
            target = out / f'{base}.{"7Z" if upper else "7z"}'
            subprocess.run(['7z', 'a', '-t7z', '-ms=on', '-bd', '-y', str(target.resolve()), '.'],
                           cwd=tmp, check=True, stdout=subprocess.DEVNULL)


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument('layout', choices=['split', 'non-merged', 'merged'])
    ap.add_argument('out')
    ap.add_argument('--form', choices=FORMS, default='stored')
    ap.add_argument('--upper', action='store_true')
    ap.add_argument('--table', default=str(HERE.parent.parent / 'lib' / 'cps' / 'today.tsv'))
    a = ap.parse_args()
    write(Path(a.out), layouts(read_table(a.table))[a.layout], a.form, a.upper)


if __name__ == '__main__':
    main()
