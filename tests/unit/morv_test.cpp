// The library's driver helpers.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "morv.h"

namespace {

TEST(MorvHelpers, BitsToNibbles) {
  struct Case { u8 src; int shift; u8 want[4]; };
  // Each source bit gets a nibble of its own, and the shift picks the bit it sets there. Bit 7
  // lands in the low nibble of byte 0 (0x80 gives 0x01) and bit 6 in the high nibble (0x40 gives
  // 0x10). With shift 3 every set bit becomes 8, so 0xFF fills all four bytes with 0x88.
  const Case cases[] = {
      {0x80, 0, {0x01, 0, 0, 0}},
      {0x40, 0, {0x10, 0, 0, 0}},
      {0xFF, 3, {0x88, 0x88, 0x88, 0x88}},
  };
  for (const Case& c : cases) {
    u8 dest[4] = {};
    MorvRomBitsToNibbles(dest, &c.src, c.shift, 1);
    EXPECT_EQ(0, std::memcmp(dest, c.want, 4)) << int(c.src) << " shift " << c.shift;
  }
}

TEST(MorvHelpers, SwapWordBytesLeavesOddByte) {
  u8 p[5] = {1, 2, 3, 4, 5};
  MorvSwapWordBytes(p, 5);
  EXPECT_EQ(0, std::memcmp(p, "\x02\x01\x04\x03\x05", 5));
  u8 q[1] = {9};
  MorvSwapWordBytes(q, 1);
  EXPECT_EQ(q[0], 9);
}

TEST(MorvHelpers, SoundCodeFilter) {
  MorvSoundCodeKind = [](int code) { return code; };  // the code is its kind: 1 effect, 2 music
  struct Case {
    int nChoice, nKind, nWant;
  };
  const Case cases[] = {
      {1, 2, 0}, {1, 1, 1}, {2, 1, 0}, {2, 2, 1}, {0, 1, 0}, {0, 2, 0},
      {1, 0, 1}, {0, 0, 1},  // neither kind always passes
  };
  for (const Case& c : cases) {
    nMorvSoundChoice = c.nChoice;
    EXPECT_EQ(MorvSoundCodeAllowed(c.nKind), c.nWant) << "choice " << c.nChoice << ", kind " << c.nKind;
  }
  nMorvSoundChoice = 3;
  MorvSoundCodeKind = nullptr;
  EXPECT_EQ(MorvSoundCodeAllowed(2), 1);
}

}  // namespace

namespace {

// A ROM loader over one fixed image: the test's ROM 0 is A, B, C, D.
const u8 kRom[4] = {0xA1, 0xB2, 0xC3, 0xD4};
int nLoaderCalls = 0;
int nLoaderShort = -1;  // >= 0: report this many bytes written
// Copies all four bytes whatever count it reports, so a short read shows whether the caller goes
// by the count or by the buffer. The destination needs room for four bytes even then.
int LoadTestRom(u8* pDest, int* pnWrote, int) {
  nLoaderCalls++;
  std::memcpy(pDest, kRom, 4);
  if (pnWrote) *pnWrote = nLoaderShort >= 0 ? nLoaderShort : 4;
  return 0;
}
int FailLoader(u8*, int*, int) { return 1; }

// The active driver's ROM list for these tests: row 0 a 4-byte ROM, row 1 empty.
int TestRomInfo(MorvRomDesc* p, u32 i) {
  if (i > 1) return 1;
  // A null p asks only whether the row exists.
  if (p) *p = i == 0 ? MorvRomDesc{4, 0, ROM_GRAPHICS} : MorvRomDesc{0, 0, 0};
  return 0;
}

struct RomReadTest : ::testing::Test {
  MorvDriverEntry drv{};
  const MorvDriverEntry* pSaved = nullptr;
  void SetUp() override {
    // The table holds pointers to const entries, so the fixture alters a copy and swaps the
    // pointer.
    drv = *pMorvDriver[0];
    drv.RomInfo = TestRomInfo;
    pSaved = pMorvDriver[0];
    pMorvDriver[0] = &drv;
    MorvStartup();
    nMorvDrvActive = 0;
    MorvRomLoader = LoadTestRom;
    nLoaderCalls = 0;
    nLoaderShort = -1;
  }
  void TearDown() override {
    // The table must stop pointing at drv before the fixture is destroyed, or later tests would
    // follow a dangling pointer.
    pMorvDriver[0] = pSaved;
    MorvRomLoader = nullptr;
    nMorvDrvActive = ~0u;
    MorvShutdown();
  }
};

TEST_F(RomReadTest, GapSpreadsAndXorCombines) {
  u8 d[8] = {};
  ASSERT_EQ(MorvRomRead(d, 0, 2), 0);
  EXPECT_EQ(0, std::memcmp(d, "\xA1\0\xB2\0\xC3\0\xD4\0", 8));
  // Starting from ones shows that the gap bytes are skipped, not cleared: 0xA1 becomes 0xA0 while
  // its neighbour stays 1.
  u8 x[8] = {1, 1, 1, 1, 1, 1, 1, 1};
  ASSERT_EQ(MorvRomXor(x, 0, 2), 0);
  const u8 want[8] = {0xA1 ^ 1, 1, 0xB2 ^ 1, 1, 0xC3 ^ 1, 1, 0xD4 ^ 1, 1};
  EXPECT_EQ(0, std::memcmp(x, want, 8));
}

TEST_F(RomReadTest, ShortReadSpreadsOnlyWhatWasRead) {
  nLoaderShort = 2;
  u8 d[8] = {};
  ASSERT_EQ(MorvRomRead(d, 0, 2), 0);
  EXPECT_EQ(0, std::memcmp(d, "\xA1\0\xB2\0\0\0\0\0", 8));
  nLoaderShort = 1000;  // a count beyond the length is clamped to it
  // Four bytes at gap 2 end at e[6]. A fifth would land in e[8], so a zero there proves the clamp.
  u8 e[10] = {};
  ASSERT_EQ(MorvRomRead(e, 0, 2), 0);
  EXPECT_EQ(e[8], 0);
}

TEST_F(RomReadTest, EmptyRowUnknownRowAndFailures) {
  u8 d[4] = {9, 9, 9, 9};
  EXPECT_EQ(MorvRomRead(d, 1, 1), 0);  // kind 0: nothing read
  EXPECT_EQ(MorvRomRead(d, 7, 2), 0);  // index unknown to the driver: also kind 0
  EXPECT_EQ(nLoaderCalls, 0);
  EXPECT_EQ(0, std::memcmp(d, "\x09\x09\x09\x09", 4));
  MorvRomLoader = FailLoader;
  EXPECT_EQ(MorvRomRead(d, 0, 1), 1);
  EXPECT_EQ(MorvRomRead(d, 0, 2), 1);
  MorvRomLoader = nullptr;
  EXPECT_EQ(MorvRomRead(d, 0, 1), 1);
}

TEST_F(RomReadTest, PlainCopyGoesStraightToTheLoader) {
  u8 d[4] = {};
  ASSERT_EQ(MorvRomRead(d, 0, 1), 0);
  EXPECT_EQ(0, std::memcmp(d, kRom, 4));
}

// A palette-dirty request sets the running game's flag, so that its next
// picture converts every colour again.
TEST(MorvDriverOps, PaletteDirtyRequestSetsTheGamesFlag) {
  MorvStartup();
  for (u32 i = 0; i < MORV_DRIVER_COUNT; ++i) {
    nMorvDrvActive = i;
    u8* p = pMorvDriver[i]->pPaletteDirty;
    ASSERT_NE(p, nullptr);
    *p = 0;
    EXPECT_EQ(MorvDrvPaletteDirty(), 0);
    EXPECT_EQ(*p, 1) << pMorvDriver[i]->szShortName;
    *p = 0;
  }
  nMorvDrvActive = ~0u;
  EXPECT_EQ(MorvDrvPaletteDirty(), 1);
  MorvShutdown();
}

TEST(MorvDriverOps, NoActiveDriver) {
  MorvStartup();
  nMorvDrvActive = ~0u;
  EXPECT_EQ(MorvDrvStart(), 1);
  EXPECT_EQ(MorvDrvStop(), 1);
  EXPECT_STREQ(MorvDrvText(0), "");
  nMorvDrvActive = 3;
  EXPECT_STREQ(MorvDrvText(3), "");
  EXPECT_STREQ(MorvDrvText(~0u), "");
  EXPECT_STREQ(MorvDrvText(0), "ghouls");
  // Valid indices end at MORV_DRIVER_COUNT - 1, so this is the first one to be refused.
  nMorvDrvActive = MORV_DRIVER_COUNT;  // one past the table
  EXPECT_EQ(MorvDrvStart(), 1);
  MorvShutdown();
  nMorvDrvActive = 0;
  EXPECT_EQ(MorvDrvStart(), 1);  // library stopped: no usable entries
  nMorvDrvActive = ~0u;
}

TEST(MorvHelpers, BlankLinesHonoursPitchAndDepth) {
  u8 pic[3 * 16];
  std::memset(pic, 0xEE, sizeof pic);
  pMorvPicture = pic;
  nMorvPicturePitch = 16;
  nMorvPictureBpp = 2;
  MorvBlankLines(3, 2);  // 6 bytes in each of two lines
  // Bytes 0-5 and 16-21 are cleared. The rest of each 16-byte line and the whole third line keep
  // 0xEE.
  for (int k = 0; k < 48; k++) EXPECT_EQ(pic[k], (k % 16) < 6 && k < 32 ? 0 : 0xEE) << k;
  MorvBlankLines(3, 0);
  MorvBlankLines(3, -1);
  // pic is a local array, so the global pointer to it must be dropped before the test returns.
  pMorvPicture = nullptr;
  nMorvPicturePitch = nMorvPictureBpp = 0;
}

TEST(MorvHelpers, DefaultColourMapIsGreenOnly) {
  EXPECT_EQ(MorvColourMap(255, 0, 255, 0), 0u);
  // The smallest green value already gives all ones, while full red and blue above give 0.
  EXPECT_EQ(MorvColourMap(0, 1, 0, 0), 0xFFFFFFFFu);
}

}  // namespace
