// The CPS-1 sound board: Z80 memory map, latches, bank window, the frame's
// sample rendering and mixing, and the board's part of the state.
#include "psnd.h"

#include <algorithm>
#include <cstring>
#include <initializer_list>

#include "cps.h"
#include "cpu/z80/zilo.h"
#include "sound/msm6295.h"
#include "sound/ym2151.h"

constexpr int kYmClock = 3579540;
constexpr int kZRamLen = 0x800;
constexpr int kBankLen = 0x4000;

u8* PsndZRam = nullptr;
int nPsndZBank = 0;
u8 FmReg[256];
u8 nFmSel = 0;
int nTimerPeriod = 0;
u32 nNextTimer = 0;
u8 nYmStatus = 0;
int bPsndOk = 0;
s16* PsndYmBuf = nullptr;
s16* PsndOkiBuf = nullptr;
int nZExtra = 0, nIrqNext = 0;

namespace {

// What PsndZRam, PsndYmBuf and PsndOkiBuf point into.
std::unique_ptr<u8[]> ZRamStore;
std::unique_ptr<s16[]> YmStore, OkiStore;

// The Z80 run and the samples for the span from pos to t of the frame.
void PsndStep(int pos, int t) {
  const int want = static_cast<int>((static_cast<s64>(nCpsZ80Cycles) * t) >> 10) -
                   static_cast<int>((static_cast<s64>(nCpsZ80Cycles) * pos) >> 10) - nZExtra;
  const int done = want > 0 ? PsndRun(want) : 0;
  nZExtra = done - want;
  PsndRender(pos, t);
}

int nBufLen = 0;  // stereo samples the two buffers were made for
u8 YmState[YM2151_STATE_LEN];  // the chips' state as the areas carry it
u8 OkiState[MSM6295_STATE_LEN];

// A bank past the end of the program shows the program's start.
void MapBank() {
  int nOffset = 0x8000 + (nPsndZBank & 0x0F) * kBankLen;
  if (nOffset + kBankLen > nCpsZRomLen) nOffset = 0;
  ZiloMapArea(0x8000, 0xBFFF, ZILO_MAP_READ, CpsZRom + nOffset);
  ZiloMapArea(0x8000, 0xBFFF, ZILO_MAP_FETCH, CpsZRom + nOffset);
}

void TimerPeriodFromRegs() { nTimerPeriod = (1024 - (FmReg[0x10] * 4 + (FmReg[0x11] & 3))) * 64; }

u8 PortIn(u16) { return 0; }
void PortOut(u16, u8) {}

void FreeBuffers() {
  PsndYmBuf = PsndOkiBuf = nullptr;
  YmStore.reset();
  OkiStore.reset();
  nBufLen = 0;
}

int AllocBuffers(int n) {
  FreeBuffers();
  if (n <= 0) return 1;
  YmStore = ZeroedArray<s16>(2 * static_cast<size_t>(n));
  OkiStore = ZeroedArray<s16>(static_cast<size_t>(n));
  PsndYmBuf = YmStore.get();
  PsndOkiBuf = OkiStore.get();
  if (!PsndYmBuf || !PsndOkiBuf) {
    FreeBuffers();
    return 1;
  }
  nBufLen = n;
  return 0;
}

}  // namespace

u8 PsndReadByte(u16 nAddress) {
  switch (nAddress) {
    case 0xF001: return nYmStatus ^= 1;  // alternating, so any wait on a status bit ends
    case 0xF002: return static_cast<u8>(MSM6295ReadStatus());
    case 0xF008: return PsndCode;
    case 0xF00A: return PsndFade;
    default: return 0;
  }
}

void PsndWriteByte(u16 nAddress, u8 nValue) {
  switch (nAddress) {
    case 0xF000: nFmSel = nValue; break;
    case 0xF001:
      FmReg[nFmSel] = nValue;
      if (bPsndOk) YM2151WriteReg(0, nFmSel, nValue);
      if (nFmSel == 0x10 || nFmSel == 0x11) TimerPeriodFromRegs();
      break;
    case 0xF002: MSM6295Command(nValue); break;
    case 0xF004: {
      int nBank = nValue & 0x0F;
      if (nBank != nPsndZBank) {
        nPsndZBank = nBank;
        MapBank();
      }
      break;
    }
    default: break;
  }
}

int PsndInit() {
  if (!CpsZRom || nCpsZRomLen < 0x8000) return 1;
  ZRamStore = ZeroedArray<u8>(kZRamLen);
  PsndZRam = ZRamStore.get();
  if (!PsndZRam) return 1;
  std::memset(FmReg, 0, sizeof FmReg);
  nFmSel = 0;
  nYmStatus = 0;
  nNextTimer = 0;
  TimerPeriodFromRegs();

  ZiloMem.ReadByte = PsndReadByte;
  ZiloMem.WriteByte = PsndWriteByte;
  ZiloMem.PortIn = PortIn;
  ZiloMem.PortOut = PortOut;
  ZiloMapArea(0x0000, 0x7FFF, ZILO_MAP_READ, CpsZRom);
  ZiloMapArea(0x0000, 0x7FFF, ZILO_MAP_FETCH, CpsZRom);
  nPsndZBank = 0;
  MapBank();
  for (int nSel : {ZILO_MAP_READ, ZILO_MAP_WRITE, ZILO_MAP_FETCH}) ZiloMapArea(0xD000, 0xD7FF, nSel, PsndZRam);
  for (int nSel : {ZILO_MAP_READ, ZILO_MAP_WRITE}) {
    ZiloUnmapArea(0xC000, 0xCFFF, nSel);
    ZiloUnmapArea(0xD800, 0xFFFF, nSel);
  }
  // Code never runs from the I/O pages; their fetches see the program's start.
  ZiloMapArea(0xC000, 0xCFFF, ZILO_MAP_FETCH, CpsZRom);
  ZiloMapArea(0xD800, 0xFFFF, ZILO_MAP_FETCH, CpsZRom);
  return 0;
}

int PsndChipsInit() {
  PsndChipsExit();  // a second init starts from nothing
  if (nMorvSampleRate <= 0) return 1;
  if (YM2151Init(1, kYmClock, nMorvSampleRate)) return 1;
  if (AllocBuffers(nMorvSamplesPerFrame)) {
    YM2151Shutdown();
    return 1;
  }
  MSM6295Init(nMorvSampleRate, CpsAd, nCpsAdLen);
  bPsndOk = 1;
  return 0;
}

int PsndChipsExit() {
  bPsndOk = 0;
  FreeBuffers();
  MSM6295Reset();
  YM2151Shutdown();
  return 0;
}

int PsndExit() {
  // Nothing may point at the program or the RAM once they are gone.
  for (int nSel : {ZILO_MAP_READ, ZILO_MAP_WRITE, ZILO_MAP_FETCH}) ZiloUnmapArea(0x0000, 0xFFFF, nSel);
  PsndZRam = nullptr;
  ZRamStore.reset();
  ZiloMem.ReadByte = nullptr;
  ZiloMem.WriteByte = nullptr;
  ZiloMem.PortIn = nullptr;
  ZiloMem.PortOut = nullptr;
  return 0;
}

int PsndRun(int nCycles) {
  if (nCycles <= 0) return 0;
  int nDone = ZiloRun(nCycles);
  nNextTimer -= static_cast<u32>(nDone);
  return nDone;
}

int PsndRender(int nFrom, int nTo) {
  if (!bPsndOk || !pMorvSampleOut) return 1;
  if (nTo <= nFrom) return 0;
  const int n = nMorvSamplesPerFrame;
  // The scratch buffers follow the frame length if the front end changed it.
  if (n != nBufLen && AllocBuffers(n)) return 1;
  auto pos = [n](int nPoint) {
    int i = static_cast<int>((static_cast<s64>(n) * nPoint) >> 10);
    return i < 0 ? 0 : (i > n ? n : i);
  };
  const int i0 = pos(nFrom), i1 = pos(nTo);
  if (i1 <= i0) return 0;
  YM2151UpdateOne(0, PsndYmBuf + i0, PsndYmBuf + n + i0, i1 - i0);
  MSM6295Render(PsndOkiBuf + i0, i1 - i0);
  for (int i = i0; i < i1; i++) {
    pMorvSampleOut[2 * i] = static_cast<s16>(std::clamp((PsndOkiBuf[i] + PsndYmBuf[i]) >> 1, -32768, 32767));
    pMorvSampleOut[2 * i + 1] = static_cast<s16>(std::clamp((PsndOkiBuf[i] + PsndYmBuf[n + i]) >> 1, -32768, 32767));
  }
  return 0;
}

int PsndScan(int nAction) {
  const int nRw = nAction & (SCAN_READ | SCAN_WRITE);
  ZiloScan(nRw);
  const MorvStateArea areas[] = {
      {&nTimerPeriod, 4, "nTimerPeriod"}, {&nNextTimer, 4, "nNextTimer"}, {FmReg, 256, "FmReg"},
      {&nFmSel, 1, "nFmSel"},             {&nPsndZBank, 4, "nPsndZBank"}, {PsndZRam, kZRamLen, "PsndZRam"},
  };
  for (const MorvStateArea& a : areas)
    if (a.pBase) MorvAreaCallback(&a);
  if (nAction & SCAN_WRITE) {
    // A state file never points the window outside the program.
    nPsndZBank &= 0x0F;
    if (PsndZRam) MapBank();
    TimerPeriodFromRegs();
    // A full state brings the chip's own state (PsndScanChips) instead.
    if (bPsndOk && !(nAction & SCAN_FULL))
      for (int r = 0; r < 256; r++) YM2151WriteReg(0, r, FmReg[r]);
  }
  return 0;
}

int PsndScanChips(int nAction) {
  // Without sound output the chips do not exist; the areas keep their size.
  if ((nAction & SCAN_READ) && bPsndOk) {
    YM2151StateSave(0, YmState);
    MSM6295StateSave(OkiState);
  } else if (nAction & SCAN_READ) {
    std::memset(YmState, 0, sizeof YmState);
    std::memset(OkiState, 0, sizeof OkiState);
  }
  const MorvStateArea areas[] = {
      {&nYmStatus, 1, "nYmStatus"}, {YmState, YM2151_STATE_LEN, "YM2151"}, {OkiState, MSM6295_STATE_LEN, "MSM6295"}};
  for (const MorvStateArea& a : areas) MorvAreaCallback(&a);
  if ((nAction & SCAN_WRITE) && bPsndOk) {
    YM2151StateLoad(0, YmState);
    MSM6295StateLoad(OkiState);
  }
  return 0;
}

int PsndSync(int nFrom, int nTo) {
  int pos = nFrom;
  while (pos + nIrqNext < nTo) {
    const int t = pos + nIrqNext;
    if (t > pos) PsndStep(pos, t);
    ZiloIrq(0xFF);
    nIrqNext = nCpsZ80IrqPeriod;
    pos = t;
  }
  if (nTo > pos) PsndStep(pos, nTo);
  nIrqNext -= nTo - pos;
  return 0;
}
