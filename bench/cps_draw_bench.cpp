// Drawing speed of one synthetic CPS-1 picture: three full scroll layers
// (scroll 2 with row scroll on every other run) and a hundred 2 x 2 sprites,
// at 4 bytes per pixel. Run by hand: build/bench/cps_draw_bench
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <random>
#include <vector>

#include "cps/cps.h"

namespace {

void Poke(int a, int v) {
  const u16 w = static_cast<u16>(v);
  std::memcpy(CpsRam90 + (a - 0x900000), &w, 2);
}

void SetReg(int r, int v) {
  const u16 w = static_cast<u16>(v);
  std::memcpy(CpsReg + r, &w, 2);
  std::memcpy(CpsSaveReg + r, &w, 2);
}

u32 Colour(int r, int g, int b, int) { return static_cast<u32>(r << 16 | g << 8 | b); }

double TimeFrames(int n) {
  const auto t0 = std::chrono::steady_clock::now();
  for (int i = 0; i < n; ++i) CpsDraw();
  const auto t1 = std::chrono::steady_clock::now();
  return std::chrono::duration<double, std::micro>(t1 - t0).count() / n;
}

}  // namespace

int main(int argc, char** argv) {
  const int frames = argc > 1 ? std::atoi(argv[1]) : 5000;
  std::mt19937 rng(1);
  nCpsGfxLen = 0x400000;
  if (CpsInit()) return 1;
  // Game-like graphics: of every eight pixels, 60 % are wholly opaque, 25 %
  // wholly transparent and the rest a mix (shape edges).
  for (int i = 0; i < nCpsGfxLen; i += 4) {
    const int kind = static_cast<int>(rng() % 20);
    u32 w = 0;
    for (int k = 0; k < 8; ++k) w |= (rng() % 15) << (4 * k);
    if (kind >= 12 && kind < 17) w = 0xFFFFFFFF;
    if (kind >= 17) w |= 0xFFFF0000u >> (4 * (rng() % 5));
    std::memcpy(CpsGfx + i, &w, 4);
  }
  std::vector<u8> ram(CPS_RAM_BLOCK_LEN);
  CpsRamPoint(ram.data());
  MorvColourMap = Colour;
  if (CpsPalInit() || CpsObjInit()) return 1;
  for (int i = 0; i < 2048; ++i) Poke(0x90C000 + 2 * i, static_cast<int>(rng()));
  std::memcpy(CpsSavePal, CpsRam90 + 0xC000, 0x1000);

  // Maps at 0x900000, 0x904000, 0x908000; row scroll at 0x910000; sprites at 0x914000.
  for (int m = 0; m < 3; ++m)
    for (int e = 0; e < 0x4000; e += 4) {
      Poke(0x900000 + m * 0x4000 + e, static_cast<int>(rng() & 0x3FF));
      Poke(0x900000 + m * 0x4000 + e + 2, static_cast<int>(rng() & 0x7F));
    }
  for (int i = 0; i < 1024; ++i) Poke(0x910000 + 2 * i, (i * 3) & 0x3F);
  for (int s = 0; s < 100; ++s) {
    const int a = 0x914000 + 8 * s;
    Poke(a, 64 + static_cast<int>(rng() % 360));
    Poke(a + 2, 16 + static_cast<int>(rng() % 200));
    Poke(a + 4, static_cast<int>(rng() & 0x3FFF));
    Poke(a + 6, 0x1100 | static_cast<int>(rng() & 0x7F));
  }
  Poke(0x914000 + 800 + 6, 0xFF00);
  SetReg(0x00, 0x9140);
  SetReg(0x02, 0x9000);
  SetReg(0x04, 0x9040);
  SetReg(0x06, 0x9080);
  SetReg(0x08, 0x9100);
  SetReg(0x0C, 3);
  SetReg(0x0E, 5);
  SetReg(0x10, 7);
  SetReg(0x12, 9);
  SetReg(0x14, 11);
  SetReg(0x16, 13);
  SetReg(nCpsLcReg, (0 << 12) | (1 << 10) | (2 << 8) | (3 << 6) | 0x0E);
  CpsObjGet();
  CpsObjGet();

  std::vector<u8> pic(384 * 224 * 4);
  pMorvPicture = pic.data();
  nMorvPicturePitch = 384 * 4;
  nMorvPictureBpp = 4;
  TimeFrames(frames / 25 + 1);  // warm up
  const double plain = TimeFrames(frames);
  SetReg(0x22, 1);
  const double rows = TimeFrames(frames);
  std::printf("cps_draw: %.1f us per picture (row scroll off), %.1f us (row scroll on), 3 layers + 100 sprites, 4 bpp\n",
              plain, rows);
  CpsObjExit();
  CpsPalExit();
  CpsExit();
  return 0;
}
