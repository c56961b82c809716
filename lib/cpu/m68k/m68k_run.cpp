// The instruction loop: fetch, dispatch, and the end-of-run test.
#include "cpu/m68k/m68k_core.h"

namespace m68k {

namespace {

// An instruction whose words are not all inside the fetch window: either the
// code has moved to another block, or it lies at the very end of one, or in no
// block at all. The words are gathered one by one through the fetch table, so
// nothing outside the mapped blocks is read.
void SlowStep() {
  const u32 pc = PC() & 0xFFFFFF;
  Rebase(pc);
  if (pc - core.nWinLo < core.nWinLen) return;
  if (!Page(pM68kMap->pFetch, pc)) {
    Exception(4, pc);
    return;
  }
  u8 buf[16];
  for (u32 i = 0; i < 8; i++) {
    const u32 a = pc + 2 * i;
    const u8* p = Page(pM68kMap->pFetch, a);
    Store16(buf + 2 * i, p ? Load16(p + (a & 0x3FFE)) : 0);
  }
  core.nFetchBase = reinterpret_cast<uintptr_t>(buf) - pc;
  const u32 op = Load16(buf);
  PC() = pc + 2;
  table[op](op);
  Rebase(PC());
}


// One instruction; false when the run is over.
[[gnu::always_inline]] inline bool Step() {
  const u32 pc = PC();
  if (pc - core.nWinLo < core.nWinLen) [[likely]] {
    const u32 op = Load16(reinterpret_cast<const u8*>(core.nFetchBase + pc));
    PC() = pc + 2;
    table[op](op);
  } else {
    SlowStep();
  }
  if (nM68kCyclesLeft < 0) [[unlikely]] {
    if (!core.bSkipEndTest) return false;
    core.bSkipEndTest = false;
  }
  return true;
}

// N copies of the dispatch: the host predicts each indirect call from the
// instructions before it, which one shared call site would blur.
template <int N>
[[gnu::always_inline]] inline bool Steps() {
  if (!Step()) return false;
  if constexpr (N > 1) return Steps<N - 1>();
  else return true;
}

}  // namespace

void Execute() {
  if (M68kLive.nIrq & 7) CheckIrq();
  if (M68kLive.nIrq & 0x80) {
    nM68kCyclesLeft = 0;  // still stopped: the whole run passes
    return;
  }
  if (nM68kCyclesLeft < 0) return;
  core.bSkipEndTest = false;
  while (Steps<4>()) {
  }
}

}  // namespace m68k
