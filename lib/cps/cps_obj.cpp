// Sprites: the table in RAM is captured at the end of every frame into one of
// two buffers, and the picture draws the other one, so sprites show one frame
// after the game wrote them.
#include "cps.h"

#include <algorithm>
#include <cstring>

int nCpsObjCur = 0;

namespace {

constexpr int kEntries = 256;
constexpr int kCoverCols = 24, kCoverRows = 14;

struct ObjFrame {
  int nShiftX, nShiftY;
  u16* pObj;  // four words per entry, host order
  int nCount;
};

std::unique_ptr<u16[]> pObjBlock;
ObjFrame ObjFrames[2];
u8 CoverMap[kCoverRows][kCoverCols];

// A captured entry's block of w x h tiles at (x, y) in the picture. The
// cover pass reads words 0 and 1 as 10-bit signed numbers; the drawer reads x
// as the whole of word 0 (448 and above: x - 512) and y as 9-bit signed.
struct ObjBlock {
  int x, y, w, h;
};
enum class ObjRead { Cover, Draw };

inline int Signed10(int v) { return (v & 0x1FF) - (v & 0x200); }

template <ObjRead How>
ObjBlock Block(const ObjFrame& f, const u16* e) {
  const int x = How == ObjRead::Cover ? Signed10(e[0]) : e[0] < 448 ? e[0] : e[0] - 512;
  const int y = How == ObjRead::Cover ? Signed10(e[1]) : (e[1] & 0xFF) - (e[1] & 0x100);
  return {.x = x + f.nShiftX, .y = y + f.nShiftY, .w = ((e[3] >> 8) & 15) + 1, .h = (e[3] >> 12) + 1};
}

// Lowers the priority bits of sprites drawn under a higher-priority one, cell
// by cell from the last entry to the first. Ordinary CPS-1 x values (below
// 0x2000) are all priority 0 and pass unchanged.
void CoverPass(ObjFrame& f) {
  std::memset(CoverMap, 0xFF, sizeof CoverMap);
  for (int n = f.nCount - 1; n >= 0; --n) {
    u16* e = f.pObj + 4 * n;
    int p = e[0] >> 13;
    if (p == 4) continue;
    const ObjBlock b = Block<ObjRead::Cover>(f, e);
    const int right = b.x + 16 * b.w, bottom = b.y + 16 * b.h;
    const int c0 = std::max(b.x >> 4, 0), c1 = std::min((right + 15) >> 4, kCoverCols);
    const int r0 = std::max(b.y >> 4, 0), r1 = std::min((bottom + 15) >> 4, kCoverRows);
    int m = 0xFF;
    for (int r = r0; r < r1; ++r) {
      for (int c = c0; c < c1; ++c) m = std::min<int>(m, CoverMap[r][c]);
    }
    if (p > m) {
      e[0] = static_cast<u16>((e[0] & 0x1FFF) | (m << 13));
      p = m;
    }
    for (int r = r0; r < r1; ++r) {
      for (int c = c0; c < c1; ++c) CoverMap[r][c] = static_cast<u8>(p);
    }
  }
}

}  // namespace

int CpsObjInit() {
  CpsObjExit();
  pObjBlock = ZeroedArray<u16>(2 * kEntries * 4);
  if (!pObjBlock) return 1;
  ObjFrames[0] = {.nShiftX = -64, .nShiftY = -16, .pObj = pObjBlock.get(), .nCount = 0};
  ObjFrames[1] = {.nShiftX = -64, .nShiftY = -16, .pObj = pObjBlock.get() + kEntries * 4, .nCount = 0};
  nCpsObjCur = 0;
  return 0;
}

int CpsObjExit() {
  ObjFrames[0] = ObjFrames[1] = ObjFrame{};
  pObjBlock.reset();
  nCpsObjCur = 0;
  return 0;
}

int CpsObjGet() {
  if (!pObjBlock || !CpsReg) return 1;
  ObjFrame& f = ObjFrames[nCpsObjCur];
  f.nCount = 0;
  f.nShiftX = -64;
  f.nShiftY = -16;
  const int a = (CpsRegWord(CpsReg, 0x00) & 0xFFF8) << 8;
  if (!CpsRam90 || a < 0x900000 || a + kEntries * 8 > 0x930000) return 1;
  const u8* table = CpsRam90 + (a - 0x900000);
  for (int n = 0; n < kEntries; ++n) {
    u16 e[4];
    std::memcpy(e, table + 8 * n, 8);
    if (e[3] == 0xFF00) break;
    if (e[0] == 0 && e[3] == 0) continue;
    std::memcpy(f.pObj + 4 * f.nCount++, e, 8);
  }
  CoverPass(f);
  nCpsObjCur ^= 1;
  return 0;
}

int CpsObjDraw(int, int) {
  if (!pObjBlock || !CpsPal) return 1;
  const ObjFrame& f = ObjFrames[nCpsObjCur];
  for (int n = f.nCount - 1; n >= 0; --n) {
    const u16* e = f.pObj + 4 * n;
    const auto [x, y, w, h] = Block<ObjRead::Draw>(f, e);
    const int base = 128 * (e[2] + 65536 * ((e[1] >> 13) & 3));
    CpsTilePal = CpsPal + 16 * (e[3] & 0x1F);
    const int flip = (e[3] >> 5) & 3;
    const bool inside = x >= 0 && y >= 0 && x + 16 * w <= CPS_PICTURE_WIDTH && y + 16 * h <= CPS_PICTURE_HEIGHT;
    nCpsTileFlags = CPS_TILE_16 | (inside ? 0 : CPS_TILE_CLIP);
    nCpsTileFlip = flip;
    for (int j = 0; j < h; ++j) {
      for (int k = 0; k < w; ++k) {
        nCpsTileX = x + 16 * (flip & 1 ? w - 1 - k : k);
        nCpsTileY = y + 16 * (flip & 2 ? h - 1 - j : j);
        nCpsTileOffset = base + 128 * (16 * j + k);
        CpsTileDraw();
      }
    }
  }
  return 0;
}

int CpsObjScan(int nAction) {
  if (!pObjBlock) return 1;
  int Count[2] = {ObjFrames[0].nCount, ObjFrames[1].nCount};
  const MorvStateArea areas[] = {{pObjBlock.get(), 2 * kEntries * 4 * sizeof(u16), "CpsObj"},
                                 {Count, sizeof Count, "nCpsObjCount"},
                                 {&nCpsObjCur, sizeof nCpsObjCur, "nCpsObjCur"}};
  for (const MorvStateArea& a : areas) MorvAreaCallback(&a);
  if (nAction & SCAN_WRITE) {
    for (int i = 0; i < 2; i++) ObjFrames[i].nCount = std::clamp(Count[i], 0, kEntries);
    nCpsObjCur &= 1;
  }
  return 0;
}
