// The audio output: segment sizes, the pump's walk over the looping buffer,
// play and stop, and the bass filter's figures.
#include <cstring>
#include <vector>

#include "front_fixture.h"

namespace {

using DSoundTest = FrontTest;

std::vector<bool> draws;
int RecordFrame(bool bDraw) {
  draws.push_back(bDraw);
  return 0;
}

TEST_F(DSoundTest, SegmentLengthIsTheRateOverTheFrameRateRounded) {
  struct {
    int nRate, nSegLen;
  } cases[] = {{22050, 368}, {11025, 184}, {48000, 800}, {44100, 735}};
  for (auto& c : cases) {
    nDSoundSamRate = c.nRate;
    ASSERT_EQ(DSoundInit(), 0);
    EXPECT_EQ(nDSoundSegLen, c.nSegLen);
    EXPECT_EQ(nDSoundBufferBytes, c.nSegLen * 6 * 4);
  }
  nDSoundSamRate = 22050;
  DSoundInit();
  EXPECT_EQ(nDSoundBufferBytes, 8832);
}

TEST_F(DSoundTest, SoundIsOffForABadRateOrSegmentCount) {
  for (int nRate : {0, -5}) {
    nDSoundSamRate = nRate;
    EXPECT_EQ(DSoundInit(), 1);
    EXPECT_FALSE(bDSoundOkay);
  }
  nDSoundSamRate = 22050;
  nDSoundSegCount = 0;  // a buffer of no bytes cannot be made
  EXPECT_EQ(DSoundInit(), 1);
  nDSoundSegCount = 1;  // would never leave segment 0: two segments are used
  EXPECT_EQ(DSoundInit(), 0);
  EXPECT_EQ(nDSoundBufferBytes, 368 * 2 * 4);
  fake.bAudioFails = true;
  nDSoundSegCount = 6;
  EXPECT_EQ(DSoundInit(), 1);
  EXPECT_EQ(pDSoundNextSound, nullptr);
  EXPECT_EQ(DSoundPlay(), 1);
  EXPECT_FALSE(bDSoundPlaying);
}

struct PumpCase {
  u32 nPos;
  int nLastSeg;
  std::vector<u32> written;  // segments written, in order
  std::vector<bool> draws;
  int nLastAfter;
};

TEST_F(DSoundTest, PumpFillsTheSegmentsUpToThePlaySegment) {
  const u32 seg = 368 * 4;
  const PumpCase cases[] = {
      {0, 0, {}, {}, 0},                                   // nothing new: a 2 ms sleep
      {3 * seg + 100, 1, {1, 2}, {false, true}, 3},        // catching up two segments
      {10, 5, {5}, {true}, 0},                             // the wrap to segment 0
      {6 * seg + 40, 2, {2, 3, 4}, {false, false, true}, 5},  // past the end counts as the last
  };
  for (const PumpCase& c : cases) {
    ASSERT_EQ(DSoundInit(), 0);
    DSoundFrameCallback = RecordFrame;
    draws.clear();
    fake.writes.clear();
    fake.nSleeps = 0;
    fake.nAudioPos = c.nPos;
    nDSoundLastSeg = c.nLastSeg;
    EXPECT_EQ(DSoundPump(), 0);
    std::vector<u32> written;
    for (auto& w : fake.writes) {
      EXPECT_EQ(w.bytes, seg);
      written.push_back(w.offset / seg);
    }
    EXPECT_EQ(written, c.written) << c.nPos;
    EXPECT_EQ(draws, c.draws) << c.nPos;
    EXPECT_EQ(nDSoundLastSeg, c.nLastAfter) << c.nPos;
    EXPECT_EQ(fake.nSleeps, c.written.empty() ? 1 : 0);
  }
}

TEST_F(DSoundTest, TheSegmentJustLeftGetsThePreviousCallbacksSamples) {
  ASSERT_EQ(DSoundInit(), 0);
  static int nFrame = 0;
  nFrame = 0;
  DSoundFrameCallback = [](bool) {
    ++nFrame;
    for (int i = 0; i < nDSoundSegLen * 2; i++) pDSoundNextSound[i] = s16(nFrame);
    return 0;
  };
  fake.nAudioPos = 3 * 368 * 4;
  nDSoundLastSeg = 0;
  DSoundPump();
  auto Sample = [](int nSeg) {
    s16 v;
    std::memcpy(&v, fake.audio.data() + nSeg * 368 * 4, 2);
    return v;
  };
  EXPECT_EQ(Sample(1), 1);  // written before the second callback, with the first's samples
  EXPECT_EQ(Sample(2), 2);
}

TEST_F(DSoundTest, PlayStartsFromSilence) {
  ASSERT_EQ(DSoundInit(), 0);
  pDSoundNextSound[5] = 77;
  ASSERT_EQ(DSoundPlay(), 0);
  EXPECT_TRUE(bDSoundPlaying);
  for (u8 b : fake.audio) ASSERT_EQ(b, 0);
  EXPECT_EQ(pDSoundNextSound[5], 0);
  fake.audio.assign(fake.audio.size(), 9);
  EXPECT_EQ(DSoundStop(), 0);
  EXPECT_FALSE(bDSoundPlaying);
  DSoundPlay();
  for (u8 b : fake.audio) ASSERT_EQ(b, 0);
}

std::vector<s16> Filter(s16 v, int n) {
  std::vector<s16> s(size_t(n) * 2, v);
  BassFilterApply(s.data(), n);
  return s;
}

TEST_F(DSoundTest, BassFilterFigures) {
  ASSERT_EQ(BassFilterInit(), 0);
  auto s = Filter(1000, 48);
  EXPECT_EQ(s[0], 1000 * 170 >> 14);  // only the newest sample is in the ring yet
  EXPECT_EQ(s[1], 1000 * 170 >> 14);
  EXPECT_EQ(s[94], 2449);  // 1000 x 40126 >> 14 once the ring is full
  EXPECT_EQ(s[95], 2449);
  BassFilterInit();
  s = Filter(20000, 48);
  EXPECT_EQ(s[94], 32767);
  BassFilterInit();
  s = Filter(-20000, 48);
  EXPECT_EQ(s[95], -32768);
  int nSum = 0;
  for (s16 c : BassCoeff) nSum += c;
  EXPECT_EQ(nSum, 40126);
  BassFilterExit();
  EXPECT_EQ(BassFilterApply(s.data(), 1), 1);
}

TEST_F(DSoundTest, TheFilterRingCarriesOverBetweenSegments) {
  BassFilterInit();
  auto a = Filter(1000, 47);
  auto b = Filter(1000, 1);  // the 48th sample arrives in the next segment
  EXPECT_EQ(b[0], 2449);
}

}  // namespace

namespace {

TEST_F(FrontTest, PumpFiltersEachNewSegmentWhenTheBassFilterIsOn) {
  bAppBassFilter = 1;
  ASSERT_EQ(DSoundInit(), 0);  // the ring starts from silence
  DSoundFrameCallback = [](bool) {
    for (int i = 0; i < nDSoundSegLen * 2; i++) pDSoundNextSound[i] = 1000;
    return 0;
  };
  fake.nAudioPos = 368 * 4;  // segment 1: one new segment
  nDSoundLastSeg = 0;
  DSoundPump();
  EXPECT_EQ(pDSoundNextSound[0], 1000 * 170 >> 14);
  EXPECT_EQ(pDSoundNextSound[2 * 367], 2449);
  bAppBassFilter = 0;
}

}  // namespace
