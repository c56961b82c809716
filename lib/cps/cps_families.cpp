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
  const CpsLayout& Load;
};

constexpr Board kSf2ceBoard = {.nRomLen = 0x180000, .nGfxLen = 0x600000, .nZRomLen = 0x10000, .nAdLen = 0x40000,
                               .nGfxScroll = 0x400000, .nLcReg = 0, .LayEn = {}, .nIrqPeriod = 245,
                               .Dip = {0x00, 0x03, 0x60}, .SoundKind = Sf2SoundKind, .Load = CpsSf2ceLayout};
constexpr Board kSf2Board = {.nRomLen = 0x100000, .nGfxLen = 0x600000, .nZRomLen = 0x10000, .nAdLen = 0x40000,
                             .nGfxScroll = 0x400000, .nLcReg = 0x54, .LayEn = {8, 0x10, 2}, .nIrqPeriod = 245,
                             .Dip = {0x00, 0x03, 0x60}, .SoundKind = Sf2SoundKind, .Load = CpsSf2Layout};
constexpr Board kGhoulsBoard = {.nRomLen = 0x100000, .nGfxLen = 0x300000, .nZRomLen = 0x10000, .nAdLen = 0,
                                .nGfxScroll = 0x80000, .nLcReg = 0, .LayEn = {}, .nIrqPeriod = 0, .Dip = {0, 0, 0},
                                .SoundKind = GhoulsSoundKind, .Load = CpsGhoulsLayout};
constexpr Board kMegamanBoard = {.nRomLen = 0x180000, .nGfxLen = 0x800000, .nZRomLen = 0x20000, .nAdLen = 0x40000,
                                 .nGfxScroll = 0, .nLcReg = 0, .LayEn = {}, .nIrqPeriod = 0, .Dip = {0, 0, 0},
                                 .SoundKind = MegamanSoundKind, .Load = CpsMegamanLayout};
constexpr Board kFfightBoard = {.nRomLen = 0x100000, .nGfxLen = 0x200000, .nZRomLen = 0x10000, .nAdLen = 0x40000,
                                .nGfxScroll = 0, .nLcReg = 0x6E, .LayEn = {}, .nIrqPeriod = 245,
                                .Dip = {0x00, 0x03, 0x60}, .SoundKind = FfightSoundKind, .Load = CpsFfightLayout};

// Whether a ROM put at nOffset, every nGap-th byte, ends inside a region of
// nRegion bytes.
bool Fits(const CpsLoadStep& s, int nRegion) {
  MorvRomDesc d{};
  if (MorvDrvRomInfo(&d, s.nRom) || d.nLength == 0) return true;  // nothing is written
  return s.nOffset + static_cast<u64>(d.nLength - 1) * s.nGap < static_cast<u64>(nRegion);
}

// Walks a family's layout. Program ROMs fail the start; graphics and sound
// ROMs that cannot be read leave zeros. A step that would write past its
// region is not carried out (a program step fails the start).
int LoadLayout(const CpsLayout& l) {
  for (u32 i = 0; i < l.nCount; ++i) {
    const CpsLoadStep& s = l.pStep[i];
    const int nRom = static_cast<int>(s.nRom);
    switch (s.put) {
      case CpsPut::Program:
      case CpsPut::ProgramSwapped: {
        if (!Fits(s, nCpsRomLen) || MorvRomRead(CpsRom + s.nOffset, nRom, static_cast<int>(s.nGap))) return 1;
        MorvRomDesc d{};
        if (s.put == CpsPut::ProgramSwapped && MorvDrvRomInfo(&d, s.nRom) == 0)
          MorvSwapWordBytes(CpsRom + s.nOffset, static_cast<int>(d.nLength));
        break;
      }
      case CpsPut::Tiles: CpsLoadTiles(CpsGfx + s.nOffset, nRom); break;  // both bounded by the store
      case CpsPut::TilesByte: CpsLoadTilesByte(CpsGfx + s.nOffset, nRom); break;
      case CpsPut::GfxShift:
        if (s.nOffset > s.nTo || s.nTo + static_cast<u64>(s.nLength) > static_cast<u64>(nCpsGfxLen)) break;
        std::memmove(CpsGfx + s.nTo, CpsGfx + s.nOffset, s.nLength);
        std::memset(CpsGfx + s.nOffset, 0, s.nTo - s.nOffset);
        break;
      case CpsPut::Z80:
        if (Fits(s, nCpsZRomLen)) MorvRomRead(CpsZRom, nRom, 1);
        break;
      case CpsPut::Samples:
        if (Fits(s, nCpsAdLen)) MorvRomRead(CpsAd + s.nOffset, nRom, 1);
        break;
    }
  }
  return 0;
}

int StartBoard(const Board& b) {
  nCpsBoard = 1;
  nCpsRomLen = b.nRomLen;
  nCpsGfxLen = b.nGfxLen;
  nCpsZRomLen = b.nZRomLen;
  nCpsAdLen = b.nAdLen;
  if (CpsInit()) return 1;
  if (LoadLayout(b.Load)) return 1;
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

int Sf2ceInit() { return StartBoard(kSf2ceBoard); }
int Sf2Init() { return StartBoard(kSf2Board); }
int GhoulsInit() { return StartBoard(kGhoulsBoard); }
int MegamanInit() { return StartBoard(kMegamanBoard); }
int FfightInit() { return StartBoard(kFfightBoard); }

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
