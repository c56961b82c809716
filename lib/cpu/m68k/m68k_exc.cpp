// Exceptions, interrupts and the status register.
#include "cpu/m68k/m68k_core.h"

namespace m68k {

namespace {

// Cycles charged on entry, by vector number; vectors 48 and above charge 0.
// The address error's count runs from the faulting access on.
constexpr u8 kExceptionCycles[48] = {
    0,  0,  0,  58, 38, 42, 44, 38, 38, 0,  38, 38, 0,  0,  0,  0,   // 0-15
    0,  0,  0,  0,  0,  0,  0,  0,  46, 46, 46, 46, 46, 46, 46, 46,  // 16-31
    38, 38, 38, 38, 38, 38, 38, 38, 38, 38, 38, 38, 38, 38, 38, 38,  // 32-47: TRAP
};

[[noreturn]] void Halt() {
  M68kLive.nIrq |= M68K_HALTED;
  core.bGroup0 = false;
  throw Abandoned{};
}

}  // namespace

void SetSr(u32 v) {
  const u32 nSys = (v >> 8) & 0xA7;
  if ((nSys ^ M68kLive.nSr) & 0x20) {
    if (nSys & 0x20) {
      M68kLive.nUsp = A(7);
      A(7) = M68kLive.nSsp;
    } else {
      M68kLive.nSsp = A(7);
      A(7) = M68kLive.nUsp;
    }
  }
  M68kLive.nSr = nSys;
  SetCcr(v);
}

void Exception(u32 nVector, u32 nPc) {
  Charge(nVector < 48 ? kExceptionCycles[nVector] : 0);
  const u32 nSr = GetSr();
  if (!Supervisor()) {
    M68kLive.nUsp = A(7);
    A(7) = M68kLive.nSsp;
  }
  M68kLive.nSr = (M68kLive.nSr | 0x20) & ~0x80u;  // supervisor, trace off
  A(7) -= 6;
  Write16(A(7), nSr);
  Write32(A(7) + 2, nPc);
  // An odd handler address faults at its first fetch, which stacks that address.
  Jump<Fault(0, 0, kFromTarget)>(Read32(M68kLive.nVbr + 4 * nVector));
}

// The group 0 frame, from the stack pointer up: access word (the instruction
// register's bits 5-15, 0x10 for a read, function code), access address (32
// bits, as computed), instruction register, status register, program counter.
void AddressError(u32 a, u32 nFault, u32 v) {
  if (core.bGroup0) Halt();  // double fault
  const u32 nOpPc = PC() - 2 - 2 * ((nFault >> 16) & 7);
  const u32 nPc = (nFault & kFromTarget ? a : PC()) + u32(s32(s8(nFault & 0xFF)));
  if (nFault & kLowWordFirst) a += 2;
  const u32 nIr = ProgramWord(nFault & kNextIr ? nPc - 2 : nOpPc);
  const bool bWrite = (nFault & kFaultWrite) && !(nFault & kReadFirst);
  const u32 nFc = (Supervisor() ? 4 : 0) | (nFault & kFaultProgram ? 2 : 1);
  const u32 nAccess = (nIr & 0xFFE0) | (bWrite ? 0 : 0x10) | nFc;
  switch (nFault & kFlagsAll) {
    case kFlagsLow:
      core.nN = (v >> 15) & 1;
      core.nZ = v & 0xFFFF;
      core.nV = core.nC = 0;
      break;
    case kFlagsNZ:
      core.nN = v >> 31;
      core.nZ = v;
      break;
    case kFlagsAll:
      core.nN = v >> 31;
      core.nZ = v;
      core.nV = core.nC = 0;
      break;
  }
  const u32 nSr = GetSr();
  Charge(int((nFault >> 8) & 0xFF) + kExceptionCycles[3]);
  core.bGroup0 = true;
  if (!Supervisor()) {
    M68kLive.nUsp = A(7);
    A(7) = M68kLive.nSsp;
  }
  M68kLive.nSr = (M68kLive.nSr | 0x20) & ~0x80u;
  if (A(7) & 1) Halt();  // the frame cannot be stacked
  A(7) -= 14;
  Write16(A(7), nAccess);
  Write32(A(7) + 2, a);
  Write16(A(7) + 6, nIr);
  Write16(A(7) + 8, nSr);
  Write32(A(7) + 10, nPc);
  Jump(Read32(M68kLive.nVbr + 4 * 3));
  core.bGroup0 = false;
  throw Abandoned{};
}

bool CheckIrq() {
  const u32 nLevel = M68kLive.nIrq & 7;
  if (nLevel == 0) return false;
  if (nLevel != 7 && nLevel <= (M68kLive.nSr & 7)) return false;
  M68kLive.nIrq &= 0x78;
  const int nAck = core.IrqAck(static_cast<int>(nLevel));
  const u32 nVector = nAck < 0 ? 24 + nLevel : static_cast<u32>(nAck) & 0xFF;
  Exception(nVector, PC());
  M68kLive.nSr = (M68kLive.nSr & ~7u) | nLevel;
  return true;
}

}  // namespace m68k
