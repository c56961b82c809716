// zilo_alu.h - the Z80's arithmetic and logic with its flags: the result
// tables (S, Z, bits 3 and 5, parity, INC, DEC, DAA) and the ALU operations
// that the execution core composes. Private to lib/cpu/z80/.
#pragma once
#include <bit>

#include "cpu/z80/zilo_mem.h"

namespace zilo {

enum : u8 {
  FC = 0x01, FN = 0x02, FP = 0x04, FX = 0x08, FH = 0x10, FY = 0x20, FZ = 0x40, FS = 0x80,
  FXY = FX | FY
};

constexpr bool EvenParity(unsigned v) { return (std::popcount(v & 0xFF) & 1) == 0; }

struct FlagTables {
  u8 sz[256];     // S, Z and bits 3 and 5 of a result
  u8 szp[256];    // the same with P/V set for even parity
  u8 inc[256];    // F after INC produced this result (C is merged in)
  u8 dec[256];    // F after DEC produced this result
  u16 daa[2048];  // A << 8 | F after DAA, indexed by N << 10 | H << 9 | C << 8 | A
};

constexpr FlagTables MakeFlagTables() {
  FlagTables t{};
  for (unsigned v = 0; v < 256; v++) {
    u8 sz = u8((v & (FS | FXY)) | (v == 0 ? FZ : 0));
    t.sz[v] = sz;
    t.szp[v] = u8(sz | (EvenParity(v) ? FP : 0));
    t.inc[v] = u8(sz | ((v & 0x0F) == 0 ? FH : 0) | (v == 0x80 ? FP : 0));
    t.dec[v] = u8(sz | FN | ((v & 0x0F) == 0x0F ? FH : 0) | (v == 0x7F ? FP : 0));
  }
  for (unsigned i = 0; i < 2048; i++) {
    unsigned a = i & 0xFF;
    bool c = i & 0x100, h = i & 0x200, n = i & 0x400;
    unsigned diff = (h || (a & 0x0F) > 9) ? 6 : 0;
    bool c2 = c || a > 0x99;
    if (c2) diff |= 0x60;
    unsigned r = (n ? a - diff : a + diff) & 0xFF;
    bool h2 = n ? (h && (a & 0x0F) < 6) : ((a & 0x0F) > 9);
    t.daa[i] = u16(r << 8 | t.szp[r] | (c2 ? FC : 0) | (h2 ? FH : 0) | (n ? FN : 0));
  }
  return t;
}

inline constexpr FlagTables kFlags = MakeFlagTables();

// ---- Arithmetic and logic ----

// alu[y]: ADD ADC SUB SBC AND XOR OR CP.
template <int y> [[gnu::always_inline]] inline void Alu(u8 v) {
  unsigned a = A();
  if constexpr (y == 0 || y == 1) {
    unsigned r = a + v + (y == 1 ? (F() & FC) : 0);
    F() = u8(kFlags.sz[r & 0xFF] | ((a ^ v ^ r) & FH) | (r >> 8) |
             (((a ^ ~unsigned(v)) & (a ^ r) & 0x80) >> 5));
    A() = u8(r);
  } else if constexpr (y == 2 || y == 3 || y == 7) {
    unsigned r = a - v - (y == 3 ? (F() & FC) : 0);
    // CP takes bits 3 and 5 from the operand, not the result.
    u8 szxy = y == 7 ? u8((kFlags.sz[r & 0xFF] & (FS | FZ)) | (v & FXY)) : kFlags.sz[r & 0xFF];
    F() = u8(szxy | FN | ((a ^ v ^ r) & FH) | ((r >> 8) & FC) | (((a ^ v) & (a ^ r) & 0x80) >> 5));
    if constexpr (y != 7) A() = u8(r);
  } else if constexpr (y == 4) {
    A() = u8(a & v);
    F() = kFlags.szp[A()] | FH;
  } else if constexpr (y == 5) {
    A() = u8(a ^ v);
    F() = kFlags.szp[A()];
  } else {
    A() = u8(a | v);
    F() = kFlags.szp[A()];
  }
}

// rot[y]: RLC RRC RL RR SLA SRA SLL SRL; sets F as the CB forms do.
template <int y> [[gnu::always_inline]] inline u8 Rot(u8 v) {
  unsigned c, r;
  if constexpr (y == 0) { c = v >> 7; r = v << 1 | c; }
  else if constexpr (y == 1) { c = v & 1; r = v >> 1 | c << 7; }
  else if constexpr (y == 2) { c = v >> 7; r = v << 1 | (F() & FC); }
  else if constexpr (y == 3) { c = v & 1; r = v >> 1 | (F() & FC) << 7; }
  else if constexpr (y == 4) { c = v >> 7; r = v << 1; }
  else if constexpr (y == 5) { c = v & 1; r = v >> 1 | (v & 0x80); }
  else if constexpr (y == 6) { c = v >> 7; r = v << 1 | 1; }
  else { c = v & 1; r = v >> 1; }
  r &= 0xFF;
  F() = u8(kFlags.szp[r] | c);
  return u8(r);
}

// BIT y: bits 3 and 5 come from nXY (the operand, or the address high byte).
template <int y> [[gnu::always_inline]] inline void Bit(u8 v, u8 nXY) {
  u8 f = (v & (1 << y)) ? (y == 7 ? FS : 0) : (FZ | FP);
  F() = u8((F() & FC) | FH | (nXY & FXY) | f);
}

// ADD HL,rr (and IX, IY): S, Z and P/V are kept.
[[gnu::always_inline]] inline void Add16(u16& hl, u16 v) {
  unsigned r = unsigned(hl) + v;
  F() = u8((F() & (FS | FZ | FP)) | (((hl ^ v ^ r) >> 8) & FH) | (r >> 16) | ((r >> 8) & FXY));
  hl = u16(r);
}

// ADC HL,rr and SBC HL,rr.
template <bool kSub> [[gnu::always_inline]] inline void AdcSbcHL(u16 v) {
  unsigned hl = Zilo.HL;
  unsigned c = F() & FC;
  unsigned r = kSub ? hl - v - c : hl + v + c;
  unsigned vflag = kSub ? (hl ^ v) & (hl ^ r) : (hl ^ ~unsigned(v)) & (hl ^ r);
  F() = u8(((r >> 8) & (FS | FXY)) | ((r & 0xFFFF) == 0 ? FZ : 0) | (((hl ^ v ^ r) >> 8) & FH) |
           ((r >> 16) & FC) | ((vflag & 0x8000) >> 13) | (kSub ? FN : 0));
  Zilo.HL = u16(r);
}

}  // namespace zilo
