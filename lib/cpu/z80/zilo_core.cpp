// The Z80 execution core: 256-entry dispatch tables generated from one
// template per table, decoded by the opcode's x/y/z fields as in the Z80
// instruction map (x = bits 7-6, y = bits 5-3, z = bits 2-0, p = y >> 1,
// q = y & 1). Every handler ends by charging its T-states and, while budget
// remains, fetching and tail-calling the next handler (threaded dispatch).
//
// The registers live in the block `Zilo` itself, so handler calls always see
// the complete state. The index template parameter I selects HL (0), IX (1)
// or IY (2): the DD and FD tables are the main table with HL, H and L
// replaced, except where an instruction names (HL) as its memory operand.
//
// Two latches that programs see only in flag bits 3 and 5 are kept as well:
// MEMPTR (nZiloMemPtr), set by the instructions that form an address or a
// jump target inside the processor, and read by BIT n,(HL); and Q, which SCF
// and CCF read. Q is F after an instruction that set the flags and 0 after
// any other (prefixes leave it alone). While a run goes on it is carried by
// the table the next opcode is dispatched from: after EndF the "Q" tables
// mainQ, ddQ and fdQ, which differ from main, dd and fd only in SCF, CCF and
// the index prefixes, so keeping it costs the other instructions nothing.
// Between runs it is in nZiloQ.
#include <array>
#include <utility>

#include "cpu/z80/zilo_alu.h"
#include "cpu/z80/zilo_mem.h"

namespace zilo {
namespace {

using Handler = void (*)();

// The dispatch tables, defined at the end of the file.
struct Tab {
  static const std::array<Handler, 256> main, mainQ, cb, ed, dd, ddQ, fd, fdQ, ddcb, fdcb;
};

template <int I, bool kQ> const std::array<Handler, 256>& IndexTable() {
  if constexpr (I == 1) return kQ ? Tab::ddQ : Tab::dd;
  else return kQ ? Tab::fdQ : Tab::fd;
}
template <int I> const std::array<Handler, 256>& IndexCbTable() {
  if constexpr (I == 1) return Tab::ddcb; else return Tab::fdcb;
}

// ---- T-states ----

// Each opcode of the main table, in opcode order as the manual's opcode map
// prints it (rows of 16). A conditional instruction has its count when not
// taken here; Taken<op> is what taking it adds. The prefixes CB, DD, ED and
// FD charge kPrefixT each, and their tables the counts after it. HALT idles
// in steps of its count.
constexpr u8 kMainT[256] = {
//   0   1   2   3   4   5   6   7   8   9   A   B   C   D   E   F
     4, 10,  7,  6,  4,  4,  7,  4,  4, 11,  7,  6,  4,  4,  7,  4,  // 0x
     8, 10,  7,  6,  4,  4,  7,  4, 12, 11,  7,  6,  4,  4,  7,  4,  // 1x
     7, 10, 16,  6,  4,  4,  7,  4,  7, 11, 16,  6,  4,  4,  7,  4,  // 2x
     7, 10, 13,  6, 11, 11, 10,  4,  7, 11, 13,  6,  4,  4,  7,  4,  // 3x
     4,  4,  4,  4,  4,  4,  7,  4,  4,  4,  4,  4,  4,  4,  7,  4,  // 4x
     4,  4,  4,  4,  4,  4,  7,  4,  4,  4,  4,  4,  4,  4,  7,  4,  // 5x
     4,  4,  4,  4,  4,  4,  7,  4,  4,  4,  4,  4,  4,  4,  7,  4,  // 6x
     7,  7,  7,  7,  7,  7,  4,  7,  4,  4,  4,  4,  4,  4,  7,  4,  // 7x
     4,  4,  4,  4,  4,  4,  7,  4,  4,  4,  4,  4,  4,  4,  7,  4,  // 8x
     4,  4,  4,  4,  4,  4,  7,  4,  4,  4,  4,  4,  4,  4,  7,  4,  // 9x
     4,  4,  4,  4,  4,  4,  7,  4,  4,  4,  4,  4,  4,  4,  7,  4,  // Ax
     4,  4,  4,  4,  4,  4,  7,  4,  4,  4,  4,  4,  4,  4,  7,  4,  // Bx
     5, 10, 10, 10, 10, 11,  7, 11,  5, 10, 10,  0, 10, 17,  7, 11,  // Cx
     5, 10, 10, 11, 10, 11,  7, 11,  5,  4, 10, 11, 10,  0,  7, 11,  // Dx
     5, 10, 10, 19, 10, 11,  7, 11,  5,  4, 10,  4, 10,  0,  7, 11,  // Ex
     5, 10, 10,  4, 10, 11,  7, 11,  5,  6, 10,  4, 10,  0,  7, 11,  // Fx
};
constexpr int kPrefixT = 4;
// DJNZ and JR cc 5, RET cc 6, CALL cc 7; JR itself has no other count.
template <int op>
constexpr int Taken = op == 0x10 || (op & 0xE7) == 0x20 ? 5 : (op & 0xC7) == 0xC0 ? 6 : (op & 0xC7) == 0xC4 ? 7 : 0;
// Under DD and FD the (IX+d) forms take 8 more than the (HL) forms, LD (IX+d),n
// 5 more (its d and n fetches overlap); the others take what HL's do.
template <int I> constexpr int kIndexExtra = I ? 8 : 0;
template <int I> constexpr int kIndexImmExtra = I ? 5 : 0;

// CB: by x (rotate and shift, BIT, RES, SET), on a register or on (HL);
// DD CB and FD CB: on (IX+d), after both prefixes.
constexpr u8 kCbT[4][2] = {{4, 11}, {4, 8}, {4, 11}, {4, 11}};
constexpr u8 kIndexCbT[4] = {15, 12, 15, 15};

// ED with x = 1, rows y, columns z: IN r,(C); OUT (C),r; SBC/ADC HL,rp;
// LD (nn),rp / LD rp,(nn); NEG; RETN/RETI; IM; LD I,A LD R,A LD A,I LD A,R
// RRD RLD and two no-operations. The block instructions take kBlockT, a
// repeating step kBlockRepeatT; every other ED opcode is a no-operation.
constexpr u8 kEdT[8][8] = {
    {8, 8, 11, 16, 4, 10, 4, 5},  {8, 8, 11, 16, 4, 10, 4, 5},  {8, 8, 11, 16, 4, 10, 4, 5},
    {8, 8, 11, 16, 4, 10, 4, 5},  {8, 8, 11, 16, 4, 10, 4, 14}, {8, 8, 11, 16, 4, 10, 4, 14},
    {8, 8, 11, 16, 4, 10, 4, 4},  {8, 8, 11, 16, 4, 10, 4, 4},
};
constexpr int kBlockT = 12, kBlockRepeatT = 17, kEdNopT = 4;

// Fetch the next opcode byte (an M1 cycle) and jump to its handler.
[[gnu::always_inline]] inline void Dispatch(const std::array<Handler, 256>& t) {
  u8 op = Fetch();
  IncR();
  return t[op]();
}

// Charge an instruction's T-states; go on while the budget lasts. EndF ends
// an instruction that set the flags (Q = F), End any other (Q = 0).
template <bool kSetsF> [[gnu::always_inline]] inline void Finish(int nCycles) {
  nZiloCyclesLeft -= nCycles;
  if (nZiloCyclesLeft > 0) [[likely]]
    return Dispatch(kSetsF ? Tab::mainQ : Tab::main);
  nZiloQ = kSetsF ? F() : 0;
}
[[gnu::always_inline]] inline void End(int nCycles) { return Finish<false>(nCycles); }
[[gnu::always_inline]] inline void EndF(int nCycles) { return Finish<true>(nCycles); }

// Jumps, calls, returns and RST leave their target in MEMPTR.
[[gnu::always_inline]] inline void Jump(u16 nTarget) {
  Zilo.PC = nTarget;
  nZiloMemPtr = nTarget;
}

// A prefix never ends a run.
[[gnu::always_inline]] inline void Prefix(const std::array<Handler, 256>& t) {
  nZiloCyclesLeft -= kPrefixT;
  return Dispatch(t);
}

[[gnu::noinline]] u8 In(u16 nPort) {
  HandlerCall call;
  return ZiloMem.PortIn ? ZiloMem.PortIn(nPort) : 0xFF;
}
[[gnu::noinline]] void Out(u16 nPort, u8 v) {
  HandlerCall call;
  if (ZiloMem.PortOut) ZiloMem.PortOut(nPort, v);
}

[[gnu::always_inline]] inline void Wr16(u16 a, u16 v) {
  Wr(a, u8(v));
  Wr(u16(a + 1), u8(v >> 8));
}

// LD (rr),A, LD (nn),A and OUT (n),A leave A and the low byte of the
// address plus 1 in MEMPTR.
[[gnu::always_inline]] inline void MemPtrAfterAStore(u16 a) {
  nZiloMemPtr = u16(A() << 8 | ((a + 1) & 0xFF));
}


// ---- Registers by instruction field ----

template <int I> u16& Idx() {
  if constexpr (I == 0) return Zilo.HL;
  else if constexpr (I == 1) return Zilo.IX;
  else return Zilo.IY;
}

// r[n]: B C D E H L (HL) A; under a prefix H and L are the index halves.
template <int I, int n> u8& R8() {
  static_assert(n != 6, "(HL) is a memory operand");
  constexpr int kOffset[8] = {kB, kC, kD, kE, kH, kL, -1, kA};
  if constexpr (n == 4) return Reg8(I == 0 ? kH : I == 1 ? kIXh : kIYh);
  else if constexpr (n == 5) return Reg8(I == 0 ? kL : I == 1 ? kIXl : kIYl);
  else return Reg8(kOffset[n]);
}

// rp[p]: BC DE HL SP; rp2[p]: BC DE HL AF.
template <int I, int p, bool kAf = false> u16& RP() {
  if constexpr (p == 0) return Zilo.BC;
  else if constexpr (p == 1) return Zilo.DE;
  else if constexpr (p == 2) return Idx<I>();
  else if constexpr (kAf) return Zilo.AF;
  else return Zilo.SP;
}

// The memory operand (HL), or (IX+d) / (IY+d) with d fetched now; IX+d is
// also left in MEMPTR.
template <int I> [[gnu::always_inline]] inline u16 MemAddr() {
  if constexpr (I == 0) {
    return Zilo.HL;
  } else {
    u16 a = u16(Idx<I>() + s8(Fetch()));
    nZiloMemPtr = a;
    return a;
  }
}

// cc[y]: NZ Z NC C PO PE P M.
template <int y> [[gnu::always_inline]] inline bool Cond() {
  constexpr u8 kMask[4] = {FZ, FC, FP, FS};
  bool bSet = F() & kMask[y >> 1];
  return (y & 1) ? bSet : !bSet;
}

// ---- Instructions with their own handler ----

void Halt() {
  // PC stays on the HALT; what is left of the run is idled away in its steps.
  Zilo.PC = u16(Zilo.PC - 1);
  int nLeft = nZiloCyclesLeft + nRest;
  if (nLeft > 0) nLeft %= kMainT[0x76];
  nZiloCyclesLeft = nLeft - kMainT[0x76] - nRest;
  nZiloQ = 0;
}

// How far a chain of EIs may run past the budget before the run ends anyway
// (a program of nothing but EIs must not run forever).
constexpr int kEiChainLimit = 64;

void Ei() {
  // The next instruction runs before the run can end: the one-instruction delay.
  Zilo.IFF1 = Zilo.IFF2 = 1;
  nZiloCyclesLeft -= kMainT[0xFB];
  if (nZiloCyclesLeft > -kEiChainLimit) [[likely]]
    return Dispatch(Tab::main);
  nZiloQ = 0;
}

// DD (J = 1) or FD (J = 2), reached from the table of I; kQ: reached from a
// Q table. A prefix leaves Q as it was.
template <int I, int J, bool kQ> void IndexPrefix() {
  if constexpr (I != 0) {
    // After another index prefix: that one acted as a 4 T-state no-operation
    // and the run may end here, with PC back on this prefix. So a long string
    // of prefixes is cut like any run of instructions.
    if (nZiloCyclesLeft <= 0) {
      Zilo.PC = u16(Zilo.PC - 1);
      nRCount--;
      nZiloQ = kQ ? F() : 0;
      return;
    }
  }
  return Prefix(IndexTable<J, kQ>());
}

// SCF and CCF: bits 3 and 5 are those of (Q ^ F) | A, which with Q either F
// or 0 is A after an instruction that set the flags (kQ), else A | F.
template <int op, bool kQ> void ScfCcf() {
  u8 a = A(), f = F();
  u8 xy = u8((kQ ? a : a | f) & FXY);
  if constexpr (op == 0x37) F() = u8((f & (FS | FZ | FP)) | FC | xy);
  else F() = u8(((f & (FS | FZ | FP | FC)) | ((f & FC) << 4) | xy) ^ FC);
  return EndF(kMainT[op]);
}

// Block instructions. y: 4 increment, 5 decrement, 6 and 7 the repeating
// forms; z: 0 LD, 1 CP, 2 IN, 3 OUT. A repeating step moves PC back onto the
// prefix, so a long block is cut by the end of a run and resumes at the next.
template <int y, int z> void Block() {
  constexpr int kStep = (y & 1) ? -1 : 1;
  constexpr bool kRepeat = y >= 6;
  bool bAgain;
  u8 f;
  if constexpr (z == 0) {
    u8 v = Rd(Zilo.HL);
    Wr(Zilo.DE, v);
    Zilo.HL = u16(Zilo.HL + kStep);
    Zilo.DE = u16(Zilo.DE + kStep);
    Zilo.BC = u16(Zilo.BC - 1);
    unsigned n = v + A();
    f = u8((F() & (FS | FZ | FC)) | (Zilo.BC ? FP : 0) | (n & FX) | ((n << 4) & FY));
    bAgain = Zilo.BC != 0;
  } else if constexpr (z == 1) {
    u8 v = Rd(Zilo.HL);
    unsigned a = A(), r = a - v;
    Zilo.HL = u16(Zilo.HL + kStep);
    Zilo.BC = u16(Zilo.BC - 1);
    nZiloMemPtr = u16(nZiloMemPtr + kStep);
    unsigned h = (a ^ v ^ r) & FH;
    unsigned n = r - (h >> 4);
    f = u8((F() & FC) | FN | (kFlags.sz[r & 0xFF] & (FS | FZ)) | h | (Zilo.BC ? FP : 0) | (n & FX) |
           ((n << 4) & FY));
    bAgain = Zilo.BC != 0 && (r & 0xFF) != 0;
  } else {
    u8 v;
    unsigned k;
    u8& b = Reg8(kB);
    if constexpr (z == 2) {
      nZiloMemPtr = u16(Zilo.BC + kStep);
      v = In(Zilo.BC);
      Wr(Zilo.HL, v);
      Zilo.HL = u16(Zilo.HL + kStep);
      b--;
      k = v + u8(Reg8(kC) + kStep);
    } else {
      b--;
      nZiloMemPtr = u16(Zilo.BC + kStep);
      v = Rd(Zilo.HL);
      Out(Zilo.BC, v);
      Zilo.HL = u16(Zilo.HL + kStep);
      k = v + Reg8(kL);
    }
    bool bCarry = k > 255;
    bool bParity = EvenParity((k & 7) ^ b);
    u8 h = bCarry ? FH : 0;
    bAgain = b != 0;
    if (kRepeat && bAgain) {
      // The repeat cycles redo the B adjustment in the ALU, which leaves H and
      // P/V as below.
      if (bCarry) {
        if (v & 0x80) {
          bParity ^= !EvenParity((b - 1) & 7);
          h = (b & 0x0F) == 0x00 ? FH : 0;
        } else {
          bParity ^= !EvenParity((b + 1) & 7);
          h = (b & 0x0F) == 0x0F ? FH : 0;
        }
      } else {
        bParity ^= !EvenParity(b & 7);
      }
    }
    f = u8(kFlags.sz[b] | ((v >> 6) & FN) | (bCarry ? FC : 0) | h | (bParity ? FP : 0));
  }
  if (kRepeat && bAgain) {
    Zilo.PC = u16(Zilo.PC - 2);
    nZiloMemPtr = u16(Zilo.PC + 1);
    // While repeating, bits 3 and 5 show the high byte of PC.
    F() = u8((f & ~FXY) | ((Zilo.PC >> 8) & FXY));
    return EndF(kBlockRepeatT);
  }
  F() = f;
  return EndF(kBlockT);
}

// ---- The tables' handlers ----

template <int op> void OpCB() {
  constexpr int x = op >> 6, y = (op >> 3) & 7, z = op & 7;
  if constexpr (z == 6) {
    u16 a = Zilo.HL;
    u8 v = Rd(a);
    if constexpr (x == 1) {
      Bit<y>(v, u8(nZiloMemPtr >> 8));
      return EndF(kCbT[x][1]);
    } else if constexpr (x == 0) {
      Wr(a, Rot<y>(v));
      return EndF(kCbT[x][1]);
    } else {
      Wr(a, x == 2 ? u8(v & ~(1 << y)) : u8(v | (1 << y)));
      return End(kCbT[x][1]);
    }
  } else {
    u8& v = R8<0, z>();
    if constexpr (x == 0) v = Rot<y>(v);
    else if constexpr (x == 1) Bit<y>(v, v);
    else if constexpr (x == 2) v = u8(v & ~(1 << y));
    else v = u8(v | (1 << y));
    if constexpr (x <= 1) return EndF(kCbT[x][0]);
    else return End(kCbT[x][0]);
  }
}

// DD CB d op / FD CB d op: PC is on d. Results are also copied into r[z]
// unless z names (HL).
template <int I, int op> void OpIndexCB() {
  constexpr int x = op >> 6, y = (op >> 3) & 7, z = op & 7;
  u16 a = MemAddr<I>();
  Zilo.PC = u16(Zilo.PC + 1);
  u8 v = Rd(a);
  if constexpr (x == 1) {
    Bit<y>(v, u8(a >> 8));
    return EndF(kIndexCbT[x]);
  } else {
    u8 r = x == 0 ? Rot<y>(v) : x == 2 ? u8(v & ~(1 << y)) : u8(v | (1 << y));
    Wr(a, r);
    if constexpr (z != 6) R8<0, z>() = r;
    if constexpr (x == 0) return EndF(kIndexCbT[x]);
    else return End(kIndexCbT[x]);
  }
}

template <int op> void OpED() {
  constexpr int x = op >> 6, y = (op >> 3) & 7, z = op & 7, p = y >> 1, q = y & 1;
  if constexpr (x == 1 && z == 0) {  // IN r,(C); y = 6 sets the flags only
    nZiloMemPtr = u16(Zilo.BC + 1);
    u8 v = In(Zilo.BC);
    F() = u8((F() & FC) | kFlags.szp[v]);
    if constexpr (y != 6) R8<0, y>() = v;
    return EndF(kEdT[y][z]);
  } else if constexpr (x == 1 && z == 1) {  // OUT (C),r; y = 6 sends 0
    nZiloMemPtr = u16(Zilo.BC + 1);
    if constexpr (y == 6) Out(Zilo.BC, 0);
    else Out(Zilo.BC, R8<0, y>());
    return End(kEdT[y][z]);
  } else if constexpr (x == 1 && z == 2) {
    nZiloMemPtr = u16(Zilo.HL + 1);
    AdcSbcHL<q == 0>(RP<0, p>());
    return EndF(kEdT[y][z]);
  } else if constexpr (x == 1 && z == 3) {
    u16 nn = Fetch16();
    if constexpr (q == 0) Wr16(nn, RP<0, p>());
    else RP<0, p>() = Rd16(nn);
    nZiloMemPtr = u16(nn + 1);
    return End(kEdT[y][z]);
  } else if constexpr (x == 1 && z == 4) {  // NEG
    u8 v = A();
    A() = 0;
    Alu<2>(v);
    return EndF(kEdT[y][z]);
  } else if constexpr (x == 1 && z == 5) {  // RETN, RETI
    Zilo.IFF1 = Zilo.IFF2;
    Jump(Pop());
    return End(kEdT[y][z]);
  } else if constexpr (x == 1 && z == 6) {
    constexpr u8 kMode[8] = {0, 0, 1, 2, 0, 0, 1, 2};
    Zilo.IM = kMode[y];
    return End(kEdT[y][z]);
  } else if constexpr (x == 1 && z == 7 && y <= 3) {
    SyncR();
    if constexpr (y == 0) Zilo.I = A();
    else if constexpr (y == 1) Zilo.R = A();
    else {
      A() = y == 2 ? Zilo.I : Zilo.R;
      F() = u8((F() & FC) | kFlags.sz[A()] | (Zilo.IFF2 ? FP : 0));
      return EndF(kEdT[y][z]);
    }
    return End(kEdT[y][z]);
  } else if constexpr (x == 1 && z == 7 && y <= 5) {  // RRD, RLD
    nZiloMemPtr = u16(Zilo.HL + 1);
    u8 v = Rd(Zilo.HL);
    u8 a = A();
    if constexpr (y == 4) {
      Wr(Zilo.HL, u8(a << 4 | v >> 4));
      A() = u8((a & 0xF0) | (v & 0x0F));
    } else {
      Wr(Zilo.HL, u8(v << 4 | (a & 0x0F)));
      A() = u8((a & 0xF0) | v >> 4);
    }
    F() = u8((F() & FC) | kFlags.szp[A()]);
    return EndF(kEdT[y][z]);
  } else if constexpr (x == 2 && z <= 3 && y >= 4) {
    return Block<y, z>();
  } else {
    return End(kEdNopT);
  }
}

// The main table (and, through I, the DD and FD tables) by quadrant of the
// opcode map, x = bits 7-6: each quadrant decodes its own z and y.

// x = 0: relative jumps, 16-bit loads and arithmetic, indirect loads,
// INC and DEC, LD r,n, and the operations on A and F.
template <int I, int op> void OpMainX0() {
  constexpr int y = (op >> 3) & 7, z = op & 7, p = y >> 1, q = y & 1;
  constexpr int M = kIndexExtra<I>;
  if constexpr (z == 0) {
    if constexpr (y == 0) {
      return End(kMainT[op]);
    } else if constexpr (y == 1) {
      std::swap(Zilo.AF, Zilo.AF2);
      return End(kMainT[op]);
    } else if constexpr (y == 2) {  // DJNZ
      s8 d = s8(Fetch());
      if (--Reg8(kB)) {
        Jump(u16(Zilo.PC + d));
        return End(kMainT[op] + Taken<op>);
      }
      return End(kMainT[op]);
    } else {  // JR, JR cc
      s8 d = s8(Fetch());
      if (y == 3 || Cond<(y - 4) & 3>()) {
        Jump(u16(Zilo.PC + d));
        return End(kMainT[op] + Taken<op>);
      }
      return End(kMainT[op]);
    }
  } else if constexpr (z == 1) {
    if constexpr (q == 0) {
      RP<I, p>() = Fetch16();
      return End(kMainT[op]);
    } else {
      nZiloMemPtr = u16(Idx<I>() + 1);
      Add16(Idx<I>(), RP<I, p>());
      return EndF(kMainT[op]);
    }
  } else if constexpr (z == 2) {
    if constexpr (p == 2) {  // LD (nn),HL  LD HL,(nn)
      u16 nn = Fetch16();
      if constexpr (q == 0) Wr16(nn, Idx<I>());
      else Idx<I>() = Rd16(nn);
      nZiloMemPtr = u16(nn + 1);
      return End(kMainT[op]);
    } else {  // LD (BC),A  LD A,(BC)  LD (DE),A  LD A,(DE)  LD (nn),A  LD A,(nn)
      u16 a = p == 0 ? Zilo.BC : p == 1 ? Zilo.DE : Fetch16();
      if constexpr (q == 0) {
        MemPtrAfterAStore(a);
        Wr(a, A());
      } else {
        A() = Rd(a);
        nZiloMemPtr = u16(a + 1);
      }
      return End(kMainT[op]);
    }
  } else if constexpr (z == 3) {
    RP<I, p>() = u16(RP<I, p>() + (q == 0 ? 1 : -1));
    return End(kMainT[op]);
  } else if constexpr (z == 4 || z == 5) {  // INC r, DEC r
    const u8* pTable = z == 4 ? kFlags.inc : kFlags.dec;
    constexpr int kDelta = z == 4 ? 1 : -1;
    if constexpr (y == 6) {
      u16 a = MemAddr<I>();
      u8 r = u8(Rd(a) + kDelta);
      F() = u8((F() & FC) | pTable[r]);
      Wr(a, r);
      return EndF(kMainT[op] + M);
    } else {
      u8& v = R8<I, y>();
      v = u8(v + kDelta);
      F() = u8((F() & FC) | pTable[v]);
      return EndF(kMainT[op]);
    }
  } else if constexpr (z == 6) {  // LD r,n
    if constexpr (y == 6) {
      u16 a = MemAddr<I>();
      Wr(a, Fetch());
      return End(kMainT[op] + kIndexImmExtra<I>);
    } else {
      R8<I, y>() = Fetch();
      return End(kMainT[op]);
    }
  } else {
    u8 a = A(), f = F();
    if constexpr (y <= 3) {  // RLCA RRCA RLA RRA
      u8 r = Rot<y>(a);
      F() = u8((f & (FS | FZ | FP)) | (r & FXY) | (F() & FC));
      A() = r;
    } else if constexpr (y == 4) {
      u16 r = kFlags.daa[a | (f & FC) << 8 | (f & FH) << 5 | (f & FN) << 9];
      A() = u8(r >> 8);
      F() = u8(r);
    } else {  // CPL
      static_assert(y == 5, "SCF and CCF are ScfCcf's");
      A() = u8(~a);
      F() = u8((f & (FS | FZ | FP | FC)) | FH | FN | (~a & FXY));
    }
    return EndF(kMainT[op]);
  }
}

// x = 1: LD r,r', with HALT in the place of LD (HL),(HL). With (IX+d) the
// other side is the real H or L.
template <int I, int op> void OpMainX1() {
  constexpr int y = (op >> 3) & 7, z = op & 7;
  if constexpr (op == 0x76) {
    return Halt();
  } else if constexpr (y == 6) {
    u16 a = MemAddr<I>();
    Wr(a, R8<0, z>());
    return End(kMainT[op] + kIndexExtra<I>);
  } else if constexpr (z == 6) {
    u16 a = MemAddr<I>();
    R8<0, y>() = Rd(a);
    return End(kMainT[op] + kIndexExtra<I>);
  } else {
    R8<I, y>() = R8<I, z>();
    return End(kMainT[op]);
  }
}

// x = 2: alu[y] on r[z] or the memory operand.
template <int I, int op> void OpMainX2() {
  constexpr int y = (op >> 3) & 7, z = op & 7;
  if constexpr (z == 6) {
    u16 a = MemAddr<I>();
    Alu<y>(Rd(a));
    return EndF(kMainT[op] + kIndexExtra<I>);
  } else {
    Alu<y>(R8<I, z>());
    return EndF(kMainT[op]);
  }
}

// x = 3: returns, pops and pushes, jumps and calls, the prefixes, I/O with
// an immediate port, the exchanges, DI and EI, alu[y] on n, RST.
template <int I, int op> void OpMainX3() {
  constexpr int y = (op >> 3) & 7, z = op & 7, p = y >> 1, q = y & 1;
  if constexpr (z == 0) {  // RET cc
    if (Cond<y>()) {
      Jump(Pop());
      return End(kMainT[op] + Taken<op>);
    }
    return End(kMainT[op]);
  } else if constexpr (z == 1) {
    if constexpr (q == 0) {
      RP<I, p, true>() = Pop();
      return End(kMainT[op]);
    } else if constexpr (p == 0) {
      Jump(Pop());
      return End(kMainT[op]);
    } else if constexpr (p == 1) {  // EXX
      std::swap(Zilo.BC, Zilo.BC2);
      std::swap(Zilo.DE, Zilo.DE2);
      std::swap(Zilo.HL, Zilo.HL2);
      return End(kMainT[op]);
    } else if constexpr (p == 2) {  // JP (HL)
      Zilo.PC = Idx<I>();
      return End(kMainT[op]);
    } else {  // LD SP,HL
      Zilo.SP = Idx<I>();
      return End(kMainT[op]);
    }
  } else if constexpr (z == 2) {  // JP cc,nn: MEMPTR takes nn taken or not
    u16 nn = Fetch16();
    nZiloMemPtr = nn;
    if (Cond<y>()) Zilo.PC = nn;
    return End(kMainT[op]);
  } else if constexpr (z == 3) {
    if constexpr (y == 0) {
      Jump(Fetch16());
      return End(kMainT[op]);
    } else if constexpr (y == 1) {
      if constexpr (I == 0) return Prefix(Tab::cb);
      else {
        // DD CB d op: the final byte chooses the handler; it reads d itself.
        // d and op are not opcode fetches: R has counted DD and CB only.
        nZiloCyclesLeft -= kPrefixT;
        return IndexCbTable<I>()[Peek(u16(Zilo.PC + 1))]();
      }
    } else if constexpr (y == 2) {  // OUT (n),A
      u8 n = Fetch();
      MemPtrAfterAStore(n);
      Out(u16(A() << 8 | n), A());
      return End(kMainT[op]);
    } else if constexpr (y == 3) {  // IN A,(n)
      u16 nPort = u16(A() << 8 | Fetch());
      nZiloMemPtr = u16(nPort + 1);
      A() = In(nPort);
      return End(kMainT[op]);
    } else if constexpr (y == 4) {  // EX (SP),HL
      u16 v = Rd16(Zilo.SP);
      u16& hl = Idx<I>();
      Wr(u16(Zilo.SP + 1), u8(hl >> 8));
      Wr(Zilo.SP, u8(hl));
      hl = v;
      nZiloMemPtr = v;
      return End(kMainT[op]);
    } else if constexpr (y == 5) {  // EX DE,HL: never IX or IY
      std::swap(Zilo.DE, Zilo.HL);
      return End(kMainT[op]);
    } else if constexpr (y == 6) {
      Zilo.IFF1 = Zilo.IFF2 = 0;
      return End(kMainT[op]);
    } else {
      return Ei();
    }
  } else if constexpr (z == 4) {  // CALL cc,nn: MEMPTR takes nn taken or not
    u16 nn = Fetch16();
    nZiloMemPtr = nn;
    if (Cond<y>()) {
      Push(Zilo.PC);
      Zilo.PC = nn;
      return End(kMainT[op] + Taken<op>);
    }
    return End(kMainT[op]);
  } else if constexpr (z == 5) {
    if constexpr (q == 0) {
      Push(RP<I, p, true>());
      return End(kMainT[op]);
    } else if constexpr (p == 0) {  // CALL nn
      u16 nn = Fetch16();
      Push(Zilo.PC);
      Jump(nn);
      return End(kMainT[op]);
    } else {
      static_assert(p == 2, "DD and FD are IndexPrefix's");
      return Prefix(Tab::ed);  // an index prefix before ED is lost
    }
  } else if constexpr (z == 6) {
    Alu<y>(Fetch());
    return EndF(kMainT[op]);
  } else {  // RST
    Push(Zilo.PC);
    Jump(u16(y * 8));
    return End(kMainT[op]);
  }
}

// The handler of op in the table of I (main, dd or fd) or, with kQ, in its
// Q table.
template <int I, int op, bool kQ> constexpr Handler MainOp() {
  if constexpr (op == 0x37 || op == 0x3F) return &ScfCcf<op, kQ>;
  else if constexpr (op == 0xDD || op == 0xFD) return &IndexPrefix<I, op == 0xDD ? 1 : 2, kQ>;
  else if constexpr (op >> 6 == 0) return &OpMainX0<I, op>;
  else if constexpr (op >> 6 == 1) return &OpMainX1<I, op>;
  else if constexpr (op >> 6 == 2) return &OpMainX2<I, op>;
  else return &OpMainX3<I, op>;
}

template <template <int> class Gen, int... N>
constexpr std::array<Handler, 256> MakeTable(std::integer_sequence<int, N...>) {
  return {{Gen<N>::handler...}};
}
template <int I, bool kQ> struct MainGen { template <int op> struct G { static constexpr Handler handler = MainOp<I, op, kQ>(); }; };
template <int I> struct IndexCbGen { template <int op> struct G { static constexpr Handler handler = &OpIndexCB<I, op>; }; };
template <int op> struct CbGen { static constexpr Handler handler = &OpCB<op>; };
template <int op> struct EdGen { static constexpr Handler handler = &OpED<op>; };

constexpr auto kOps = std::make_integer_sequence<int, 256>{};

const std::array<Handler, 256> Tab::main = MakeTable<MainGen<0, false>::G>(kOps);
const std::array<Handler, 256> Tab::dd = MakeTable<MainGen<1, false>::G>(kOps);
const std::array<Handler, 256> Tab::fd = MakeTable<MainGen<2, false>::G>(kOps);
const std::array<Handler, 256> Tab::mainQ = MakeTable<MainGen<0, true>::G>(kOps);
const std::array<Handler, 256> Tab::ddQ = MakeTable<MainGen<1, true>::G>(kOps);
const std::array<Handler, 256> Tab::fdQ = MakeTable<MainGen<2, true>::G>(kOps);
const std::array<Handler, 256> Tab::cb = MakeTable<CbGen>(kOps);
const std::array<Handler, 256> Tab::ed = MakeTable<EdGen>(kOps);
const std::array<Handler, 256> Tab::ddcb = MakeTable<IndexCbGen<1>::G>(kOps);
const std::array<Handler, 256> Tab::fdcb = MakeTable<IndexCbGen<2>::G>(kOps);

}  // namespace

// A run is executed in slices of at most kSlice T-states, so that the chain
// of handlers stays short even where the compiler does not turn the calls
// between handlers into jumps (unoptimised and sanitizer builds). Handlers
// and HALT account for nRest, so the slices are invisible from outside.
constexpr int kSlice = 16384;

void CoreRun() {
  int nLeft = nZiloCyclesLeft;
  do {
    int nChunk = nLeft < kSlice ? nLeft : kSlice;
    nRest = nLeft - nChunk;
    nZiloCyclesLeft = nChunk;
    Dispatch(nZiloQ == F() ? Tab::mainQ : Tab::main);  // Q is F or 0 here
    nLeft = nZiloCyclesLeft + nRest;
  } while (nLeft > 0);
  nRest = 0;
  nZiloCyclesLeft = nLeft;
  SyncR();
}

}  // namespace zilo
