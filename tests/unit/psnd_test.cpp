// The CPS-1 sound board: the frame's sample spans and mix, the Z80's view of
// the bank window, the latches and the YM2151 status, the interrupt schedule
// and the board's part of the saved state.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "cps/cps.h"
#include "cpu/z80/zilo.h"
#include "cps/psnd.h"
#include "sound/msm6295.h"
#include "tone.h"

namespace {

class Psnd : public ::testing::Test {
 protected:
  std::vector<u8> zrom = std::vector<u8>(0x10000);
  std::vector<u8> adpcm = std::vector<u8>(0x800);
  std::vector<s16> out;

  void SetUp() override {
    // The Z80 idles in a loop at 0; its interrupt handler at 0x38 counts into RAM.
    const u8 program[] = {0x31, 0x00, 0xD8,  // LD SP,0xD800
                          0xED, 0x56,        // IM 1
                          0xFB,              // EI
                          0x18, 0xFE};       // JR $
    const u8 handler[] = {0x21, 0x00, 0xD0,  // LD HL,0xD000
                          0x34,              // INC (HL)
                          0xFB, 0xED, 0x4D}; // EI; RETI
    std::memcpy(zrom.data(), program, sizeof program);
    std::memcpy(zrom.data() + 0x38, handler, sizeof handler);
    CpsZRom = zrom.data();
    nCpsZRomLen = int(zrom.size());
    CpsAd = adpcm.data();
    nCpsAdLen = int(adpcm.size());
    nCpsZ80IrqPeriod = 122;
    nIrqNext = nZExtra = 0;
    PsndCode = PsndFade = 0;
    nMorvSampleRate = 44100;
    nMorvSamplesPerFrame = 735;
    out.assign(2 * 735, 0x7777);
    pMorvSampleOut = out.data();
    ASSERT_EQ(0, PsndInit());
    ZiloReset();
  }
  void TearDown() override {
    PsndChipsExit();
    PsndExit();
    pMorvSampleOut = nullptr;
    nMorvSampleRate = nMorvSamplesPerFrame = 0;
    CpsZRom = CpsAd = nullptr;
    nCpsZRomLen = nCpsAdLen = 0;
    MorvAreaCallback = nullptr;
  }
  // The Z80's programming of the YM2151: select, then data.
  static void Fm(int r, int v) {
    PsndWriteByte(0xF000, u8(r));
    PsndWriteByte(0xF001, u8(v));
  }
  // A steady 0 dB sine on channel 0's C2 at key code kc, on the left only.
  static void Note(int kc) {
    Fm(0x20, 0x47);
    Fm(0x28, kc);
    for (int slot : {0x00, 0x08, 0x10}) Fm(0x60 + slot, 127);
    Fm(0x58, 0x01);
    Fm(0x78, 0);
    Fm(0x98, 31);
    Fm(0xF8, 15);
    Fm(0x08, 0x78);
  }
  int Written() const {
    int n = 0;
    for (size_t i = 0; i < out.size(); i += 2) n += out[i] != 0x7777;
    return n;
  }
  const u8* Window() const { return reinterpret_cast<const u8*>(ZiloMem.Page[ZILO_MAP_READ][0x80] + 0x8000); }
};

TEST_F(Psnd, FrameSpansCoverEverySampleOnce) {
  // 735 samples at 44,100 Hz: the quarters are samples 0-182, 183-366, 367-550, 551-734.
  ASSERT_EQ(0, PsndChipsInit());
  const int edges[] = {0, 183, 367, 551, 735};
  for (int q = 0; q < 4; q++) {
    ASSERT_EQ(0, PsndRender(q * 256, (q + 1) * 256));
    EXPECT_EQ(edges[q + 1], Written()) << "quarter " << q;
    if (q < 3) {
      EXPECT_EQ(0x7777, out[2 * edges[q + 1]]) << "nothing past sample " << edges[q + 1] - 1;
    }
  }
  EXPECT_EQ(0, PsndRender(300, 300)) << "an empty span does nothing";
}

TEST_F(Psnd, MixAveragesTheChipsWithTheVoiceChipCentred) {
  ASSERT_EQ(0, PsndChipsInit());
  // A long phrase of rising nibbles in the sample ROM, phrase 1.
  const u8 entry[] = {0x00, 0x04, 0x00, 0x00, 0x08, 0x00};
  std::memcpy(&adpcm[8], entry, sizeof entry);
  for (int i = 0x400; i < 0x800; i++) adpcm[i] = 0x17;
  ASSERT_EQ(0, MSM6295Init(44100, adpcm.data(), int(adpcm.size())));
  PsndWriteByte(0xF002, 0x81);
  PsndWriteByte(0xF002, 0x10);
  Note(0x4A);
  ASSERT_EQ(0, PsndRender(0, 1024));
  int checked = 0;
  for (int i = 0; i < 735; i++) {
    int oki = PsndOkiBuf[i], l = PsndYmBuf[i], r = PsndYmBuf[735 + i];
    ASSERT_EQ((oki + l) >> 1, out[2 * i]) << i;
    ASSERT_EQ((oki + r) >> 1, out[2 * i + 1]) << i;
    checked += oki != 0 && l != 0 && r == 0;
  }
  EXPECT_GT(checked, 300) << "both chips sounded, the note on the left only";
}

TEST_F(Psnd, SecondChipsInitStartsAfresh) {
  ASSERT_EQ(0, PsndChipsInit());
  nMorvSamplesPerFrame = 368;
  ASSERT_EQ(0, PsndChipsInit());
  EXPECT_EQ(1, bPsndOk);
  EXPECT_EQ(0, PsndRender(0, 1024));
}

TEST_F(Psnd, NoSoundOutputLeavesTheBufferAlone) {
  EXPECT_EQ(1, PsndRender(0, 1024)) << "chips not initialised";
  ASSERT_EQ(0, PsndChipsInit());
  pMorvSampleOut = nullptr;
  EXPECT_EQ(1, PsndRender(0, 1024));
  nMorvSampleRate = 0;
  EXPECT_EQ(1, PsndChipsInit());
  EXPECT_EQ(0, bPsndOk);
}

TEST_F(Psnd, FrameLengthChangedAfterInitStillFitsTheBuffers) {
  ASSERT_EQ(0, PsndChipsInit());
  nMorvSamplesPerFrame = 1470;
  out.assign(2 * 1470, 0x7777);
  pMorvSampleOut = out.data();
  for (int q = 0; q < 4; q++) ASSERT_EQ(0, PsndRender(q * 256, (q + 1) * 256));
  EXPECT_EQ(1470, Written());
}

TEST_F(Psnd, BankWindowShowsTheSelectedSixteenKilobytes) {
  // With a 64 KB program: bank 1 is offset 0xC000; bank 5 (0x1C000) lies past the
  // end, so the window shows offset 0.
  struct Case { u8 value; int offset; };
  const Case cases[] = {{0x01, 0xC000}, {0x05, 0}, {0x00, 0x8000}, {0xF1, 0xC000}, {0x02, 0}};
  for (const Case& c : cases) {
    PsndWriteByte(0xF004, c.value);
    EXPECT_EQ(CpsZRom + c.offset, Window()) << int(c.value);
    EXPECT_EQ(ZiloMem.Page[ZILO_MAP_READ][0x80], ZiloMem.Page[ZILO_MAP_FETCH][0xBF]);
  }
}

// All four bank bits count: with a program of 16 banks, bank 9 is 0x2C000.
TEST_F(Psnd, BankWindowTakesAllFourBankBits) {
  std::vector<u8> big(0x8000 + 16 * 0x4000);
  CpsZRom = big.data();
  nCpsZRomLen = int(big.size());
  for (int bank : {9, 15, 1}) {
    PsndWriteByte(0xF004, u8(bank));
    EXPECT_EQ(CpsZRom + 0x8000 + bank * 0x4000, Window()) << bank;
  }
}

TEST_F(Psnd, MemoryMapSendsIoToTheHandlers) {
  EXPECT_EQ(0u, ZiloMem.Page[ZILO_MAP_READ][0xF0]);
  EXPECT_EQ(0u, ZiloMem.Page[ZILO_MAP_WRITE][0xC0]);
  EXPECT_EQ(0u, ZiloMem.Page[ZILO_MAP_WRITE][0x00]) << "the program is read-only";
  EXPECT_EQ(PsndZRam, reinterpret_cast<u8*>(ZiloMem.Page[ZILO_MAP_WRITE][0xD0] + 0xD000));
  for (int page = 0; page < 256; page++) ASSERT_NE(0u, ZiloMem.Page[ZILO_MAP_FETCH][page]) << page;
}

TEST_F(Psnd, StatusReadsToggleAndLatchesStay) {
  EXPECT_EQ(1, PsndReadByte(0xF001));
  EXPECT_EQ(0, PsndReadByte(0xF001));
  EXPECT_EQ(1, PsndReadByte(0xF001));
  PsndCode = 0x42;
  PsndFade = 0x07;
  EXPECT_EQ(0x42, PsndReadByte(0xF008));
  EXPECT_EQ(0x42, PsndReadByte(0xF008)) << "reading does not clear the latch";
  EXPECT_EQ(0x07, PsndReadByte(0xF00A));
  EXPECT_EQ(0, PsndReadByte(0xF00C));
}

TEST_F(Psnd, TimerPeriodFollowsTimerARegisters) {
  Fm(0x10, 0x80);
  Fm(0x11, 0x02);
  EXPECT_EQ((1024 - (0x80 * 4 + 2)) * 64, nTimerPeriod);
  EXPECT_EQ(0x80, FmReg[0x10]);
}

TEST_F(Psnd, ShortProgramFailsInit) {
  PsndExit();
  nCpsZRomLen = 0x7FFF;
  EXPECT_EQ(1, PsndInit());
  CpsZRom = nullptr;
  nCpsZRomLen = 0x10000;
  EXPECT_EQ(1, PsndInit());
}

TEST_F(Psnd, InterruptsComeEvery122FractionsAcrossFrames) {
  // From nIrqNext 0: interrupts at 0 (lost: the Z80 has not enabled them yet),
  // 122 and 244; 110 left; then 366 and 488 in the next quarter.
  PsndSync(0, 256);
  EXPECT_EQ(2, PsndZRam[0]);
  EXPECT_EQ(110, nIrqNext);
  PsndSync(256, 512);
  EXPECT_EQ(4, PsndZRam[0]);
  EXPECT_EQ(98, nIrqNext);
  for (int q = 2; q < 4; q++) PsndSync(q * 256, (q + 1) * 256);
  PsndSync(0, 256);
  // 1,280 fractions from 0 hold interrupts at 122 * k for k = 1..10.
  EXPECT_EQ(10, PsndZRam[0]);
}

TEST_F(Psnd, Z80RunsTheFramesCyclesAndTheTimerCountWraps) {
  for (int q = 0; q < 4; q++) PsndSync(q * 256, (q + 1) * 256);
  // 59,659 cycles a frame, less the carried overshoot; the countdown wraps below 0.
  u32 ran = 0u - nNextTimer;
  EXPECT_NEAR(double(ran), 59659.0 + nZExtra, 0.5);
  EXPECT_LE(nZExtra, 23);
}

struct Saved {
  std::vector<std::string> names;
  std::vector<std::vector<u8>> bytes;
};
Saved* pSaved = nullptr;
size_t nLoadAt = 0;

int SaveArea(const MorvStateArea* a) {
  pSaved->names.push_back(a->szName);
  const u8* p = static_cast<const u8*>(a->pBase);
  pSaved->bytes.emplace_back(p, p + a->nSize);
  return 0;
}
int LoadArea(const MorvStateArea* a) {
  std::memcpy(a->pBase, pSaved->bytes[nLoadAt].data(), a->nSize);
  nLoadAt++;
  return 0;
}

TEST_F(Psnd, StateOffersTheBoardAreasInOrder) {
  Saved saved;
  pSaved = &saved;
  MorvAreaCallback = SaveArea;
  PsndScan(SCAN_READ | SCAN_VOLATILE);
  const std::vector<std::string> names = {"Zilo", "nTimerPeriod", "nNextTimer", "FmReg", "nFmSel", "nPsndZBank", "PsndZRam"};
  EXPECT_EQ(names, saved.names);
  const size_t sizes[] = {30, 4, 4, 256, 1, 4, 2048};
  for (size_t i = 0; i < saved.bytes.size() && i < 7; i++) EXPECT_EQ(sizes[i], saved.bytes[i].size()) << names[i];
}

TEST_F(Psnd, LoadedStateRebuildsTheSynthesizerFromItsRegisters) {
  ASSERT_EQ(0, PsndChipsInit());
  Note(0x4A);
  PsndWriteByte(0xF004, 1);
  Saved saved;
  pSaved = &saved;
  MorvAreaCallback = SaveArea;
  PsndScan(SCAN_READ | SCAN_VOLATILE);

  Fm(0x28, 0x3A);  // the music moves on: another note, another bank
  PsndWriteByte(0xF004, 0);
  nLoadAt = 0;
  MorvAreaCallback = LoadArea;
  PsndScan(SCAN_WRITE | SCAN_VOLATILE);

  EXPECT_EQ(0x4A, FmReg[0x28]);
  EXPECT_EQ(CpsZRom + 0xC000, Window());
  for (int q = 0; q < 4; q++) PsndRender(q * 256, (q + 1) * 256);
  EXPECT_NEAR(MeasureHz(out.data(), out.size(), 44100, 2), 440.0, 2.2) << "A4 plays again";
}

TEST_F(Psnd, StrangeBankInAStateStaysInsideTheProgram) {
  Saved saved;
  pSaved = &saved;
  MorvAreaCallback = SaveArea;
  PsndScan(SCAN_READ | SCAN_VOLATILE);
  const int bank = 0x7FFFFFF3;
  std::memcpy(saved.bytes[5].data(), &bank, 4);
  nLoadAt = 0;
  MorvAreaCallback = LoadArea;
  PsndScan(SCAN_WRITE | SCAN_VOLATILE);
  EXPECT_GE(nPsndZBank, 0);
  EXPECT_LE(nPsndZBank, 15);
  const u8* w = Window();
  EXPECT_TRUE(w >= CpsZRom && w + 0x4000 <= CpsZRom + nCpsZRomLen);
}

}  // namespace
