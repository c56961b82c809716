// m68k_ops.h - the 68000 instruction set: one template per operation,
// specialised by size and addressing mode. The handlers have internal
// linkage: m68k_table.cpp, which enters them in the dispatch table, is the
// only file that includes this one.
#pragma once
#include <utility>

#include "cpu/m68k/m68k_alu.h"

namespace m68k {

namespace {

inline u32 RegX(u32 op) { return (op >> 9) & 7; }
inline u32 RegY(u32 op) { return op & 7; }

// F: what an odd stack pointer's fault stacks; a pop that faults leaves A7
// as it was.
template <u32 F = Fault()>
[[gnu::always_inline]] inline void Push32(u32 v) {
  A(7) -= 4;
  Write32<F>(A(7), v);
}
template <u32 F = Fault()>
[[gnu::always_inline]] inline u32 Pop32() {
  const u32 a = A(7);
  CheckRead<4, F>(a);
  A(7) = a + 4;
  return Read32(a);
}
[[gnu::always_inline]] inline u32 Pop16() {
  const u32 a = A(7);
  CheckRead<2, Fault()>(a);
  A(7) = a + 2;
  return Read16(a);
}

// Raises the privilege violation before any extension word is read.
inline bool Privileged() {
  if (Supervisor()) [[likely]] return true;
  Exception(8, PC() - 2);
  return false;
}

void Illegal(u32) { Exception(4, PC() - 2); }
void LineA(u32) { Exception(10, PC() - 2); }
void LineF(u32) { Exception(11, PC() - 2); }

// --- Data movement -------------------------------------------------------------------

// MOVE and MOVEA by source mode (rows) and destination mode (columns Dn to
// xxx.L), byte and word, then long. A destination -(An) costs no more than
// (An); MOVE #imm,Dn is charged as a register move.
constexpr Cycles kMoveCycles[2][kModes][9] = {{
    {     4,  4,  8,  8,  8, 12, 14, 12, 16},  // Dn
    {     4,  4,  8,  8,  8, 12, 14, 12, 16},  // An
    {     8,  8, 12, 12, 12, 16, 18, 16, 20},  // (An)
    {     8,  8, 12, 12, 12, 16, 18, 16, 20},  // (An)+
    {    10, 10, 14, 14, 14, 18, 20, 18, 22},  // -(An)
    {    12, 12, 16, 16, 16, 20, 22, 20, 24},  // d16(An)
    {    14, 14, 18, 18, 18, 22, 24, 22, 26},  // d8(An,Xn)
    {    12, 12, 16, 16, 16, 20, 22, 20, 24},  // xxx.W
    {    16, 16, 20, 20, 20, 24, 26, 24, 28},  // xxx.L
    {    12, 12, 16, 16, 16, 20, 22, 20, 24},  // d16(PC)
    {    14, 14, 18, 18, 18, 22, 24, 22, 26},  // d8(PC,Xn)
    {Off(4),  8, 12, 12, 12, 16, 18, 16, 20},  // #imm
}, {
    {     4,  4, 12, 12, 12, 16, 18, 16, 20},  // Dn
    {     4,  4, 12, 12, 12, 16, 18, 16, 20},  // An
    {    12, 12, 20, 20, 20, 24, 26, 24, 28},  // (An)
    {    12, 12, 20, 20, 20, 24, 26, 24, 28},  // (An)+
    {    14, 14, 22, 22, 22, 26, 28, 26, 30},  // -(An)
    {    16, 16, 24, 24, 24, 28, 30, 28, 32},  // d16(An)
    {    18, 18, 26, 26, 26, 30, 32, 30, 34},  // d8(An,Xn)
    {    16, 16, 24, 24, 24, 28, 30, 28, 32},  // xxx.W
    {    20, 20, 28, 28, 28, 32, 34, 32, 36},  // xxx.L
    {    16, 16, 24, 24, 24, 28, 30, 28, 32},  // d16(PC)
    {    18, 18, 26, 26, 26, 30, 32, 30, 34},  // d8(PC,Xn)
    {Off(4), 12, 20, 20, 20, 24, 26, 24, 28},  // #imm
}};
template <int S, int Src, int Dst>
constexpr Cycles kMoveTime = kMoveCycles[S == 4][Src][Dst];

// What a MOVE's write at an odd address stacks. Past a destination without
// extension words the chip has fetched the next word (for -(An) into the
// instruction register too, and spending its cycles); from memory to an
// absolute long address it writes before fetching the address's second word;
// a long's flags are only part-way set by then, depending on where the source
// and destination are (from a register to xxx.W: N and Z of the long, V and C
// cleared, as for xxx.L).
template <int S, int Src, int Dst>
constexpr u32 kMoveFault = [] {
  constexpr bool kShort = Dst == Ai || Dst == Pi || Dst == Pd;
  constexpr bool kMemSrc = Src != Dn && Src != An && Src != Imm;
  constexpr bool kEarly = kMemSrc && Dst == Al;
  constexpr u32 kFlags = S != 4 ? kFlagsLow
                         : kMemSrc ? (Dst == Ai || Dst == Pi || Dst == Al ? kFlagsLow : kFlagsAll)
                         : Dst == Ai || Dst == Pi ? 0u
                         : Dst == Di || Dst == Ix ? kFlagsNZ
                                                  : kFlagsAll;
  constexpr int kCycles =
      kEaCycles<Src, S> + (Dst == Pd || kEarly ? 4 : kEaCycles<Dst, S> - (S == 4 ? 8 : 4));
  constexpr u32 kWords = Words(ExtWords(Src, S) + ExtWords(Dst, S));
  return Fault(kShort ? 2 : kEarly ? -2 : 0, kCycles, kWords | kFlags | (Dst == Pd && S == 2 ? kNextIr : 0));
}();

// The write is tested before the flags and An change: (An)+ steps An, and a
// long through -(An) (stored low word first) moves it, only when it can be made.
template <int S, int Src, int Dst>
inline void MoveWrite(u32 r, u32 v) {
  constexpr u32 F = kMoveFault<S, Src, Dst>;
  constexpr bool kLongDown = Dst == Pd && S == 4;
  const u32 a = Dst == Pi ? A(r) : kLongDown ? A(r) - 4 : EaAddress<Dst, S>(r);
  CheckWrite<S, F | (kLongDown ? kLowWordFirst : 0)>(a, v);
  if constexpr (Dst == Pi) A(r) = a + AddressStep<S>(r);
  else if constexpr (kLongDown) A(r) = a;
  Logic<S>(v);
  Write<S>(a, v);
}

template <int S, int Src, int Dst>
void Move(u32 op) {
  const u32 v = EaRead<Src, S>(RegY(op));
  const u32 r = RegX(op);
  if constexpr (Dst == Dn) {
    Logic<S>(v);
    SetD<S>(r, v);
  } else {
    MoveWrite<S, Src, Dst>(r, v);
  }
  Charge(kMoveTime<S, Src, Dst>);
}

template <int S, int Src>
void Movea(u32 op) {
  A(RegX(op)) = u32(SignExtend<S>(EaRead<Src, S>(RegY(op))));
  Charge(kMoveTime<S, Src, An>);
}

// The register-only moves and exchanges: one count each.
constexpr Cycles kMoveqCycles = 4, kSwapCycles = 4, kExtSignCycles = 4, kExgCycles = 6;

void Moveq(u32 op) {
  const u32 v = u32(s32(s8(op)));
  D(RegX(op)) = v;
  Logic<4>(v);
  Charge(kMoveqCycles);
}

// LEA by mode: (An), d16(An) and xxx.L charge more than the chip takes.
constexpr Cycles kLeaCycles[kModes] = {0, 0, Off(12), 0, 0, Off(20), 12, 8, Off(24), 8, 12, 0};

template <int M>
void Lea(u32 op) {
  A(RegX(op)) = EaAddress<M, 4>(RegY(op));
  Charge(kLeaCycles[M]);
}

template <int M>
void Pea(u32 op) {
  const u32 a = EaAddress<M, 4>(RegY(op));
  Push32<Fault(0, 0, Words(ExtWords(M, 4)))>(a);
  constexpr int kCycles[kModes] = {0, 0, 12, 0, 0, 16, 20, 16, 20, 16, 20, 0};
  Charge(kCycles[M]);
}

void Swap(u32 op) {
  const u32 v = D(RegY(op));
  D(RegY(op)) = Logic<4>((v << 16) | (v >> 16));
  Charge(kSwapCycles);
}

template <int S>
void Ext(u32 op) {
  const u32 r = RegY(op);
  if constexpr (S == 2) SetD<2>(r, Logic<2>(u32(s32(s8(D(r))))));
  else D(r) = Logic<4>(u32(s32(s16(D(r)))));
  Charge(kExtSignCycles);
}

// EXG: the opmode (bits 7-3) picks data/data, address/address or data/address.
template <int Kind>
void Exg(u32 op) {
  u32& x = Kind == 1 ? A(RegX(op)) : D(RegX(op));
  u32& y = Kind == 0 ? D(RegY(op)) : A(RegY(op));
  std::swap(x, y);
  Charge(kExgCycles);
}

// Register list transfers; -(An) lists are in reverse order (bit 0 is A7).
// At an odd address the first transfer faults, stacking the next word; a long
// list to -(An) is stored low word first.
template <bool ToMem, int S, int M>
void Movem(u32 op) {
  constexpr u32 F = Fault(2, 4 + (M == Pd || M == Pi ? 0 : kEaCycles<M, 2> - 4), Words(1 + ExtWords(M, S)));
  const u32 mask = Fetch16();
  const u32 r = RegY(op);
  int n = 0;
  if constexpr (ToMem && M == Pd) {
    u32 a = A(r);
    for (int i = 0; i < 16; i++) {
      if (mask & (1u << i)) {
        a -= S;
        Write<S, F | (S == 4 ? kLowWordFirst : 0)>(a, M68kLive.nReg[15 - i]);
        n++;
      }
    }
    A(r) = a;
  } else {
    u32 a = M == Pi ? A(r) : EaAddress<M, S>(r);
    for (int i = 0; i < 16; i++) {
      if (!(mask & (1u << i))) continue;
      if constexpr (ToMem) Write<S, F>(a, M68kLive.nReg[i]);
      else M68kLive.nReg[i] = u32(SignExtend<S>(Read<S, IsProgram(M), F>(a)));
      a += S;
      n++;
    }
    if constexpr (M == Pi) A(r) = a;
  }
  constexpr int kToMem[kModes] = {0, 0, 8, 0, 8, 12, 14, 12, 16, 0, 0, 0};
  constexpr int kToReg[kModes] = {0, 0, 12, 12, 0, 16, 18, 16, 20, 16, 18, 0};
  constexpr int kEach[2] = {4, 8};  // every register moved, word and long
  Charge((ToMem ? kToMem[M] : kToReg[M]) + n * kEach[S == 4]);
}

// MOVEP: alternate bytes at d16(Ay); the opmode is bits 7-6.
template <int Kind>
void Movep(u32 op) {
  const u32 a = A(RegY(op)) + u32(s32(s16(Fetch16())));
  const u32 r = RegX(op);
  if constexpr (Kind == 0) SetD<2>(r, Read8(a) << 8 | Read8(a + 2));
  else if constexpr (Kind == 1) D(r) = Read8(a) << 24 | Read8(a + 2) << 16 | Read8(a + 4) << 8 | Read8(a + 6);
  else {
    const u32 v = D(r);
    if constexpr (Kind == 3) {
      Write8(a, v >> 24);
      Write8(a + 2, v >> 16);
      Write8(a + 4, v >> 8);
      Write8(a + 6, v);
    } else {
      Write8(a, v >> 8);
      Write8(a + 2, v);
    }
  }
  constexpr Cycles kCycles[2] = {16, 24};  // word, long
  Charge(kCycles[Kind & 1]);
}

// --- Arithmetic and logic --------------------------------------------------------------

enum Alu : int { kAdd, kSub, kAnd, kOr, kEor, kCmp };

template <int O, int S>
inline u32 AluOp(u32 s, u32 d) {
  if constexpr (O == kAdd) return Add<S>(s, d);
  else if constexpr (O == kSub) return Sub<S>(s, d);
  else if constexpr (O == kAnd) return Logic<S>(s & d);
  else if constexpr (O == kOr) return Logic<S>(s | d);
  else if constexpr (O == kEor) return Logic<S>(s ^ d);
  else {
    Cmp<S>(s, d);
    return d;
  }
}

// <ea>,Dn: SUB, AND and OR; ADD, whose .W #imm,Dn is charged as a register
// operand, 4 less than the chip takes; CMP.
constexpr ModeSize kAluToDCycles = {
    {4, 0,  8,  8, 10, 12, 14, 12, 16, 12, 14,  8},  // byte
    {4, 4,  8,  8, 10, 12, 14, 12, 16, 12, 14,  8},  // word
    {8, 8, 14, 14, 16, 18, 20, 18, 22, 18, 20, 16},  // long
};
constexpr ModeSize kAddToDCycles = {
    {4, 0,  8,  8, 10, 12, 14, 12, 16, 12, 14,      8},  // byte
    {4, 4,  8,  8, 10, 12, 14, 12, 16, 12, 14, Off(4)},  // word
    {8, 8, 14, 14, 16, 18, 20, 18, 22, 18, 20,     16},  // long
};
constexpr ModeSize kCmpToDCycles = {
    {4, 0,  8,  8, 10, 12, 14, 12, 16, 12, 14,  8},  // byte
    {4, 4,  8,  8, 10, 12, 14, 12, 16, 12, 14,  8},  // word
    {6, 6, 14, 14, 16, 18, 20, 18, 22, 18, 20, 14},  // long
};
template <int O>
constexpr const ModeSize& kAluToDTimes = O == kAdd ? kAddToDCycles : O == kCmp ? kCmpToDCycles : kAluToDCycles;

template <int O, int S, int M>
void AluToD(u32 op) {
  const u32 s = EaRead<M, S>(RegY(op));
  const u32 r = RegX(op);
  const u32 res = AluOp<O, S>(s, D(r) & Size<S>::kMask);
  if constexpr (O != kCmp) SetD<S>(r, res);
  Charge(At<S, M>(kAluToDTimes<O>));
}

// Dn,<ea> (EOR also to a data register)
constexpr ModeSize kAluToEaCycles = {
    {4, 0, 12, 12, 14, 16, 18, 16, 20, 0, 0, 0},  // byte
    {4, 0, 12, 12, 14, 16, 18, 16, 20, 0, 0, 0},  // word
    {8, 0, 20, 20, 22, 24, 26, 24, 28, 0, 0, 0},  // long
};

template <int O, int S, int M>
void AluToEa(u32 op) {
  const u32 s = D(RegX(op)) & Size<S>::kMask;
  Operand<M, S> o(RegY(op));
  o.Set(AluOp<O, S>(s, o.Get()));
  Charge(At<S, M>(kAluToEaCycles));
}

// ADDA, SUBA, CMPA: the source is sign-extended, the whole An is used.
constexpr ModeSize kAddaCycles = {
    {0, 0,  0,  0,  0,  0,  0,  0,  0,  0,  0,  0},  // byte
    {8, 8, 12, 12, 14, 16, 18, 16, 20, 16, 18, 12},  // word
    {8, 8, 14, 14, 16, 18, 20, 18, 22, 18, 20, 16},  // long
};
constexpr ModeSize kCmpaCycles = {
    {0, 0,  0,  0,  0,  0,  0,  0,  0,  0,  0,  0},  // byte
    {6, 6, 10, 10, 12, 14, 16, 14, 18, 14, 16, 10},  // word
    {6, 6, 14, 14, 16, 18, 20, 18, 22, 18, 20, 14},  // long
};

template <int O, int S, int M>
void AluToA(u32 op) {
  const u32 s = u32(SignExtend<S>(EaRead<M, S>(RegY(op))));
  u32& a = A(RegX(op));
  if constexpr (O == kCmp) {
    Cmp<4>(s, a);
    Charge(At<S, M>(kCmpaCycles));
  } else {
    a = O == kAdd ? a + s : a - s;
    Charge(At<S, M>(kAddaCycles));
  }
}

// ORI, ANDI, SUBI, ADDI, EORI, CMPI
constexpr ModeSize kAluImmCycles = {
    { 8, 0, 16, 16, 18, 20, 22, 20, 24, 0, 0, 0},  // byte
    { 8, 0, 16, 16, 18, 20, 22, 20, 24, 0, 0, 0},  // word
    {16, 0, 28, 28, 30, 32, 34, 32, 36, 0, 0, 0},  // long
};
constexpr ModeSize kCmpImmCycles = {
    { 8, 0, 12, 12, 14, 16, 18, 16, 20, 0, 0, 0},  // byte
    { 8, 0, 12, 12, 14, 16, 18, 16, 20, 0, 0, 0},  // word
    {14, 0, 20, 20, 22, 24, 26, 24, 28, 0, 0, 0},  // long
};

template <int O, int S, int M>
void AluImm(u32 op) {
  const u32 s = FetchImm<S>();
  Operand<M, S, kAfterImm<S>> o(RegY(op));
  const u32 res = AluOp<O, S>(s, o.Get());
  if constexpr (O != kCmp) o.Set(res);
  Charge(At<S, M>(O == kCmp ? kCmpImmCycles : kAluImmCycles));
}

// ADDQ, SUBQ: data 1 to 8; to An always long and without flags.
constexpr ModeSize kQuickCycles = {
    {4, 0, 12, 12, 14, 16, 18, 16, 20, 0, 0, 0},  // byte
    {4, 8, 12, 12, 14, 16, 18, 16, 20, 0, 0, 0},  // word
    {8, 8, 20, 20, 22, 24, 26, 24, 28, 0, 0, 0},  // long
};

template <int O, int S, int M>
void AluQuick(u32 op) {
  const u32 q = ((RegX(op) - 1) & 7) + 1;
  if constexpr (M == An) {
    u32& a = A(RegY(op));
    a = O == kAdd ? a + q : a - q;
  } else {
    Operand<M, S> o(RegY(op));
    o.Set(AluOp<O, S>(q, o.Get()));
  }
  Charge(At<S, M>(kQuickCycles));
}

// ADDX, SUBX, ABCD, SBCD: Dy,Dx or -(Ay),-(Ax).
enum Ext : int { kAddX, kSubX, kAbcd, kSbcd };

template <int O, int S>
inline u32 ExtOp(u32 s, u32 d) {
  if constexpr (O == kAddX) return AddX<S>(s, d);
  else if constexpr (O == kSubX) return SubX<S>(s, d);
  else if constexpr (O == kAbcd) return Abcd(s, d);
  else return Sbcd(s, d);
}

// Their -(An) operands: a word read steps An first; a long is read low word
// first and moves An once it is read. A fault stacks the next word.
template <int S, u32 F>
inline u32 ReadDown(u32 r, u32& a) {
  if constexpr (S == 4) {
    a = A(r) - 4;
    CheckRead<4, F | kLowWordFirst>(a);
    A(r) = a;
    return Read32(a);
  } else {
    a = EaAddress<Pd, S>(r);
    return Read<S, false, F>(a);
  }
}

// Dy,Dx then -(Ay),-(Ax), by size; ABCD and SBCD take 6 and 18.
constexpr Cycles kExtCycles[2][3] = {{4, 4, 8}, {18, 18, 30}};

template <int O, int S, bool Mem>
void ExtArith(u32 op) {
  constexpr bool kBcd = O == kAbcd || O == kSbcd;
  constexpr Cycles kCycles = kBcd ? (Mem ? 18 : 6) : kExtCycles[Mem][S == 4 ? 2 : S - 1];
  if constexpr (Mem) {
    u32 as, a;
    const u32 s = ReadDown<S, Fault(2, 2)>(RegY(op), as);
    const u32 d = ReadDown<S, Fault(2, S == 4 ? 10 : 6)>(RegX(op), a);
    Write<S>(a, ExtOp<O, S>(s, d));
  } else {
    const u32 r = RegX(op);
    SetD<S>(r, ExtOp<O, S>(D(RegY(op)) & Size<S>::kMask, D(r) & Size<S>::kMask));
  }
  Charge(kCycles);
}

// When a read faults the chip has stepped Ay by a word, and Ax not at all; it
// stacks the next word.
template <int S>
void Cmpm(u32 op) {
  const u32 ry = RegY(op), rx = RegX(op);
  const u32 as = A(ry);
  A(ry) += S == 4 ? 2 : AddressStep<S>(ry);
  const u32 s = Read<S, false, Fault(2)>(as);
  if constexpr (S == 4) A(ry) += 2;
  const u32 d = Read<S, false, Fault(2, S == 4 ? 8 : 4)>(A(rx));
  A(rx) += AddressStep<S>(rx);
  Cmp<S>(s, d);
  constexpr Cycles kCmpmCycles[2] = {12, 20};  // byte and word, long
  Charge(kCmpmCycles[S == 4]);
}

// NEGX, CLR, NEG, NOT
enum Unary : int { kNegX, kClr, kNeg, kNot };

constexpr ModeSize kUnaryCycles = {
    {4, 0, 12, 12, 14, 16, 18, 16, 20, 0, 0, 0},  // byte
    {4, 0, 12, 12, 14, 16, 18, 16, 20, 0, 0, 0},  // word
    {6, 0, 20, 20, 22, 24, 26, 24, 28, 0, 0, 0},  // long
};

template <int O, int S, int M>
void UnaryOp(u32 op) {
  Operand<M, S> o(RegY(op));
  const u32 d = o.Get();
  if constexpr (O == kNegX) o.Set(SubX<S>(d, 0));
  else if constexpr (O == kClr) o.Set(Logic<S>(0));
  else if constexpr (O == kNeg) o.Set(Sub<S>(d, 0));
  else o.Set(Logic<S>(~d));
  Charge(At<S, M>(kUnaryCycles));
}

template <int M>
void Nbcd(u32 op) {
  Operand<M, 1> o(RegY(op));
  o.Set(Sbcd(o.Get(), 0));
  constexpr Cycles kCycles[kModes] = {6, 0, 12, 12, 14, 16, 18, 16, 20, 0, 0, 0};
  Charge(kCycles[M]);
}

constexpr ModeSize kTstCycles = {
    {4, 0,  8,  8, 10, 12, 14, 12, 16, 0, 0, 0},  // byte
    {4, 0,  8,  8, 10, 12, 14, 12, 16, 0, 0, 0},  // word
    {4, 0, 12, 12, 14, 16, 18, 16, 20, 0, 0, 0},  // long
};

template <int S, int M>
void Tst(u32 op) {
  Logic<S>(EaRead<M, S>(RegY(op)));
  Charge(At<S, M>(kTstCycles));
}

// TAS by mode: memory operands take the reference's count, 4 more than the
// chip's read-modify-write cycle.
constexpr Cycles kTasCycles[kModes] = {4, 0, Off(18), Off(18), Off(20), Off(22), Off(24), Off(22), Off(26), 0, 0, 0};

template <int M>
void Tas(u32 op) {
  Operand<M, 1> o(RegY(op));
  const u32 v = Logic<1>(o.Get());
  o.Set(v | 0x80);
  Charge(kTasCycles[M]);
}

// MULU, MULS by mode: a flat 70 plus the addressing time, where the chip's
// count depends on the source's bits.
constexpr Cycles kMulCycles[kModes] = {Off(70), 0,       Off(74), Off(74), Off(76), Off(78),
                                       Off(80), Off(78), Off(82), Off(78), Off(80), Off(74)};

template <bool Signed, int M>
void Mul(u32 op) {
  const u32 s = EaRead<M, 2>(RegY(op));
  u32& d = D(RegX(op));
  d = Signed ? u32(s32(s16(s)) * s32(s16(d))) : s * (d & 0xFFFF);
  Logic<4>(d);
  Charge(kMulCycles[M]);
}

// DIVU, DIVS by mode: flat counts charged before dividing (the chip's depend
// on the operands); a division by zero is cut back to 38 before the trap.
constexpr Cycles kDivCycles[2][kModes] = {
    {Off(133), 0, Off(137), Off(137), Off(139), Off(141), Off(143), Off(141), Off(145), Off(141), Off(143), Off(137)},
    {Off(150), 0, Off(154), Off(154), Off(156), Off(158), Off(160), Off(158), Off(162), Off(158), Off(160), Off(154)},
};

// Division by zero: the trap's entry takes this many cycles with the operand's
// fetch in place of the division's own count.
constexpr int kDivZeroCycles = 38;

template <bool Signed, int M>
void Div(u32 op) {
  const u32 s = EaRead<M, 2>(RegY(op));
  constexpr Cycles kCycles = kDivCycles[Signed][M];
  Charge(kCycles);
  u32& d = D(RegX(op));
  core.nC = 0;
  if (s == 0) {
    Charge(kDivZeroCycles + kEaCycles<M, 2> - kCycles.n);
    core.nN = core.nV = 0;
    core.nZ = 1;
    Exception(5, PC());
    return;
  }
  if constexpr (Signed) {
    const s64 q = s64(s32(d)) / s16(s);
    const s64 rem = s64(s32(d)) % s16(s);
    if (q < -0x8000 || q > 0x7FFF) {
      core.nV = 1;
      core.nN = 1;
      core.nZ = 1;
      return;
    }
    d = u32(rem) << 16 | (u32(q) & 0xFFFF);
  } else {
    const u32 q = d / s;
    if (q > 0xFFFF) {
      core.nV = 1;
      core.nN = 1;
      core.nZ = 1;
      return;
    }
    d = (d % s) << 16 | q;
  }
  SetNZ<2>(d);
  core.nV = 0;
}

template <int M>
void Chk(u32 op) {
  const s32 bound = s16(EaRead<M, 2>(RegY(op)));
  const s32 v = s16(D(RegX(op)));
  constexpr Cycles kCycles[kModes] = {10, 0, 14, 14, 16, 18, 20, 18, 22, 18, 20, 14};
  Charge(kCycles[M]);
  core.nZ = v;
  core.nN = core.nV = core.nC = 0;
  if (v < 0) {
    core.nN = 1;
    Exception(6, PC());
  } else if (v > bound) {
    core.nN = 0;
    Exception(6, PC());
  }
}

// --- Shifts and rotates ------------------------------------------------------------------

enum Shift : int { kAs, kLs, kRox, kRo };

template <int T, bool Left, int S>
inline u32 ShiftOp(u32 v, u32 n) {
  constexpr u32 kBits = Size<S>::kBits;
  constexpr u32 kMask = Size<S>::kMask;
  u32 res = v;
  core.nV = 0;
  if constexpr (T == kRox) {
    u32 x = core.nX;
    for (u32 i = n % (kBits + 1); i > 0; i--) {
      if constexpr (Left) {
        const u32 out = (res >> (kBits - 1)) & 1;
        res = ((res << 1) | x) & kMask;
        x = out;
      } else {
        const u32 out = res & 1;
        res = (res >> 1) | (x << (kBits - 1));
        x = out;
      }
    }
    core.nX = core.nC = x;
  } else if (n == 0) {
    core.nC = 0;
  } else if constexpr (T == kRo) {
    const u32 k = n % kBits;
    if constexpr (Left) res = k ? ((v << k) | (v >> (kBits - k))) & kMask : v;
    else res = k ? ((v >> k) | (v << (kBits - k))) & kMask : v;
    core.nC = Left ? res & 1 : (res >> (kBits - 1)) & 1;
  } else if constexpr (Left) {
    const u64 wide = u64(v) << n;
    res = u32(wide) & kMask;
    core.nC = u32(wide >> kBits) & 1;
    if constexpr (T == kAs) {
      // V: the sign bit changed at some step, i.e. the top n + 1 bits differ.
      if (n >= kBits) core.nV = v != 0;
      else {
        const u32 top = u32((u64(kMask) >> (kBits - 1 - n)) << (kBits - 1 - n)) & kMask;
        core.nV = (v & top) != 0 && (v & top) != top;
      }
    }
    core.nX = core.nC;
  } else {
    // Right shifts of the value widened to 64 bits (sign-extended for ASR).
    const s64 wide = T == kAs ? s64(SignExtend<S>(v)) : s64(v);
    res = u32(wide >> n) & kMask;
    core.nC = u32(wide >> (n - 1)) & 1;
    core.nX = core.nC;
  }
  SetNZ<S>(res);
  return res;
}

template <int T, bool Left, int S, bool RegCount>
void ShiftReg(u32 op) {
  const u32 c = RegX(op);
  const u32 n = RegCount ? D(c) & 63 : ((c - 1) & 7) + 1;
  const u32 r = RegY(op);
  SetD<S>(r, ShiftOp<T, Left, S>(D(r) & Size<S>::kMask, n));
  constexpr int kCycles = S == 4 ? 8 : 6, kEach = 2;  // byte and word 6, long 8; every bit shifted 2
  Charge(kCycles + kEach * int(n));
}

template <int T, bool Left, int M>
void ShiftMem(u32 op) {
  Operand<M, 2> o(RegY(op));
  o.Set(ShiftOp<T, Left, 2>(o.Get(), 1));
  constexpr Cycles kCycles[kModes] = {0, 0, 12, 12, 14, 16, 18, 16, 20, 0, 0, 0};
  Charge(kCycles[M]);
}

// --- Bit operations -------------------------------------------------------------------------

enum Bit : int { kBtst, kBchg, kBclr, kBset };

// By operation and mode, for a bit number in a data register; a static bit
// number takes 4 more, and BCHG, BCLR, BSET of register bits 16-31 2 more.
constexpr Cycles kBitCycles[4][kModes] = {
    {6, 0,  8,  8, 10, 12, 14, 12, 16, 12, 14, 10},  // BTST
    {6, 0, 12, 12, 14, 16, 18, 16, 20,  0,  0,  0},  // BCHG
    {8, 0, 12, 12, 14, 16, 18, 16, 20,  0,  0,  0},  // BCLR
    {6, 0, 12, 12, 14, 16, 18, 16, 20,  0,  0,  0},  // BSET
};

// A bit number given as an immediate word, and a register bit above 15
// changed, cost this much more.
constexpr int kBitImmExtra = 4, kBitHighExtra = 2;

template <int B, bool Dynamic, int M>
void BitOp(u32 op) {
  u32 n = Dynamic ? D(RegX(op)) : Fetch16();
  if constexpr (M == Dn) {
    n &= 31;
    u32& d = D(RegY(op));
    core.nZ = (d >> n) & 1;
    if constexpr (B == kBchg) d ^= 1u << n;
    else if constexpr (B == kBclr) d &= ~(1u << n);
    else if constexpr (B == kBset) d |= 1u << n;
    if (B != kBtst && n >= 16) Charge(kBitHighExtra);
  } else if constexpr (M == Imm) {
    core.nZ = (FetchImm<1>() >> (n & 7)) & 1;
  } else {
    n &= 7;
    Operand<M, 1> o(RegY(op));
    const u32 v = o.Get();
    core.nZ = (v >> n) & 1;
    if constexpr (B == kBchg) o.Set(v ^ (1u << n));
    else if constexpr (B == kBclr) o.Set(v & ~(1u << n));
    else if constexpr (B == kBset) o.Set(v | (1u << n));
  }
  Charge(kBitCycles[B][M].n + (Dynamic ? 0 : kBitImmExtra));
}

// --- Program flow -------------------------------------------------------------------------

// A taken branch to an odd address faults at the target's fetch, after the
// branch's 2 internal cycles, stacking the address past the opcode word
// (the live one less the displacement's words).
template <int N>
constexpr u32 kBranchFault = Fault(-2 * N, 2, Words(N));

// Bcc by displacement width (8, 16, 32 bits): not taken, taken.
constexpr Cycles kBccCycles[3][2] = {{8, 10}, {12, 10}, {12, 10}};

template <int Cc>
void Bcc8(u32 op) {
  if (Cond(Cc)) {
    Branch<kBranchFault<0>>(PC() + u32(s32(s8(op))));
    Charge(kBccCycles[0][1]);
  } else {
    Charge(kBccCycles[0][0]);
  }
}

template <int Cc>
void Bcc16(u32) {
  const u32 base = PC();
  const u32 disp = u32(s32(s16(Fetch16())));
  if (Cond(Cc)) {
    Branch<kBranchFault<1>>(base + disp);
    Charge(kBccCycles[1][1]);
  } else {
    Charge(kBccCycles[1][0]);
  }
}

// Displacement 0xFF: a 32-bit displacement from the 68020 on, illegal before.
template <int Cc>
void Bcc32(u32 op) {
  if (M68kLive.nCpuType < 2) return Illegal(op);
  const u32 base = PC();
  const u32 disp = Fetch32();
  if (Cond(Cc)) {
    Branch<kBranchFault<2>>(base + disp);
    Charge(kBccCycles[2][1]);
  } else {
    Charge(kBccCycles[2][0]);
  }
}

template <int Width>
void Bsr(u32 op) {
  if (Width == 4 && M68kLive.nCpuType < 2) return Illegal(op);
  const u32 base = PC();
  u32 disp = u32(s32(s8(op)));
  if constexpr (Width == 2) disp = u32(s32(s16(Fetch16())));
  else if constexpr (Width == 4) disp = Fetch32();
  constexpr u32 kWords = Words(Width == 1 ? 0 : Width / 2);
  Push32<Fault(0, 2, kWords)>(PC());
  Branch<Fault(0, 10, kFromTarget | kWords)>(base + disp);  // the fault stacks the target
  constexpr Cycles kBsrCycles = 18;
  Charge(kBsrCycles);
}

// DBcc: the condition true, the branch back taken, the count run out.
constexpr Cycles kDbccTrueCycles = 12, kDbccLoopCycles = 10, kDbccOutCycles = 14;

template <int Cc>
void Dbcc(u32 op) {
  const u32 base = PC();
  const u32 disp = u32(s32(s16(Fetch16())));
  if (Cond(Cc)) {
    Charge(kDbccTrueCycles);
    return;
  }
  u32& d = D(RegY(op));
  const u32 w = (d - 1) & 0xFFFF;
  if (w != 0xFFFF) Branch<Fault(0, 2, Words(1))>(base + disp);  // a fault leaves Dn as it was
  d = (d & 0xFFFF0000) | w;
  Charge(w == 0xFFFF ? kDbccOutCycles : kDbccLoopCycles);
}

template <int Cc, int M>
void Scc(u32 op) {
  const bool t = Cond(Cc);
  if constexpr (M == Dn) {
    SetD<1>(RegY(op), t ? 0xFF : 0);
    constexpr int kToDn[2] = {4, 6};  // false, true
    Charge(t ? kToDn[1] : kToDn[0]);
  } else {
    Write8(EaAddress<M, 1>(RegY(op)), t ? 0xFF : 0);
    constexpr Cycles kCycles[kModes] = {0, 0, 12, 12, 14, 16, 18, 16, 20, 0, 0, 0};
    Charge(kCycles[M]);
  }
}

// JMP and JSR by mode: (An) and xxx.L charge more than the chip takes.
constexpr Cycles kJmpCycles[kModes] = {0, 0, Off(16), 0, 0, 10, 14, 10, Off(26), 10, 14, 0};
constexpr Cycles kJsrCycles[kModes] = {0, 0, Off(24), 0, 0, 18, 22, 18, Off(34), 18, 22, 0};
// What the chip has spent of either before the target's fetch.
constexpr int kJumpEaCycles[kModes] = {0, 0, 0, 0, 0, 2, 6, 2, 4, 2, 6, 0};

// An odd JMP target stacks the address past the opcode word.
template <int M>
void Jmp(u32 op) {
  constexpr int kWords = ExtWords(M, 4);
  Jump<Fault(-2 * kWords, kJumpEaCycles[M], Words(kWords))>(EaAddress<M, 4>(RegY(op)));
  Charge(kJmpCycles[M]);
}

template <int M>
void Jsr(u32 op) {
  constexpr u32 kWords = Words(ExtWords(M, 4));
  const u32 a = EaAddress<M, 4>(RegY(op));
  CheckRead<4, Fault(0, kJumpEaCycles[M], kWords | kFaultProgram)>(a);  // an odd target faults before the push
  Push32<Fault(0, kJumpEaCycles[M], kWords)>(PC());
  Jump(a);
  Charge(kJsrCycles[M]);
}

// The returns: an odd address popped faults at its fetch, after the pops.
// The returns, TRAPV (not trapping), LINK and UNLK.
constexpr Cycles kRtsCycles = 16, kRtrCycles = 20, kRteCycles = 20, kRtdCycles = 16, kTrapvCycles = 4,
                 kLinkCycles = 16, kUnlkCycles = 12;

void Rts(u32) {
  Jump<Fault(0, 8)>(Pop32());
  Charge(kRtsCycles);
}

void Rtr(u32) {
  SetCcr(Pop16());
  Jump<Fault(0, 12)>(Pop32());
  Charge(kRtrCycles);
}

void Rte(u32) {
  if (!Privileged()) return;
  const u32 sr = Pop16();
  const u32 pc = Pop32();
  SetSr(sr);
  Jump<Fault(0, 12)>(pc);
  Charge(kRteCycles);
  CheckIrq();
}

// 68010: RTD #d16 returns and frees d16 more bytes of stack.
void Rtd(u32 op) {
  if (M68kLive.nCpuType < 1) return Illegal(op);
  const u32 disp = u32(s32(s16(Fetch16())));
  const u32 pc = Pop32();
  A(7) += disp;
  Jump<Fault(0, 8, Words(1))>(pc);
  Charge(kRtdCycles);
}

void Trap(u32 op) { Exception(32 + (op & 15), PC()); }

void Trapv(u32) {
  Charge(kTrapvCycles);
  if (core.nV) Exception(7, PC());
}

void Link(u32 op) {
  const u32 r = RegY(op);
  const u32 disp = u32(s32(s16(Fetch16())));
  const u32 v = A(r);  // LINK A7 stores the stack pointer before the push
  A(7) -= 4;
  Write32<Fault(0, 0, Words(1))>(A(7), v);
  A(r) = A(7);
  A(7) += disp;
  Charge(kLinkCycles);
}

void Unlk(u32 op) {
  const u32 r = RegY(op);
  const u32 a = A(r);
  const u32 v = Read32<false, Fault(2)>(a);  // a fault stacks the next word
  A(7) = a + 4;
  A(r) = v;
  Charge(kUnlkCycles);
}

// NOP, STOP (until the interrupt) and MOVE USP.
constexpr Cycles kNopCycles = 4, kStopCycles = 4, kMoveUspCycles = 4;

void Nop(u32) { Charge(kNopCycles); }

void Stop(u32) {
  if (!Privileged()) return;
  SetSr(Fetch16());
  Charge(kStopCycles);
  if (CheckIrq()) return;
  M68kLive.nIrq |= 0x80;
  nM68kCyclesLeft = -4;
}

// RESET charges the chip's 132, but the instruction after it runs before the
// end-of-run test, so a run cannot end on it.
constexpr Cycles kResetCycles = Off(132);

void Reset(u32) {
  if (!Privileged()) return;
  core.ResetCall();
  Charge(kResetCycles);
  if (nM68kCyclesLeft < 0) core.bSkipEndTest = true;
}

// --- Status register ------------------------------------------------------------------------

template <bool ToUsp>
void MoveUsp(u32 op) {
  if (!Privileged()) return;
  if constexpr (ToUsp) M68kLive.nUsp = A(RegY(op));
  else A(RegY(op)) = M68kLive.nUsp;
  Charge(kMoveUspCycles);
}

// MOVE to SR and to CCR by mode.
constexpr Cycles kToSrCycles[kModes] = {12, 0, 16, 16, 18, 20, 22, 20, 24, 20, 22, 16};

template <int M>
void MoveToSr(u32 op) {
  if (!Privileged()) return;
  SetSr(EaRead<M, 2>(RegY(op)));
  Charge(kToSrCycles[M]);
  CheckIrq();
}

template <int M>
void MoveToCcr(u32 op) {
  SetCcr(EaRead<M, 2>(RegY(op)));
  Charge(kToSrCycles[M]);
}

// MOVE from SR, and (68010) from CCR.
template <bool Ccr, int M>
void MoveFromSr(u32 op) {
  if (Ccr && M68kLive.nCpuType < 1) return Illegal(op);
  const u32 v = Ccr ? GetCcr() : GetSr();
  if constexpr (M == Dn) SetD<2>(RegY(op), v);
  else Write16<kEaFault<M, 2> | kReadFirst>(EaAddress<M, 2>(RegY(op)), v);
  constexpr Cycles kCycles[kModes] = {6, 0, 12, 12, 14, 16, 18, 16, 20, 0, 0, 0};
  Charge(kCycles[M]);
}

template <int O, bool Sr>
void LogicToSr(u32) {
  if (Sr && !Privileged()) return;
  const u32 imm = Fetch16();
  const u32 cur = GetSr();
  const u32 v = O == kAnd ? cur & imm : O == kOr ? cur | imm : cur ^ imm;
  if constexpr (Sr) SetSr(v);
  else SetCcr(v);
  constexpr Cycles kImmToSrCycles = 20;
  Charge(kImmToSrCycles);
  if constexpr (Sr) CheckIrq();
}

// 68010: MOVEC Rc,Rn (0x4E7A) and Rn,Rc (0x4E7B).
template <bool ToControl>
void Movec(u32 op) {
  if (M68kLive.nCpuType < 1) return Illegal(op);
  if (!Privileged()) return;
  const u32 ext = Fetch16();
  u32* c = nullptr;
  switch (ext & 0xFFF) {
    case 0x000: c = &M68kLive.nSfc; break;
    case 0x001: c = &M68kLive.nDfc; break;
    case 0x800: c = &M68kLive.nUsp; break;
    case 0x801: c = &M68kLive.nVbr; break;
    default: return Exception(4, PC() - 4);
  }
  u32& r = M68kLive.nReg[ext >> 12];
  if constexpr (ToControl) *c = (c == &M68kLive.nSfc || c == &M68kLive.nDfc) ? r & 7 : r;
  else r = *c;
  constexpr Cycles kCycles[2] = {12, 10};  // from, to a control register
  Charge(kCycles[ToControl]);
}

}  // namespace

}  // namespace m68k
