// The CPS-1 board: the I/O window, the multiplier, the sound latch, the ROM
// block, and the frame (interrupt, snapshots, sound schedule, scan) with a
// small 68000 program of our own.
#include <gtest/gtest.h>

#include <cstring>
#include <iterator>
#include <string>
#include <vector>

#include "cps/cps.h"

namespace {

class Board : public ::testing::Test {
 protected:
  void SetUp() override {
    nCpsBoard = 1;
    nCpsRomLen = 0x80000;
    nCpsGfxLen = 0x100000;
    nCpsZRomLen = 0x10000;
    ASSERT_EQ(CpsInit(), 0);
    // Reset: SSP 0xFFFF00, PC 0x400; level 2 autovector (26) at 0x500.
    Long(0, 0x00FFFF00);
    Long(4, 0x400);
    Long(26 * 4, 0x500);
    Words(0x400, {0x46FC, 0x2000, 0x60FE});                  // move #$2000,sr; bra *
    Words(0x500, {0x5279, 0x00FF, 0x8000, 0x4E73});          // addq.w #1,$FF8000; rte
    ASSERT_EQ(CpsRunInit(), 0);
  }
  void TearDown() override {
    CpsRunExit();
    CpsExit();
    nCpsRomLen = nCpsGfxLen = nCpsZRomLen = 0;
    nCpsBoard = 0;
    MorvSoundCodeKind = nullptr;
    nMorvSoundChoice = 3;
    pMorvPicture = nullptr;
  }
  static void Word(int a, int v) {
    const u16 w = static_cast<u16>(v);
    std::memcpy(CpsRom + a, &w, 2);
  }
  static void Words(int a, std::initializer_list<int> ws) {
    for (int w : ws) Word(a, w), a += 2;
  }
  static void Long(int a, u32 v) { Word(a, static_cast<int>(v >> 16)), Word(a + 2, static_cast<int>(v & 0xFFFF)); }
  static int RegWord(int r) { return CpsRegWord(CpsReg, r); }
  static int RamFF(int a) {
    u16 w;
    std::memcpy(&w, CpsRamFF + (a - 0xFF0000), 2);
    return w;
  }
};

TEST_F(Board, IoWindowReads) {
  CpsDipA = 0x12;
  CpsDipC = 0x60;
  CpsInp018[0] = 1;  // player 1 coin
  CpsInp177[4] = 1;
  CpsInputsMake();
  struct Case {
    u32 a;
    int want;
  };
  const Case bytes[] = {
      {0x800018, 0xFE}, {0x800218, 0xFE}, {0x807E18, 0xFE}, {0x808018, 0x00}, {0x7FFFFF, 0x00},
      {0x800000, 0xFF}, {0x800001, 0xFF}, {0x800177, 0xEF}, {0x80001A, 0xED}, {0x80001C, 0xFF},
      {0x80001E, 0x9F}, {0x800148, 0x04}, {0x800149, 0x07}, {0x800161, 0x04}, {0x800100, 0xFF},
      {0x800010, 0xFF}, {0x800021, 0xFF},
  };
  for (const Case& c : bytes) EXPECT_EQ(CpsReadByte(c.a), static_cast<u32>(c.want)) << std::hex << c.a;
  const Case words[] = {{0x800148, 0x0407}, {0x800160, 0x0004}, {0x800146, 0xFFFF}, {0x800018, 0xFEFF}};
  for (const Case& c : words) EXPECT_EQ(CpsReadWord(c.a), static_cast<u32>(c.want)) << std::hex << c.a;
  CpsInputsClear();
  EXPECT_EQ(CpsReadByte(0x800018), 0xFFu);
}

TEST_F(Board, MultiplierKeepsTheLowWordAndTheRegisterFileSeesTheWrites) {
  CpsWriteWord(0x800140, 0x1234);
  CpsWriteWord(0x800142, 0x0010);
  EXPECT_EQ(CpsReadWord(0x800144), 0x2340u);
  EXPECT_EQ(RegWord(0x40), 0x1234);
  EXPECT_EQ(RegWord(0x42), 0x0010);
  CpsWriteWord(0x800140, 0xFFFF);
  CpsWriteWord(0x800142, 0xFFFF);
  EXPECT_EQ(CpsReadWord(0x800144), 0x0001u);
  CpsWriteWord(0x800340, 7);  // a mirror of the window: a register, not a factor
  EXPECT_EQ(CpsReadWord(0x800144), 0x0001u);
  EXPECT_EQ(RegWord(0x40), 7);
}

TEST_F(Board, RegisterFileAndSoundLatch) {
  CpsWriteByte(0x800080, 0x55);  // below the register file: dropped
  for (int r = 0; r < 0x100; ++r) ASSERT_EQ(CpsReg[r], 0) << r;
  CpsWriteWord(0x800166, 0x12C0);
  EXPECT_EQ(RegWord(0x66), 0x12C0);

  MorvSoundCodeKind = FfightSoundKind;
  nMorvSoundChoice = 1;                // effects only
  CpsWriteWord(0x800180, 0x0021);      // an effect: through, low byte is the code
  EXPECT_EQ(PsndCode, 0x21);
  EXPECT_EQ(PsndIrq, 1);
  CpsWriteByte(0x800181, 0x40);        // music: rejected, but still in the register file
  EXPECT_EQ(PsndCode, 0x21);
  EXPECT_EQ(RegWord(0x80) & 0xFF, 0x40);
  CpsWriteByte(0x800189, 0x99);
  EXPECT_EQ(PsndFade, 0x99);
  EXPECT_EQ(RegWord(0x88) & 0xFF, 0x99);
}

TEST_F(Board, RomBlockAndTheZ80Placeholder) {
  const u8 placeholder[6] = {0x3E, 0x77, 0x32, 0xFF, 0xCF, 0xC7};
  EXPECT_EQ(std::memcmp(CpsZRom, placeholder, 6), 0);
  EXPECT_EQ(CpsRom, CpsGfx + nCpsGfxLen);
  EXPECT_EQ(CpsZRom, CpsRom + nCpsRomLen);
  struct Case {
    int nZLen, nGfxLen, nMask;
    bool bWritten;
  };
  // Five bytes cannot hold the six-byte program.
  for (const Case& c : {Case{5, 0, 0, false}, Case{6, 1, 0, true}, Case{0x10000, 0x600000, 0x7FFFFF, true},
                        Case{0x10000, 0x200001, 0x3FFFFF, true}, Case{0x10000, 2, 1, true}}) {
    CpsRunExit();
    nCpsRomLen = 0;
    nCpsZRomLen = c.nZLen;
    nCpsGfxLen = c.nGfxLen;
    ASSERT_EQ(CpsInit(), 0);
    EXPECT_EQ(nCpsGfxMask, c.nMask) << c.nGfxLen;
    EXPECT_EQ(c.nZLen >= 6 && std::memcmp(CpsZRom, placeholder, 6) == 0, c.bWritten) << c.nZLen;
    if (!c.bWritten) {
      for (int i = 0; i < c.nZLen; ++i) EXPECT_EQ(CpsZRom[i], 0);
    }
  }
  EXPECT_EQ(nCpsLcReg, 0x66);
  EXPECT_EQ(CpsLayEn[1], 4);
}

TEST_F(Board, FrameInterruptOncePerFrame) {
  for (int f = 1; f <= 10; ++f) {
    EXPECT_EQ(CpsFrame(), 0);
    EXPECT_EQ(RamFF(0xFF8000), f);
  }
  // Holding reset restarts the program; RAM keeps its contents.
  CpsInpReset = 1;
  CpsFrame();
  CpsInpReset = 0;
  EXPECT_EQ(RamFF(0xFF8000), 11);
}

TEST_F(Board, PaletteSnapshotOnlyFromInsideCpsRam) {
  for (int i = 0; i < 0x1000; ++i) CpsRam90[0x20000 + i] = static_cast<u8>(i * 7);
  CpsWriteWord(0x80010A, 0x9200);
  CpsFrame();
  EXPECT_EQ(std::memcmp(CpsSavePal, CpsRam90 + 0x20000, 0x1000), 0);
  std::memset(CpsRam90 + 0x2F800, 0x33, 0x800);
  CpsWriteWord(0x80010A, 0x92F8);  // A + 0x1000 > 0x930000: kept
  CpsFrame();
  EXPECT_EQ(std::memcmp(CpsSavePal, CpsRam90 + 0x20000, 0x1000), 0);
  std::memset(CpsRam90 + 0x2F000, 0x44, 0x1000);
  CpsWriteWord(0x80010A, 0x92F0);  // the last 4 KB, A + 0x1000 = 0x930000: taken
  CpsFrame();
  EXPECT_EQ(std::memcmp(CpsSavePal, CpsRam90 + 0x2F000, 0x1000), 0);
  EXPECT_EQ(std::memcmp(CpsSaveReg, CpsReg, 0x100), 0);
}

TEST_F(Board, SoundInterruptScheduleRunsAcrossFrames) {
  EXPECT_EQ(nIrqNext, 0);
  EXPECT_EQ(nCpsZ80IrqPeriod, 122);
  PsndSync(0, 256);  // interrupts at 0, 122, 244
  EXPECT_EQ(nIrqNext, 110);
  // The Z80 ran at least what was asked; its overshoot (under one instruction) is carried.
  EXPECT_GE(nZExtra, 0);
  EXPECT_LT(nZExtra, 24);
  PsndSync(256, 512);  // 366, 488
  EXPECT_EQ(nIrqNext, 98);
  PsndSync(512, 768);
  PsndSync(768, 1024);
  EXPECT_EQ(nIrqNext, 122 - ((1024 - 0) % 122));
  nCpsZ80IrqPeriod = 245;
  nIrqNext = 0;
  for (int i = 0; i < 4; ++i) PsndSync(i * 256, (i + 1) * 256);
  EXPECT_EQ(nIrqNext, 245 * 5 - 1024);
}

// A state file is outside input: an interleave state that no frame leaves is
// brought back into range when it is loaded (one rule, the board's), and the
// frames after it run the sound board as usual.
TEST_F(Board, StrangeInterleaveStateInAStateIsBroughtBackIntoRange) {
  struct Case { int irqNext, zExtra, wantIrqNext, wantZExtra; };
  const Case cases[] = {
      {-2000000000, 2000000000, 0, nCpsZ80Cycles},
      {2147483647, -2147483647, 122, -nCpsZ80Cycles},
      {60, 12, 60, 12},
  };
  static const Case* pLoading;
  for (const Case& c : cases) {
    pLoading = &c;
    MorvAreaCallback = [](const MorvStateArea* a) {
      if (std::strcmp(a->szName, "nIrqNext") == 0) std::memcpy(a->pBase, &pLoading->irqNext, 4);
      if (std::strcmp(a->szName, "nZExtra") == 0) std::memcpy(a->pBase, &pLoading->zExtra, 4);
      return 0;
    };
    ASSERT_EQ(CpsAreaScan(SCAN_VOLATILE | SCAN_WRITE, nullptr), 0);
    MorvAreaCallback = nullptr;
    EXPECT_EQ(nIrqNext, c.wantIrqNext) << c.irqNext;
    EXPECT_EQ(nZExtra, c.wantZExtra) << c.zExtra;
    CpsFrame();
    CpsFrame();
    EXPECT_GE(nZExtra, 0) << c.zExtra;
    EXPECT_LT(nZExtra, 24) << c.zExtra;
    EXPECT_GE(nIrqNext, 0);
    EXPECT_LE(nIrqNext, 122);
  }
}

struct Seen {
  std::string name;
  u32 size;
};
std::vector<Seen> seen;
int Record(const MorvStateArea* a) {
  seen.push_back({a->szName, a->nSize});
  return 0;
}

TEST_F(Board, AreaScanOrderAndSizes) {
  MorvAreaCallback = Record;
  int nMin = 0;
  EXPECT_EQ(CpsAreaScan(SCAN_NVRAM, &nMin), 0);
  EXPECT_EQ(nMin, 0x8400);
  EXPECT_TRUE(seen.empty());
  bCpsRecalcPal = 0;
  EXPECT_EQ(CpsAreaScan(SCAN_VOLATILE | SCAN_READ, &nMin), 0);
  EXPECT_EQ(nMin, 0x10002);
  EXPECT_EQ(bCpsRecalcPal, 0);
  // The board's areas, with the sound board's between nIrqNext and PsndIrq.
  const Seen want[] = {
      {"CpsRam90", 0x30000}, {"CpsRamFF", 0x10000}, {"CpsReg", 0x100}, {"nZExtra", 4}, {"nIrqNext", 4},
      {"Zilo", 30}, {"nTimerPeriod", 4}, {"nNextTimer", 4}, {"FmReg", 256}, {"nFmSel", 1}, {"nPsndZBank", 4},
      {"PsndZRam", 2048}, {"PsndIrq", 1}, {"PsndCode", 1}, {"PsndFade", 1}, {"68000", 128},
  };
  ASSERT_EQ(seen.size(), std::size(want));
  for (size_t i = 0; i < std::size(want); ++i) {
    EXPECT_EQ(seen[i].name, want[i].name) << i;
    EXPECT_EQ(seen[i].size, want[i].size) << want[i].name;
  }
  seen.clear();
  EXPECT_EQ(CpsAreaScan(SCAN_VOLATILE | SCAN_WRITE, nullptr), 0);
  EXPECT_EQ(bCpsRecalcPal, 1);
  CpsRunExit();
  EXPECT_EQ(CpsAreaScan(SCAN_VOLATILE, &nMin), 1);
  MorvAreaCallback = [](const MorvStateArea*) { return 1; };
  seen.clear();
}

}  // namespace
