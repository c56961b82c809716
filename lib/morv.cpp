// Library globals, the operations on the active driver and the driver helpers.
#include "morv.h"

#include <cstring>

// Writers: FE = front end.
const int nMorvVersion = 0x11300;     // constant; stored in state files
u32 nMorvDrvActive = ~0u;             // FE
u32 nMorvDrvTotal = 0;                // library
int nMorvSoundChoice = 3;             // FE: bit 0 effects, bit 1 music
u8 nMorvLayerMask = 0xFF;             // FE: bit 0 sprites, bits 1-3 scroll 1-3
u8* pMorvPicture = nullptr;           // FE: only during a drawn frame
int nMorvPicturePitch = 0;            // FE
int nMorvPictureBpp = 0;              // FE
int nMorvSampleRate = 0;              // FE: 0 = no sound
int nMorvSamplesPerFrame = 0;         // FE
s16* pMorvSampleOut = nullptr;        // FE: only during a frame with sound

static u32 DefaultColourMap(int, int g, int, int) { return g ? 0xFFFFFFFFu : 0; }
static int DefaultAreaCallback(const MorvStateArea*) { return 1; }

u32 (*MorvColourMap)(int, int, int, int) = DefaultColourMap;
int (*MorvAreaCallback)(const MorvStateArea*) = DefaultAreaCallback;
int (*MorvRomLoader)(u8*, int*, int) = nullptr;
int (*MorvSoundCodeKind)(int) = nullptr;

// The record of the active driver, or null when none is selected: an
// operation on no driver fails instead of reading outside the table.
static const MorvDriverEntry* Active() {
  return nMorvDrvActive < MORV_DRIVER_COUNT ? pMorvDriver[nMorvDrvActive] : nullptr;
}

int MorvStartup() {
  MorvShutdown();
  nMorvDrvTotal = MORV_DRIVER_COUNT;
  return 0;
}

int MorvShutdown() {
  nMorvDrvTotal = 0;
  return 0;
}

const char* MorvDrvText(u32 i) {
  const MorvDriverEntry* d = Active();
  if (!d) return "";
  switch (i) {
    case 0: return d->szShortName;
    case 1: return d->szFullName;
    case 2: return d->szLabel;
    default: return "";
  }
}

int MorvDrvZipName(const char** pszName, u32 i) { return Active() ? Active()->ZipName(pszName, i) : 1; }
int MorvDrvRomInfo(MorvRomDesc* pDesc, u32 i) { return Active() ? Active()->RomInfo(pDesc, i) : 1; }
int MorvDrvRomName(const char** pszName, u32 i, int nAka) {
  return Active() ? Active()->RomName(pszName, i, nAka) : 1;
}
int MorvDrvInputInfo(MorvInputDesc* pDesc, u32 i) { return Active() ? Active()->InputInfo(pDesc, i) : 1; }

int MorvDrvPictureSize(int* pnWidth, int* pnHeight) {
  const MorvDriverEntry* d = Active();
  *pnWidth = d ? d->nWidth : 0;
  *pnHeight = d ? d->nHeight : 0;
  return 0;
}

int MorvDrvStart() {
  if (nMorvDrvActive >= nMorvDrvTotal) return 1;
  return Active()->Start();
}

int MorvDrvStop() { return Active() ? Active()->Stop() : 1; }
int MorvDrvRunFrame() { return Active() ? Active()->RunFrame() : 1; }

int MorvDrvScanState(int nAction, int* pnMin) {
  if (!Active() || !Active()->ScanState) return 1;
  return Active()->ScanState(nAction, pnMin);
}

int MorvDrvPaletteDirty() {
  if (!Active() || !Active()->pPaletteDirty) return 1;
  *Active()->pPaletteDirty = 1;
  return 0;
}

// Copy (or XOR) ROM i to pDest, one byte every nGap bytes.
static int RomSpread(u8* pDest, int i, int nGap, bool bXor) {
  if (!MorvRomLoader) return 1;
  MorvRomDesc ri{};
  MorvDrvRomInfo(&ri, static_cast<u32>(i));
  if (ri.nKind == 0) return 0;
  const int nLen = static_cast<int>(ri.nLength);
  if (nLen <= 0) return 1;
  if (nGap <= 1 && !bXor) return MorvRomLoader(pDest, nullptr, i) ? 1 : 0;

  const auto pTemp = ZeroedArray<u8>(static_cast<size_t>(nLen));
  if (!pTemp) return 1;
  int nWrote = 0;
  if (MorvRomLoader(pTemp.get(), &nWrote, i)) return 1;
  if (nWrote < 0) nWrote = 0;
  if (nWrote > nLen) nWrote = nLen;
  // A gap below 1 would pile every byte on the first one (or step backwards): contiguous.
  const size_t nStep = nGap < 1 ? 1 : static_cast<size_t>(nGap);
  for (int k = 0; k < nWrote; k++) {
    if (bXor) pDest[k * nStep] ^= pTemp[k];
    else pDest[k * nStep] = pTemp[k];
  }
  return 0;
}

int MorvRomRead(u8* pDest, int i, int nGap) { return RomSpread(pDest, i, nGap, false); }
int MorvRomXor(u8* pDest, int i, int nGap) { return RomSpread(pDest, i, nGap, true); }

int MorvRomBitsToNibbles(u8* pDest, const u8* pSrc, int nShift, int nSrcLen) {
  for (int b = 0; b < nSrcLen * 8; b++) {
    const int bit = (pSrc[b >> 3] >> (7 - (b & 7))) & 1;
    pDest[b >> 1] |= static_cast<u8>((bit << nShift) << ((b & 1) * 4));
  }
  return 0;
}

int MorvSwapWordBytes(u8* p, int nLen) {
  const int n = nLen >> 1;
  for (int k = 0; k < n; k++) {
    const u8 t = p[2 * k];
    p[2 * k] = p[2 * k + 1];
    p[2 * k + 1] = t;
  }
  return 0;
}

int MorvBlankLines(int nWidth, int nLines) {
  if (!pMorvPicture || nWidth <= 0) return 0;
  u8* p = pMorvPicture;
  for (int y = 0; y < nLines; y++, p += nMorvPicturePitch)
    std::memset(p, 0, static_cast<size_t>(nMorvPictureBpp) * static_cast<size_t>(nWidth));
  return 0;
}

int MorvBlankPicture() { return Active() ? MorvBlankLines(Active()->nWidth, Active()->nHeight) : 0; }

int MorvSoundCodeAllowed(int nCode) {
  if (!MorvSoundCodeKind) return 1;
  const int k = MorvSoundCodeKind(nCode) & 3;
  return (k != 0 && (k & nMorvSoundChoice) == 0) ? 0 : 1;
}
