// The CPS-1 board's blocks and I/O: the ROM block with the tile store, the
// graphics ROM expansion, and the 68000's I/O window (inputs, DIP switches,
// CPS-B identification and multiplier, the register file, the sound latch).
#include <cstring>

#include "cps.h"

int nCpsBoard = 0;
int nCpsCycles = 0;
int nCpsRomLen = 0, nCpsGfxLen = 0, nCpsZRomLen = 0, nCpsAdLen = 0;
int nCpsCodeLen = 0, nCpsQSamLen = 0;
int nCpsGfxMask = 0;
int nCpsGfxScroll = 0;
int nCpsLcReg = 0;
int CpsLayEn[3] = {0, 0, 0};
u8 bCpsRecalcPal = 0;
const int nCpsZ80Cycles = 59659;  // 3.579545 MHz at 60 frames per second
int nCpsZ80IrqPeriod = 0;

u8 *CpsGfx = nullptr, *CpsRom = nullptr, *CpsCode = nullptr, *CpsZRom = nullptr, *CpsQSam = nullptr,
   *CpsAd = nullptr;
u8 *CpsRam90 = nullptr, *CpsRamFF = nullptr, *CpsReg = nullptr, *CpsSavePal = nullptr, *CpsSaveReg = nullptr;

void CpsRamPoint(u8* pBlock) {
  CpsRam90 = pBlock;
  if (!pBlock) {
    CpsRamFF = CpsReg = CpsSavePal = CpsSaveReg = nullptr;
    return;
  }
  CpsRamFF = CpsRam90 + CPS_RAM90_LEN;
  CpsReg = CpsRamFF + CPS_RAMFF_LEN;
  CpsSavePal = CpsReg + CPS_REG_LEN;
  CpsSaveReg = CpsSavePal + CPS_SAVE_PAL_LEN;
}

u8 PsndCode = 0, PsndFade = 0, PsndIrq = 0;
int nCpsMulA = 0, nCpsMulB = 0;
u32 CpsSpreadTable[256];

namespace {

std::unique_ptr<u8[]> pCpsRomBlock;
bool bSpreadBuilt = false;

// A Z80 program that stores 0x77 at 0xCFFF and restarts, for a set without one.
constexpr u8 kZ80Placeholder[6] = {0x3E, 0x77, 0x32, 0xFF, 0xCF, 0xC7};

void BuildSpread() {
  for (int b = 0; b < 256; ++b) {
    u32 v = 0;
    for (int k = 0; k < 8; ++k) v |= static_cast<u32>((b >> k) & 1) << (4 * k);
    CpsSpreadTable[b] = v;
  }
  bSpreadBuilt = true;
}

// One graphics ROM ORed into every 8-byte row of the store from pDest: one
// bit plane per byte, or two with the pair flag (odd bytes the next plane).
int CpsLoadOne(u8* pDest, int nRom, bool bPair, int nShift) {
  MorvRomDesc d = {0, 0, 0};
  if (nMorvDrvActive >= MORV_DRIVER_COUNT) return 1;
  if (pMorvDriver[nMorvDrvActive]->RomInfo(&d, static_cast<u32>(nRom)) || static_cast<int>(d.nLength) <= 0) return 1;
  const auto buf = ZeroedArray<u8>(d.nLength);
  if (!buf || MorvRomRead(buf.get(), nRom, 1)) return 1;
  const int len = static_cast<int>(d.nLength) & ~1;
  const int step = bPair ? 2 : 1;
  // Rows past the end of the store are not written: a ROM larger than the
  // part of the store its driver gave it stops there.
  long long off = pDest - CpsGfx;
  for (int i = 0; i < len && off >= 0 && off + 4 <= nCpsGfxLen; i += step, off += 8) {
    u32 v = CpsSpreadTable[buf[i]];
    if (bPair) v |= CpsSpreadTable[buf[i + 1]] << 1;
    u32 w;
    std::memcpy(&w, CpsGfx + off, 4);
    w |= v << nShift;
    std::memcpy(CpsGfx + off, &w, 4);
  }
  return 0;
}

inline bool InWindow(u32 a) { return (a & 0xFFFFFF) >= 0x800000 && (a & 0xFFFFFF) <= 0x807FFF; }

}  // namespace

int CpsInit() {
  nCpsCycles = 133333;  // 8 MHz at 60 frames per second
  pCpsRomBlock.reset();
  const long long total = static_cast<long long>(nCpsGfxLen) + nCpsRomLen + nCpsCodeLen + nCpsZRomLen +
                          nCpsQSamLen + nCpsAdLen;
  pCpsRomBlock = ZeroedArray<u8>(total > 0 ? static_cast<size_t>(total) : 1);
  if (!pCpsRomBlock) return 1;
  u8* p = pCpsRomBlock.get();
  CpsGfx = p;
  p += nCpsGfxLen;
  CpsRom = p;
  p += nCpsRomLen;
  CpsCode = p;
  p += nCpsCodeLen;
  CpsZRom = p;
  p += nCpsZRomLen;
  CpsQSam = p;
  p += nCpsQSamLen;
  CpsAd = p;

  nCpsGfxMask = 0;
  while (nCpsGfxMask < 0x7FFFFFFF && nCpsGfxMask + 1LL < nCpsGfxLen) nCpsGfxMask = nCpsGfxMask * 2 + 1;
  if (nCpsZRomLen >= static_cast<int>(sizeof kZ80Placeholder)) {
    std::memcpy(CpsZRom, kZ80Placeholder, sizeof kZ80Placeholder);
  }
  if (!bSpreadBuilt) BuildSpread();
  CpsInpReset = 0;
  CpsDipA = CpsDipB = CpsDipC = 0;
  nCpsLcReg = 0x66;
  CpsLayEn[0] = 2;
  CpsLayEn[1] = 4;
  CpsLayEn[2] = 8;
  return 0;
}

int CpsExit() {
  CpsLayEn[0] = CpsLayEn[1] = CpsLayEn[2] = 0;
  nCpsLcReg = 0;
  nCpsGfxMask = 0;
  CpsGfx = CpsRom = CpsCode = CpsZRom = CpsQSam = CpsAd = nullptr;
  nCpsCycles = 0;
  pCpsRomBlock.reset();
  return 0;
}

int CpsLoadTiles(u8* pDest, int nStart) {
  CpsLoadOne(pDest, nStart, true, 0);
  CpsLoadOne(pDest, nStart + 1, true, 2);
  CpsLoadOne(pDest + 4, nStart + 2, true, 0);
  CpsLoadOne(pDest + 4, nStart + 3, true, 2);
  return 0;
}

int CpsLoadTilesByte(u8* pDest, int nStart) {
  for (int k = 0; k < 4; ++k) CpsLoadOne(pDest, nStart + k, false, k);
  for (int k = 0; k < 4; ++k) CpsLoadOne(pDest + 4, nStart + 4 + k, false, k);
  return 0;
}

// ---- I/O window: 0x800000-0x807FFF, the low 9 bits select the port.

u32 CpsReadByte(u32 a) {
  if (!InWindow(a)) return 0;
  switch (a & 0x1FF) {
    case 0x000: return nCpsPort000 ^ 0xFF;
    case 0x001: return nCpsPort001 ^ 0xFF;
    case 0x010: return nCpsPort010 ^ 0xFF;
    case 0x011: return nCpsPort011 ^ 0xFF;
    case 0x018: return nCpsPort018 ^ 0xFF;
    case 0x020: return nCpsPort020 ^ 0xFF;
    case 0x021: return nCpsPort021 ^ 0xFF;
    case 0x177: return nCpsPort177 ^ 0xFF;
    case 0x01A: return CpsDipA ^ 0xFF;
    case 0x01C: return CpsDipB ^ 0xFF;
    case 0x01E: return CpsDipC ^ 0xFF;
    // CPS-B identification, the same for every game.
    case 0x148: return 0x04;
    case 0x149: return 0x07;
    case 0x160: return 0x00;
    case 0x161: return 0x04;
    default: return 0xFF;
  }
}

u32 CpsReadWord(u32 a) {
  if ((a & 0xFFFFFF) == 0x800144) return (static_cast<u32>(nCpsMulA) * static_cast<u32>(nCpsMulB)) & 0xFFFF;
  return (CpsReadByte(a) << 8) | CpsReadByte(a + 1);
}

void CpsWriteByte(u32 a, u8 d) {
  if (!InWindow(a)) return;
  const int p = a & 0x1FF;
  if (p < 0x100) return;
  if (p == 0x181) {
    if (MorvSoundCodeAllowed(static_cast<int>(d))) {
      PsndCode = static_cast<u8>(d);
      PsndIrq = 1;
    }
  } else if (p == 0x189) {
    PsndFade = static_cast<u8>(d);
  }
  if (CpsReg) CpsReg[(p ^ 1) & 0xFF] = static_cast<u8>(d);
}

void CpsWriteWord(u32 a, u16 d) {
  if ((a & 0xFFFFFF) == 0x800140) nCpsMulA = d;
  if ((a & 0xFFFFFF) == 0x800142) nCpsMulB = d;
  CpsWriteByte(a, static_cast<u8>(d >> 8));
  CpsWriteByte(a + 1, static_cast<u8>(d));
}
