// m68k_alu.h - arithmetic and logic with the condition codes they set.
#pragma once
#include "cpu/m68k/m68k_ea.h"

namespace m68k {

template <int S>
inline void SetNZ(u32 res) {
  res &= Size<S>::kMask;
  core.nN = res >> (Size<S>::kBits - 1);
  core.nZ = res;
}

// MOVE, logic and the like: N Z from the result, V C cleared.
template <int S>
inline u32 Logic(u32 res) {
  SetNZ<S>(res);
  core.nV = core.nC = 0;
  return res;
}

template <int S>
inline u32 AddFlags(u32 s, u32 d, u32 res) {
  constexpr int kTop = Size<S>::kBits - 1;
  SetNZ<S>(res);
  core.nV = (((s ^ res) & (d ^ res)) >> kTop) & 1;
  core.nC = (((s & d) | (~res & (s | d))) >> kTop) & 1;
  return res & Size<S>::kMask;
}

template <int S>
inline u32 SubFlags(u32 s, u32 d, u32 res) {
  constexpr int kTop = Size<S>::kBits - 1;
  SetNZ<S>(res);
  core.nV = (((s ^ d) & (res ^ d)) >> kTop) & 1;
  core.nC = (((s & res) | (~d & (s | res))) >> kTop) & 1;
  return res & Size<S>::kMask;
}

template <int S>
inline u32 Add(u32 s, u32 d) {
  const u32 res = AddFlags<S>(s, d, s + d);
  core.nX = core.nC;
  return res;
}
template <int S>
inline u32 Sub(u32 s, u32 d) {
  const u32 res = SubFlags<S>(s, d, d - s);
  core.nX = core.nC;
  return res;
}
template <int S>
inline void Cmp(u32 s, u32 d) {
  SubFlags<S>(s, d, d - s);
}

// ADDX, SUBX, NEGX: Z is only ever cleared.
template <int S>
inline u32 AddX(u32 s, u32 d) {
  const u32 nZ = core.nZ;
  const u32 res = AddFlags<S>(s, d, s + d + core.nX);
  core.nZ |= nZ;
  core.nX = core.nC;
  return res;
}
template <int S>
inline u32 SubX(u32 s, u32 d) {
  const u32 nZ = core.nZ;
  const u32 res = SubFlags<S>(s, d, d - s - core.nX);
  core.nZ |= nZ;
  core.nX = core.nC;
  return res;
}

// Decimal arithmetic on bytes; N and V follow the chip's carry-chain results.
inline u32 Abcd(u32 s, u32 d) {
  const u32 bin = s + d + core.nX;
  u32 res = bin;
  if ((s & 0xF) + (d & 0xF) + core.nX > 9) res += 6;
  // The decimal carry looks at the high digit after the low correction.
  core.nC = res > 0x9F;
  if (core.nC) res += 0x60;
  core.nV = ((~bin & res) >> 7) & 1;
  core.nX = core.nC;
  core.nN = (res >> 7) & 1;
  core.nZ |= res & 0xFF;
  return res & 0xFF;
}
inline u32 Sbcd(u32 s, u32 d) {
  const u32 bin = d - s - core.nX;
  u32 res = bin;
  if ((d & 0xF) < (s & 0xF) + core.nX) res -= 6;
  core.nC = (bin >> 8) & 1;
  if (core.nC) res -= 0x60;
  core.nC |= (res >> 8) & 1;
  core.nV = ((bin & ~res) >> 7) & 1;
  core.nX = core.nC;
  core.nN = (res >> 7) & 1;
  core.nZ |= res & 0xFF;
  return res & 0xFF;
}

// Condition tests cc 0 to 15.
inline bool Cond(u32 cc) {
  const bool z = core.nZ == 0, n = core.nN, v = core.nV, c = core.nC;
  switch (cc & 15) {
    case 0: return true;
    case 1: return false;
    case 2: return !c && !z;
    case 3: return c || z;
    case 4: return !c;
    case 5: return c;
    case 6: return !z;
    case 7: return z;
    case 8: return !v;
    case 9: return v;
    case 10: return !n;
    case 11: return n;
    case 12: return n == v;
    case 13: return n != v;
    case 14: return !z && n == v;
    default: return z || n != v;
  }
}

}  // namespace m68k
