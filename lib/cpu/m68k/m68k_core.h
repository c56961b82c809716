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
  bool bGroup0;          // stacking an address-error frame: a second fault halts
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

// --- Address errors --------------------------------------------------------------
//
// A word or long access at an odd address, data or program, is the address
// error (vector 3): the instruction stops at that access and the exception
// stacks the group 0 frame. What the frame holds depends on how far the
// chip's own sequence had got, so each access site names it in a constant
// fault word (a template argument, so that the even path pays only the bit
// test): the program counter to stack, as an offset from the live one or from
// the faulting address; the cycles the instruction had spent before the
// access; the words it had fetched past its opcode (which find the opcode for
// the frame's instruction register); and the flags below.
constexpr u32 kFromTarget = 1u << 19;    // the offset is from the faulting address
constexpr u32 kNextIr = 1u << 20;        // the instruction register holds the next opcode word already
constexpr u32 kReadFirst = 1u << 21;     // the chip reads the operand before this write: reported as the read
constexpr u32 kLowWordFirst = 1u << 22;  // a long moved low word first: reported at the address + 2
constexpr u32 kFlagsLow = 1u << 23;      // a MOVE's flags so far: N and Z of the low word, V C clear,
constexpr u32 kFlagsNZ = 2u << 23;       //   N and Z of the long only,
constexpr u32 kFlagsAll = 3u << 23;      //   all of the long; none of these: not set yet
constexpr u32 kFaultWrite = 1u << 25;    // added by the access itself
constexpr u32 kFaultProgram = 1u << 26;
constexpr u32 Words(int n) { return u32(n) << 16; }
constexpr u32 Fault(int nPc = 0, int nCycles = 0, u32 nFlags = 0) {
  return u32(nPc & 0xFF) | u32(nCycles & 0xFF) << 8 | nFlags;
}
// Stacks the group 0 frame, enters the handler and abandons the instruction;
// v is the value a write would have stored.
[[noreturn, gnu::cold]] void AddressError(u32 a, u32 nFault, u32 v = 0);

// The test on its own, for an instruction that must make it before it changes
// anything (the access after it then tests a known even address).
template <int S, u32 F>
[[gnu::always_inline]] inline void CheckRead(u32 a) {
  if (S != 1 && (a & 1)) [[unlikely]] AddressError(a, F);
}
template <int S, u32 F>
[[gnu::always_inline]] inline void CheckWrite(u32 a, u32 v) {
  if (S != 1 && (a & 1)) [[unlikely]] AddressError(a, F | kFaultWrite, v);
}

// Prog: a program-space read (PC-relative operand), through the fetch table.
template <int S, bool Prog>
u32 ReadHandler(u32 a);
// A long at the last word of a page (its second half is in the next page) or
// in an unmapped page: out of line, so that the common path needs no saved
// registers.
template <bool Prog>
u32 ReadLongSlow(u32 a);
void WriteLongSlow(u32 a, u32 v);

template <bool Prog = false>
[[gnu::always_inline]] inline u32 Read8(u32 a) {
  const u8* p = Page(Prog ? pM68kMap->pFetch : pM68kMap->pRead, a);
  if (p) [[likely]] return p[(a & 0x3FFF) ^ 1];
  return ReadHandler<1, Prog>(a & 0xFFFFFF);
}
template <bool Prog = false, u32 F = 0>
[[gnu::always_inline]] inline u32 Read16(u32 a) {
  if (a & 1) [[unlikely]] AddressError(a, F | (Prog ? kFaultProgram : 0));
  const u8* p = Page(Prog ? pM68kMap->pFetch : pM68kMap->pRead, a);
  if (p) [[likely]] return Load16(p + (a & 0x3FFE));
  return ReadHandler<2, Prog>(a & 0xFFFFFF);
}
template <bool Prog = false, u32 F = 0>
[[gnu::always_inline]] inline u32 Read32(u32 a) {
  if (a & 1) [[unlikely]] AddressError(a, F | (Prog ? kFaultProgram : 0));
  const u8* p = Page(Prog ? pM68kMap->pFetch : pM68kMap->pRead, a);
  if (p && (a & 0x3FFE) != 0x3FFE) [[likely]] return Swap(Load32(p + (a & 0x3FFE)));
  return ReadLongSlow<Prog>(a);
}

[[gnu::always_inline]] inline void Write8(u32 a, u32 v) {
  u8* p = Page(pM68kMap->pWrite, a);
  if (p) [[likely]] { p[(a & 0x3FFF) ^ 1] = u8(v); return; }
  pM68kMap->WriteByte(a & 0xFFFFFF, u8(v));
}
template <u32 F = 0>
[[gnu::always_inline]] inline void Write16(u32 a, u32 v) {
  if (a & 1) [[unlikely]] AddressError(a, F | kFaultWrite, v);
  u8* p = Page(pM68kMap->pWrite, a);
  if (p) [[likely]] { Store16(p + (a & 0x3FFE), u16(v)); return; }
  pM68kMap->WriteWord(a & 0xFFFFFF, u16(v));
}
template <u32 F = 0>
[[gnu::always_inline]] inline void Write32(u32 a, u32 v) {
  if (a & 1) [[unlikely]] AddressError(a, F | kFaultWrite, v);
  u8* p = Page(pM68kMap->pWrite, a);
  if (p && (a & 0x3FFE) != 0x3FFE) [[likely]] { Store32(p + (a & 0x3FFE), Swap(v)); return; }
  WriteLongSlow(a, v);
}

template <int S, bool Prog = false, u32 F = 0>
[[gnu::always_inline]] inline u32 Read(u32 a) {
  if constexpr (S == 1) return Read8<Prog>(a);
  else if constexpr (S == 2) return Read16<Prog, F>(a);
  else return Read32<Prog, F>(a);
}
template <int S, u32 F = 0>
[[gnu::always_inline]] inline void Write(u32 a, u32 v) {
  if constexpr (S == 1) Write8(a, v);
  else if constexpr (S == 2) Write16<F>(a, v);
  else Write32<F>(a, v);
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
// Thrown through the handlers when an address error or a halt ends an
// instruction part-way; the run loop catches it.
struct Abandoned {};
bool CheckIrq();              // takes a pending interrupt the mask admits
void Rebase(u32 a);           // PC = a with the fetch base and window for it

// A relative branch: PC = t; an odd t faults at its fetch.
template <u32 F>
inline void Branch(u32 t) {
  if (t & 1) [[unlikely]] AddressError(t, F | kFaultProgram);
  PC() = t & 0xFFFFFF;
}

// PC = a, new fetch base when the bank changes; an odd a faults at its fetch.
template <u32 F = Fault()>
inline void Jump(u32 a) {
  if (a & 1) [[unlikely]] AddressError(a, F | kFaultProgram);
  a &= 0xFFFFFF;
  PC() = a;
  if ((a >> 16) != M68kLive.nBank) Rebase(a);
}
u32 ProgramWord(u32 a);        // the word at a through the fetch table; 0 where unmapped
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
