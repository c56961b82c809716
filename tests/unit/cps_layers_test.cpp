// Scroll layers and the compositor, checked against the tile-map formats: a
// picture pixel shows plane pixel (x + scroll x, y + scroll y) of its layer,
// row scroll adds the line's entry, and the layer-control word orders them.
#include <random>

#include "cps_picture.h"

namespace {

using cpstest::kH;
using cpstest::kW;

// Fills maps, tiles and registers through the fixture, lets the layer code draw, and compares the
// picture with a slow model that works out one pixel at a time from the map entry and tile data.
// PlanePixel is that model, and Mismatches counts where the picture departs from it. Both sides
// read the same RAM and tile store, so a test must finish its writes before it draws. The ordering
// tests instead rely on each layer having its own block of 512 colours, from which TopAt4 tells
// which layer is on top.
constexpr int kMap1 = 0x900000, kMap2 = 0x904000, kMap3 = 0x908000, kRows = 0x90C000, kObj = 0x910000;
constexpr int kAllEnabled = 0x0E;  // the default enable bits of scroll 1, 2, 3

// A map holds 64 x 64 entries of 4 bytes, 0x4000 bytes in all. It is cut into bands of rows, and
// inside a band the entries run down a column before moving to the next one.
struct LayerFormat {
  int nTile;                                    // tile size
  int nBandMask, nBandShift, nColShift, nRowMask;
  // nCodeBytes is the distance between tiles in the store, nBank the layer's first 16-colour
  // palette, and nMapReg the byte offset of its map base register.
  int nCodeMask, nCodeBytes, nBank, nMapReg, nMap;
};
// Entry 0 stays empty so that scroll layer numbers 1-3 index the table directly.
constexpr LayerFormat kFormats[4] = {
    {},
    {8, 0x20, 8, 7, 0x1F, 0xFFFF, 64, 0x20, 0x02, kMap1},
    {16, 0x30, 8, 6, 0x0F, 0xFFFF, 128, 0x40, 0x04, kMap2},
    {32, 0x38, 8, 5, 0x07, 0x3FFF, 512, 0x60, 0x06, kMap3},
};

// t0 is the topmost layer and t3 the bottom one, two bits each: LayerCtrl(0, 1, 2, 3) gives 0x6CE.
int LayerCtrl(int t0, int t1, int t2, int t3) { return (t0 << 12) | (t1 << 10) | (t2 << 8) | (t3 << 6) | kAllEnabled; }

class Layers : public cpstest::CpsPicture {
 protected:
  // The base SetUp must come first, because it allocates the RAM written here. Base registers hold
  // the address shifted right by 8, so 0x904000 is stored as 0x9040. The 0xFF00 in word 3 of the
  // first sprite entry ends the table at once, leaving it empty.
  void SetUp() override {
    CpsPicture::SetUp();
    for (int l = 1; l <= 3; ++l) SetReg(CpsSaveReg, kFormats[l].nMapReg, kFormats[l].nMap >> 8);
    SetReg(CpsSaveReg, 0x08, kRows >> 8);
    SetReg(CpsReg, 0x00, kObj >> 8);
    Poke(kObj + 6, 0xFF00);
  }

  // Row and column wrap at 64. For scroll 2, row 17 and column 3 give 0x1000 | 0xC0 | 4 = 0x10C4:
  // band 1, column 3, second entry down.
  static int EntryOffset(const LayerFormat& f, int row, int col) {
    row &= 0x3F;
    col &= 0x3F;
    return ((row & f.nBandMask) << f.nBandShift) | (col << f.nColShift) | ((row & f.nRowMask) << 2);
  }

  static void SetEntry(int layer, int row, int col, int code, int attr) {
    const LayerFormat& f = kFormats[layer];
    Poke(f.nMap + EntryOffset(f, row, col), code);
    Poke(f.nMap + EntryOffset(f, row, col) + 2, attr);
  }

  static void FillMap(int layer, int code, int attr) {
    for (int r = 0; r < 64; ++r)
      for (int c = 0; c < 64; ++c) SetEntry(layer, r, c, code, attr);
  }

  static int TileOffset(int layer, int code) {
    const LayerFormat& f = kFormats[layer];
    return nCpsGfxScroll + (code & f.nCodeMask) * f.nCodeBytes;
  }

  // The colour of plane pixel (px, py) of a layer, 0 when transparent.
  static u32 PlanePixel(int layer, int px, int py) {
    const LayerFormat& f = kFormats[layer];
    const int s = f.nTile;
    const int off = EntryOffset(f, py / s, px / s);
    u16 code, attr;
    std::memcpy(&code, CpsRam90 + (f.nMap - 0x900000) + off, 2);
    std::memcpy(&attr, CpsRam90 + (f.nMap - 0x900000) + off + 2, 2);
    // Attribute bit 5 mirrors the tile horizontally and bit 6 vertically; px and py must not be
    // negative, which the mask in Mismatches ensures.
    const int tx = attr & 0x20 ? s - 1 - px % s : px % s;
    const int ty = attr & 0x40 ? s - 1 - py % s : py % s;
    const int v = TilePixel(TileOffset(layer, code) & nCpsGfxMask, s, tx, ty);
    return v == 15 ? 0 : CpsPal[16 * (f.nBank + (attr & 0x1F)) + v];
  }

  // The control word names and enables every layer, so the layer mask alone decides what is drawn.
  // The mask is put back to 0xFF for later draws.
  void DrawOnly(int layer) {
    nMorvLayerMask = static_cast<u8>(1 << layer);
    Clear();
    CpsLayersDraw(LayerCtrl(0, 1, 2, 3));
    nMorvLayerMask = 0xFF;
  }

  // Pixels of the picture that differ from the layer's plane.
  int Mismatches(int layer, int sx, int sy, const std::vector<int>* rows = nullptr, int rowStart = 0) {
    int bad = 0;
    // The plane is 64 tiles wide and high, so it repeats every 512, 1024 or 2048 pixels.
    const int planeMask = 64 * kFormats[layer].nTile - 1;
    for (int y = 0; y < kH; ++y) {
      const int line = rows ? (*rows)[(rowStart + y) & 0x3FF] : 0;
      for (int x = 0; x < kW; ++x) {
        bad += At(x, y) != PlanePixel(layer, (x + sx + line) & planeMask, (y + sy) & planeMask);
      }
    }
    return bad;
  }

  // Opaque tiles and maps of every layer, each with its own palette.
  void FillAllLayers() {
    // The codes keep the tiles apart in the store: with nCpsGfxScroll 0 they start at bytes 128,
    // 384 and 2048, and the sprite tile at 1152.
    for (int l = 1; l <= 3; ++l) {
      FillTile(TileOffset(l, 1 + l), kFormats[l].nTile, 1);
      FillMap(l, 1 + l, 0);
    }
    FillTile(128 * 9, 16, 1);
    // One 16 x 16 sprite at picture (0, 0), tile 9, in both capture buffers.
    Poke(kObj, 64);
    Poke(kObj + 2, 16);
    Poke(kObj + 4, 9);
    Poke(kObj + 6, 0);
    // Word 3 of the second entry ends the table after one sprite.
    Poke(kObj + 14, 0xFF00);
    CpsObjGet();
    CpsObjGet();
  }

  // The layer (0 sprites, 1-3 scroll) that shows at picture (4, 4), or -1.
  int TopAt4() const {
    const u32 v = At(4, 4);
    // IndexColour makes a pixel its colour index + 1, and each layer owns 32 palettes of 16
    // colours. Scroll 1 with pen 1 gives 514, and 513 / 512 = 1.
    return v ? static_cast<int>((v - 1) / 512) : -1;
  }
};

TEST_F(Layers, ScrollLayersShowTheirPlanesAtAnyScroll) {
  std::mt19937 rng(3);
  auto rnd = [&](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng); };
  nCpsGfxScroll = 0x40000;
  for (int l = 1; l <= 3; ++l) {
    const int s = kFormats[l].nTile;
    for (int code = 0; code < 32; ++code)
      for (int y = 0; y < s; ++y)
        for (int x = 0; x < s; ++x)
          SetTilePixel(TileOffset(l, code), s, x, y, code == 7 || rnd(0, 3) == 0 ? 15 : rnd(0, 15));
    // Attributes up to 0x7F cover all 32 palettes and both flip bits.
    for (int r = 0; r < 64; ++r)
      for (int c = 0; c < 64; ++c) SetEntry(l, r, c, rnd(0, 31), rnd(0, 0x7F));
  }
  const int xr[] = {0x0C, 0x10, 0x14}, yr[] = {0x0E, 0x12, 0x16};
  for (int l = 1; l <= 3; ++l) {
    for (int trial = 0; trial < 8; ++trial) {
      const int sx = trial ? rnd(0, 0xFFFF) : 0, sy = trial ? rnd(0, 0xFFFF) : 0;
      SetReg(CpsSaveReg, xr[l - 1], sx);
      SetReg(CpsSaveReg, yr[l - 1], sy);
      DrawOnly(l);
      // With scroll 0 the picture's corner shows plane pixel (0x40, 0x10). For scroll 1, sx =
      // 0xFFF0 gives 0x10030, which wraps to plane column 0x30.
      EXPECT_EQ(Mismatches(l, sx + 0x40, sy + 0x10), 0) << "scroll " << l << " at " << sx << "," << sy;
      EXPECT_TRUE(GuardsIntact());
    }
  }
}

TEST_F(Layers, Scroll1AtZeroShowsColumn8Row2AtTheCorner) {
  FillTile(TileOffset(1, 3), 8, 2);
  // Column 8 and row 2 of 8-pixel tiles begin at plane pixel (64, 16), the picture's corner. The
  // neighbouring entries use code 0, which is still transparent.
  SetEntry(1, 2, 8, 3, 5);
  DrawOnly(1);
  EXPECT_EQ(At(0, 0), CpsPal[16 * (0x20 + 5) + 2]);
  EXPECT_EQ(At(7, 7), CpsPal[16 * (0x20 + 5) + 2]);
  EXPECT_EQ(At(8, 8), 0u);
}

// Row scroll: line y of scroll 2 is shifted by its table entry
// table[(row start + 16 + y) & 0x3FF], whatever the spread of the entries.
TEST_F(Layers, Scroll2RowScrollShiftsEveryLineByItsEntry) {
  std::mt19937 rng(9);
  auto rnd = [&](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng); };
  for (int code = 0; code < 64; ++code)
    for (int y = 0; y < 16; ++y)
      for (int x = 0; x < 16; ++x) SetTilePixel(TileOffset(2, code), 16, x, y, x == 3 ? 15 : rnd(0, 14));
  for (int r = 0; r < 64; ++r)
    for (int c = 0; c < 64; ++c) SetEntry(2, r, c, rnd(0, 63), rnd(0, 0x7F));
  // Bit 0 of this register turns row scroll on.
  SetReg(CpsSaveReg, 0x22, 1);

  using Fill = int (*)(int line, std::mt19937& g);
  // The patterns vary how far apart neighbouring lines lie: 0x3FF is one pixel left of 0 on the
  // 1024-pixel plane, while 0x1FF and 0x201 straddle its half-way point.
  const std::pair<const char*, Fill> patterns[] = {
      {"constant", [](int, std::mt19937&) { return 37; }},
      {"0 and 0x3FF", [](int l, std::mt19937&) { return l & 1 ? 0x3FF : 0; }},
      {"0 and 500", [](int l, std::mt19937&) { return l & 1 ? 500 : 0; }},
      {"ramp", [](int l, std::mt19937&) { return 3 * l; }},
      {"random", [](int, std::mt19937& g) { return static_cast<int>(g() & 0xFFFF); }},
      {"near 512", [](int l, std::mt19937&) { return l & 1 ? 0x1FF : 0x201; }},
  };
  for (const auto& [name, fill] : patterns) {
    for (int trial = 0; trial < 3; ++trial) {
      std::vector<int> rows(1024);
      for (int i = 0; i < 1024; ++i) {
        rows[i] = fill(i, rng) & 0xFFFF;
        Poke(kRows + 2 * i, rows[i]);
      }
      // Trial 0 has scroll x AND 15 = 15 after the 0x40 offset.
      const int sx = trial ? rnd(0, 0x3FF) : 0x3CF, sy = rnd(0, 0x3FF), start = rnd(0, 0xFFFF);
      SetReg(CpsSaveReg, 0x10, sx);
      SetReg(CpsSaveReg, 0x12, sy);
      SetReg(CpsSaveReg, 0x20, start);
      DrawOnly(2);
      std::vector<int> masked(rows);
      EXPECT_EQ(Mismatches(2, sx + 0x40, sy + 0x10, &rows, start + 0x10), 0) << name << " trial " << trial;
      EXPECT_TRUE(GuardsIntact()) << name;
    }
  }
}

TEST_F(Layers, Scroll2RowSpanOfAlternatingEntries) {
  for (int i = 0; i < 1024; ++i) Poke(kRows + 2 * i, i & 1 ? 0x3FF : 0);
  SetReg(CpsSaveReg, 0x22, 1);
  SetReg(CpsSaveReg, 0x20, 0);
  // CpsScroll2Prep is called directly, so the map, table and positions are set by hand, with the
  // 0x40 and 0x10 picture offsets already added.
  CpsScroll2Map = CpsRam90 + (kMap2 - 0x900000);
  CpsRowScroll = CpsRam90 + (kRows - 0x900000);
  nCpsRowStart = 0x10;
  nCpsScroll2X = 0x40;
  nCpsScroll2Y = 0x10;
  CpsScroll2Prep();
  for (int r = 0; r < 14; ++r) {
    // Entries 0 and 0x3FF differ by 1 modulo 1024, so the span must be 1 and not 1023; the
    // leftmost start is 0x43F & 0x3FF = 0x3F.
    EXPECT_EQ(CpsScroll2Rows[r].nSpan, 1) << r;
    EXPECT_EQ(CpsScroll2Rows[r].nStartX, (0x40 + 0x3FF) & 0x3FF) << r;
  }
  // These point into the fixture's RAM, which is gone after the test.
  CpsScroll2Map = nullptr;
  CpsRowScroll = nullptr;
}

TEST_F(Layers, OrderFollowsTheLayerControlWord) {
  FillAllLayers();
  struct Case {
    int lc;
    std::vector<int> topToBottom;
  };
  const Case cases[] = {
      {0x12C0 | kAllEnabled, {1, 0, 2, 3}},            // drawn scroll 3, scroll 2, sprites, scroll 1
      {LayerCtrl(0, 1, 2, 3), {0, 1, 2, 3}},
      {LayerCtrl(3, 2, 1, 0), {3, 2, 1, 0}},
      {LayerCtrl(2, 2, 2, 2), {2}},                    // named four times, drawn once
      {LayerCtrl(3, 3, 1, 0), {3, 1, 0}},
      {LayerCtrl(3, 1, 3, 0), {3, 1, 0}},              // named again lower down: drawn in the higher slot
      {LayerCtrl(0, 1, 0, 1), {0, 1}},
      {LayerCtrl(1, 2, 3, 0) & ~4, {1, 3, 0}},         // scroll 2 not enabled
  };
  for (const Case& c : cases) {
    u8 mask = 0xFF;
    for (int layer : c.topToBottom) {
      nMorvLayerMask = mask;
      Clear();
      CpsLayersDraw(c.lc);
      EXPECT_EQ(TopAt4(), layer) << std::hex << c.lc;
      mask &= static_cast<u8>(~(1 << layer));
    }
    nMorvLayerMask = mask;
    Clear();
    CpsLayersDraw(c.lc);
    EXPECT_EQ(TopAt4(), -1) << std::hex << c.lc;
  }
  nMorvLayerMask = 0xFF;
}

TEST_F(Layers, EnableMasksOfTheSf2Board) {
  FillAllLayers();
  // The enable bits are replaced for scroll 1, 2 and 3 in turn. With the default bits, the word
  // below would enable scroll 1 instead.
  CpsLayEn[0] = 8;
  CpsLayEn[1] = 0x10;
  CpsLayEn[2] = 2;
  const int order = (0 << 12) | (1 << 10) | (2 << 8) | (3 << 6);
  CpsLayersDraw(order | 0x10 | 0x02);  // scroll 2 and scroll 3 only
  EXPECT_EQ(TopAt4(), 0);
  nMorvLayerMask = 0xFE;
  Clear();
  CpsLayersDraw(order | 0x10 | 0x02);
  // Scroll 1 is named above scroll 2, but its bit 8 is clear.
  EXPECT_EQ(TopAt4(), 2);
  nMorvLayerMask = 0xFF;
}

// A tile that is blank only in its clipped-away rows must not hide its fully
// visible copies: scroll 3 with (Y AND 31) = 20 and rows 16-31 transparent.
TEST_F(Layers, BlankMemoryKeepsOnlyWhollyVisibleTiles) {
  for (int y = 0; y < 16; ++y)
    for (int x = 0; x < 32; ++x) SetTilePixel(TileOffset(3, 5), 32, x, y, 1);
  FillMap(3, 5, 0);
  // 4 + 0x10 = 20, so the top 12 picture lines show only blank tile rows 20-31.
  SetReg(CpsSaveReg, 0x16, 4);
  DrawOnly(3);
  EXPECT_EQ(At(10, 12), CpsPal[16 * 0x60 + 1]);  // row 0 of the second tile row
  EXPECT_EQ(Mismatches(3, 0x40, 0x14), 0);
  // Offset 0 is a real tile: every layer's memory starts empty.
  FillTile(0, 8, 1);
  FillMap(1, 0, 0);
  DrawOnly(1);
  EXPECT_EQ(At(200, 100), CpsPal[16 * 0x20 + 1]);
}

TEST_F(Layers, MapBaseMustLieInsideCpsRam) {
  FillTile(TileOffset(1, 1), 8, 1);
  struct Case {
    int reg;
    bool drawn;
  };
  // 0x92C0 is the last base that fits: 0x92C000 + 0x4000 = 0x930000, the end of CPS RAM. The low
  // six bits are ignored, so 0x92C1 names the same map.
  for (const Case& c : {Case{0x92C0, true}, Case{0x92C1, true}, Case{0x9300, false}, Case{0x8FC0, false},
                        Case{0xFFC0, false}}) {
    const int a = (c.reg & 0xFFC0) << 8;
    // Poke does no range check, so only maps lying inside the RAM are filled.
    if (a >= 0x900000 && a + 0x4000 <= 0x930000)
      for (int off = 0; off < 0x4000; off += 4) Poke(a + off, 1);
    SetReg(CpsSaveReg, 0x02, c.reg);
    Clear();
    EXPECT_EQ(CpsScroll1Draw(), c.drawn ? 0 : 1) << std::hex << c.reg;
    EXPECT_EQ(At(100, 100) != 0, c.drawn) << std::hex << c.reg;
  }
}

}  // namespace
