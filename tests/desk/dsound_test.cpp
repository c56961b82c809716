// The audio output: segment sizes, the writer's walk over the looping buffer,
// play and stop, and the bass filter's figures.
#include <cstring>
#include <vector>

#include "front_fixture.h"

namespace {

using DSoundTest = FrontTest;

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

constexpr u32 kSeg = 368 * 4;

// The segment each write went to.
std::vector<u32> Written() {
  std::vector<u32> v;
  for (auto& w : fake.writes) {
    EXPECT_EQ(w.bytes, kSeg);
    v.push_back(w.offset / kSeg);
  }
  return v;
}

// Fills the pending segment with v and hands it over.
int Frame(s16 v) {
  for (int i = 0; i < nDSoundSegLen * 2; i++) pDSoundNextSound[i] = v;
  return DSoundFrameDone();
}

s16 SampleOf(u32 nSeg) {
  s16 v;
  std::memcpy(&v, fake.audio.data() + nSeg * kSeg, 2);
  return v;
}

// The writer stays a whole buffer ahead of the play position: each segment
// the device leaves is one frame due, and its samples go in a lap ahead.
TEST_F(DSoundTest, FramesFollowThePlayPositionAroundTheRing) {
  ASSERT_EQ(DSoundInit(), 0);
  ASSERT_EQ(DSoundPlay(), 0);
  EXPECT_EQ(DSoundFramesDue(), 0);  // nothing played yet: the ring is the lag
  fake.nAudioPos = 3 * kSeg + 100;
  EXPECT_EQ(DSoundFramesDue(), 3);
  for (s16 v : {1, 2, 3}) EXPECT_EQ(Frame(v), 0);
  EXPECT_EQ(DSoundFramesDue(), 0);
  EXPECT_EQ(Written(), (std::vector<u32>{0, 1, 2}));
  EXPECT_EQ(SampleOf(0), 1);
  EXPECT_EQ(SampleOf(2), 3);
  fake.nAudioPos = 10;  // round the end of the ring to segment 0
  EXPECT_EQ(DSoundFramesDue(), 3);
  fake.nAudioPos = 6 * kSeg + 40;  // past the end counts as the last segment: five more
  EXPECT_EQ(DSoundFramesDue(), 8);
}

TEST_F(DSoundTest, ADeviceOutOfStepNeitherOverwritesNorWritesLate) {
  ASSERT_EQ(DSoundInit(), 0);
  ASSERT_EQ(DSoundPlay(), 0);
  // Too slow: at the start the whole ring is lag; once it has left segment 0
  // there is room for one frame (segment 0's next lap), not for a second.
  EXPECT_EQ(Frame(1), 1);
  fake.nAudioPos = kSeg;
  EXPECT_EQ(Frame(2), 0);
  EXPECT_EQ(Frame(3), 1);
  EXPECT_EQ(Written(), (std::vector<u32>{0}));
  EXPECT_EQ(SampleOf(0), 2);
  // Too fast: it went round twice past what was written; the next frame goes
  // into the segment after the one it plays.
  fake.writes.clear();
  for (u32 seg : {3u, 5u, 1u, 3u, 5u, 1u, 4u}) {
    fake.nAudioPos = seg * kSeg;
    DSoundFramesDue();
  }
  EXPECT_EQ(Frame(9), 0);
  EXPECT_EQ(Written(), (std::vector<u32>{5}));
}

TEST_F(DSoundTest, ADeviceThatDoesNotKeepTimeIsNotTheClock) {
  fake.bAudioRealTime = false;  // SDL's dummy and disk drivers
  ASSERT_EQ(DSoundInit(), 0);
  DSoundPlay();
  EXPECT_FALSE(DSoundKeepsTime());
  // One that says it does but plays at half speed is found out after some seconds.
  fake.bAudioRealTime = true;
  ASSERT_EQ(DSoundInit(), 0);
  const u32 t0 = fake.nTime;
  DSoundPlay();
  for (u32 ms = 0; ms <= 4000; ms += 100) {
    fake.nTime = t0 + ms;
    fake.nAudioPos = u32((u64(ms) / 2 * 22050 / 1000) % (368 * 6)) * 4;
    DSoundFramesDue();
  }
  EXPECT_FALSE(DSoundKeepsTime());
  // One in step stays the clock.
  ASSERT_EQ(DSoundInit(), 0);
  fake.nTime = t0;
  DSoundPlay();
  for (u32 ms = 0; ms <= 4000; ms += 10) {
    fake.nTime = t0 + ms;
    fake.nAudioPos = u32((u64(ms) * 22050 / 1000) % (368 * 6)) * 4;
    DSoundFramesDue();
  }
  EXPECT_TRUE(DSoundKeepsTime());
}

// On a device in real time each frame waits about the buffer less one
// segment from its write to its first sample played.
TEST_F(DSoundTest, TheLagIsTheBufferLessTheSegmentPlaying) {
  struct Case { int nSegCount; double fMinMs, fMaxMs; };
  const Case cases[] = {{2, 16.6, 33.4}, {6, 83.3, 100.1}};
  for (const Case& c : cases) {
    nDSoundSegCount = c.nSegCount;
    ASSERT_EQ(DSoundInit(), 0);
    DSoundPlay();
    EXPECT_EQ(DSoundLagMs(), 0);
    for (u32 nPos = 0; nPos < 200 * kSeg; nPos += kSeg / 4) {  // the device plays, a quarter segment at a time
      fake.nAudioPos = nPos % u32(nDSoundBufferBytes);
      for (int n = DSoundFramesDue(); n > 0; n--) Frame(1);
    }
    EXPECT_GT(DSoundLagMs(), c.fMinMs) << c.nSegCount;
    EXPECT_LT(DSoundLagMs(), c.fMaxMs) << c.nSegCount;
  }
  nDSoundSegCount = 6;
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

TEST_F(FrontTest, EachFrameIsFilteredWhenTheBassFilterIsOn) {
  bAppBassFilter = 1;
  ASSERT_EQ(DSoundInit(), 0);  // the ring starts from silence
  DSoundPlay();
  fake.nAudioPos = kSeg;
  Frame(1000);
  EXPECT_EQ(pDSoundNextSound[0], 1000 * 170 >> 14);
  EXPECT_EQ(pDSoundNextSound[2 * 367], 2449);
  EXPECT_EQ(SampleOf(0), 1000 * 170 >> 14);  // what goes out is filtered
  bAppBassFilter = 0;
}

}  // namespace
