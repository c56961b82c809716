// Palette: colour words to 8-bit intensities, converted only when they change.
#include <vector>

#include "cps_picture.h"

namespace {

// Replaces the colour conversion callback with Record, which logs each call, so the tests can see
// which colours the palette code converts and with what intensities. SetColour writes the source
// words, and an update or a draw then fills the log.
struct Call {
  int r, g, b, i;
};
std::vector<Call> calls;

u32 Record(int r, int g, int b, int i) {
  calls.push_back({r, g, b, i});
  return static_cast<u32>(i + 1);
}

class Palette : public cpstest::CpsPicture {
 protected:
  void SetUp() override {
    CpsPicture::SetUp();
    // The callback is swapped after the base SetUp, which installs its own.
    MorvColourMap = Record;
    calls.clear();
  }
  void SetColour(int i, int w) {
    const u16 v = static_cast<u16>(w);
    std::memcpy(CpsSavePal + 2 * i, &v, 2);
  }
};

TEST_F(Palette, WordsConvertToIntensities) {
  struct Case {
    int word, r, g, b;
  };
  // The top nibble is brightness f. The expected values fit 16 * c * (5 + f) / 20 rounded down:
  // 0x7421 has red 64 * 12 / 20 = 38. Neighbouring words must differ, and 0x0000 cannot come
  // first, or no conversion would happen.
  const Case cases[] = {
      {0xFFFF, 240, 240, 240}, {0x0FFF, 60, 60, 60}, {0xF800, 128, 0, 0},
      {0x7421, 38, 19, 9},     {0x0000, 0, 0, 0},    {0xF0F0, 0, 240, 0},
  };
  for (const Case& c : cases) {
    SetColour(5, c.word);
    calls.clear();
    CpsPalUpdate(CpsSavePal, 0);
    ASSERT_EQ(calls.size(), 1u) << std::hex << c.word;
    const Call& k = calls[0];
    EXPECT_EQ(k.i, 5);
    EXPECT_EQ(k.r, c.r) << std::hex << c.word;
    EXPECT_EQ(k.g, c.g) << std::hex << c.word;
    EXPECT_EQ(k.b, c.b) << std::hex << c.word;
    EXPECT_EQ(CpsPal[5], 6u);
  }
}

TEST_F(Palette, OnlyChangedColoursAreConverted) {
  CpsPalUpdate(CpsSavePal, 0);
  EXPECT_TRUE(calls.empty());
  SetColour(1234, 0x1234);
  CpsPalUpdate(CpsSavePal, 0);
  ASSERT_EQ(calls.size(), 1u);
  EXPECT_EQ(calls[0].i, 1234);
  calls.clear();
  CpsPalUpdate(CpsSavePal, 0);
  EXPECT_TRUE(calls.empty());
}

TEST_F(Palette, RecalculationConvertsEveryColourInOrder) {
  SetColour(7, 0xF00F);
  bCpsRecalcPal = 1;
  CpsDraw();
  EXPECT_EQ(bCpsRecalcPal, 0);
  // Unchanged colours are converted too, and the changed colour 7 only once.
  ASSERT_EQ(calls.size(), 2048u);
  for (int i = 0; i < 2048; ++i) ASSERT_EQ(calls[i].i, i);
  EXPECT_EQ(calls[7].b, 240);
  calls.clear();
  CpsDraw();  // same palette: nothing converted
  EXPECT_TRUE(calls.empty());
}

}  // namespace
