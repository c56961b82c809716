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
  if (pc & 1) {
    PC() = pc + 2;  // as if the opcode word had been fetched
    AddressError(pc, Fault(0, 0, kFromTarget | kFaultProgram));
  }
  if (!Page(pM68kMap->pFetch, pc)) {
    Exception(4, pc);
    return;
  }
  u8 buf[16];
  for (u32 i = 0; i < 8; i++) Store16(buf + 2 * i, u16(ProgramWord(pc + 2 * i)));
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

// Steps until the count runs out; false when an instruction was abandoned.
bool Run(bool bFirst) {
  try {
    if (bFirst) {
      if (M68kLive.nIrq & 7) CheckIrq();
      if (M68kLive.nIrq & M68K_STOPPED) {
        nM68kCyclesLeft = 0;  // still stopped: the whole run passes
        return true;
      }
      if (nM68kCyclesLeft < 0) return true;
      core.bSkipEndTest = false;
    }
    while (Steps<4>()) {
    }
    return true;
  } catch (const Abandoned&) {
    return false;
  }
}

}  // namespace

void Execute() {
  // An abandoned instruction has entered its exception (or halted): the code
  // may be elsewhere, and the end-of-run test is made as after any other.
  for (bool bFirst = true; !Run(bFirst); bFirst = false) {
    Rebase(PC());
    if (M68kLive.nIrq & M68K_HALTED) {
      nM68kCyclesLeft = 0;  // the rest of the run passes
      return;
    }
    if (nM68kCyclesLeft < 0) return;
  }
}

}  // namespace m68k
