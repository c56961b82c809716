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

#if defined(__GNUC__) && (defined(__x86_64__) || defined(__i386__))
#include <immintrin.h>
#define CPS_TILE_VECTOR 1
#endif

int nCpsTileFlags = 0;
int nCpsTileX = 0, nCpsTileY = 0;
int nCpsTileOffset = 0;
u32* CpsTilePal = nullptr;
int nCpsTileFlip = 0;
s16* CpsTileRowShift = nullptr;
u32 nCpsClipX = 0, nCpsClipY = 0;

namespace {

constexpr int kWidth = CPS_PICTURE_WIDTH, kHeight = CPS_PICTURE_HEIGHT;
constexpr u32 kClipStep = CPS_CLIP_STEP;
constexpr u32 kClipOut = CPS_CLIP_OUT;
constexpr u32 kClipBaseX = CpsClipBase(kWidth), kClipBaseY = CpsClipBase(kHeight);

// A request as CpsTileDraw prepares it for the renderer.
struct TileJob {
  u8* pic;
  std::ptrdiff_t dest;  // byte offset of the tile's first row in the picture
  const u8* tile;  // the tile's first row in the store
  const u8* src;   // the first row drawn
  int stride, pitch;
  const u32* pal;
  const s16* shifts;
  u32 clipX, clipY;
  int x;
};

// A slot of a renderer table: checks, prepares and draws the request.
using Renderer = int (*)();

template <int Bpp, int Size, bool Flip, bool Clip, bool Shift>
int SlotPortable();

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

// Pixel by pixel, for words that straddle the picture's edge.
template <int Bpp, bool Clip>
inline void DrawPixels(u8* pic, std::ptrdiff_t& d, u32& cx, u32 w, const u32* pal) {
#pragma GCC unroll 8
  for (int p = 0; p < 8; ++p) {
    const u32 v = (w >> (8 * (p >> 1) + (p & 1 ? 0 : 4))) & 15;
    if (v != 15 && (!Clip || !(cx & kClipOut))) Put<Bpp>(pic + d, pal[v]);
    d += Bpp;
    if constexpr (Clip) cx += kClipStep;
  }
}

// Where a word's eight pixels lie: 0 all inside, 1 straddling an edge, 2 all
// outside (eight pixels cannot span the picture, so both ends outside is all
// outside).
inline int WordClip(u32 cx) {
  const u32 first = cx & kClipOut, last = (cx + 7 * kClipStep) & kClipOut;
  return first && last ? 2 : (first | last) ? 1 : 0;
}

template <int Bpp, bool Clip>
inline void SkipWord(std::ptrdiff_t& d, u32& cx) {
  d += 8 * Bpp;
  if constexpr (Clip) cx += 8 * kClipStep;
}

// Portable pen: wholly transparent words are skipped, opaque ones stored two
// pixels at a time from the palette's pair table, the rest pixel by pixel.
struct PortablePen {
  const u32* pal;
  const u64* pairs;

  template <int Bpp>
  static PortablePen Make(const u32* p) {
    return {p, Pairs<Bpp>(p)};
  }

  template <int Bpp, int Size, bool Flip, bool Clip, bool Shift>
  static int Slot() {
    return SlotPortable<Bpp, Size, Flip, Clip, Shift>();
  }

  template <int Bpp, bool Clip, bool Flip>
  void Word(u8* pic, std::ptrdiff_t& d, u32& cx, const u8* src) const {
    u32 raw;
    std::memcpy(&raw, src, 4);
    if (raw == 0xFFFFFFFFu) return SkipWord<Bpp, Clip>(d, cx);
    const u32 w = DrawOrder<Flip>(raw);
    int where = 0;
    if constexpr (Clip) where = WordClip(cx);
    if (where == 2) return SkipWord<Bpp, Clip>(d, cx);
    if (where == 0 && !AnyTransparent(w)) {
#pragma GCC unroll 4
      for (int k = 0; k < 4; ++k) PutPair<Bpp>(pic + d + 2 * k * Bpp, pairs[(w >> (8 * k)) & 0xFF]);
      return SkipWord<Bpp, Clip>(d, cx);
    }
    DrawPixels<Bpp, Clip>(pic, d, cx, w, pal);
  }
};

#ifdef CPS_TILE_VECTOR
#define CPS_VECTOR_FN __attribute__((target("avx2")))

template <int Bpp, int Size, bool Flip, bool Clip, bool Shift>
CPS_VECTOR_FN __attribute__((flatten, noinline)) int SlotVector();

// Vector pen (AVX2): a word's eight pens are spread over eight lanes, looked
// up in the palette's two halves held in registers, and blended with the
// picture under the mask of non-transparent pens, without a branch.
struct VectorPen {
  __m256i lo, hi;  // colours 0-7 and 8-15
  const u32* pal;

  template <int Bpp>
  CPS_VECTOR_FN static VectorPen Make(const u32* p) {
    return {_mm256_loadu_si256(reinterpret_cast<const __m256i*>(p)),
            _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p + 8)), p};
  }

  template <int Bpp, int Size, bool Flip, bool Clip, bool Shift>
  CPS_VECTOR_FN static int Slot() {
    return SlotVector<Bpp, Size, Flip, Clip, Shift>();
  }

  // Lane k's shift that brings the pen of picture pixel k to bits 0-3.
  template <bool Flip>
  CPS_VECTOR_FN static __m256i PenShifts() {
    if constexpr (Flip) return _mm256_setr_epi32(0, 4, 8, 12, 16, 20, 24, 28);
    return _mm256_setr_epi32(28, 24, 20, 16, 12, 8, 4, 0);
  }

  // Packs eight 32-bit lanes into 8 * Bpp bytes at the bottom: the low Bpp
  // bytes of each lane, in lane order.
  template <int Bpp>
  CPS_VECTOR_FN static __m256i Pack(__m256i v) {
    if constexpr (Bpp == 4) {
      return v;
    } else {
      alignas(32) static constexpr auto kBytes = [] {
        std::array<s8, 32> b{};
        for (int j = 0; j < 32; ++j) {
          const int k = j % 16;  // the shuffle works within each 16-byte half
          b[j] = k < 4 * Bpp ? static_cast<s8>(k / Bpp * 4 + k % Bpp) : -1;
        }
        return b;
      }();
      alignas(32) static constexpr auto kLanes = [] {
        std::array<int, 8> l{};
        for (int i = 0; i < 8; ++i) l[i] = i < Bpp ? i : i < 2 * Bpp ? 4 + i - Bpp : 0;
        return l;
      }();
      v = _mm256_shuffle_epi8(v, _mm256_load_si256(reinterpret_cast<const __m256i*>(kBytes.data())));
      return _mm256_permutevar8x32_epi32(v, _mm256_load_si256(reinterpret_cast<const __m256i*>(kLanes.data())));
    }
  }

  // The 8 * Bpp bytes of a word's pixels in the picture.
  template <int Bpp>
  CPS_VECTOR_FN static __m256i Load(const u8* p) {
    if constexpr (Bpp == 1) return _mm256_castsi128_si256(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(p)));
    if constexpr (Bpp == 2) return _mm256_castsi128_si256(_mm_loadu_si128(reinterpret_cast<const __m128i*>(p)));
    if constexpr (Bpp == 3)
      return _mm256_inserti128_si256(_mm256_castsi128_si256(_mm_loadu_si128(reinterpret_cast<const __m128i*>(p))),
                                     _mm_loadl_epi64(reinterpret_cast<const __m128i*>(p + 16)), 1);
    if constexpr (Bpp == 4) return _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p));
  }

  template <int Bpp>
  CPS_VECTOR_FN static void Store(u8* p, __m256i v) {
    if constexpr (Bpp == 1) _mm_storel_epi64(reinterpret_cast<__m128i*>(p), _mm256_castsi256_si128(v));
    if constexpr (Bpp == 2) _mm_storeu_si128(reinterpret_cast<__m128i*>(p), _mm256_castsi256_si128(v));
    if constexpr (Bpp == 3) {
      _mm_storeu_si128(reinterpret_cast<__m128i*>(p), _mm256_castsi256_si128(v));
      _mm_storel_epi64(reinterpret_cast<__m128i*>(p + 16), _mm256_extracti128_si256(v, 1));
    }
    if constexpr (Bpp == 4) _mm256_storeu_si256(reinterpret_cast<__m256i*>(p), v);
  }

  // Lane k's column counter, from the word's first one.
  CPS_VECTOR_FN static __m256i Columns(u32 cx) {
    return _mm256_add_epi32(_mm256_set1_epi32(static_cast<int>(cx)),
                            _mm256_mullo_epi32(_mm256_setr_epi32(0, 1, 2, 3, 4, 5, 6, 7), _mm256_set1_epi32(kClipStep)));
  }

  template <int Bpp, bool Clip, bool Flip>
  CPS_VECTOR_FN void Word(u8* pic, std::ptrdiff_t& d, u32& cx, const u8* src) const {
    int where = 0;
    if constexpr (Clip) {
      where = WordClip(cx);
      if (where == 2) return SkipWord<Bpp, Clip>(d, cx);
    }
    u32 raw;
    std::memcpy(&raw, src, 4);
    const __m256i pen = _mm256_srlv_epi32(_mm256_set1_epi32(static_cast<int>(raw)), PenShifts<Flip>());  // vpermd reads bits 0-2
    const __m256i top = _mm256_slli_epi32(pen, 28);  // the pen alone, in bits 28-31
    const __m256i colour = _mm256_castps_si256(_mm256_blendv_ps(_mm256_castsi256_ps(_mm256_permutevar8x32_epi32(lo, pen)),
                                                                _mm256_castsi256_ps(_mm256_permutevar8x32_epi32(hi, pen)),
                                                                _mm256_castsi256_ps(top)));
    const __m256i clear = _mm256_cmpeq_epi32(top, _mm256_set1_epi32(static_cast<int>(0xF0000000u)));  // pen 15
    if (Clip && where == 1) {
      // Straddling the edge: only the pixels inside are touched, one by one.
      const __m256i inside = _mm256_cmpeq_epi32(_mm256_and_si256(Columns(cx), _mm256_set1_epi32(kClipOut)), _mm256_setzero_si256());
      alignas(32) u32 c[8];
      _mm256_store_si256(reinterpret_cast<__m256i*>(c), colour);
      for (u32 m = static_cast<u32>(_mm256_movemask_ps(_mm256_castsi256_ps(_mm256_andnot_si256(clear, inside)))); m; m &= m - 1) {
        const int k = __builtin_ctz(m);
        Put<Bpp>(pic + (d + k * Bpp), c[k]);
      }
    } else {
      u8* const p = pic + d;
      Store<Bpp>(p, _mm256_blendv_epi8(Pack<Bpp>(colour), Load<Bpp>(p), Pack<Bpp>(clear)));
    }
    SkipWord<Bpp, Clip>(d, cx);
  }
};
#endif

// The complement of a row's words ORed together: 0 when every pixel is pen 15.
template <int Size>
inline u64 RowInk(const u8* src) {
  if constexpr (Size == 8) {
    u32 w;
    std::memcpy(&w, src, 4);
    return ~w;
  } else {
    u64 w[Size / 16];
    std::memcpy(w, src, sizeof w);
    u64 all = ~u64{0};
    for (u64 v : w) all &= v;
    return ~all;
  }
}

// Whether some pixel of a whole tile (from its first row in the store) is not
// pen 15. Rows of 8 and 16 pixels lie 8 bytes apart, of 32 pixels 16 apart, so
// only an 8 x 8 tile has bytes between its rows that it does not use.
template <int Size>
inline bool TileInked(const u8* tile) {
  if constexpr (Size == 8) {
    u32 all = ~0u;
    for (int r = 0; r < 8; ++r) {
      u32 w;
      std::memcpy(&w, tile + 8 * r, 4);
      all &= w;
    }
    return all != ~0u;
  } else {
    u64 all = ~u64{0};
    for (int k = 0; k < Size * Size / 16; ++k) {
      u64 w;
      std::memcpy(&w, tile + 8 * k, 8);
      all &= w;
    }
    return all != ~u64{0};
  }
}

template <int Bpp, int Size, bool Flip, bool Clip, class Pen>
inline void DrawRow(const Pen& pen, u8* pic, std::ptrdiff_t d, u32 cx, const u8* src) {
  constexpr int kWords = Size / 8;
#pragma GCC unroll 4
  for (int k = 0; k < kWords; ++k) pen.template Word<Bpp, Clip, Flip>(pic, d, cx, src + 4 * (Flip ? kWords - 1 - k : k));
}

template <class Pen, int Bpp, int Size, bool Flip, bool Clip, bool Shift>
inline int RenderWith(const TileJob& job) {
  u8* const pic = job.pic;
  const Pen pen = Pen::template Make<Bpp>(job.pal);
  const s16* shifts = job.shifts;
  const u8* src = job.src;
  std::ptrdiff_t row = job.dest;
  const int stride = job.stride, pitch = job.pitch;
  u32 cy = job.clipY;
  // Unclipped, every row is read: the whole tile answers at once.
  u64 ink = Clip ? 0 : TileInked<Size>(job.tile);
  for (int y = 0; y < Size; ++y, src += stride, row += pitch) {
    int shift = 0;
    if constexpr (Shift) shift = *shifts++;
    if constexpr (Clip) {
      const bool out = cy & kClipOut;
      cy += kClipStep;
      if (out) continue;
    }
    if constexpr (Clip) ink |= RowInk<Size>(src);
    if constexpr (Clip && Shift) {
      // A row shifted far off the picture is read but not drawn, which also
      // keeps its column counter inside the range where it is exact.
      const int x = job.x + shift;
      if (x <= -Size || x >= kWidth) continue;
    }
    std::ptrdiff_t d = row + static_cast<std::ptrdiff_t>(shift) * Bpp;
    u32 cx = 0;
    if constexpr (Clip) {
      cx = job.clipX + static_cast<u32>(shift) * kClipStep;
      // A row whose first and last pixels are inside lies wholly inside.
      if (!((cx | (cx + (Size - 1) * kClipStep)) & kClipOut)) {
        DrawRow<Bpp, Size, Flip, false>(pen, pic, d, cx, src);
        continue;
      }
    }
    DrawRow<Bpp, Size, Flip, Clip>(pen, pic, d, cx, src);
  }
  return ink == 0;
}

// Bytes a tile of size s covers in the store, from its first row's start.
constexpr int TileBytes(int s) { return s == 32 ? 31 * 16 + 16 : (s - 1) * 8 + s / 2; }

// A clipped request that cannot reach the picture. A shifted row may reach it
// from anywhere along its line, so only its rows are bounded; the layers never
// ask for more.
template <int Size, bool Shift>
inline bool Beyond(int x, int y) {
  if (!Shift && (x < -Size || x >= kWidth)) return true;
  return y < -Size || y >= kHeight || x < -0x10000 || x > 0x10000;
}

// An unclipped request that lies wholly inside the picture, every row shift
// included.
template <int Size, bool Shift>
inline bool Fits(int x, int y, const s16* shifts) {
  int lo = 0, hi = 0;
  if constexpr (Shift) {
    lo = hi = shifts[0];
    for (int k = 1; k < Size; ++k) {
      lo = shifts[k] < lo ? shifts[k] : lo;
      hi = shifts[k] > hi ? shifts[k] : hi;
    }
  }
  return x + lo >= 0 && x + hi + Size <= kWidth && y >= 0 && y + Size <= kHeight;
}

// One slot: checks the request, prepares it and draws it. The checks are
// those of its own size, clip and shift, and the renderer's state stays in
// registers.
template <class Pen, int Bpp, int Size, bool Flip, bool Clip, bool Shift>
inline int Entry() {
  const int x = nCpsTileX, y = nCpsTileY;
  if (Clip && Beyond<Size, Shift>(x, y)) return 0;
  const int offset = nCpsTileOffset &= nCpsGfxMask;
  // Past the end of the store, or a tile that would run past it: not in it.
  if (offset > nCpsGfxLen - TileBytes(Size) || !CpsGfx) return 1;
  u8* const pic = pMorvPicture;
  const s16* const shifts = CpsTileRowShift;
  if (!pic || !CpsTilePal || (Shift && !shifts)) return 0;
  if constexpr (!Clip) {
    // Unclipped requests must lie wholly inside the picture; any other is
    // drawn clipped so that no pixel lands outside it.
    if (!Fits<Size, Shift>(x, y, shifts)) return Beyond<Size, Shift>(x, y) ? 0 : Pen::template Slot<Bpp, Size, Flip, true, Shift>();
  }
  const int pitch = nMorvPicturePitch;
  TileJob job{.pic = pic, .dest = static_cast<std::ptrdiff_t>(y) * pitch + static_cast<std::ptrdiff_t>(x) * Bpp,
              .tile = CpsGfx + offset, .src = CpsGfx + offset, .stride = Size == 32 ? 16 : 8, .pitch = pitch,
              .pal = CpsTilePal, .shifts = shifts, .clipX = 0, .clipY = 0, .x = x};
  if constexpr (Clip) {
    job.clipX = nCpsClipX = static_cast<u32>(x) * kClipStep + kClipBaseX;
    job.clipY = nCpsClipY = static_cast<u32>(y) * kClipStep + kClipBaseY;
  }
  if (nCpsTileFlip & 2) {
    job.src += (Size - 1) * job.stride;
    job.stride = -job.stride;
  }
  return RenderWith<Pen, Bpp, Size, Flip, Clip, Shift>(job);
}

template <int Bpp, int Size, bool Flip, bool Clip, bool Shift>
__attribute__((noinline)) int SlotPortable() {
  return Entry<PortablePen, Bpp, Size, Flip, Clip, Shift>();
}

#ifdef CPS_TILE_VECTOR
// Everything the vector slot calls is compiled into it, for AVX2.
template <int Bpp, int Size, bool Flip, bool Clip, bool Shift>
CPS_VECTOR_FN __attribute__((flatten, noinline)) int SlotVector() {
  return Entry<VectorPen, Bpp, Size, Flip, Clip, Shift>();
}
#endif

// Size class 2 draws nothing; its result follows the checks that come first.
template <bool Clip, bool Shift>
int SlotNone() {
  if (Clip && Beyond<24, Shift>(nCpsTileX, nCpsTileY)) return 0;
  nCpsTileOffset &= nCpsGfxMask;
  return nCpsTileOffset >= nCpsGfxLen ? 1 : 0;
}

// Slot bits: 0 horizontal flip, 1 clip, 2 row shift, 3-4 size class.
template <bool Vector, int Bpp, int Slot>
constexpr Renderer Pick() {
  constexpr int kClass = (Slot >> 3) & 3;
  constexpr bool kFlip = (Slot & 1) != 0, kClip = (Slot & 2) != 0, kShift = (Slot & 4) != 0;
  if constexpr (kClass == 2) {
    return SlotNone<kClip, kShift>;
  } else {
    constexpr int kSize = kClass == 0 ? 8 : kClass == 1 ? 16 : 32;
#ifdef CPS_TILE_VECTOR
    if constexpr (Vector) return SlotVector<Bpp, kSize, kFlip, kClip, kShift>;
#endif
    return SlotPortable<Bpp, kSize, kFlip, kClip, kShift>;
  }
}
template <bool Vector, int Bpp, std::size_t... Slot>
constexpr std::array<Renderer, 32> MakeTable(std::index_sequence<Slot...>) {
  return {Pick<Vector, Bpp, static_cast<int>(Slot)>()...};
}

template <bool Vector>
constexpr std::array<Renderer, 32> kTables[4] = {
    MakeTable<Vector, 1>(std::make_index_sequence<32>()),
    MakeTable<Vector, 2>(std::make_index_sequence<32>()),
    MakeTable<Vector, 3>(std::make_index_sequence<32>()),
    MakeTable<Vector, 4>(std::make_index_sequence<32>()),
};

bool HasVector() {
#ifdef CPS_TILE_VECTOR
  static const bool bHas = __builtin_cpu_supports("avx2");
  return bHas;
#else
  return false;
#endif
}

std::array<Renderer, 32> CpsTileCur = kTables<false>[0];
int nCpsTileBpp = 1;        // depth of the current table; the destination steps by it
bool bTileVector = false;   // the current table is the vector one
bool bTileWantVector = true;


}  // namespace

int CpsTileSelect(int nBpp) {
  const int bpp = nBpp >= 2 && nBpp <= 4 ? nBpp : 1;
  const bool vector = bTileWantVector && HasVector();
  if (bpp != nCpsTileBpp || vector != bTileVector) {
    CpsTileCur = vector ? kTables<true>[bpp - 1] : kTables<false>[bpp - 1];
    nCpsTileBpp = bpp;
    bTileVector = vector;
  }
  return 0;
}

int CpsTileVector(int bWanted) {
  bTileWantVector = bWanted != 0;
  CpsTileSelect(nCpsTileBpp);
  return bTileVector ? 1 : 0;
}

int CpsTileDraw() {
  return CpsTileCur[(nCpsTileFlags & 0x1E) | (nCpsTileFlip & 1)]();
}
