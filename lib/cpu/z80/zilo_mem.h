// zilo_mem.h - memory and register access shared by the Z80 interface and
// its execution core. Private to lib/cpu/z80/.
#pragma once
#include <bit>
#include <cstring>

#include "cpu/z80/zilo.h"

static_assert(std::endian::native == std::endian::little,
              "the register block is accessed by byte offset");

namespace zilo {

// Byte offsets of the 8-bit registers in the block.
enum : int { kF = 0, kA = 1, kC = 2, kB = 3, kE = 4, kD = 5, kL = 6, kH = 7,
             kIXl = 8, kIXh = 9, kIYl = 10, kIYh = 11 };

inline u8& Reg8(int nOffset) { return reinterpret_cast<u8*>(&Zilo)[nOffset]; }
inline u8& A() { return Reg8(kA); }
inline u8& F() { return Reg8(kF); }

// R is counted in nRCount during a run and folded into the block (low 7 bits
// only) at the end of the run and before anything reads or writes Zilo.R.
extern u8 nRCount;
inline void IncR() { nRCount++; }
inline void SyncR() {
  Zilo.R = u8((Zilo.R & 0x80) | ((Zilo.R + nRCount) & 0x7F));
  nRCount = 0;
}

// The core runs a long run in slices (see CoreRun); nRest is the part of the
// run's budget beyond the current slice.
extern int nRest;

// Handlers see the whole register block and the run's true budget left, and
// may change both.
struct HandlerCall {
  HandlerCall() {
    SyncR();
    nZiloCyclesLeft += nRest;
  }
  ~HandlerCall() { nZiloCyclesLeft -= nRest; }
};

[[gnu::noinline]] inline u8 ReadSlow(u16 a) {
  HandlerCall call;
  return ZiloMem.ReadByte ? ZiloMem.ReadByte(a) : 0xFF;
}
[[gnu::noinline]] inline void WriteSlow(u16 a, u8 v) {
  HandlerCall call;
  if (ZiloMem.WriteByte) ZiloMem.WriteByte(a, v);
}

inline u8 Rd(u16 a) {
  uintptr_t e = ZiloMem.Page[ZILO_MAP_READ][a >> 8];
  if (e) [[likely]]
    return *reinterpret_cast<const u8*>(e + a);
  return ReadSlow(a);
}

inline void Wr(u16 a, u8 v) {
  uintptr_t e = ZiloMem.Page[ZILO_MAP_WRITE][a >> 8];
  if (e) [[likely]]
    *reinterpret_cast<u8*>(e + a) = v;
  else
    WriteSlow(a, v);
}

// Words: one host access when both bytes are in one mapped page (the word
// is little-endian in host memory as in the Z80's), else byte by byte.
inline u16 Rd16(u16 a) {
  uintptr_t e = ZiloMem.Page[ZILO_MAP_READ][a >> 8];
  if (e && (a & 0xFF) != 0xFF) [[likely]] {
    u16 v;
    std::memcpy(&v, reinterpret_cast<const u8*>(e + a), 2);
    return v;
  }
  return u16(Rd(a) | Rd(u16(a + 1)) << 8);
}

// High byte first, as the Z80 pushes.
inline void Push(u16 v) {
  u16 sp = u16(Zilo.SP - 2);
  Zilo.SP = sp;
  uintptr_t e = ZiloMem.Page[ZILO_MAP_WRITE][sp >> 8];
  if (e && (sp & 0xFF) != 0xFF) [[likely]] {
    std::memcpy(reinterpret_cast<u8*>(e + sp), &v, 2);
    return;
  }
  Wr(u16(sp + 1), u8(v >> 8));
  Wr(sp, u8(v));
}

inline u16 Pop() {
  u16 v = Rd16(Zilo.SP);
  Zilo.SP = u16(Zilo.SP + 2);
  return v;
}

// The byte at PC through the fetch table; PC advances.
inline u8 Fetch() {
  u16 pc = Zilo.PC;
  Zilo.PC = u16(pc + 1);
  uintptr_t e = ZiloMem.Page[ZILO_MAP_FETCH][pc >> 8];
  if (!e) [[unlikely]]
    return 0xFF;
  return *reinterpret_cast<const u8*>(e + pc);
}

// Operand words: one host access when both bytes are in one page, else byte
// by byte, each through its own page.
inline u16 Fetch16() {
  u16 pc = Zilo.PC;
  uintptr_t e = ZiloMem.Page[ZILO_MAP_FETCH][pc >> 8];
  if (e && (pc & 0xFF) != 0xFF) [[likely]] {
    Zilo.PC = u16(pc + 2);
    u16 v;
    std::memcpy(&v, reinterpret_cast<const u8*>(e + pc), 2);
    return v;
  }
  u8 lo = Fetch();
  return u16(lo | Fetch() << 8);
}

// A byte of the instruction stream without moving PC.
inline u8 Peek(u16 a) {
  uintptr_t e = ZiloMem.Page[ZILO_MAP_FETCH][a >> 8];
  return e ? *reinterpret_cast<const u8*>(e + a) : 0xFF;
}

// Halted: the opcode at PC is HALT. It is looked up where the processor
// fetches it, so the check never calls a read handler (whose reads of I/O
// addresses may have effects).
inline bool Halted() { return Peek(Zilo.PC) == 0x76; }

// Runs the core on nZiloCyclesLeft until it is spent.
void CoreRun();

}  // namespace zilo
