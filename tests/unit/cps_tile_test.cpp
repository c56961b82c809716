// Tile line renderers: what each request puts into the picture, at every depth,
// size, flip, clip and row shift, checked against the tile format itself.
#include <random>

#include "cps_picture.h"

namespace {

using cpstest::CpsPicture;
using cpstest::kH;
using cpstest::kW;

class TileDraw : public CpsPicture {
 protected:
  u32 pal[16];
  s16 shifts[32] = {};

  void SetUp() override {
    CpsPicture::SetUp();
    for (int i = 0; i < 16; ++i) pal[i] = 0x11223340u + static_cast<u32>(i);
  }

  int Draw(int flags, int x, int y, int offset, int flip = 0) {
    nCpsTileFlags = flags;
    nCpsTileX = x;
    nCpsTileY = y;
    nCpsTileOffset = offset;
    nCpsTileFlip = flip;
    CpsTilePal = pal;
    CpsTileRowShift = shifts;
    return CpsTileDraw();
  }

  u32 Colour(int v) const { return bpp == 4 ? pal[v] : pal[v] & ((1u << (8 * bpp)) - 1); }

  // Count of picture pixels that are not background.
  int Drawn() const {
    int n = 0;
    for (int y = 0; y < kH; ++y)
      for (int x = 0; x < kW; ++x) n += At(x, y) != 0;
    return n;
  }
};

constexpr int Size(int flags) { return 8 + (flags & 0x18); }

TEST_F(TileDraw, BlankTileReportsOneAndAnyPenMakesItZero) {
  for (int flags : {CPS_TILE_8, CPS_TILE_16, CPS_TILE_32}) {
    const int s = Size(flags);
    EXPECT_EQ(Draw(flags, 100, 100, 0x1000), 1) << s;
    EXPECT_EQ(Drawn(), 0);
    SetTilePixel(0x1000, s, s - 1, s - 1, 0);  // pen 0 is a colour, not transparent
    EXPECT_EQ(Draw(flags, 100, 100, 0x1000), 0) << s;
    EXPECT_EQ(At(100 + s - 1, 100 + s - 1), Colour(0));
    EXPECT_EQ(Drawn(), 1);
    Clear();
    std::memset(CpsGfx + 0x1000, 0xFF, 0x400);
  }
}

TEST_F(TileDraw, ClippedTileAtTheLeftEdge) {
  FillTile(0x2000, 16, 3);
  // x = -15: only the tile's rightmost column shows, at picture column 0.
  EXPECT_EQ(Draw(CPS_TILE_16 | CPS_TILE_CLIP, -15, 50, 0x2000), 0);
  EXPECT_EQ(Drawn(), 16);
  for (int y = 50; y < 66; ++y) EXPECT_EQ(At(0, y), Colour(3));
  Clear();
  // x = -16 is still processed: nothing shows, the result follows the rows.
  EXPECT_EQ(Draw(CPS_TILE_16 | CPS_TILE_CLIP, -16, 50, 0x2000), 0);
  EXPECT_EQ(Draw(CPS_TILE_16 | CPS_TILE_CLIP, -16, 50, 0x3000), 1);
  // x = -17 is rejected before anything is read: the result is 0 even if blank.
  EXPECT_EQ(Draw(CPS_TILE_16 | CPS_TILE_CLIP, -17, 50, 0x3000), 0);
  EXPECT_EQ(Drawn(), 0);
  EXPECT_TRUE(GuardsIntact());
}

TEST_F(TileDraw, ClippedTileAtTheBottomReportsOnlyItsVisibleRows) {
  // Rows 0-3 blank, rows 4-15 opaque.
  for (int y = 4; y < 16; ++y)
    for (int x = 0; x < 16; ++x) SetTilePixel(0x2000, 16, x, y, 5);
  EXPECT_EQ(Draw(CPS_TILE_16 | CPS_TILE_CLIP, 10, 220, 0x2000), 1);  // rows 0-3 only
  EXPECT_EQ(Drawn(), 0);
  EXPECT_EQ(Draw(CPS_TILE_16 | CPS_TILE_CLIP, 10, 219, 0x2000), 0);  // row 4 at line 223
  EXPECT_EQ(Drawn(), 16);
  EXPECT_EQ(At(10, 223), Colour(5));
  EXPECT_TRUE(GuardsIntact());
}

// Opaque tiles pushed one pixel past each border, and far past it, never
// write outside the picture and show exactly their visible part.
TEST_F(TileDraw, ClippingAtEveryBorder) {
  struct Case {
    int flags, x, y, visible;
  };
  const Case cases[] = {
      {CPS_TILE_8, -7, 0, 8},      {CPS_TILE_8, 383, 0, 8},      {CPS_TILE_8, 0, -7, 8},
      {CPS_TILE_8, 0, 223, 8},     {CPS_TILE_16, 383, 223, 1},   {CPS_TILE_16, -15, -15, 1},
      {CPS_TILE_32, 352, 192, 1024}, {CPS_TILE_32, 353, 193, 961}, {CPS_TILE_32, -31, 200, 24},
      {CPS_TILE_32, 384, 0, 0},    {CPS_TILE_32, 0, 224, 0},     {CPS_TILE_32, -33, 0, 0},
      {CPS_TILE_16, 30000, 10, 0}, {CPS_TILE_16, 10, -30000, 0},
  };
  for (int flags : {CPS_TILE_8, CPS_TILE_16, CPS_TILE_32}) FillTile(0x4000, Size(flags), 7);
  for (int depth = 1; depth <= 4; ++depth) {
    SetDepth(depth);
    for (const Case& c : cases) {
      Clear();
      Draw(c.flags | CPS_TILE_CLIP, c.x, c.y, 0x4000, 3);
      EXPECT_EQ(Drawn(), c.visible) << depth << " " << c.x << "," << c.y;
      EXPECT_TRUE(GuardsIntact()) << depth << " " << c.x << "," << c.y;
    }
  }
}

// An unclipped request that does not fit is drawn clipped rather than past
// the picture's edge.
TEST_F(TileDraw, UnclippedRequestOutsideThePictureStaysInside) {
  FillTile(0x4000, 32, 7);
  for (auto [x, y] : {std::pair{-8, 0}, {370, 5}, {5, 210}, {-40, -40}, {1000, 1000}}) {
    Clear();
    Draw(CPS_TILE_32, x, y, 0x4000);
    EXPECT_TRUE(GuardsIntact()) << x << "," << y;
  }
  shifts[3] = -500;
  Clear();
  Draw(CPS_TILE_32 | CPS_TILE_SHIFT, 100, 100, 0x4000);
  EXPECT_TRUE(GuardsIntact());
  EXPECT_EQ(At(100, 103), 0u);  // row 3 lies off the picture
  EXPECT_EQ(At(100, 104), Colour(7));
}

// The renderer's own counters: those it makes for a clipped request, stepped
// along as it steps them, are inside for exactly the picture's columns and
// rows, over the whole range of positions the counters are meant for.
TEST_F(TileDraw, ClipCountersMarkExactlyThePicture) {
  FillTile(0x2000, 8, 1);
  ASSERT_EQ(Draw(CPS_TILE_8 | CPS_TILE_CLIP, 0, 0, 0x2000), 0);
  const u32 baseX = nCpsClipX, baseY = nCpsClipY;
  ASSERT_EQ(Draw(CPS_TILE_8 | CPS_TILE_CLIP, -5, 200, 0x2000), 0);
  EXPECT_EQ(nCpsClipX, baseX - 5 * CPS_CLIP_STEP);
  EXPECT_EQ(nCpsClipY, baseY + 200 * CPS_CLIP_STEP);
  for (int p = -32000; p <= 32000; ++p) {
    const u32 cx = static_cast<u32>(p) * CPS_CLIP_STEP + baseX;
    const u32 cy = static_cast<u32>(p) * CPS_CLIP_STEP + baseY;
    ASSERT_EQ((cx & CPS_CLIP_OUT) == 0, p >= 0 && p < kW) << p;
    ASSERT_EQ((cy & CPS_CLIP_OUT) == 0, p >= 0 && p < kH) << p;
  }
}

TEST_F(TileDraw, HorizontalFlipStartsWithTheLastWordsLowNibble) {
  // Pen 9 in bits 0-3 of the row's last word is the rightmost pixel unflipped.
  SetTilePixel(0x2000, 16, 15, 0, 9);
  Draw(CPS_TILE_16, 40, 40, 0x2000, 1);
  EXPECT_EQ(At(40, 40), Colour(9));
  EXPECT_EQ(Drawn(), 1);
}

// With vertical flip the last row is drawn first, and the source is walked
// backwards from it: a tile at the end of the store and one at its start
// read only their own rows (the sanitizer build checks the reads).
TEST_F(TileDraw, VerticalFlipStaysInsideTheTile) {
  for (int flags : {CPS_TILE_8, CPS_TILE_16, CPS_TILE_32}) {
    const int s = Size(flags);
    const int bytes = s == 32 ? 512 : 8 * s;
    for (int o : {0, nCpsGfxLen - bytes}) {
      Clear();
      SetTilePixel(o, s, 0, s - 1, 4);
      SetTilePixel(o, s, 1, 0, 6);
      EXPECT_EQ(Draw(flags, 64, 64, o, 2), 0);
      EXPECT_EQ(At(64, 64), Colour(4)) << s;
      EXPECT_EQ(At(65, 64 + s - 1), Colour(6)) << s;
      EXPECT_EQ(Drawn(), 2);
      std::memset(CpsGfx + o, 0xFF, bytes);
    }
  }
}

TEST_F(TileDraw, OffsetsAreMaskedAndCheckedAgainstTheStore) {
  TearDown();
  SetUp();
  SetUpStore(0x600000);  // 6 MB: mask 0x7FFFFF
  ASSERT_EQ(nCpsGfxMask, 0x7FFFFF);
  FillTile(0x100, 16, 2);
  EXPECT_EQ(Draw(CPS_TILE_16, 0, 0, 0x600000), 1);   // at the end of the store
  EXPECT_EQ(Draw(CPS_TILE_16, 0, 0, 0x7FFF80), 1);   // past it, inside the mask
  EXPECT_EQ(Drawn(), 0);
  EXPECT_EQ(Draw(CPS_TILE_16, 0, 0, 0x800100), 0);   // wraps to 0x100
  EXPECT_EQ(At(0, 0), Colour(2));
  // A tile that would run past the end of the store is not drawn from it.
  EXPECT_EQ(Draw(CPS_TILE_32, 0, 0, 0x600000 - 256), 1);
}

TEST_F(TileDraw, ThreeBytesPerPixelStoreLowByteFirst) {
  SetDepth(3);
  pal[1] = 0x00ABCDEF;
  SetTilePixel(0x2000, 8, 0, 0, 1);
  Draw(CPS_TILE_8, 5, 5, 0x2000);
  const u8* p = pMorvPicture + 5 * Pitch() + 5 * 3;
  EXPECT_EQ(p[0], 0xEF);
  EXPECT_EQ(p[1], 0xCD);
  EXPECT_EQ(p[2], 0xAB);
  EXPECT_EQ(p[3], 0);
}

TEST_F(TileDraw, SizeClassTwoDrawsNothing) {
  FillTile(0x4000, 32, 1);
  EXPECT_EQ(Draw(0x10, 10, 10, 0x4000), 0);
  EXPECT_EQ(Draw(0x10 | CPS_TILE_CLIP, 10, 10, 0x4000), 0);
  EXPECT_EQ(Drawn(), 0);
}

// Every slot of every depth against the tile format: pixel k of drawn row r is
// source pixel (hflip ? s-1-k : k) of source row (vflip ? s-1-r : r), lands at
// x + k (+ the row's shift), pen 15 is transparent, and only the picture is
// written. The result is 1 exactly when every row read is all pen 15.
TEST_F(TileDraw, EverySlotMatchesTheTileFormat) {
  std::mt19937 rng(5);
  auto rnd = [&](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng); };
  for (int depth = 1; depth <= 4; ++depth) {
    SetDepth(depth);
    for (int slot = 0; slot < 32; ++slot) {
      if ((slot & 0x18) == 0x10) continue;
      const int flags = slot & 0x1E, flip = (slot & 1) | (rnd(0, 1) << 1);
      const int s = Size(flags);
      const bool clip = flags & CPS_TILE_CLIP, shift = flags & CPS_TILE_SHIFT;
      for (int trial = 0; trial < 3; ++trial) {
        const int o = rnd(0, 255) * 512;
        // Pens with plenty of 15s; some rows wholly transparent.
        for (int y = 0; y < s; ++y) {
          const bool empty = rnd(0, 3) == 0;
          for (int x = 0; x < s; ++x) SetTilePixel(o, s, x, y, empty || rnd(0, 2) == 0 ? 15 : rnd(0, 15));
        }
        for (int k = 0; k < 32; ++k) shifts[k] = shift ? static_cast<s16>(rnd(-40, 40)) : 0;
        int x, y;
        if (clip) {
          x = rnd(-s - 45, kW + 5);
          y = rnd(-s, kH - 1);
        } else {
          x = rnd(40, kW - s - 40);
          y = rnd(0, kH - s);
        }
        Clear();
        const int got = Draw(flags, x, y, o, flip);
        std::vector<u32> want(kW * kH, 0);
        bool blank = true;
        for (int r = 0; r < s; ++r) {
          const int py = y + r;
          if (py < 0 || py >= kH) continue;
          const int sr = flip & 2 ? s - 1 - r : r;
          for (int k = 0; k < s; ++k) {
            const int v = TilePixel(o, s, flip & 1 ? s - 1 - k : k, sr);
            if (v == 15) continue;
            blank = false;
            const int px = x + shifts[r] + k;
            if (px >= 0 && px < kW) want[py * kW + px] = Colour(v);
          }
        }
        int bad = 0;
        for (int py = 0; py < kH; ++py)
          for (int px = 0; px < kW; ++px) bad += At(px, py) != want[py * kW + px];
        EXPECT_EQ(bad, 0) << "depth " << depth << " slot " << slot << " at " << x << "," << y;
        const bool rejected = clip && !shift && (x < -s || x >= kW);
        EXPECT_EQ(got, rejected ? 0 : blank) << "depth " << depth << " slot " << slot;
        EXPECT_TRUE(GuardsIntact()) << "depth " << depth << " slot " << slot;
        std::memset(CpsGfx + o, 0xFF, 512);
      }
    }
  }
}

// Row shifts far off the line, as wild row-scroll tables can give, write
// nothing outside the picture.
TEST_F(TileDraw, WildRowShiftsStayInsideThePicture) {
  FillTile(0x2000, 16, 1);
  const s16 wild[] = {-32768, 32767, -1039, 383, -15, 1000, -20000, 20000};
  for (int k = 0; k < 16; ++k) shifts[k] = wild[k % 8];
  for (int x : {-70000, -2000, 0, 368, 2400, 70000}) {
    Draw(CPS_TILE_16 | CPS_TILE_SHIFT | CPS_TILE_CLIP, x, 100, 0x2000);
    Draw(CPS_TILE_16 | CPS_TILE_SHIFT, x, 100, 0x2000);
  }
  EXPECT_TRUE(GuardsIntact());
  EXPECT_EQ(At(0, 100 + 4), Colour(1));  // x = 0 with shift -15: columns 0 to 0
}

}  // namespace

namespace {

// The vector renderers (where the processor has them) and the portable ones
// draw the same bytes and give the same result, for every slot and depth,
// over tiles with every mix of transparent and opaque words.
TEST_F(TileDraw, VectorAndPortableRenderersAgree) {
  if (!CpsTileVector(1)) GTEST_SKIP() << "no vector renderers on this processor";
  std::mt19937 rng(11);
  auto rnd = [&](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng); };
  for (int depth = 1; depth <= 4; ++depth) {
    SetDepth(depth);
    for (int slot = 0; slot < 32; ++slot) {
      const int flags = slot & 0x1E;
      const int s = Size(flags);
      for (int trial = 0; trial < 8; ++trial) {
        const int o = rnd(0, 255) * 512, flip = (slot & 1) | (rnd(0, 1) << 1);
        for (int y = 0; y < s; ++y)
          for (int x = 0; x < s; ++x) {
            const int kind = (x / 8 + y + trial) % 3;  // whole words opaque, clear or mixed
            SetTilePixel(o, s, x, y, kind == 0 ? rnd(0, 14) : kind == 1 ? 15 : rnd(13, 15));
          }
        for (int k = 0; k < 32; ++k) shifts[k] = static_cast<s16>(rnd(-60, 60));
        const int x = rnd(-s - 70, kW + 10), y = rnd(-s - 2, kH + 2);
        std::vector<u8> want;
        int wantResult = 0;
        for (int vector : {0, 1}) {
          CpsTileVector(vector);
          std::fill(buf.begin(), buf.end(), cpstest::kCanary);
          Clear();
          const int got = Draw(flags, x, y, o, flip);
          if (!vector) {
            want = buf;
            wantResult = got;
          } else {
            EXPECT_EQ(got, wantResult) << "depth " << depth << " slot " << slot << " at " << x << "," << y;
            EXPECT_TRUE(buf == want) << "depth " << depth << " slot " << slot << " at " << x << "," << y;
          }
        }
        std::memset(CpsGfx + o, 0xFF, 512);
      }
    }
  }
  CpsTileVector(1);
}

}  // namespace
