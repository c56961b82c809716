// m68k_ea.h - effective addresses: modes, operand access and their cycle times.
#pragma once
#include "cpu/m68k/m68k_core.h"

namespace m68k {

// Addressing modes in the order of the manual's mode/register fields.
enum Mode : int { Dn, An, Ai, Pi, Pd, Di, Ix, Aw, Al, Pcd, Pcx, Imm, kModes };

// Mode sets as bit masks over Mode.
constexpr u32 kAll = 0xFFF;
constexpr u32 kData = kAll & ~(1u << An);
constexpr u32 kMem = kAll & ~(1u << Dn | 1u << An);
constexpr u32 kAlt = 0x1FF;
constexpr u32 kDataAlt = kAlt & ~(1u << An);
constexpr u32 kMemAlt = kAlt & ~(1u << Dn | 1u << An);
constexpr u32 kCtrl = 1u << Ai | 1u << Di | 1u << Ix | 1u << Aw | 1u << Al | 1u << Pcd | 1u << Pcx;
constexpr u32 kCtrlAlt = kCtrl & kAlt;

template <int S>
struct Size {
  static constexpr u32 kMask = S == 1 ? 0xFF : S == 2 ? 0xFFFF : 0xFFFFFFFF;
  static constexpr int kBits = S * 8;
  static constexpr u32 kSign = 1u << (kBits - 1);
};

template <int S>
constexpr s32 SignExtend(u32 v) {
  if constexpr (S == 1) return s8(v);
  else if constexpr (S == 2) return s16(v);
  else return s32(v);
}

// Extension words of a mode (immediates by size).
constexpr int ExtWords(int m, int s) {
  return m == Di || m == Ix || m == Aw || m == Pcd || m == Pcx ? 1 : m == Al ? 2 : m == Imm ? (s == 4 ? 2 : 1) : 0;
}

// Address calculation time (reference timing tables), by mode and size.
constexpr int kEaTimes[2][kModes] = {{0, 0, 4, 4, 6, 8, 10, 8, 12, 8, 10, 4},
                                      {0, 0, 8, 8, 10, 12, 14, 12, 16, 12, 14, 8}};
template <int M, int S>
constexpr int kEaCycles = kEaTimes[S == 4][M];

// The handlers' timing tables: cycles by size (rows: byte, word, long) and
// addressing mode (columns in Mode order: Dn, An, (An), (An)+, -(An), d16(An),
// d8(An,Xn), xxx.W, xxx.L, d16(PC), d8(PC,Xn), #imm); 0 where the pair does
// not exist. A table by mode alone is a Cycles[kModes].
using ModeSize = Cycles[3][kModes];
template <int S, int M>
constexpr Cycles At(const ModeSize& t) {
  return t[S == 4 ? 2 : S - 1][M];
}

constexpr bool IsProgram(int m) { return m == Pcd || m == Pcx; }

// Brief extension word: d8 + Xn (word or long index).
inline u32 Indexed(u32 nBase) {
  const u32 ext = Fetch16();
  u32 idx = M68kLive.nReg[ext >> 12];
  if (!(ext & 0x800)) idx = u32(s32(s16(idx)));
  return nBase + u32(s32(s8(ext))) + idx;
}

// The step of (An)+ and -(An): byte steps through A7 are 2, to keep the stack even.
template <int S>
inline u32 AddressStep(u32 r) {
  return (S == 1 && r == 7) ? 2 : S;
}

// Address of a memory operand; the post-increment and pre-decrement modes
// update An.
template <int M, int S>
inline u32 EaAddress(u32 r) {
  if constexpr (M == Ai) return A(r);
  else if constexpr (M == Pi) {
    const u32 a = A(r);
    A(r) += AddressStep<S>(r);
    return a;
  } else if constexpr (M == Pd) {
    A(r) -= AddressStep<S>(r);
    return A(r);
  } else if constexpr (M == Di) {
    const u32 a = A(r);
    return a + u32(s32(s16(Fetch16())));
  } else if constexpr (M == Ix) return Indexed(A(r));
  else if constexpr (M == Aw) return u32(s32(s16(Fetch16())));
  else if constexpr (M == Al) return Fetch32();
  else if constexpr (M == Pcd) {
    const u32 pc = PC();
    return pc + u32(s32(s16(Fetch16())));
  } else if constexpr (M == Pcx) return Indexed(PC());
  else static_assert(M == Ai, "not a memory mode");
}

template <int S>
inline u32 FetchImm() {
  if constexpr (S == 1) return Fetch16() & 0xFF;
  else if constexpr (S == 2) return Fetch16();
  else return Fetch32();
}
// What an immediate operand adds to a later access's fault word.
template <int S>
constexpr u32 kAfterImm = Fault(0, S == 4 ? 8 : 4, Words(ExtWords(Imm, S)));

// What an operand read at an odd address stacks (see Fault): the live program
// counter, less the extension word of a displacement mode, which the chip has
// not counted yet, and plus the next word for a word read through -(An); the
// cycles of the address calculation up to the access; the words fetched.
// Pre is what the instruction had done before (kAfterImm, say).
template <int M, int S, u32 Pre = 0>
constexpr u32 kEaFault = Pre + Fault(M == Di || M == Ix || M == Pcd || M == Pcx ? -2 : M == Pd && S == 2 ? 2 : 0,
                                     kEaCycles<M, S> - (S == 4 ? 8 : 4), Words(ExtWords(M, S)));

// A long read through (An)+ that faults leaves An as it was (a word read has
// stepped it already).
template <int M, int S>
constexpr bool kLateStep = M == Pi && S == 4;

// Reads the operand of any mode, zero-extended to 32 bits.
template <int M, int S, u32 Pre = 0>
inline u32 EaRead(u32 r) {
  constexpr u32 F = kEaFault<M, S, Pre>;
  if constexpr (M == Dn) return D(r) & Size<S>::kMask;
  else if constexpr (M == An) return A(r) & Size<S>::kMask;
  else if constexpr (M == Imm) return FetchImm<S>();
  else {
    if constexpr (kLateStep<M, S>) CheckRead<S, F>(A(r));
    return Read<S, IsProgram(M), F>(EaAddress<M, S>(r));
  }
}

template <int S>
inline void SetD(u32 r, u32 v) {
  if constexpr (S == 4) D(r) = v;
  else D(r) = (D(r) & ~Size<S>::kMask) | (v & Size<S>::kMask);
}

// A read-modify-write operand: the address is computed once; (An)+ faults
// as EaRead does.
template <int M, int S, u32 Pre = 0>
struct Operand {
  u32 r, a;
  explicit Operand(u32 reg) : r(reg), a(0) {
    if constexpr (kLateStep<M, S>) CheckRead<S, kEaFault<M, S, Pre>>(A(reg));
    if constexpr (M != Dn && M != An) a = EaAddress<M, S>(reg);
  }
  u32 Get() const {
    if constexpr (M == Dn) return D(r) & Size<S>::kMask;
    else if constexpr (M == An) return A(r);
    else return Read<S, false, kEaFault<M, S, Pre>>(a);
  }
  void Set(u32 v) const {
    if constexpr (M == Dn) SetD<S>(r, v);
    else if constexpr (M == An) A(r) = v;
    else Write<S>(a, v);
  }
};

}  // namespace m68k
