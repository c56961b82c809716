// The palette: colour words (brightness, red, green, blue nibbles) turned into
// host pixel values through MorvColourMap, only for the words that changed.
#include "cps.h"

#include <cstdlib>
#include <cstring>

u16* CpsPalSrc = nullptr;
u32* CpsPal = nullptr;

namespace {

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
  CpsPalSrc = static_cast<u16*>(std::calloc(CPS_PAL_COUNT, sizeof(u16)));
  CpsPal = static_cast<u32*>(std::calloc(CPS_PAL_COUNT, sizeof(u32)));
  if (!CpsPalSrc || !CpsPal) {
    CpsPalExit();
    return 1;
  }
  CpsPalCalcAll();
  return 0;
}

int CpsPalExit() {
  std::free(CpsPalSrc);
  std::free(CpsPal);
  CpsPalSrc = nullptr;
  CpsPal = nullptr;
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
