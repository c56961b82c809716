// A small driver that stands in for a table entry in the front-end tests and
// fuzzers: its ROM list, zip list and state areas are set by each user.
#pragma once
#include <vector>

#include "morv.h"

namespace apptest {

struct TestRom {
  const char* szName;
  MorvRomDesc Desc;
};

struct TestDriver {
  static inline std::vector<const char*> Zips;
  static inline std::vector<TestRom> Roms;
  static inline std::vector<std::vector<u8>> Loaded;  // what Start read, per ROM
  static inline std::vector<int> Order;               // ROMs in the order Start reads them
  static inline std::vector<MorvStateArea> Areas;     // offered under SCAN_VOLATILE
  static inline std::vector<MorvStateArea> NvAreas;   // offered under SCAN_NVRAM
  static inline int nNvMin = 0x8400, nVolMin = 0x10002;
  static inline bool bRunning = false;

  static int ZipName(const char** psz, u32 i) {
    if (i >= Zips.size()) return 1;
    if (psz) *psz = Zips[i];
    return 0;
  }
  static int RomInfo(MorvRomDesc* p, u32 i) {
    if (i >= Roms.size()) return 1;
    if (p) *p = Roms[i].Desc;
    return 0;
  }
  static int RomName(const char** psz, u32 i, int nAka) {
    if (i >= Roms.size() || nAka) return 1;
    if (psz) *psz = Roms[i].szName;
    return 0;
  }
  static int InputInfo(MorvInputDesc*, u32) { return 1; }
  // Reads every ROM (in Order if given); fails when an essential one cannot be read.
  static int Start() {
    Loaded.assign(Roms.size(), {});
    std::vector<int> o = Order;
    if (o.empty())
      for (size_t i = 0; i < Roms.size(); i++) o.push_back(static_cast<int>(i));
    for (int i : o) {
      Loaded[i].assign(Roms[i].Desc.nLength, 0);
      if (MorvRomRead(Loaded[i].data(), i, 1) && (Roms[i].Desc.nKind & ROM_ESSENTIAL)) return 1;
    }
    bRunning = true;
    return 0;
  }
  static int Stop() {
    bRunning = false;
    return 0;
  }
  static int Frame() { return 0; }
  static int Scan(int nAction, int* pnMin) {
    if (!bRunning) return 1;
    if ((nAction & SCAN_NVRAM)) {
      if (pnMin) *pnMin = nNvMin;
      for (const MorvStateArea& a : NvAreas) MorvAreaCallback(&a);
    }
    if (nAction & SCAN_VOLATILE) {
      if (pnMin) *pnMin = nVolMin;
      for (const MorvStateArea& a : Areas) MorvAreaCallback(&a);
    }
    return 0;
  }
  static inline u8 bPalDirty = 0;
  static inline const MorvDriverEntry Entry = {.szShortName = "testdrv", .szFullName = "Test Driver",
                                               .szLabel = "testdrv", .ZipName = ZipName, .RomInfo = RomInfo,
                                               .RomName = RomName, .InputInfo = InputInfo, .Start = Start, .Stop = Stop,
                                               .RunFrame = Frame, .ScanState = Scan, .pPaletteDirty = &bPalDirty,
                                               .nWidth = 16, .nHeight = 8};
};

}  // namespace apptest
