// The games' DIP switches by name: dips.tsv (the catalogues' switches and
// settings of every game) made into cps_dips.h when the library is built, and
// tied to the board's three DIP bytes.
#include <cstring>
#include <iterator>

#include "cps.h"

namespace {

using DipSettingRow = MorvDipSetting;  // handed out as they are
struct DipSwitchRow {
  const char* szName;
  const char* szLocation;
  u32 nBank;
  u8 nMask;
  u32 nFirst, nCount;  // its rows of kDipSettings
};
struct DipGameRow {
  const char* szGame;
  u32 nFirst, nCount;  // its rows of kDipSwitches
};
#include "cps_dips.h"

const DipGameRow* ActiveGame() {
  if (nMorvDrvActive >= MORV_DRIVER_COUNT || !pMorvDriver[nMorvDrvActive]) return nullptr;
  for (const DipGameRow& g : kDipGames)
    if (std::strcmp(g.szGame, pMorvDriver[nMorvDrvActive]->szShortName) == 0) return &g;
  return nullptr;
}

}  // namespace

int MorvDrvDipInfo(MorvDipSwitch* pSwitch, u32 i) {
  const DipGameRow* g = ActiveGame();
  if (!g || i >= g->nCount) return 1;
  const DipSwitchRow& s = kDipSwitches[g->nFirst + i];
  if (pSwitch)
    *pSwitch = {.szName = s.szName, .szLocation = std::strcmp(s.szLocation, "-") == 0 ? "" : s.szLocation,
                .nBank = s.nBank, .nMask = s.nMask, .pSetting = &kDipSettings[s.nFirst], .nSettings = s.nCount};
  return 0;
}

u8* MorvDipByte(u32 nBank) {
  u8* const Bytes[] = {&CpsDipA, &CpsDipB, &CpsDipC};
  return nBank < std::size(Bytes) ? Bytes[nBank] : nullptr;
}

int MorvDipSettingOf(const MorvDipSwitch& s, u8 b) {
  for (u32 k = 0; k < s.nSettings; k++)
    if ((b & s.nMask) == s.pSetting[k].nBits) return static_cast<int>(k);
  return -1;
}

u8 MorvDipWith(const MorvDipSwitch& s, u8 b, u32 k) {
  if (k >= s.nSettings) return b;
  return static_cast<u8>((b & ~s.nMask) | s.pSetting[k].nBits);
}
