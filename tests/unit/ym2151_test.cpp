// The YM2151 against the chip's published behaviour: pitch, levels, envelopes,
// panning, LFO amplitude modulation and the two timers.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "sound/ym2151.h"
#include "tone.h"

namespace {

constexpr int kClock = 3579540;
constexpr int kRate = 44100;
// Operator slots within a channel: register offset of M1, M2, C1, C2.
constexpr int kM1 = 0, kM2 = 8, kC1 = 16, kC2 = 24;

struct Stereo {
  std::vector<int16_t> l, r;
};

class Ym2151 : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_EQ(0, YM2151Init(1, kClock, kRate)); }
  void TearDown() override { YM2151Shutdown(); }

  static void W(int r, int v) { YM2151WriteReg(0, r, v); }

  // One operator of a channel as a plain tone: full level, instant attack, no decay.
  static void Voice(int ch, int slot, int tl = 0, int mul = 1, int ar = 31, int rr = 15) {
    W(0x40 + slot + ch, mul);
    W(0x60 + slot + ch, tl);
    W(0x80 + slot + ch, ar);
    W(0xA0 + slot + ch, 0);
    W(0xC0 + slot + ch, 0);
    W(0xE0 + slot + ch, rr);
  }
  // Channel in algorithm 7 (four carriers), every slot silent until Voice() opens it.
  static void Channel(int ch, int pan = 0xC0, int kc = 0x4A, int kf = 0) {
    W(0x20 + ch, pan | 7);
    W(0x28 + ch, kc);
    W(0x30 + ch, kf << 2);
    for (int slot : {kM1, kM2, kC1, kC2}) W(0x60 + slot + ch, 127);
  }
  static void KeyOn(int ch, int slots = 0x78) { W(0x08, slots | ch); }
  static void KeyOff(int ch) { W(0x08, ch); }

  static Stereo Render(int n) {
    Stereo s{std::vector<int16_t>(n), std::vector<int16_t>(n)};
    YM2151UpdateOne(0, s.l.data(), s.r.data(), n);
    return s;
  }
};

TEST_F(Ym2151, NotePitchFollowsKeyCodeFractionMultiplierAndDetune2) {
  struct Case { int kc, kf, mul, dt2; double hz; const char* what; };
  const Case cases[] = {
      {0x4A, 0, 1, 0, 440.0, "A4"},
      {0x3A, 0, 1, 0, 220.0, "A3: one octave down"},
      {0x6A, 0, 1, 0, 1760.0, "A6"},
      {0x4E, 0, 1, 0, 523.251, "C5 (note 14 is C of the next octave)"},
      {0x40, 0, 1, 0, 277.183, "C#4: note 0 of octave 4"},
      {0x4A, 32, 1, 0, 452.893, "half a semitone of key fraction"},
      {0x4A, 0, 2, 0, 880.0, "MUL 2"},
      {0x4A, 0, 0, 0, 220.0, "MUL 0 is one half"},
      {0x4A, 0, 1, 1, 622.254, "DT2 1: +600 cents"},
      {0x4A, 0, 1, 2, 690.426, "DT2 2: +781 cents"},
      {0x4A, 0, 1, 3, 759.955, "DT2 3: +950 cents"},
  };
  for (const Case& c : cases) {
    YM2151ResetChip(0);
    Channel(0, 0xC0, c.kc, c.kf);
    Voice(0, kC2, 0, c.mul);
    W(0xC0 + kC2, c.dt2 << 6);
    KeyOn(0);
    double hz = MeasureHz(Render(kRate).l, kRate);
    EXPECT_NEAR(hz, c.hz, c.hz * 0.005) << c.what;
  }
}

TEST_F(Ym2151, PitchHoldsAtEveryOutputRate) {
  for (int rate : {8000, 22050, 48000, 96000}) {
    YM2151Shutdown();
    ASSERT_EQ(0, YM2151Init(1, kClock, rate));
    Channel(0);
    Voice(0, kC2);
    KeyOn(0);
    Stereo s{std::vector<int16_t>(rate), std::vector<int16_t>(rate)};
    YM2151UpdateOne(0, s.l.data(), s.r.data(), rate);
    EXPECT_NEAR(MeasureHz(s.l, rate), 440.0, 2.2) << rate << " Hz";
  }
}

// The chip's A4 (KC 0x4A): phase increment 8248 per chip sample of clock / 64,
// 2^20 a period. At the output rates of the front ends the pitch is the chip's.
TEST_F(Ym2151, A4IsTheChipsPitchWithinATenthOfACentAtTheFrontEndsRates) {
  const double chipHz = 8248.0 * (kClock / 64.0) / 1048576.0;  // 439.95 Hz
  for (int rate : {44100, 48000}) {
    YM2151Shutdown();
    ASSERT_EQ(0, YM2151Init(1, kClock, rate));
    Channel(0);
    Voice(0, kC2);
    KeyOn(0);
    const int n = 10 * rate;
    Stereo s{std::vector<int16_t>(n), std::vector<int16_t>(n)};
    YM2151UpdateOne(0, s.l.data(), s.r.data(), n);
    EXPECT_NEAR(1200 * std::log2(MeasureHz(s.l, rate) / chipHz), 0.0, 0.1) << rate << " Hz, cents";
  }
}

TEST_F(Ym2151, KeyCodeChangeRetunesAllFourOperators) {
  Channel(0);
  for (int slot : {kM1, kM2, kC1, kC2}) Voice(0, slot, 12);
  KeyOn(0);
  Render(1000);
  W(0x28, 0x3A);
  Render(100);
  // Were any operator left at 440 Hz the sum would not be a clean 220 Hz tone.
  EXPECT_NEAR(MeasureHz(Render(kRate).l, kRate), 220.0, 1.1);
}

TEST_F(Ym2151, TotalLevel127IsSilent) {
  Channel(0);
  Voice(0, kC2, 127);
  KeyOn(0);
  Stereo s = Render(4000);
  EXPECT_TRUE(std::all_of(s.l.begin(), s.l.end(), [](int16_t v) { return v == 0; }));
  EXPECT_TRUE(std::all_of(s.r.begin(), s.r.end(), [](int16_t v) { return v == 0; }));
}

TEST_F(Ym2151, LeftAndRightEnablesRouteTheChannel) {
  struct Case { int pan; bool left, right; };
  const Case cases[] = {{0x40, true, false}, {0x80, false, true}, {0xC0, true, true}, {0x00, false, false}};
  for (const Case& c : cases) {
    YM2151ResetChip(0);
    Channel(3, c.pan);
    Voice(3, kC2);
    KeyOn(3);
    Stereo s = Render(2000);
    auto loud = [](const std::vector<int16_t>& v) {
      return std::any_of(v.begin(), v.end(), [](int16_t x) { return x != 0; });
    };
    EXPECT_EQ(c.left, loud(s.l)) << std::hex << c.pan;
    EXPECT_EQ(c.right, loud(s.r)) << std::hex << c.pan;
  }
}

TEST_F(Ym2151, FullLevelSineReachesTheChipsPeak) {
  Channel(0);
  Voice(0, kC2);
  KeyOn(0);
  Stereo s = Render(kRate / 10);
  int peak = 0;
  for (int16_t v : s.l) peak = std::max(peak, std::abs(int(v)));
  // One operator at 0 dB peaks just under 2^13.
  EXPECT_GE(peak, 8100);
  EXPECT_LE(peak, 8192);
}

// The noise generator on channel 7's C2 outputs its envelope directly: 8 times
// the top 8 bits of the level (0 to 255, silent to 0 dB) or its complement.
class Ym2151Noise : public Ym2151 {
 protected:
  void SetUp() override {
    Ym2151::SetUp();
    W(0x0F, 0x80 | 0x10);
    Channel(7);
  }
  static std::vector<int> Magnitude(const Stereo& s) {
    std::vector<int> m;
    for (int16_t v : s.l) m.push_back((v < 0 ? ~v : v) >> 3);
    return m;
  }
};

TEST_F(Ym2151Noise, Attack31ReachesFullVolumeInOneSample) {
  for (int ks = 0; ks < 4; ks++) {
    YM2151ResetChip(0);
    W(0x0F, 0x90);
    Channel(7, 0xC0, 0x7E);
    Voice(7, kC2);
    W(0x80 + kC2 + 7, ks << 6 | 31);
    KeyOn(7);
    std::vector<int> m = Magnitude(Render(8));
    const auto first = std::find_if(m.begin(), m.end(), [](int v) { return v > 0; });
    ASSERT_LT(first - m.begin(), 5) << "KS " << ks;  // key-on latency and the output pipeline
    EXPECT_EQ(255, first[0]) << "KS " << ks;
    EXPECT_EQ(255, first[1]) << "KS " << ks;
  }
}

TEST_F(Ym2151Noise, SlowerAttackRisesOverManySamples) {
  Voice(7, kC2, 0, 1, 10);
  KeyOn(7);
  std::vector<int> m = Magnitude(Render(4000));
  EXPECT_LT(m[100], 255);
  EXPECT_GT(m[3999], m[100]);
}

TEST_F(Ym2151Noise, KeyOffReleasesAtTheReleaseRate) {
  // RR 15 is rate 63: 96 dB in 128 envelope steps of clock / 192, 6.87 ms.
  Voice(7, kC2, 0, 1, 31, 15);
  KeyOn(7);
  Render(10);
  KeyOff(7);
  std::vector<int> m = Magnitude(Render(600));
  EXPECT_TRUE(std::is_sorted(m.rbegin(), m.rend())) << "release never rises";
  int silentAt = int(std::find(m.begin(), m.end(), 0) - m.begin());
  EXPECT_NEAR(silentAt, 0.00687 * kRate, 6);
}

TEST_F(Ym2151Noise, EachReleaseRateStepHalvesTheReleaseTime) {
  auto releaseSamples = [](int rr) {
    YM2151ResetChip(0);
    W(0x0F, 0x90);
    Channel(7);
    Voice(7, kC2, 0, 1, 31, rr);
    KeyOn(7);
    Render(10);
    KeyOff(7);
    std::vector<int> m = Magnitude(Render(kRate));
    return double(std::find(m.begin(), m.end(), 0) - m.begin());
  };
  double slow = releaseSamples(9), fast = releaseSamples(10);
  EXPECT_NEAR(slow / fast, 2.0, 0.02);
}

TEST_F(Ym2151, FeedbackZeroIsAPlainSine) {
  // M1 with FB 0 must sound exactly like C2 with the same settings, one sample later.
  Channel(0);
  W(0x20, 0xC7);  // FB 0
  Voice(0, kM1);
  KeyOn(0, 0x08);
  Stereo m1 = Render(500);
  YM2151ResetChip(0);
  Channel(0);
  Voice(0, kC2);
  KeyOn(0, 0x40);
  Stereo c2 = Render(500);
  // On the left the chip outputs M operators a sample before C operators; on the right together.
  for (int i = 1; i < 500; i++) {
    ASSERT_EQ(c2.l[i], m1.l[i - 1]) << i;
    ASSERT_EQ(c2.r[i], m1.r[i]) << i;
  }
}

// Self-feedback is phase modulation of M1 by the mean of its last two
// outputs, with the index the chip's manual gives: pi/16 for FB 1, doubling
// with each step. The overtones of the chip's tone match those of that
// recurrence, worked out here in floating point, harmonic by harmonic.
TEST_F(Ym2151, FeedbackOvertonesFollowTheModulationIndex) {
  constexpr int kSkip = 441, kLen = 8820;  // from 10 ms on, a fifth of a second
  for (int fb = 1; fb <= 4; fb++) {
    YM2151ResetChip(0);
    Channel(0);
    W(0x20, 0xC7 | fb << 3);
    Voice(0, kM1);
    KeyOn(0, 0x08);
    const Stereo s = Render(kSkip + kLen);
    const int16_t* x = s.l.data() + kSkip;
    const double hz = MeasureHz(x, kLen, kRate);
    ASSERT_NEAR(hz, 440.0, 2.2) << "FB " << fb;

    const double beta = M_PI / 16 * (1 << (fb - 1));
    std::vector<int16_t> model(kSkip + kLen);
    double y1 = 0, y2 = 0;
    for (size_t n = 0; n < model.size(); n++) {
      const double y = std::sin(2 * M_PI * hz * double(n) / kRate + beta * (y1 + y2) / 2);
      model[n] = int16_t(std::lround(8000 * y));
      y2 = y1, y1 = y;
    }
    const int16_t* m = model.data() + kSkip;
    const double chip1 = AmplitudeAt(x, kLen, hz, kRate), model1 = AmplitudeAt(m, kLen, hz, kRate);
    for (int k = 2; k <= 4; k++) {
      const double chip = AmplitudeAt(x, kLen, k * hz, kRate) / chip1;
      const double want = AmplitudeAt(m, kLen, k * hz, kRate) / model1;
      EXPECT_NEAR(chip, want, 0.01 + 0.05 * want) << "FB " << fb << ", harmonic " << k;
    }
  }
}

// Register 0x1B's bits 6 and 7 drive the chip's two output pins (CT1, CT2):
// a write with either set hands them to the port handler; the CPS-1 board
// leaves them unconnected.
TEST_F(Ym2151, ControlPinsOfRegister1BReachThePortHandler) {
  static std::vector<int> seen;
  seen.clear();
  YM2151SetPortWriteHandler(0, [](int v) { seen.push_back(v); });
  for (int v : {0x40, 0xC3, 0x03, 0x80, 0x00}) W(0x1B, v);
  EXPECT_EQ(seen, (std::vector<int>{1, 3, 2}));
  YM2151ResetChip(0);  // writes 0x1B with 0: nothing to hand over
  EXPECT_EQ(seen.size(), 3u);
  YM2151SetPortWriteHandler(0, nullptr);
  YM2151SetPortWriteHandler(1, [](int) { FAIL() << "there is no chip 1"; });
  W(0x1B, 0xC0);
  EXPECT_EQ(seen.size(), 3u);
}

TEST_F(Ym2151, UndocumentedRegistersChangeNothing) {
  auto tone = [](bool poke) {
    YM2151ResetChip(0);
    Channel(0);
    Voice(0, kC2);
    if (poke) {
      W(0x00, 0xFF);
      W(0x1C, 0xFF);
    }
    KeyOn(0);
    return Render(1000).l;
  };
  EXPECT_EQ(tone(false), tone(true));
}

TEST_F(Ym2151, AmplitudeModulationDepthFollowsAms) {
  // Square LFO: the first half-cycle attenuates by the AMS depth, the second not at all.
  struct Case { int ams; double db; };
  const Case cases[] = {{1, 23.90625}, {2, 47.8125}};
  for (const Case& c : cases) {
    YM2151ResetChip(0);
    W(0x1B, 1);
    W(0x18, 0xC0);  // about 3.4 Hz: half a cycle is some 6,400 samples
    W(0x19, 0x7F);
    Channel(0);
    W(0x38, c.ams);
    Voice(0, kC2);
    W(0xA0 + kC2, 0x80);
    KeyOn(0);
    Stereo s = Render(12000);
    auto peak = [&s](int from, int to) {
      int p = 0;
      for (int i = from; i < to; i++) p = std::max(p, std::abs(int(s.l[i])));
      return p;
    };
    double low = peak(1000, 5000), high = peak(8000, 12000);
    EXPECT_NEAR(20 * std::log10(high / low), c.db, 1.0) << "AMS " << c.ams;
  }
}

// Test register bit 1 holds the LFO at phase 0 (for the square wave, the
// attenuating half); clearing it lets the wave run on from there.
TEST_F(Ym2151, TestBit1HoldsTheLfoAtPhaseZero) {
  W(0x01, 0x02);
  W(0x1B, 1);
  W(0x18, 0xC0);  // half a cycle is some 6,400 samples
  W(0x19, 0x7F);
  Channel(0);
  W(0x38, 1);
  Voice(0, kC2);
  W(0xA0 + kC2, 0x80);
  KeyOn(0);
  auto peak = [](const Stereo& s) {
    int p = 0;
    for (int16_t v : s.l) p = std::max(p, std::abs(int(v)));
    return p;
  };
  const int held = peak(Render(2000));
  EXPECT_EQ(peak(Render(12000)), held) << "held: attenuated all along";
  W(0x01, 0);
  Render(7000);
  EXPECT_GT(20 * std::log10(double(peak(Render(4000))) / held), 20.0) << "running: the square's loud half";
}

TEST_F(Ym2151, PitchModulationWobblesTheNote) {
  W(0x1B, 2);
  W(0x18, 0xC0);
  W(0x19, 0xFF);
  Channel(0);
  W(0x38, 0x70);
  Voice(0, kC2);
  KeyOn(0);
  Stereo s = Render(kRate);
  // Rising zero crossings: the gaps between them must spread well beyond one sample.
  std::vector<int> gaps;
  int last = -1;
  for (int i = 1; i < kRate; i++)
    if (s.l[i - 1] < 0 && s.l[i] >= 0) {
      if (last >= 0) gaps.push_back(i - last);
      last = i;
    }
  auto [lo, hi] = std::minmax_element(gaps.begin(), gaps.end());
  EXPECT_GT(*hi - *lo, 40);
}

TEST_F(Ym2151, TimerAFlagRisesAfterItsPeriod) {
  // Timer A period: (1024 - value) * 64 clocks, from the chip sample after the start.
  struct Case { int value; double samples; };
  const Case cases[] = {{0, 1025.0 * 64 / kClock * kRate}, {1000, 25.0 * 64 / kClock * kRate}};
  for (const Case& c : cases) {
    YM2151ResetChip(0);
    W(0x10, c.value >> 2);
    W(0x11, c.value & 3);
    W(0x14, 0x05);
    int due = int(std::ceil(c.samples));
    Render(due - 1);
    EXPECT_EQ(0, YM2151ReadStatus(0) & 1) << c.value;
    Render(1);
    EXPECT_EQ(1, YM2151ReadStatus(0) & 1) << c.value;
    W(0x14, 0x15);
    EXPECT_EQ(0, YM2151ReadStatus(0) & 1) << "bit 4 resets the flag";
  }
}

TEST_F(Ym2151, TimerBFlagRisesAfterItsPeriodAndSurvivesLongUpdates) {
  // Timer B period: (256 - value) * 1024 clocks; value 200 is about 706.5 samples.
  const double period = 56.0 * 1024 / kClock * kRate;
  W(0x12, 200);
  W(0x14, 0x0A);
  Render(706);
  EXPECT_EQ(0, YM2151ReadStatus(0) & 2);
  Render(1);
  EXPECT_EQ(2, YM2151ReadStatus(0) & 2);
  W(0x14, 0x2A);
  // One update that spans almost three periods: the next expiry is still on schedule.
  int done = 707 + 1400;
  Render(1400);
  EXPECT_EQ(2, YM2151ReadStatus(0) & 2);
  W(0x14, 0x2A);
  int next = int(std::ceil(3 * period));
  Render(next - done - 1);
  EXPECT_EQ(0, YM2151ReadStatus(0) & 2);
  Render(1);
  EXPECT_EQ(2, YM2151ReadStatus(0) & 2);
}

// Both timers' flags show together, and resetting one leaves the other.
TEST_F(Ym2151, BothTimerFlagsShowTogether) {
  W(0x10, 0xFF);
  W(0x11, 3);     // timer A: 64 clocks
  W(0x12, 0xFF);  // timer B: 1024 clocks
  W(0x14, 0x0F);  // both running, both flags enabled
  Render(100);    // about 8,100 clocks: both have run out
  EXPECT_EQ(3, YM2151ReadStatus(0));
  W(0x14, 0x1F);  // reset A's flag
  EXPECT_EQ(2, YM2151ReadStatus(0));
}

TEST_F(Ym2151, TimerFlagNeedsItsEnableAndTheCallbackFollowsIt) {
  static std::vector<int> calls;
  calls.clear();
  YM2151SetIrqHandler(0, [](int irq) { calls.push_back(irq); });
  W(0x10, 0xFF);
  W(0x11, 3);
  W(0x14, 0x01);  // running, flag not enabled
  Render(200);
  EXPECT_EQ(0, YM2151ReadStatus(0));
  EXPECT_TRUE(calls.empty());
  W(0x14, 0x05);
  Render(200);
  EXPECT_EQ(1, YM2151ReadStatus(0));
  W(0x14, 0x10);
  EXPECT_EQ((std::vector<int>{1, 0}), calls);
}

TEST_F(Ym2151, CsmKeysEveryOperatorOnAtTimerAExpiry) {
  // CSM: starting timer A and each overflow key on all operators, which
  // release again at once (RR 15: silent within 7 ms).
  Channel(2);
  Voice(2, kC2);
  W(0x10, 0);  // value 0: 1024 * 64 clocks, about 18 ms
  W(0x11, 0);
  W(0x14, 0x81);
  auto loud = [](const Stereo& s) { return std::any_of(s.l.begin(), s.l.end(), [](int16_t v) { return std::abs(int(v)) > 1000; }); };
  const int due = int(std::ceil(1025.0 * 64 / kClock * kRate));
  EXPECT_TRUE(loud(Render(100))) << "keyed at the start";
  Stereo before = Render(due - 100);
  EXPECT_TRUE(std::all_of(before.l.end() - 100, before.l.end(), [](int16_t v) { return v == 0; }));
  EXPECT_TRUE(loud(Render(20))) << "keyed again at the overflow";
}

TEST_F(Ym2151, SecondInitIsRefused) { EXPECT_EQ(-1, YM2151Init(1, kClock, kRate)); }

TEST_F(Ym2151, OutOfRangeChipIsIgnored) {
  int16_t l[4] = {1, 1, 1, 1}, r[4] = {1, 1, 1, 1};
  YM2151WriteReg(5, 0x08, 0x78);
  YM2151UpdateOne(-1, l, r, 4);
  EXPECT_EQ(1, l[0]);
  EXPECT_EQ(0, YM2151ReadStatus(3));
}

}  // namespace
