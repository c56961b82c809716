// One picture: the palette, then the three scroll layers and the sprites in the
// order of the layer-control register. CPS coordinates sit 64 pixels left of
// and 16 above the picture.
#include "cps.h"

#include <algorithm>
#include <iterator>

// Draws one picture from the register and palette snapshots. CpsDraw brings the colours up to date
// and hands the layer-control word to CpsLayersDraw, which picks the order and paints from the
// bottom slot up. Scroll 1 and 3 share one templated routine. Scroll 2 can shift each line
// separately, so CpsScroll2Prep must fill CpsScroll2Rows from the globals below before
// CpsScroll2Draw reads them. Those globals hold values only while CpsLayersDraw runs. The layers
// pass each tile to CpsTileDraw through the nCpsTile globals.
u8* CpsScroll2Map = nullptr;
int nCpsScroll2X = 0, nCpsScroll2Y = 0;
u8* CpsRowScroll = nullptr;
int nCpsRowStart = 0;
CpsScroll2Row CpsScroll2Rows[15];
int nCpsScroll2Blank = -1;

namespace {

constexpr int kWidth = CPS_PICTURE_WIDTH, kHeight = CPS_PICTURE_HEIGHT;
enum Layer { kSprites = 0, kScroll1 = 1, kScroll2 = 2, kScroll3 = 3, kNone = 4 };

// Host pointer to the RAM a base register points at, or null when the block
// of nSize bytes does not lie wholly inside 0x900000-0x92FFFF.
u8* RamAt(int nAddr, int nSize) {
  if (!CpsRam90 || nAddr < 0x900000 || nAddr + nSize > 0x930000) return nullptr;
  return CpsRam90 + (nAddr - 0x900000);
}

// The register counts in 256-byte units and the mask rounds down to a 16 KB boundary: 0x90C5 gives
// 0x90C000. The last base that passes RamAt is 0x92C000, whose map ends exactly at 0x930000.
u8* MapBase(int r) { return RamAt((CpsRegWord(CpsSaveReg, r) & 0xFFC0) << 8, 0x4000); }

inline int MapWord(const u8* pMap, int nOff) {
  u16 v;
  std::memcpy(&v, pMap + nOff, 2);
  return v;
}

// One tile of a layer at (nCpsTileX, y), skipped when its offset is the
// layer's last blank tile. A tile is remembered as blank only when all its rows
// lay inside the picture: a clipped tile reports only on the rows it drew.
inline void LayerTile(int& nBlank, int nOffset, int y, int nSize, int nFlags, int nAttr, int nBank) {
  if (nOffset == nBlank) return;
  nCpsTileFlags = nFlags;
  nCpsTileOffset = nOffset;
  CpsTilePal = CpsPal + 16 * (nBank + (nAttr & 0x1F));
  nCpsTileFlip = (nAttr >> 5) & 3;
  if (CpsTileDraw() && y >= 0 && y + nSize <= kHeight) nBlank = nOffset;
}

// Scroll 1 (8 x 8) and scroll 3 (32 x 32) differ only in these numbers.
struct PlainLayer {
  int nXReg, nYReg, nMapReg;
  int nShift;  // log2 of the tile size
  int nRows, nCols;
  int nBandMask, nBandShift, nColShift, nRowMask;  // map entry offset
  int nCodeMask, nCodeShift;
  int nSizeFlag, nBank;
};
constexpr PlainLayer kScroll1Layer = {.nXReg = 0x0C, .nYReg = 0x0E, .nMapReg = 0x02, .nShift = 3, .nRows = 27,
                                      .nCols = 47, .nBandMask = 0x20, .nBandShift = 8, .nColShift = 7, .nRowMask = 0x1F,
                                      .nCodeMask = 0xFFFF, .nCodeShift = 6, .nSizeFlag = CPS_TILE_8, .nBank = 0x20};
constexpr PlainLayer kScroll3Layer = {.nXReg = 0x14, .nYReg = 0x16, .nMapReg = 0x06, .nShift = 5, .nRows = 6,
                                      .nCols = 11, .nBandMask = 0x38, .nBandShift = 8, .nColShift = 5, .nRowMask = 0x07,
                                      .nCodeMask = 0x3FFF, .nCodeShift = 9, .nSizeFlag = CPS_TILE_32, .nBank = 0x60};

// Walks the grid of tiles with one extra row and column on each side for the partly visible edges.
// An entry is two words, tile code then attributes, and its largest offset is 0x3FFC for both
// layers, so reads stay inside the 0x4000 bytes MapBase checked.
template <const PlainLayer& L>
int DrawPlain() {
  const u8* map = MapBase(L.nMapReg);
  if (!map) return 1;
  const int x = CpsRegWord(CpsSaveReg, L.nXReg) + 0x40;
  const int y = CpsRegWord(CpsSaveReg, L.nYReg) + 0x10;
  constexpr int size = 1 << L.nShift, fine = size - 1;
  // The +1 makes index -1 the tile cut by the top or left edge. With x = 0x45 and 8-pixel tiles,
  // firstCol is 9, so j = -1 reads column 8 and lands at pixel -5.
  const int firstRow = (y >> L.nShift) + 1, firstCol = (x >> L.nShift) + 1;
  int blank = -1;
  for (int i = -1; i <= L.nRows; ++i) {
    const int row = (firstRow + i) & 0x3F;
    const u8* rowMap = map + (((row & L.nBandMask) << L.nBandShift) | ((row & L.nRowMask) << 2));
    const int tileY = size * (i + 1) - (y & fine);
    nCpsTileY = tileY;
    const bool rowInside = i >= 0 && i < L.nRows;
    for (int j = -1; j <= L.nCols; ++j) {
      const u8* entry = rowMap + (((firstCol + j) & 0x3F) << L.nColShift);
      const bool inside = rowInside && j >= 0 && j < L.nCols;
      nCpsTileX = size * (j + 1) - (x & fine);
      const int tile = nCpsGfxScroll + ((MapWord(entry, 0) & L.nCodeMask) << L.nCodeShift);
      LayerTile(blank, tile, tileY, size, L.nSizeFlag | (inside ? 0 : CPS_TILE_CLIP), MapWord(entry, 2), L.nBank);
    }
  }
  return 0;
}

// Both indices wrap at 64. Row 17, column 2 gives 0x1000 | 0x80 | 0x04 = 0x1084.
inline int Scroll2Entry(int row, int col) {
  row &= 0x3F;
  col &= 0x3F;
  return ((row & 0x30) << 8) | (col << 6) | ((row & 0x0F) << 2);
}

// The mask wraps at 1024 words, which is the 0x800 bytes checked when CpsRowScroll was set.
inline int RowScrollAt(int nLine) { return MapWord(CpsRowScroll, 2 * (nLine & 0x3FF)); }

inline int Scroll2RowY(int r) { return 16 * r - (nCpsScroll2Y & 15); }

// The caller sets nCpsTileX and nCpsTileY first, and CpsTileRowShift too when it passes
// CPS_TILE_SHIFT.
void Scroll2Tile(int row, int col, int nFlags) {
  const int off = Scroll2Entry(row, col);
  const int tile = nCpsGfxScroll + MapWord(CpsScroll2Map, off) * 128;
  LayerTile(nCpsScroll2Blank, tile, nCpsTileY, 16, CPS_TILE_16 | nFlags, MapWord(CpsScroll2Map, off + 2), 0x40);
}

}  // namespace

int CpsScroll1Draw() { return DrawPlain<kScroll1Layer>(); }
int CpsScroll3Draw() { return DrawPlain<kScroll3Layer>(); }

// Finds, for each of the 15 tile rows that can touch the picture, the range of horizontal offsets
// its visible lines use, and from that the columns to draw and each line's shift.
int CpsScroll2Prep() {
  for (int r = 0; r < 15; ++r) {
    CpsScroll2Row& row = CpsScroll2Rows[r];
    const int y0 = Scroll2RowY(r);
    int base = 0, span = 0;
    if (CpsRowScroll) {
      const int first = std::max(y0, 0) + nCpsRowStart;
      const int last = std::min(y0 + 16, kHeight) + nCpsRowStart;
      base = RowScrollAt(first) & 0x3FF;
      for (int l = first; l < last; ++l) {
        // Signed distance from base on a 1024-pixel circle, -512 to 511. With base 1020 an offset
        // of 4 gives 8, not -1016, so span becomes 8; a following 1010 gives -10, moving base to
        // 1010 and widening span to 18.
        const int d = ((RowScrollAt(l) - base - 0x200) & 0x3FF) - 0x200;
        if (d < 0) {
          base = (base + d) & 0x3FF;
          span -= d;
        } else if (d >= span) {
          span = d;
        }
      }
      span = std::min(span, 1024);
    }
    row.nStartX = (nCpsScroll2X + base) & 0x3FF;
    row.nSpan = span;
    row.nFirstCol = row.nStartX >> 4;
    // One past the last column: the right edge of the line scrolled furthest, start + span + 384,
    // rounded up to a whole tile.
    row.nEndCol = (span + row.nStartX + 399) >> 4;
    const int plain = 16 * row.nFirstCol - nCpsScroll2X;
    if (!CpsRowScroll) {
      std::fill(std::begin(row.RowShift), std::end(row.RowShift), static_cast<s16>(plain));
      row.nMinShift = row.nMaxShift = plain;
      continue;
    }
    // Lines outside the picture are left out of these limits. Since v is never above 0, nMaxShift
    // stays 0 in a row-scrolled row.
    row.nMinShift = row.nMaxShift = 0;
    for (int k = 0; k < 16; ++k) {
      const int y = y0 + k;
      if (y < 0 || y >= kHeight) {
        row.RowShift[k] = 0;
        continue;
      }
      // Where column nFirstCol starts on this line: the line's offset from the
      // row's start lies in 0..span, so the shift stays in -1039..0.
      const int s = RowScrollAt(nCpsRowStart + y);
      const int v = 16 * row.nFirstCol - row.nStartX - ((s + nCpsScroll2X - row.nStartX) & 0x3FF);
      row.RowShift[k] = static_cast<s16>(v);
      row.nMinShift = std::min(row.nMinShift, v);
      row.nMaxShift = std::max(row.nMaxShift, v);
    }
  }
  return 0;
}

int CpsScroll2Draw() {
  if (!CpsScroll2Map) return 1;
  nCpsScroll2Blank = -1;
  for (int r = 0; r < 15; ++r) {
    CpsScroll2Row& row = CpsScroll2Rows[r];
    const int mapRow = (nCpsScroll2Y >> 4) + r;
    nCpsTileY = Scroll2RowY(r);
    const bool rowInside = r >= 1 && r <= 13;
    // All visible lines share one offset, even if row scroll is on, so 25 plain tiles cover the
    // row. Columns 1 to 23 lie within pixels 1 to 384 at any fine scroll and need no clipping.
    if (row.nSpan == 0) {
      for (int j = 0; j <= 24; ++j) {
        nCpsTileX = 16 * j - (row.nStartX & 15);
        const bool inside = rowInside && j >= 1 && j <= 23;
        Scroll2Tile(mapRow, (row.nStartX >> 4) + j, inside ? 0 : CPS_TILE_CLIP);
      }
      continue;
    }
    for (int i = 0; i < row.nEndCol - row.nFirstCol; ++i) {
      nCpsTileX = 16 * i;
      CpsTileRowShift = row.RowShift;
      // Clipping can be dropped only if the tile fits at both extreme shifts; 368 is the last x at
      // which 16 pixels still fit in 384.
      const bool inside = rowInside && row.nMinShift + 16 * i >= 0 && row.nMaxShift + 16 * i <= 368;
      Scroll2Tile(mapRow, row.nFirstCol + i, CPS_TILE_SHIFT | (inside ? 0 : CPS_TILE_CLIP));
    }
  }
  return 0;
}

int CpsLayersDraw(int nLayerCtrl) {
  if (!CpsSaveReg || !CpsPal) return 1;
  const int lc = nLayerCtrl;
  // Bit n enables layer n of the enum. Sprites have no enable bit in the register, so bit 0 starts
  // set and only nMorvLayerMask can clear it.
  int flags = 1;
  for (int k = 0; k < 3; ++k) {
    if (lc & CpsLayEn[k]) flags |= 2 << k;
  }
  flags &= nMorvLayerMask;

  // Slots from the top; a layer named twice is drawn only in the higher slot.
  int t[4] = {(lc >> 12) & 3, (lc >> 10) & 3, (lc >> 8) & 3, (lc >> 6) & 3};
  for (int a = 0; a < 4; ++a) {
    for (int b = a + 1; b < 4; ++b) {
      // kNone lies outside the two-bit range, so it cannot match a real layer in later
      // comparisons.
      if (t[a] == t[b]) t[b] = kNone;
    }
  }

  CpsScroll2Map = MapBase(0x04);
  if (CpsScroll2Map) {
    nCpsScroll2X = (CpsRegWord(CpsSaveReg, 0x10) + 0x40) & 0x3FF;
    nCpsScroll2Y = (CpsRegWord(CpsSaveReg, 0x12) + 0x10) & 0x3FF;
    CpsRowScroll = nullptr;
    if (CpsRegWord(CpsSaveReg, 0x22) & 1) {
      // A table address outside RAM yields null, and the layer then scrolls as a whole.
      CpsRowScroll = RamAt((CpsRegWord(CpsSaveReg, 0x08) & 0xFFF8) << 8, 0x800);
      nCpsRowStart = CpsRegWord(CpsSaveReg, 0x20) + 0x10;
    }
    CpsScroll2Prep();
  }

  // Later slots are painted first so that slot 0 ends on top. For 0x12C0 the slots are 1, 0, 2, 3:
  // scroll 3 is painted first, then scroll 2, the sprites and scroll 1.
  for (int slot = 3; slot >= 0; --slot) {
    const int layer = t[slot];
    if (layer == kNone || !(flags & (1 << layer))) continue;
    switch (layer) {
      case kSprites: CpsObjDraw(0, 7); break;
      case kScroll1: CpsScroll1Draw(); break;
      case kScroll2: CpsScroll2Draw(); break;
      case kScroll3: CpsScroll3Draw(); break;
    }
  }

  // The pointers refer to board RAM and to this picture's rows, so they are dropped once the
  // layers are done.
  CpsScroll2Map = nullptr;
  CpsRowScroll = nullptr;
  nCpsScroll2X = nCpsScroll2Y = nCpsRowStart = 0;
  nCpsScroll2Blank = -1;
  CpsTileRowShift = nullptr;
  return 0;
}

int CpsDraw() {
  if (!CpsSaveReg || !CpsPal) return 1;
  CpsTileSelect(nMorvPictureBpp);
  MorvBlankLines(kWidth, kHeight);
  // Must come before the layers, whose tiles take their colours from CpsPal. The flag is then
  // cleared so that the next picture converts only changed words.
  CpsPalUpdate(CpsSavePal, bCpsRecalcPal);
  bCpsRecalcPal = 0;
  CpsLayersDraw(CpsRegWord(CpsSaveReg, nCpsLcReg));
  return 0;
}
