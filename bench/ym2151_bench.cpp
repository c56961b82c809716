// YM2151 rendering speed: eight channels playing with LFO and noise, and every
// channel silent, at 44,100 Hz and at the chip's own 55,930 Hz. Prints samples
// per second and the factor over real time, the best of five runs of ten
// seconds of sound (the machine may be shared).
#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <vector>

#include "sound/ym2151.h"

namespace {

int Bench(int kRate) {
  constexpr int kSeconds = 10, kRuns = 5, kBlock = 735;
  if (YM2151Init(1, 3579540, kRate)) return 1;
  auto w = [](int r, int v) { YM2151WriteReg(0, r, v); };
  w(0x18, 0xC8);
  w(0x19, 0x40);
  w(0x19, 0xC0);
  w(0x1B, 2);
  w(0x0F, 0x8C);
  for (int ch = 0; ch < 8; ch++) {
    w(0x20 + ch, 0xC0 | (ch & 7) << 3 | ch);
    w(0x28 + ch, 0x30 + ch * 6);
    w(0x38 + ch, 0x21);
    for (int slot = 0; slot < 32; slot += 8) {
      w(0x40 + slot + ch, 1 + (slot >> 3));
      w(0x60 + slot + ch, 20 + slot / 2);
      w(0x80 + slot + ch, 0x1C);
      w(0xA0 + slot + ch, 0x85);
      w(0xC0 + slot + ch, 0x03);
      w(0xE0 + slot + ch, 0x47);
    }
    w(0x08, 0x78 | ch);
  }
  std::vector<int16_t> l(kBlock), r(kBlock);
  const int blocks = kRate * kSeconds / kBlock;
  double s = 1e9;
  for (int run = 0; run < kRuns; run++) {
    auto t0 = std::chrono::steady_clock::now();
    for (int b = 0; b < blocks; b++) {
      if (b % 30 == 0)  // retrigger now and then so envelopes keep moving
        for (int ch = 0; ch < 8; ch++) {
          w(0x08, ch);
          w(0x08, 0x78 | ch);
        }
      YM2151UpdateOne(0, l.data(), r.data(), kBlock);
    }
    s = std::min(s, std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count());
  }
  double samples = double(blocks) * kBlock;
  std::printf("ym2151: %.0f samples/s, %.1f x real time at %d Hz, eight channels playing\n", samples / s,
              samples / s / kRate, kRate);
  // Between notes: every channel released to silence.
  for (int ch = 0; ch < 8; ch++) w(0x08, ch);
  for (int b = 0; b < 200; b++) YM2151UpdateOne(0, l.data(), r.data(), kBlock);
  auto t0 = std::chrono::steady_clock::now();
  for (int b = 0; b < blocks; b++) YM2151UpdateOne(0, l.data(), r.data(), kBlock);
  double idle = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
  std::printf("ym2151: %.1f x real time with every channel silent at %d Hz\n", samples / idle / kRate, kRate);
  YM2151Shutdown();
  return 0;
}

}  // namespace

int main() { return Bench(44100) || Bench(55930); }
