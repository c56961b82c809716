#!/usr/bin/env python3
"""Writes the test cartridge's MSM6295 sample image:

    adpcm.py OUT

The image starts with the chip's phrase table (128 entries of 8 bytes: start
and end byte address, 24-bit big-endian, then two unused bytes) and holds
  phrase 1: a 1 kHz tone, 0.3 s
  phrase 2: a noise burst, 0.3 s
encoded as 4-bit OKI ADPCM at the chip's 7,576 samples per second. The
encoder runs the chip's own decoder and picks, sample by sample, the nibble
whose decoded value lands nearest the wanted one, so the leak and the step
adaptation of the decoder are followed exactly.
"""
import math
import sys

CHIP_RATE = 7576
IMAGE_LEN = 0x40000
TABLE_LEN = 0x400
STEPS = [int(16 * 1.1 ** s) for s in range(49)]
INDEX_ADJUST = [-1, -1, -1, -1, 2, 4, 6, 8]
AMPLITUDE = 1200  # decoded units; the loud volume shows it as 1200 * 80 / 4
SECONDS = 0.3


def trunc_div(a, b):
    q = abs(a) // b
    return q if a >= 0 else -q


class Decoder:
    """The MSM6295's decoder: step sizes, index adaptation and the 1/64 leak."""

    def __init__(self):
        self.signal = 0
        self.index = 0

    def peek(self, nibble):
        step = STEPS[min(max(self.index, 0), 48)]
        diff = trunc_div(((nibble & 7) * 2 + 1) * step, 16)
        s = trunc_div(self.signal * 63, 64) + (-diff if nibble & 8 else diff)
        return min(max(s, -32768), 32767)

    def feed(self, nibble):
        self.signal = self.peek(nibble)
        self.index = min(max(self.index, 0), 48) + INDEX_ADJUST[nibble & 7]
        return self.signal


def encode(samples):
    dec = Decoder()
    nibbles = []
    for want in samples:
        best = min(range(16), key=lambda n: abs(dec.peek(n) - want))
        dec.feed(best)
        nibbles.append(best)
    if len(nibbles) & 1:
        nibbles.append(0)
    return bytes(nibbles[i] << 4 | nibbles[i + 1] for i in range(0, len(nibbles), 2))


def tone(hz):
    n = int(SECONDS * CHIP_RATE)
    return [round(AMPLITUDE * math.sin(2 * math.pi * hz * k / CHIP_RATE)) for k in range(n)]


def noise(seed=12345):
    out, x = [], seed
    for _ in range(int(SECONDS * CHIP_RATE)):
        x = (x * 1103515245 + 12345) & 0x7FFFFFFF
        out.append((x >> 8) % (2 * AMPLITUDE + 1) - AMPLITUDE)
    return out


def image(phrases):
    data = bytearray(TABLE_LEN)
    for p, body in enumerate(phrases, start=1):
        start, end = len(data), len(data) + len(body)
        data[8 * p:8 * p + 6] = start.to_bytes(3, 'big') + end.to_bytes(3, 'big')
        data += body
    assert len(data) <= IMAGE_LEN
    return bytes(data) + bytes(IMAGE_LEN - len(data))


def main():
    if len(sys.argv) != 2:
        sys.exit(__doc__)
    with open(sys.argv[1], 'wb') as f:
        f.write(image([encode(tone(1000)), encode(noise())]))


if __name__ == '__main__':
    main()
