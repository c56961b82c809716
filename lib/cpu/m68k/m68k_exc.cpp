// Exceptions, interrupts and the status register.
#include "cpu/m68k/m68k_core.h"

namespace m68k {

namespace {

// Cycles charged on entry, by vector number; vectors 48 and above charge 0.
constexpr u8 kExceptionCycles[48] = {
    0,  0,  0,  0,  38, 42, 44, 38, 38, 0,  38, 38, 0,  0,  0,  0,   // 0-15
    0,  0,  0,  0,  0,  0,  0,  0,  46, 46, 46, 46, 46, 46, 46, 46,  // 16-31
    38, 38, 38, 38, 38, 38, 38, 38, 38, 38, 38, 38, 38, 38, 38, 38,  // 32-47: TRAP
};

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
  Jump(Read32(M68kLive.nVbr + 4 * nVector));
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
