// The 68000 running any bytes: the input is a saved register block (128 bytes,
// as a state file holds it) followed by code for a 16 KB page at 0 that the
// program may also write; the rest of the space is unmapped, but for a
// read-only page at the top, so jumps, vectors and fetches go anywhere.
#include <algorithm>
#include <cstddef>
#include <cstring>
#include <vector>

#include "cpu/m68k/m68k.h"
#include "morv.h"

namespace {

const u8* pState;
int LoadState(const MorvStateArea* pArea) {
  std::memcpy(pArea->pBase, pState, pArea->nSize);
  return 0;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const u8* pData, size_t nSize) {
  if (nSize < sizeof(M68kRegs)) return 0;
  std::vector<u8> ram(0x4000), top(0x4000, 0x4E);
  std::memcpy(ram.data(), pData + sizeof(M68kRegs), std::min(nSize - sizeof(M68kRegs), ram.size()));
  M68kInit(1);
  M68kOpen(0);
  M68kMapMemory(ram.data(), 0, 0x3FFF, M68K_MAP_READ | M68K_MAP_WRITE | M68K_MAP_FETCH);
  M68kMapMemory(top.data(), 0xFFC000, 0xFFFFFF, M68K_MAP_READ | M68K_MAP_FETCH);
  M68kClose();
  pState = pData;
  MorvAreaCallback = LoadState;
  M68kScan(SCAN_WRITE);
  MorvAreaCallback = nullptr;
  M68kOpen(0);
  for (int i = 0; i < 8; i++) {
    M68kRun(2000);
    M68kSetIrq(i & 7);
  }
  M68kClose();
  M68kExit();
  return 0;
}
