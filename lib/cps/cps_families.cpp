// The five families' entry points: each sets the board's lengths, loads its
// ROM layout into the regions, sets its board values and starts the board.
#include <cstring>

#include "cps.h"

namespace {

struct Board {
  int nRomLen, nGfxLen, nZRomLen, nAdLen;
  int nGfxScroll;
  int nLcReg;      // 0: the CpsInit default
  int LayEn[3];    // all 0: the CpsInit defaults
  int nIrqPeriod;  // 0: the default period
  u8 Dip[3];
  int (*SoundKind)(int);
};

constexpr Board kSf2ceBoard = {0x180000, 0x600000, 0x10000, 0x40000, 0x400000, 0, {}, 245, {0x00, 0x03, 0x60}, Sf2SoundKind};
constexpr Board kSf2Board = {0x100000, 0x600000, 0x10000, 0x40000, 0x400000, 0x54, {8, 0x10, 2}, 245, {0x00, 0x03, 0x60}, Sf2SoundKind};
constexpr Board kGhoulsBoard = {0x100000, 0x300000, 0x10000, 0, 0x80000, 0, {}, 0, {0, 0, 0}, GhoulsSoundKind};
constexpr Board kMegamanBoard = {0x180000, 0x800000, 0x20000, 0x40000, 0, 0, {}, 0, {0, 0, 0}, MegamanSoundKind};
constexpr Board kFfightBoard = {0x100000, 0x200000, 0x10000, 0x40000, 0, 0x6E, {}, 245, {0x00, 0x03, 0x60}, FfightSoundKind};

// Program ROMs fail the start; graphics and sound ROMs that cannot be read
// leave zeros.
int LoadContiguous(int nFirst, int nCount) {
  for (int i = 0; i < nCount; ++i) {
    if (MorvRomRead(CpsRom + i * 0x80000, nFirst + i, 1)) return 1;
  }
  return 0;
}

// Four 128 KB ROMs, even and odd 68000 bytes of two 256 KB halves, then one
// 512 KB ROM (ghouls and ffight).
int LoadSplitProgram() {
  const int at[4] = {1, 0, 0x40001, 0x40000};
  for (int i = 0; i < 4; ++i) {
    if (MorvRomRead(CpsRom + at[i], i, 2)) return 1;
  }
  return MorvRomRead(CpsRom + 0x80000, 4, 1);
}

void LoadSound(int nZ80, int nSamples) {
  MorvRomRead(CpsZRom, nZ80, 1);
  if (nSamples >= 0) {
    MorvRomRead(CpsAd, nSamples, 1);
    MorvRomRead(CpsAd + 0x20000, nSamples + 1, 1);
  }
}

int LoadSf2ce() {
  if (LoadContiguous(0, 3)) return 1;
  for (int k = 0; k < 3; ++k) CpsLoadTiles(CpsGfx + k * 0x200000, 3 + 4 * k);
  LoadSound(15, 16);
  return 0;
}

int LoadSf2() {
  // Eight 128 KB ROMs in pairs: ROM 2k the 68000's even bytes, 2k + 1 the odd.
  for (int i = 0; i < 8; ++i) {
    if (MorvRomRead(CpsRom + (i / 2) * 0x40000 + ((i & 1) ^ 1), i, 2)) return 1;
  }
  for (int k = 0; k < 3; ++k) CpsLoadTiles(CpsGfx + k * 0x200000, 8 + 4 * k);
  LoadSound(20, 21);
  return 0;
}

int LoadGhouls() {
  if (LoadSplitProgram()) return 1;
  MorvSwapWordBytes(CpsRom + 0x80000, 0x80000);  // stored in the 68000's byte order
  CpsLoadTiles(CpsGfx, 5);
  CpsLoadTilesByte(CpsGfx + 0x200000, 9);
  // The first quarter of ROMs 5-8 stays at 0; ROMs 17-24 go in after it.
  std::memmove(CpsGfx + 0x100000, CpsGfx + 0x80000, 0x200000);
  std::memset(CpsGfx + 0x80000, 0, 0x80000);
  CpsLoadTilesByte(CpsGfx + 0x80000, 17);
  LoadSound(25, -1);
  return 0;
}

int LoadMegaman() {
  if (LoadContiguous(0, 3)) return 1;  // entry 3 is an empty row
  for (int k = 0; k < 4; ++k) CpsLoadTiles(CpsGfx + k * 0x200000, 4 + 4 * k);
  LoadSound(20, 21);  // a 128 KB Z80 program, banked by the sound board
  return 0;
}

int LoadFfight() {
  if (LoadSplitProgram()) return 1;
  CpsLoadTiles(CpsGfx, 5);
  LoadSound(9, 10);
  return 0;
}

int StartBoard(const Board& b, int (*Load)()) {
  nCpsBoard = 1;
  nCpsRomLen = b.nRomLen;
  nCpsGfxLen = b.nGfxLen;
  nCpsZRomLen = b.nZRomLen;
  nCpsAdLen = b.nAdLen;
  if (CpsInit()) return 1;
  if (Load()) return 1;
  if (b.nLcReg) nCpsLcReg = b.nLcReg;
  if (b.LayEn[0]) std::memcpy(CpsLayEn, b.LayEn, sizeof CpsLayEn);
  nCpsGfxScroll = b.nGfxScroll;
  nCpsZ80IrqPeriod = b.nIrqPeriod;
  CpsDipA = b.Dip[0];
  CpsDipB = b.Dip[1];
  CpsDipC = b.Dip[2];
  MorvSoundCodeKind = b.SoundKind;
  return CpsRunInit();
}

// Every family stops alike; it also cleans up after a start that failed half way.
int StopBoard() {
  CpsRunExit();
  MorvSoundCodeKind = nullptr;
  nCpsGfxScroll = 0;
  nCpsZ80IrqPeriod = 0;
  CpsExit();
  nCpsRomLen = nCpsGfxLen = nCpsZRomLen = nCpsAdLen = 0;
  nCpsBoard = 0;
  return 0;
}

}  // namespace

int Sf2ceInit() { return StartBoard(kSf2ceBoard, LoadSf2ce); }
int Sf2Init() { return StartBoard(kSf2Board, LoadSf2); }
int GhoulsInit() { return StartBoard(kGhoulsBoard, LoadGhouls); }
int MegamanInit() { return StartBoard(kMegamanBoard, LoadMegaman); }
int FfightInit() { return StartBoard(kFfightBoard, LoadFfight); }

int Sf2ceExit() { return StopBoard(); }
int Sf2Exit() { return StopBoard(); }
int GhoulsExit() { return StopBoard(); }
int MegamanExit() { return StopBoard(); }
int FfightExit() { return StopBoard(); }

int Sf2ceFrame() {
  CpsStopOpposites();
  const int s = nSf2ceSpeed < 32 ? nSf2ceSpeed : 32;  // MHz
  nCpsCycles = s * 1000000 / 60;
  return CpsFrame();
}

int Sf2Frame() {
  CpsStopOpposites();
  return CpsFrame();
}

int GhoulsFrame() {
  CpsStopOpposites();
  // Without diagonals, up gives way to left or right (player 1 only).
  if (bGhoulsDiagonals && CpsInp001[3] && (CpsInp001[1] || CpsInp001[0])) CpsInp001[3] = 0;
  return CpsFrame();
}
