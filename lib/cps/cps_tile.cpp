// Tile line renderers: one template over picture depth, tile size, horizontal
// flip, clipping and per-row shift, instantiated into four tables of 32 slots.
//
// Columns and rows are tracked in packed clip counters: position p is
// p * 0x7FFF + base, and it lies inside the picture exactly when
// (counter & 0x20004000) == 0, for |p| up to 32,000. One AND per pixel.
#include "cps.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <utility>

int nCpsTileFlags = 0;
int nCpsTileX = 0, nCpsTileY = 0;
int nCpsTileOffset = 0;
u32* CpsTilePal = nullptr;
int nCpsTileFlip = 0;
s16* CpsTileRowShift = nullptr;
u32 nCpsClipX = 0, nCpsClipY = 0;

namespace {

constexpr int kWidth = 384, kHeight = 224;
constexpr u32 kClipStep = 0x7FFF;
constexpr u32 kClipOut = 0x20004000;
constexpr u32 kClipBaseX = 0x4000017F, kClipBaseY = 0x400000DF;

// Prepared by CpsTileDraw for the renderer.
const u8* pTileSrc = nullptr;
int nTileStride = 0;
std::ptrdiff_t nTileDest = 0;  // byte offset of the tile's first row in the picture

using Renderer = int (*)();

template <int Bpp>
inline void Put(u8* d, u32 c) {
  if constexpr (Bpp == 1) {
    *d = static_cast<u8>(c);
  } else if constexpr (Bpp == 2) {
    const u16 v = static_cast<u16>(c);
    std::memcpy(d, &v, 2);
  } else if constexpr (Bpp == 3) {
    d[0] = static_cast<u8>(c);
    d[1] = static_cast<u8>(c >> 8);
    d[2] = static_cast<u8>(c >> 16);
  } else {
    std::memcpy(d, &c, 4);
  }
}

// Two neighbouring pixels per store: for every byte b of two pens (first pen
// in the high nibble), both colours packed at the picture depth. Tables are
// cached by palette and checked against its 16 colours, so any palette
// pointer works and a changed colour rebuilds its table.
struct PairTable {
  u32 Src[16];
  int nBpp;
  u64 Pair[256];
};
PairTable PairCache[128];

template <int Bpp>
const u64* Pairs(const u32* pal) {
  PairTable& t = PairCache[(reinterpret_cast<std::uintptr_t>(pal) >> 6) & 127];
  u32 diff = 0;
  for (int i = 0; i < 16; ++i) diff |= t.Src[i] ^ pal[i];
  if (t.nBpp != Bpp || diff) {
    std::memcpy(t.Src, pal, sizeof t.Src);
    t.nBpp = Bpp;
    constexpr u64 kMask = Bpp == 4 ? 0xFFFFFFFFull : (1ull << (8 * Bpp)) - 1;
    for (int b = 0; b < 256; ++b) t.Pair[b] = (pal[b >> 4] & kMask) | (u64{pal[b & 15] & static_cast<u32>(kMask)} << (8 * Bpp));
  }
  return t.Pair;
}

template <int Bpp>
inline void PutPair(u8* d, u64 v) {
  std::memcpy(d, &v, 2 * Bpp);
}

// True when some nibble of the word is 15: a transparent pixel.
inline bool AnyTransparent(u32 w) {
  const u32 nw = ~w;
  return ((nw - 0x11111111u) & ~nw & 0x88888888u) != 0;
}

// A word's pixels in drawing order: byte k holds pixels 2k (high nibble) and
// 2k + 1. Unflipped, the leftmost pixel is the word's top nibble.
template <bool Flip>
inline u32 DrawOrder(u32 w) {
  if constexpr (Flip) return ((w >> 4) & 0x0F0F0F0Fu) | ((w & 0x0F0F0F0Fu) << 4);
  return __builtin_bswap32(w);
}

template <int Bpp, bool Clip>
inline void DrawWord(u8* pic, std::ptrdiff_t& d, u32& cx, u32 w, const u32* pal, const u64* pairs) {
  if (w == 0xFFFFFFFFu) {  // wholly transparent
    d += 8 * Bpp;
    if constexpr (Clip) cx += 8 * kClipStep;
    return;
  }
  bool inside = true;
  if constexpr (Clip) {
    const u32 first = cx & kClipOut, last = (cx + 7 * kClipStep) & kClipOut;
    // Eight pixels cannot span the picture: both ends outside is all outside.
    if (first && last) {
      d += 8 * Bpp;
      cx += 8 * kClipStep;
      return;
    }
    inside = !(first | last);
  }
  if (inside && !AnyTransparent(w)) {
#pragma GCC unroll 4
    for (int k = 0; k < 4; ++k) PutPair<Bpp>(pic + d + 2 * k * Bpp, pairs[(w >> (8 * k)) & 0xFF]);
    d += 8 * Bpp;
    if constexpr (Clip) cx += 8 * kClipStep;
    return;
  }
#pragma GCC unroll 8
  for (int p = 0; p < 8; ++p) {
    const u32 v = (w >> (8 * (p >> 1) + (p & 1 ? 0 : 4))) & 15;
    if (v != 15 && (!Clip || !(cx & kClipOut))) Put<Bpp>(pic + d, pal[v]);
    d += Bpp;
    if constexpr (Clip) cx += kClipStep;
  }
}

template <int Bpp, int Size, bool Flip, bool Clip, bool Shift>
int Render() {
  constexpr int kWords = Size / 8;
  u8* const pic = pMorvPicture;
  const u32* const pal = CpsTilePal;
  const u64* const pairs = Pairs<Bpp>(pal);
  const int pitch = nMorvPicturePitch;
  const s16* shifts = CpsTileRowShift;
  const u8* src = pTileSrc;
  std::ptrdiff_t row = nTileDest;
  u32 cy = nCpsClipY;
  u32 seen = 0;  // OR of the complemented words read
  for (int y = 0; y < Size; ++y, src += nTileStride, row += pitch) {
    int shift = 0;
    if constexpr (Shift) shift = *shifts++;
    if constexpr (Clip) {
      const bool out = cy & kClipOut;
      cy += kClipStep;
      if (out) continue;
    }
    u32 w[kWords];
#pragma GCC unroll 4
    for (int k = 0; k < kWords; ++k) {
      std::memcpy(&w[k], src + 4 * k, 4);
      seen |= ~w[k];
    }
    if constexpr (Clip && Shift) {
      // A row shifted far off the picture is read but not drawn, which also
      // keeps its column counter inside the range where it is exact.
      const int x = nCpsTileX + shift;
      if (x <= -Size || x >= kWidth) continue;
    }
    std::ptrdiff_t d = row + static_cast<std::ptrdiff_t>(shift) * Bpp;
    u32 cx = 0;
    if constexpr (Clip) cx = nCpsClipX + static_cast<u32>(shift) * kClipStep;
#pragma GCC unroll 4
    for (int k = 0; k < kWords; ++k) {
      DrawWord<Bpp, Clip>(pic, d, cx, DrawOrder<Flip>(w[Flip ? kWords - 1 - k : k]), pal, pairs);
    }
  }
  return seen == 0;
}

int RenderNone() { return 0; }

// Slot bits: 0 horizontal flip, 1 clip, 2 row shift, 3-4 size class.
template <int Bpp, int Slot>
constexpr Renderer Pick() {
  constexpr int kClass = (Slot >> 3) & 3;
  if constexpr (kClass == 2) {
    return RenderNone;
  } else {
    constexpr int kSize = kClass == 0 ? 8 : kClass == 1 ? 16 : 32;
    return Render<Bpp, kSize, (Slot & 1) != 0, (Slot & 2) != 0, (Slot & 4) != 0>;
  }
}

template <int Bpp, std::size_t... Slot>
constexpr std::array<Renderer, 32> MakeTable(std::index_sequence<Slot...>) {
  return {Pick<Bpp, static_cast<int>(Slot)>()...};
}

constexpr std::array<Renderer, 32> kTables[4] = {
    MakeTable<1>(std::make_index_sequence<32>()),
    MakeTable<2>(std::make_index_sequence<32>()),
    MakeTable<3>(std::make_index_sequence<32>()),
    MakeTable<4>(std::make_index_sequence<32>()),
};

std::array<Renderer, 32> CpsTileCur = kTables[0];
int nCpsTileBpp = 1;  // depth of the current table; the destination steps by it

// Bytes a tile of size s covers in the store, from its first row's start.
constexpr int TileBytes(int s) { return s == 32 ? 31 * 16 + 16 : (s - 1) * 8 + s / 2; }

}  // namespace

int CpsTileSelect(int nBpp) {
  const int bpp = nBpp >= 2 && nBpp <= 4 ? nBpp : 1;
  if (bpp != nCpsTileBpp) {
    CpsTileCur = kTables[bpp - 1];
    nCpsTileBpp = bpp;
  }
  return 0;
}

int CpsTileDraw() {
  const int s = 8 + (nCpsTileFlags & 0x18);
  int flags = nCpsTileFlags & 0x1E;
  const int x = nCpsTileX, y = nCpsTileY;
  if (flags & CPS_TILE_CLIP) {
    // A shifted row may reach the picture from anywhere along its line, so
    // only its rows are bounded; the layers never ask for more.
    if (!(flags & CPS_TILE_SHIFT) && (x < -s || x >= kWidth)) return 0;
    if (y < -s || y >= kHeight || x < -0x10000 || x > 0x10000) return 0;
  }
  nCpsTileOffset &= nCpsGfxMask;
  if (nCpsTileOffset >= nCpsGfxLen) return 1;
  if (s == 24) return RenderNone();
  // A tile that would run past the end of the store is not in it either.
  if (nCpsTileOffset > nCpsGfxLen - TileBytes(s) || !CpsGfx) return 1;
  if (!pMorvPicture || !CpsTilePal || ((flags & CPS_TILE_SHIFT) && !CpsTileRowShift)) return 0;

  if (!(flags & CPS_TILE_CLIP)) {
    // Unclipped requests must lie wholly inside the picture; any other is
    // drawn clipped so that no pixel lands outside it.
    int lo = 0, hi = 0;
    if (flags & CPS_TILE_SHIFT) {
      lo = hi = CpsTileRowShift[0];
      for (int k = 1; k < s; ++k) {
        lo = CpsTileRowShift[k] < lo ? CpsTileRowShift[k] : lo;
        hi = CpsTileRowShift[k] > hi ? CpsTileRowShift[k] : hi;
      }
    }
    if (x + lo < 0 || x + hi + s > kWidth || y < 0 || y + s > kHeight) {
      if (x < -0x10000 || x > 0x10000 || y < -s || y >= kHeight) return 0;
      if (!(flags & CPS_TILE_SHIFT) && (x < -s || x >= kWidth)) return 0;
      flags |= CPS_TILE_CLIP;
    }
  }
  if (flags & CPS_TILE_CLIP) {
    nCpsClipX = static_cast<u32>(x) * kClipStep + kClipBaseX;
    nCpsClipY = static_cast<u32>(y) * kClipStep + kClipBaseY;
  }

  const u8* src = CpsGfx + nCpsTileOffset;
  int stride = s == 32 ? 16 : 8;
  if (nCpsTileFlip & 2) {
    src += (s - 1) * stride;
    stride = -stride;
  }
  pTileSrc = src;
  nTileStride = stride;
  nTileDest = static_cast<std::ptrdiff_t>(y) * nMorvPicturePitch +
              static_cast<std::ptrdiff_t>(x) * nCpsTileBpp;
  return CpsTileCur[flags | (nCpsTileFlip & 1)]();
}
