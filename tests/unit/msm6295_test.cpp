// The MSM6295 against the OKI ADPCM scheme: step sizes, index adjustments,
// phrase table, status bits, stop commands, the volume steps and the resampler.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <vector>

#include "sound/msm6295.h"

namespace {

constexpr int kChipRate = 7576;
// The OKI/Dialogic ADPCM step sizes.
constexpr int kSteps[49] = {16,  17,  19,  21,  23,  25,  28,  31,  34,  37,  41,  45,  50,  55,  60,  66,  73,
                            80,  88,  97,  107, 118, 130, 143, 157, 173, 190, 209, 230, 253, 279, 307, 337, 371,
                            408, 449, 494, 544, 598, 658, 724, 796, 876, 963, 1060, 1166, 1282, 1411, 1552};
constexpr int kIndexAdjust[8] = {-1, -1, -1, -1, 2, 4, 6, 8};
// 3 dB steps from 80.
constexpr int kVolumes[16] = {80, 56, 40, 28, 20, 14, 10, 7, 5, 3, 2, 1, 1, 0, 0, 0};

// A sample ROM: the 1,024-byte phrase table, then phrase data.
struct Rom {
  std::vector<uint8_t> bytes = std::vector<uint8_t>(0x400);
  // Appends a phrase of nibbles (high nibble first) and points entry p at it.
  void Phrase(int p, const std::vector<int>& nibbles) {
    uint32_t start = bytes.size();
    for (size_t i = 0; i < nibbles.size(); i += 2)
      bytes.push_back(uint8_t(nibbles[i] << 4 | (i + 1 < nibbles.size() ? nibbles[i + 1] : 0)));
    Entry(p, start, start + (nibbles.size() + 1) / 2);
  }
  void Entry(int p, uint32_t start, uint32_t end) {
    uint8_t* e = &bytes[8 * p];
    e[0] = start >> 16; e[1] = start >> 8; e[2] = start;
    e[3] = end >> 16; e[4] = end >> 8; e[5] = end;
  }
};

// Reference decoder: the chip's signal after each nibble.
std::vector<int> Decode(const std::vector<int>& nibbles) {
  std::vector<int> out;
  int signal = 0, index = 0;
  for (int n : nibbles) {
    int diff = ((n & 7) * 2 + 1) * kSteps[index] / 16;
    signal = signal * 63 / 64 + (n & 8 ? -diff : diff);
    signal = std::clamp(signal, -32768, 32767);
    index = std::clamp(index + kIndexAdjust[n & 7], 0, 48);
    out.push_back(signal);
  }
  return out;
}

std::vector<int16_t> Render(int n) {
  std::vector<int16_t> v(n);
  EXPECT_EQ(0, MSM6295Render(v.data(), n));
  return v;
}

// At the chip's own rate the output is the chip's samples two steps late
// (the interpolator sits on the previous sample when the phase wraps).
std::vector<int16_t> ChipSamples(int n) {
  std::vector<int16_t> v = Render(n + 2);
  return std::vector<int16_t>(v.begin() + 2, v.end());
}

std::vector<int> Varied(int n) {
  std::vector<int> v;
  for (int i = 0; i < n; i++) v.push_back((i * 7 + i / 5) & 15);
  return v;
}

// Plays phrase p of the ROM on voice 0 at volume 80 (the mix is 80 * signal
// / 4) and checks it against the reference decoder, nibble for nibble.
void ExpectPlays(const Rom& rom, int p, const std::vector<int>& nib) {
  MSM6295Init(kChipRate, rom.bytes.data(), rom.bytes.size());
  MSM6295Command(uint8_t(0x80 | p));
  MSM6295Command(0x10);
  const int n = int(nib.size());
  std::vector<int16_t> got = ChipSamples(n);
  std::vector<int> want = Decode(nib);
  for (int i = 0; i < n; i++) ASSERT_EQ(std::clamp(20 * want[i], -0x7FF0, 0x7FF0), got[i]) << i;
}

TEST(Msm6295, DifferenceTableUsesTheOkiStepSizes) {
  Rom rom;
  MSM6295Init(kChipRate, rom.bytes.data(), rom.bytes.size());
  for (int s = 0; s < 49; s++)
    for (int n = 0; n < 16; n++) {
      int m = ((n & 7) * 2 + 1) * kSteps[s] / 16;
      ASSERT_EQ(n & 8 ? -m : m, MSM6295Difference(s, n)) << "step " << s << " nibble " << n;
    }
}

TEST(Msm6295, PhraseDecodesToTheAdpcmSequence) {
  Rom rom;
  std::vector<int> nib = Varied(300);
  rom.Phrase(5, nib);
  ExpectPlays(rom, 5, nib);
}

// Phrase addresses have 18 bits: a phrase past the first 64 KB plays from its
// own address, not from 64 KB lower.
TEST(Msm6295, PhraseAboveTheFirst64KbPlaysFromItsAddress) {
  Rom rom;
  rom.bytes.resize(0x12345);
  std::vector<int> nib = Varied(200);
  rom.Phrase(3, nib);
  ExpectPlays(rom, 3, nib);
}

// The phrase table's last entry may end the ROM: its phrase plays.
TEST(Msm6295, TableEntryEndingTheRomPlays) {
  Rom rom;
  std::vector<int> nib = Varied(100);
  for (size_t i = 0; i < nib.size(); i += 2) rom.bytes[0x100 + i / 2] = uint8_t(nib[i] << 4 | nib[i + 1]);
  rom.Entry(127, 0x100, 0x100 + 50);  // its data among the table's unused entries
  rom.bytes.resize(8 * 127 + 6);
  ExpectPlays(rom, 127, nib);
}

TEST(Msm6295, RepeatedZeroNibbleHoldsTheSignalAtOne) {
  Rom rom;
  rom.Phrase(0, std::vector<int>(100, 0));
  MSM6295Init(kChipRate, rom.bytes.data(), rom.bytes.size());
  MSM6295Command(0x80);
  MSM6295Command(0x10);
  std::vector<int16_t> got = ChipSamples(100);
  EXPECT_TRUE(std::all_of(got.begin(), got.end(), [](int16_t v) { return v == 20; }));
}

TEST(Msm6295, LoudSignalSaturatesInsteadOfWrapping) {
  Rom rom;
  rom.Phrase(0, std::vector<int>(2000, 7));
  MSM6295Init(kChipRate, rom.bytes.data(), rom.bytes.size());
  MSM6295Command(0x80);
  MSM6295Command(0x10 | 11);  // volume 1: the mix shows signal / 4
  std::vector<int16_t> got = ChipSamples(2000);
  EXPECT_TRUE(std::is_sorted(got.begin(), got.end()));
  EXPECT_EQ(32767 >> 2, got.back());
}

TEST(Msm6295, VolumeStepsFallBy3dB) {
  Rom rom;
  std::vector<int> nib = Varied(64);
  rom.Phrase(1, nib);
  std::vector<int> want = Decode(nib);
  for (int v = 0; v < 16; v++) {
    MSM6295Init(kChipRate, rom.bytes.data(), rom.bytes.size());
    ASSERT_EQ(kVolumes[v], MSM6295Volume(v));
    MSM6295Command(0x81);
    MSM6295Command(0x20 | v);
    std::vector<int16_t> got = ChipSamples(64);
    for (int i = 0; i < 64; i++) ASSERT_EQ(kVolumes[v] * want[i] >> 2, got[i]) << "volume " << v << " at " << i;
  }
}

TEST(Msm6295, StartCommandsPickTheLowestVoiceAndSetStatus) {
  struct Case { uint8_t select; int status; };
  const Case cases[] = {{0x20, 0xF2}, {0x30, 0xF1}, {0x80, 0xF8}, {0xC0, 0xF4}, {0x0F, 0xF0}};
  Rom rom;
  rom.Phrase(1, Varied(50));
  for (const Case& c : cases) {
    MSM6295Init(44100, rom.bytes.data(), rom.bytes.size());
    EXPECT_EQ(0xF0, MSM6295ReadStatus());
    MSM6295Command(0x81);
    MSM6295Command(c.select);
    EXPECT_EQ(c.status, MSM6295ReadStatus()) << std::hex << int(c.select);
  }
}

TEST(Msm6295, StatusClearsWhenThePhraseEnds) {
  Rom rom;
  rom.Phrase(2, Varied(758));
  MSM6295Init(44100, rom.bytes.data(), rom.bytes.size());
  MSM6295Command(0x82);
  MSM6295Command(0x10);
  // 758 chip samples of 1/7,576 s, then one more step sees the end.
  int due = 759 * 44100 / kChipRate;
  Render(due - 8);
  EXPECT_EQ(0xF1, MSM6295ReadStatus());
  Render(16);
  EXPECT_EQ(0xF0, MSM6295ReadStatus());
}

TEST(Msm6295, StopCommandsSilenceTheirVoices) {
  Rom rom;
  rom.Phrase(0, Varied(4000));
  MSM6295Init(kChipRate, rom.bytes.data(), rom.bytes.size());
  for (uint8_t sel : {0x10, 0x20, 0x40, 0x80}) {
    MSM6295Command(0x80);
    MSM6295Command(sel);
  }
  EXPECT_EQ(0xFF, MSM6295ReadStatus());
  MSM6295Command(0x08);
  EXPECT_EQ(0xFE, MSM6295ReadStatus());
  MSM6295Command(0x50);
  EXPECT_EQ(0xF4, MSM6295ReadStatus());
  MSM6295Command(0x20);
  EXPECT_EQ(0xF0, MSM6295ReadStatus());
  Render(3);
  std::vector<int16_t> got = ChipSamples(10);
  EXPECT_TRUE(std::all_of(got.begin(), got.end(), [](int16_t v) { return v == 0; }));
}

TEST(Msm6295, PhrasesOutsideTheRomNeverPlay) {
  Rom rom;
  rom.bytes.resize(0x400 + 16);
  rom.Entry(3, 0x400, 0x410);
  // Entry 127 sits at 0x3F8..0x3FD; cut the ROM inside it.
  for (int len : {0x3FC, 0x3F0}) {
    MSM6295Init(44100, rom.bytes.data(), len);
    MSM6295Command(0xFF);
    MSM6295Command(0x10);
    EXPECT_EQ(0xF0, MSM6295ReadStatus()) << len;
  }
  MSM6295Init(44100, nullptr, 0);
  MSM6295Command(0x83);
  MSM6295Command(0x10);
  EXPECT_EQ(0xF0, MSM6295ReadStatus());
}

TEST(Msm6295, PhraseRunningOffTheRomReadsOnFromItsStart) {
  Rom rom;
  rom.Entry(0, 0x3F0, 0xFFFFFF);  // end far past the ROM
  MSM6295Init(44100, rom.bytes.data(), rom.bytes.size());
  MSM6295Command(0x80);
  MSM6295Command(0x10);
  Render(20000);
  EXPECT_EQ(0xF1, MSM6295ReadStatus());
}

TEST(Msm6295, OutputInterpolatesBetweenChipSamples) {
  Rom rom;
  rom.Phrase(0, std::vector<int>(400, 1));
  MSM6295Init(44100, rom.bytes.data(), rom.bytes.size());
  MSM6295Command(0x80);
  MSM6295Command(0x10);
  std::vector<int16_t> got = Render(400);
  // A rising signal: the output rises too, in about 5.8 steps per chip sample
  // (400 output samples span some 69 chip samples).
  EXPECT_TRUE(std::is_sorted(got.begin(), got.end()));
  int distinct = int(std::unique(got.begin(), got.end()) - got.begin());
  EXPECT_GT(distinct, 300);
}

TEST(Msm6295, NoOutputRateRendersNothing) {
  MSM6295Init(0, nullptr, 0);
  int16_t buf[2] = {7, 7};
  EXPECT_EQ(1, MSM6295Render(buf, 2));
  EXPECT_EQ(7, buf[0]);
}

}  // namespace
