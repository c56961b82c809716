// Running the CPS-1 board: the RAM block and the 68000's memory map, reset,
// the frame (four 68000 slices with the sound board brought along after each),
// the end-of-frame snapshots and the save-state scan.
//
// One frame, top-down: CpsFrame -> CpsInputsMake -> M68kRun x4 with PsndSync
// -> palette snapshot -> CpsObjGet -> register snapshot -> CpsDraw.
#include <algorithm>
#include <cstring>

#include "cps.h"
#include "cps/psnd.h"
#include "cpu/m68k/m68k.h"
#include "cpu/z80/zilo.h"
#include "sound/msm6295.h"

namespace {

std::unique_ptr<u8[]> pCpsRamBlock;

int CpsMemInit() {
  pCpsRamBlock = ZeroedArray<u8>(CPS_RAM_BLOCK_LEN);
  if (!pCpsRamBlock) return 1;
  CpsRamPoint(pCpsRamBlock.get());

  M68kOpen(0);
  if (nCpsRomLen > 0) {
    M68kMapMemory(CpsRom, 0, static_cast<u32>(nCpsRomLen) - 1, M68K_MAP_READ);
    M68kMapMemory(CpsRom, 0, static_cast<u32>(nCpsRomLen) - 1, M68K_MAP_FETCH);
  }
  M68kMapMemory(CpsRam90, 0x900000, 0x92FFFF, M68K_MAP_READ | M68K_MAP_WRITE | M68K_MAP_FETCH);
  M68kMapMemory(CpsRamFF, 0xFF0000, 0xFFFFFF, M68K_MAP_READ | M68K_MAP_WRITE | M68K_MAP_FETCH);
  pM68kMap->ReadByte = CpsReadByte;
  pM68kMap->WriteByte = CpsWriteByte;
  pM68kMap->ReadWord = CpsReadWord;
  pM68kMap->WriteWord = CpsWriteWord;
  M68kClose();
  return 0;
}

int Area(void* p, u32 n, const char* szName) {
  const MorvStateArea a = {p, n, szName};
  return MorvAreaCallback(&a);
}

}  // namespace

int CpsRunInit() {
  if (M68kInit(1)) return 1;
  if (CpsMemInit()) return 1;
  CpsInputsClear();
  if (CpsPalInit()) return 1;
  if (CpsObjInit()) return 1;
  if (nCpsZ80IrqPeriod <= 0) nCpsZ80IrqPeriod = 122;
  if (PsndInit()) return 1;
  PsndChipsInit();  // without sound output the Z80 still runs
  nZExtra = nIrqNext = 0;
  PsndIrq = PsndCode = PsndFade = 0;
  CpsReset();
  return 0;
}

int CpsRunExit() {
  nCpsZ80IrqPeriod = 0;
  PsndChipsExit();
  MSM6295Reset();
  PsndExit();
  CpsObjExit();
  CpsPalExit();
  CpsInputsClear();
  CpsRamPoint(nullptr);
  pCpsRamBlock.reset();
  M68kExit();
  return 0;
}

int CpsReset() {
  M68kOpen(0);
  M68kReset();
  M68kClose();
  ZiloReset();
  return 0;
}

int CpsFrame() {
  if (!pCpsRamBlock) return 1;
  if (CpsInpReset) CpsReset();
  CpsInputsMake();

  M68kOpen(0);
  M68kSetIrq(2);  // the frame interrupt, taken as soon as the mask allows
  int done = 0;
  for (int i = 0; i < 4; ++i) {
    const int end = static_cast<int>((static_cast<s64>(nCpsCycles) * (i + 1)) >> 2);
    done += M68kRun(end - done);
    PsndSync(i * 256, (i + 1) * 256);
  }
  M68kClose();

  const int pal = (CpsRegWord(CpsReg, 0x0A) & 0xFFF8) << 8;
  if (pal >= 0x900000 && pal + CPS_SAVE_PAL_LEN <= 0x930000) {
    std::memcpy(CpsSavePal, CpsRam90 + (pal - 0x900000), CPS_SAVE_PAL_LEN);
  }
  CpsObjGet();
  std::memcpy(CpsSaveReg, CpsReg, CPS_SAVE_REG_LEN);
  if (pMorvPicture) CpsDraw();
  return 0;
}

int CpsAreaScan(int nAction, int* pnMin) {
  if (!pCpsRamBlock) return 1;
  if ((nAction & SCAN_NVRAM) && pnMin) *pnMin = 0x8400;  // CPS-1 keeps nothing when off
  if (nAction & SCAN_VOLATILE) {
    if (pnMin) *pnMin = 0x10002;
    Area(CpsRam90, CPS_RAM90_LEN, "CpsRam90");
    Area(CpsRamFF, CPS_RAMFF_LEN, "CpsRamFF");
    Area(CpsReg, CPS_REG_LEN, "CpsReg");
    Area(&nZExtra, sizeof nZExtra, "nZExtra");
    Area(&nIrqNext, sizeof nIrqNext, "nIrqNext");
    PsndScan(nAction & (SCAN_READ | SCAN_WRITE | SCAN_FULL));
    Area(&PsndIrq, 1, "PsndIrq");
    Area(&PsndCode, 1, "PsndCode");
    Area(&PsndFade, 1, "PsndFade");
    M68kScan(nAction & (SCAN_READ | SCAN_WRITE));
    if (nAction & SCAN_FULL) {
      // The picture of the next frame draws from the snapshots and the sprites
      // captured a frame before; the multiplier keeps its factors.
      Area(CpsSavePal, CPS_SAVE_PAL_LEN, "CpsSavePal");
      Area(CpsSaveReg, CPS_SAVE_REG_LEN, "CpsSaveReg");
      Area(&nCpsMulA, sizeof nCpsMulA, "nCpsMulA");
      Area(&nCpsMulB, sizeof nCpsMulB, "nCpsMulB");
      CpsObjScan(nAction & (SCAN_READ | SCAN_WRITE));
      PsndScanChips(nAction & (SCAN_READ | SCAN_WRITE));
    }
    if (nAction & SCAN_WRITE) {
      // A full state brings the palette snapshot back, which the colour table
      // still follows word for word: only a .qs load needs every colour anew.
      if (!(nAction & SCAN_FULL)) bCpsRecalcPal = 1;
      // A state file is outside input: keep the restored schedule in its range
      // (the next interrupt within one period, the Z80 overshoot within a frame).
      nIrqNext = std::clamp(nIrqNext, 0, nCpsZ80IrqPeriod);
      nZExtra = std::clamp(nZExtra, -nCpsZ80Cycles, nCpsZ80Cycles);
    }
  }
  return 0;
}
