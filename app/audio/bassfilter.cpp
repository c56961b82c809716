// The bass filter: a fixed 48-tap FIR over a ring of the last 48 stereo samples.
#include <algorithm>

#include "audio/dsound.h"

const s16 BassCoeff[48] = {5491, 9479, 3505, 702, 1714, 1173, 1187, 1052, 971, 889, 819, 756,
                           702,  655,  614,  577, 545,  516,  490,  467,  445, 426, 408, 391,
                           376,  361,  347,  335, 322,  311,  300,  289,  279, 270, 260, 252,
                           243,  235,  227,  220, 213,  206,  199,  193,  187, 181, 176, 170};

static std::unique_ptr<s16[][2]> pRing;
static int nRingPos = 0;

int BassFilterInit() {
  BassFilterExit();
  pRing.reset(new (std::nothrow) s16[48][2]());
  nRingPos = 0;
  return pRing ? 0 : 1;
}

int BassFilterExit() {
  pRing.reset();
  nRingPos = 0;
  return 0;
}

int BassFilterApply(s16* p, int nCount) {
  if (!pRing || !p) return 1;
  for (int i = 0; i < nCount; i++, p += 2) {
    pRing[nRingPos][0] = p[0];
    pRing[nRingPos][1] = p[1];
    nRingPos = (nRingPos + 1) % 48;
    // The oldest sample meets the first coefficient, the newest the last.
    s64 l = 0, r = 0;
    for (int k = 0, j = nRingPos; k < 48; k++, j = (j + 1) % 48) {
      l += s64(pRing[j][0]) * BassCoeff[k];
      r += s64(pRing[j][1]) * BassCoeff[k];
    }
    p[0] = s16(std::clamp<s64>(l >> 14, -32768, 32767));
    p[1] = s16(std::clamp<s64>(r >> 14, -32768, 32767));
  }
  return 0;
}
