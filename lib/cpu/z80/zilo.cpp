// The Z80 interface: memory map, reset, runs, interrupt acceptance, state scan.
#include "cpu/z80/zilo.h"

#include <cstring>

#include "cpu/z80/zilo_mem.h"
#include "morv.h"  // the state scan goes through the library's area callback

ZiloRegs Zilo;
ZiloMemMap ZiloMem;
int nZiloCyclesLeft = 0;
u16 nZiloMemPtr = 0;
u8 nZiloQ = 0;
u8 zilo::nRCount = 0;
int zilo::nRest = 0;

using namespace zilo;

static int PageRange(int nFirst, int nLast, int nSel, int* pnFrom, int* pnTo) {
  if (nSel < ZILO_MAP_READ || nSel > ZILO_MAP_FETCH) return 1;
  if (nFirst < 0 || nLast > 0xFFFF || nFirst > nLast) return 1;
  *pnFrom = nFirst >> 8;
  *pnTo = (nLast + 255) >> 8;  // a range ending inside a page leaves that page out
  return 0;
}

int ZiloMapArea(int nFirst, int nLast, int nSel, u8* pHost) {
  int nFrom, nTo;
  if (PageRange(nFirst, nLast, nSel, &nFrom, &nTo)) return 1;
  uintptr_t nEntry = reinterpret_cast<uintptr_t>(pHost) - uintptr_t(nFirst);
  for (int p = nFrom; p < nTo; p++) ZiloMem.Page[nSel][p] = pHost ? nEntry : 0;
  return 0;
}

int ZiloUnmapArea(int nFirst, int nLast, int nSel) {
  int nFrom, nTo;
  if (PageRange(nFirst, nLast, nSel, &nFrom, &nTo)) return 1;
  for (int p = nFrom; p < nTo; p++) ZiloMem.Page[nSel][p] = 0;
  return 0;
}

int ZiloCheckHandlers() {
  return ZiloMem.ReadByte && ZiloMem.WriteByte && ZiloMem.PortIn && ZiloMem.PortOut ? 0 : 1;
}

int ZiloReset() {
  std::memset(&Zilo, 0, sizeof Zilo);
  Zilo.AF = 0x0040;
  Zilo.IX = 0xFFFF;
  Zilo.IY = 0xFFFF;
  nZiloMemPtr = 0;
  nZiloQ = 0;
  return 0;
}

int ZiloRun(int nCycles) {
  if (nCycles <= 0) return 0;
  if (Halted()) {
    // The halted Z80 keeps executing internal NOPs: only R and time move
    // (and Q, which a NOP clears).
    Zilo.R = u8((Zilo.R & 0x80) | ((Zilo.R + nCycles / 4 + 1) & 0x7F));
    nZiloQ = 0;
    return (nCycles & ~3) + 4;
  }
  nZiloCyclesLeft = nCycles;
  CoreRun();
  return nCycles - nZiloCyclesLeft;
}

// The part of an acceptance that IRQ and NMI share.
static void Accept() {
  if (Halted()) Zilo.PC = u16(Zilo.PC + 1);
  IncR();
  SyncR();
  Push(Zilo.PC);
  nZiloQ = 0;
}

int ZiloIrq(int nByte) {
  if (!Zilo.IFF1) return 0;
  Zilo.IFF1 = Zilo.IFF2 = 0;
  Accept();
  int nCycles = 13;
  switch (Zilo.IM) {
    case 0:  // the byte on the bus is taken as an RST instruction
      Zilo.PC = u16(nByte & 0x38);
      break;
    case 1:
      Zilo.PC = 0x0038;
      break;
    default:  // mode 2; a bad mode from a state file acts as mode 2
      Zilo.PC = Rd16(u16(Zilo.I << 8 | (nByte & 0xFF)));
      nCycles = 19;
  }
  nZiloMemPtr = Zilo.PC;
  return nCycles;
}

int ZiloNmi() {
  Zilo.IFF1 = 0;
  Accept();
  Zilo.PC = 0x0066;
  nZiloMemPtr = Zilo.PC;
  return 12;
}

int ZiloScan(int nAction) {
  MorvStateArea ba{&Zilo, sizeof Zilo, "Zilo"};
  if (MorvAreaCallback) MorvAreaCallback(&ba);
  if (nAction & SCAN_WRITE) {
    // MEMPTR and Q are not saved (see zilo.h).
    nZiloMemPtr = 0;
    nZiloQ = 0;
  }
  return 0;
}
