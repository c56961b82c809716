// End to end: the test cartridge's sound, rendered by quarnel-run into a WAV.
// The 68000 sends the codes of CART_SOUNDS (cart.h) at fixed frame ticks; the
// Z80 program (sound/sound.asm) plays them on the YM2151 and the MSM6295. The
// tests find each sound where its code was sent and check it against what the
// chips must make of it: pitch, chord notes, vibrato, noise, the ADPCM bursts
// and their two volumes, and the music going on across a saved state.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "cart_files.h"
#include "cart_run.h"

namespace {

constexpr int kRate = 44100;
constexpr int kFrameSamples = 735;  // 44,100 / 60, rounded
constexpr double kPi = 3.14159265358979323846;

int RunCart(const std::string& options) { return cart::Run("--game ffight " + options); }

std::string Scratch(const std::string& name) { return cart::Scratch("quarnel-sound-" + name); }

// The left and right channels of a 16-bit stereo PCM WAV.
struct Wav {
  int rate = 0;
  std::vector<double> left, right;
};

bool ReadWav(const std::string& path, Wav* w) {
  cart::Bytes b = cart::ReadFile(path);
  auto u32at = [&b](size_t at) { return uint32_t(b[at] | b[at + 1] << 8 | b[at + 2] << 16 | uint32_t(b[at + 3]) << 24); };
  auto u16at = [&b](size_t at) { return unsigned(b[at] | b[at + 1] << 8); };
  if (b.size() < 12 || std::memcmp(b.data(), "RIFF", 4) || std::memcmp(b.data() + 8, "WAVE", 4)) return false;
  bool fmt = false;
  for (size_t at = 12; at + 8 <= b.size();) {
    const uint32_t len = u32at(at + 4);
    const size_t body = at + 8;
    if (body + len > b.size()) return false;
    if (!std::memcmp(&b[at], "fmt ", 4) && len >= 16) {
      if (u16at(body) != 1 || u16at(body + 2) != 2 || u16at(body + 14) != 16) return false;
      w->rate = int(u32at(body + 4));
      fmt = true;
    } else if (!std::memcmp(&b[at], "data", 4) && fmt) {
      for (size_t i = body; i + 4 <= body + len; i += 4) {
        w->left.push_back(int16_t(u16at(i)));
        w->right.push_back(int16_t(u16at(i + 2)));
      }
      return true;
    }
    at = body + len + (len & 1);
  }
  return false;
}

// Power of frequency f over samples [from, to) (Goertzel), normalised per sample.
double Power(const std::vector<double>& x, size_t from, size_t to, double f) {
  const double k = 2 * std::cos(2 * kPi * f / kRate);
  double s1 = 0, s2 = 0;
  for (size_t i = from; i < to; i++) {
    const double s = x[i] + k * s1 - s2;
    s2 = s1;
    s1 = s;
  }
  const double n = double(to - from);
  return (s1 * s1 + s2 * s2 - k * s1 * s2) / (n * n);
}

// The strongest frequency between lo and hi Hz: a 2 Hz scan refined to 0.05 Hz.
double Peak(const std::vector<double>& x, size_t from, size_t to, double lo, double hi) {
  auto best = [&](double a, double b, double step) {
    double bf = a, bp = -1;
    for (double f = a; f <= b; f += step) {
      const double p = Power(x, from, to, f);
      if (p > bp) bp = p, bf = f;
    }
    return bf;
  };
  const double coarse = best(lo, hi, 2.0);
  return best(coarse - 2.0, coarse + 2.0, 0.05);
}

double Rms(const std::vector<double>& x, size_t from, size_t to) {
  double s = 0;
  for (size_t i = from; i < to; i++) s += x[i] * x[i];
  return std::sqrt(s / double(to - from));
}

size_t At(int frame) { return size_t(frame) * kFrameSamples; }

// The first sample from `from` on whose level passes `level`.
size_t Onset(const std::vector<double>& x, size_t from, double level) {
  for (size_t i = from; i < x.size(); i++)
    if (std::fabs(x[i]) > level) return i;
  return x.size();
}

// One run of the whole schedule (frames 0 to 449), shared by the tests.
const Wav& Schedule() {
  static Wav w = [] {
    Wav v;
    const std::string file = Scratch("schedule") + "/out.wav";
    if (RunCart("--frames 450 --rate 44100 --wav '" + file + "'") == 0) ReadWav(file, &v);
    return v;
  }();
  return w;
}

class CartSound : public ::testing::Test {
 protected:
  void SetUp() override {
    static const bool bStarts = RunCart("--frames 1 --rate 0") == 0;
    if (!bStarts) GTEST_SKIP() << "the ffight driver does not start yet";
    ASSERT_EQ(kRate, Schedule().rate);
    ASSERT_EQ(At(450), Schedule().left.size());
  }
  const std::vector<double>& L() { return Schedule().left; }
  const std::vector<double>& R() { return Schedule().right; }
};

TEST_F(CartSound, SilentUntilTheFirstCode) {
  EXPECT_EQ(0.0, Rms(L(), 0, At(40)));
  EXPECT_EQ(0.0, Rms(R(), 0, At(40)));
}

TEST_F(CartSound, SteadyNoteIsA4) {
  // Code 0x01 at tick 40: key code 0x4A, the chip's A4.
  const size_t start = Onset(L(), At(40), 100);
  EXPECT_LT(start, At(41)) << "the note starts in the frame its code was sent";
  const double hz = Peak(L(), At(45), At(95), 100, 3000);
  EXPECT_NEAR(hz, 440.0, 440.0 * 0.005);
  EXPECT_NEAR(Peak(R(), At(45), At(95), 100, 3000), hz, 0.1) << "both sides";
}

TEST_F(CartSound, ChordHoldsItsThreeNotes) {
  // Code 0x02 at tick 100: A4, C#5, E5 at equal level, nothing else strong.
  const double notes[] = {440.0, 554.365, 659.255};
  const size_t a = At(105), b = At(155);
  const double ref = Power(L(), a, b, Peak(L(), a, b, 430, 450));
  for (double f : notes) {
    const double got = Peak(L(), a, b, f - 8, f + 8);
    EXPECT_NEAR(got, f, f * 0.005);
    EXPECT_NEAR(Power(L(), a, b, got) / ref, 1.0, 0.2) << f;
  }
  EXPECT_LT(Power(L(), a, b, 500.0), ref / 100) << "between the notes";
}

TEST_F(CartSound, VibratoSweepsThePitchAroundA4) {
  // Code 0x03 at tick 160: A4 with a triangle LFO of about 5 Hz, about +-1 semitone.
  std::vector<double> pitch;
  for (int f = 164; f + 3 <= 215; f += 3) pitch.push_back(Peak(L(), At(f), At(f + 3), 380, 500));
  const auto [lo, hi] = std::minmax_element(pitch.begin(), pitch.end());
  EXPECT_LT(*lo, 440.0 * 0.97);
  EXPECT_GT(*hi, 440.0 * 1.03);
  EXPECT_NEAR(Peak(L(), At(164), At(215), 380, 500), 440.0, 8.0) << "centred on A4";
}

TEST_F(CartSound, NoiseIsBroadband) {
  // Code 0x04 at tick 220: the noise generator, no tone left over.
  const size_t a = At(225), b = At(275);
  EXPECT_GT(Rms(L(), a, b), 200.0);
  // One bin of noise varies by chance (exponentially distributed): compare 41 bins around each.
  auto band = [&](double f) {
    double sum = 0;
    for (int k = -20; k <= 20; k++) sum += Power(L(), a, b, f + k * double(kRate) / double(b - a));
    return sum / 41;
  };
  EXPECT_LT(band(440.0), band(1234.0) * 20);
  int crossings = 0;
  for (size_t i = a + 1; i < b; i++) crossings += (L()[i - 1] < 0) != (L()[i] < 0);
  EXPECT_GT(crossings / (double(b - a) / kRate), 2000.0) << "zero crossings per second";
}

TEST_F(CartSound, AdpcmBurstsStartWhereTheirCodesWereSent) {
  // Codes 0x10-0x13 at ticks 280, 300, 320, 340 (loud), 0x18-0x1B at 360-420 (soft);
  // each phrase lasts 0.3 s (18 frames), centred in both channels.
  const int ticks[] = {280, 300, 320, 340, 360, 380, 400, 420};
  std::vector<double> level;
  for (int t : ticks) {
    if (t > 280) {  // the noise of code 0x04 plays up to tick 280
      EXPECT_LT(Rms(L(), At(t - 1), At(t)), 2.0) << "quiet before tick " << t;
    }
    const size_t start = Onset(L(), At(t), 50);
    EXPECT_GE(start, At(t)) << t;
    EXPECT_LT(start, At(t + 1)) << "the burst of tick " << t << " starts in its frame";
    EXPECT_EQ(L()[start + 100], R()[start + 100]) << "the voice chip sits in the middle";
    level.push_back(Rms(L(), At(t + 2), At(t + 16)));
    EXPECT_LT(Rms(L(), At(t + 19), At(t + 20)), 2.0) << "over by tick " << t + 19;
  }
  for (int v = 0; v < 4; v++)  // volume index 6 is 18 dB below index 0: 10 / 80
    EXPECT_NEAR(level[v + 4] / level[v], 10.0 / 80.0, 0.03) << "voice " << v;
}

TEST_F(CartSound, AdpcmTonePhraseIsOneKilohertz) {
  // Voices 0 and 2 (codes 0x10, 0x12) play phrase 1, a 1 kHz tone.
  for (int t : {280, 320}) EXPECT_NEAR(Peak(L(), At(t + 2), At(t + 16), 500, 2000), 1000.0, 5.0) << t;
}

TEST_F(CartSound, LoadedStateResumesTheMusic) {
  // Saved at tick 60 with the A4 note playing; loaded, the note goes on.
  const std::string dir = Scratch("state");
  ASSERT_EQ(0, RunCart("--frames 60 --rate 44100 --save-state '" + dir + "/a.qs'"));
  ASSERT_EQ(0, RunCart("--frames 30 --rate 44100 --load-state '" + dir + "/a.qs' --wav '" + dir + "/b.wav'"));
  Wav w;
  ASSERT_TRUE(ReadWav(dir + "/b.wav", &w));
  ASSERT_EQ(At(30), w.left.size());
  EXPECT_NEAR(Peak(w.left, At(1), At(29), 100, 3000), 440.0, 2.2);
  EXPECT_NEAR(Rms(w.left, At(1), At(29)), Rms(L(), At(61), At(89)), Rms(L(), At(61), At(89)) * 0.05)
      << "at the level it had";
}

}  // namespace
