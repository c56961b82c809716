// The palette: colour words (brightness, red, green, blue nibbles) turned into
// host pixel values through MorvColourMap, only for the words that changed.
#include "cps.h"

#include <cstring>

u16* CpsPalSrc = nullptr;
u32* CpsPal = nullptr;

namespace {

// What CpsPalSrc and CpsPal point into while the board runs.
std::unique_ptr<u16[]> PalSrcStore;
std::unique_ptr<u32[]> PalStore;

// Brightness 0 gives a quarter of the level, each step adds 1/20 of it.
inline u32 Convert(int c, int i) {
  const int f = (c >> 12) + 5;
  const int r = ((c >> 8) & 15) * 16 * f / 20;
  const int g = ((c >> 4) & 15) * 16 * f / 20;
  const int b = (c & 15) * 16 * f / 20;
  return MorvColourMap(r, g, b, i);
}

}  // namespace

int CpsPalInit() {
  CpsPalExit();
  PalSrcStore = ZeroedArray<u16>(CPS_PAL_COUNT);
  PalStore = ZeroedArray<u32>(CPS_PAL_COUNT);
  CpsPalSrc = PalSrcStore.get();
  CpsPal = PalStore.get();
  if (!CpsPalSrc || !CpsPal) {
    CpsPalExit();
    return 1;
  }
  CpsPalCalcAll();
  return 0;
}

int CpsPalExit() {
  CpsPalSrc = nullptr;
  CpsPal = nullptr;
  PalSrcStore.reset();
  PalStore.reset();
  return 0;
}

int CpsPalCalcAll() {
  if (!CpsPal) return 1;
  for (int i = 0; i < CPS_PAL_COUNT; ++i) CpsPal[i] = Convert(CpsPalSrc[i], i);
  return 0;
}

int CpsPalUpdate(const u8* pSrc, int bRecalc) {
  if (!CpsPal || !pSrc) return 1;
  if (bRecalc) {
    std::memcpy(CpsPalSrc, pSrc, CPS_PAL_COUNT * sizeof(u16));
    return CpsPalCalcAll();
  }
  // Most frames change few colours: whole palettes that match are passed by.
  for (int p = 0; p < CPS_PAL_COUNT; p += 16) {
    if (std::memcmp(pSrc + 2 * p, CpsPalSrc + p, 32) == 0) continue;
    for (int i = p; i < p + 16; ++i) {
      u16 c;
      std::memcpy(&c, pSrc + 2 * i, 2);
      if (c != CpsPalSrc[i]) {
        CpsPalSrc[i] = c;
        CpsPal[i] = Convert(c, i);
      }
    }
  }
  return 0;
}
