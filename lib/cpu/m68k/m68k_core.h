// m68k_core.h - the execution core's working state, memory access and
// instruction stream; shared by the interface and the instruction files.
#pragma once
#include <cstdint>
#include <cstring>

#include "cpu/m68k/m68k.h"

namespace m68k {

using Handler = void (*)(u32 op);

// Working state that is not part of the register block.
struct Core {
  uintptr_t nFetchBase;  // host address of 68000 address 0 for the current code block
  u32 nWinLo, nWinLen;   // opcodes at PC with PC - nWinLo < nWinLen are read directly
  // Condition codes while running: N, V, C, X are 0 or 1; Z is set when nZ is 0.
  u32 nN, nZ, nV, nC, nX;
  bool bSkipEndTest;     // RESET: the next instruction runs whatever the count
  bool bRunning;         // inside M68kRun
  int (*IrqAck)(int nLevel);
  void (*ResetCall)();
};
extern Core core;
extern Handler table[0x10000];

inline u32& D(u32 r) { return M68kLive.nReg[r]; }
inline u32& A(u32 r) { return M68kLive.nReg[8 + r]; }
inline u32& PC() { return M68kLive.nPc; }
inline void Charge(int n) { nM68kCyclesLeft -= n; }

// A count of the timing tables beside the handlers. Off marks the rows where
// this core's count differs on purpose from what a 68000 takes (each table
// says why); the registration carries the mark into the dispatch table's
// timing marks (TimingIsOff), which the conformance runner reads.
struct Cycles {
  int n = 0;
  bool bOff = false;
  constexpr Cycles(int c = 0) : n(c) {}
};
constexpr Cycles Off(int n) {
  Cycles c(n);
  c.bOff = true;
  return c;
}
inline void Charge(Cycles c) { Charge(c.n); }

// --- Memory through the current map ---------------------------------------------

inline u16 Load16(const u8* p) { u16 v; std::memcpy(&v, p, 2); return v; }
inline u32 Load32(const u8* p) { u32 v; std::memcpy(&v, p, 4); return v; }
inline void Store16(u8* p, u16 v) { std::memcpy(p, &v, 2); }
inline void Store32(u8* p, u32 v) { std::memcpy(p, &v, 4); }
inline u32 Swap(u32 v) { return (v << 16) | (v >> 16); }

inline u8* Page(u8* const* tbl, u32 a) { return tbl[(a >> M68K_PAGE_SHIFT) & (M68K_PAGE_COUNT - 1)]; }

// Prog: a program-space read (PC-relative operand), through the fetch table.
template <int S, bool Prog>
u32 ReadHandler(u32 a);

template <bool Prog = false>
[[gnu::always_inline]] inline u32 Read8(u32 a) {
  const u8* p = Page(Prog ? pM68kMap->pFetch : pM68kMap->pRead, a);
  if (p) [[likely]] return p[(a & 0x3FFF) ^ 1];
  return ReadHandler<1, Prog>(a & 0xFFFFFF);
}
template <bool Prog = false>
[[gnu::always_inline]] inline u32 Read16(u32 a) {
  const u8* p = Page(Prog ? pM68kMap->pFetch : pM68kMap->pRead, a);
  if (p) [[likely]] return Load16(p + (a & 0x3FFE));
  return ReadHandler<2, Prog>(a & 0xFFFFFF);
}
template <bool Prog = false>
[[gnu::always_inline]] inline u32 Read32(u32 a) {
  const u8* p = Page(Prog ? pM68kMap->pFetch : pM68kMap->pRead, a);
  // A long at the last word of a page takes its second half from the next page.
  if (p && (a & 0x3FFE) != 0x3FFE) [[likely]] return Swap(Load32(p + (a & 0x3FFE)));
  if (p) return (Load16(p + 0x3FFE) << 16) | Read16<Prog>(a + 2);
  return ReadHandler<4, Prog>(a & 0xFFFFFF);
}

[[gnu::always_inline]] inline void Write8(u32 a, u32 v) {
  u8* p = Page(pM68kMap->pWrite, a);
  if (p) [[likely]] { p[(a & 0x3FFF) ^ 1] = u8(v); return; }
  pM68kMap->WriteByte(a & 0xFFFFFF, u8(v));
}
[[gnu::always_inline]] inline void Write16(u32 a, u32 v) {
  u8* p = Page(pM68kMap->pWrite, a);
  if (p) [[likely]] { Store16(p + (a & 0x3FFE), u16(v)); return; }
  pM68kMap->WriteWord(a & 0xFFFFFF, u16(v));
}
[[gnu::always_inline]] inline void Write32(u32 a, u32 v) {
  u8* p = Page(pM68kMap->pWrite, a);
  if (p && (a & 0x3FFE) != 0x3FFE) [[likely]] { Store32(p + (a & 0x3FFE), Swap(v)); return; }
  if (p) { Store16(p + 0x3FFE, u16(v >> 16)); Write16(a + 2, v); return; }
  pM68kMap->WriteLong(a & 0xFFFFFF, v);
}

template <int S, bool Prog = false>
[[gnu::always_inline]] inline u32 Read(u32 a) {
  if constexpr (S == 1) return Read8<Prog>(a);
  else if constexpr (S == 2) return Read16<Prog>(a);
  else return Read32<Prog>(a);
}
template <int S>
[[gnu::always_inline]] inline void Write(u32 a, u32 v) {
  if constexpr (S == 1) Write8(a, v);
  else if constexpr (S == 2) Write16(a, v);
  else Write32(a, v);
}

// --- Instruction stream: straight from host memory -------------------------------

inline u32 Fetch16() {
  u32 v = Load16(reinterpret_cast<const u8*>(core.nFetchBase + PC()));
  PC() += 2;
  return v;
}
inline u32 Fetch32() {
  u32 hi = Fetch16();
  return (hi << 16) | Fetch16();
}

// --- Status register ---------------------------------------------------------------

inline u32 GetCcr() {
  return (core.nX << 4) | (core.nN << 3) | ((core.nZ == 0) << 2) | (core.nV << 1) | core.nC;
}
inline u32 GetSr() { return (M68kLive.nSr << 8) | GetCcr(); }
inline void SetCcr(u32 v) {
  core.nC = v & 1;
  core.nV = (v >> 1) & 1;
  core.nZ = (~v >> 2) & 1;
  core.nN = (v >> 3) & 1;
  core.nX = (v >> 4) & 1;
}
inline bool Supervisor() { return M68kLive.nSr & 0x20; }

void SetSr(u32 v);            // swaps the stack pointers when S changes
void LoadFlags();             // host flag form in M68kLive -> working flags
void StoreFlags();            // working flags -> host flag form in M68kLive
void Exception(u32 nVector, u32 nPc);
bool CheckIrq();              // takes a pending interrupt the mask admits
void Rebase(u32 a);           // PC = a with the fetch base and window for it
void Jump(u32 a);             // PC = a, new fetch base when the bank changes
void BuildTable();
// Enters h in tbl (65,536 entries) at every opcode word that matches the
// pattern (m68k_table.cpp gives the notation). The entries must be empty (null); with bOver they must
// instead hold what a wider pattern entered, the overlaps the registration
// declares. Returns the number of entries that break the rule; a debug build
// asserts that there are none.
int Enter(Handler* tbl, const char* pat, Handler h, bool bOver = false, int src = -1, int dst = -1);
// Whether the handler of op charges a count marked Off in its timing table
// (once M68kInit has built the table).
bool TimingIsOff(u32 op);
void Execute();               // the instruction loop of one run

}  // namespace m68k
