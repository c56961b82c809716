// What several fuzzers make of their input: a state patched by it, or a ROM
// archive that the game list, the ROM check and the loader then read.
#pragma once
#include <cstddef>
#include <cstdint>
#include <vector>

#include "common/host.h"
#include "common/romcheck.h"
#include "fuzz_dir.h"
#include "morv.h"

// The input as a list of patches to Good: 4 bytes of offset (wrapping at
// Good's size), 1 byte of length, the bytes.
inline void FuzzPatch(const std::vector<uint8_t>& Good, const uint8_t* p, size_t n, std::vector<uint8_t>* pOut) {
  *pOut = Good;
  while (n >= 5 && !Good.empty()) {
    const size_t nOff = (p[0] | p[1] << 8 | p[2] << 16 | static_cast<size_t>(p[3]) << 24) % Good.size();
    size_t nLen = p[4];
    p += 5, n -= 5;
    if (nLen > n) nLen = n;
    for (size_t k = 0; k < nLen && nOff + k < pOut->size(); k++) (*pOut)[nOff + k] = p[k];
    p += nLen, n -= nLen;
  }
}

// For FuzzRomSet: a scratch folder, and every box answered Yes (the check's
// details are read too).
inline void FuzzRomSetInit() {
  FuzzEnterScratchDir();
  HostMessageBox = [](const char*, const char*, int nFlags) -> int {
    return (nFlags & HOST_BOX_YESNO) ? HOST_ANSWER_YES : HOST_ANSWER_OK;
  };
}

// The input written as the archive szPath, then the active game looked at as
// the game list does, checked and started from it, and stopped.
inline void FuzzRomSet(const char* szPath, const uint8_t* p, size_t n) {
  FuzzWriteFile(szPath, p, n);
  RomDirCache Zips;  // the game list's look at the same archive
  RomSetHave(Zips);
  RomSetStartDriver();
  MorvDrvStop();
}
