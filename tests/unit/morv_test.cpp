// The library's driver helpers.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "morv.h"

namespace {

TEST(MorvHelpers, BitsToNibbles) {
  struct Case { u8 src; int shift; u8 want[4]; };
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
  MorvSoundCodeKind = [](int code) { return code; };
  nMorvSoundChoice = 1;
  EXPECT_EQ(MorvSoundCodeAllowed(2), 0);  // music with music off
  EXPECT_EQ(MorvSoundCodeAllowed(1), 1);
  EXPECT_EQ(MorvSoundCodeAllowed(0), 1);  // neither kind always passes
  nMorvSoundChoice = 3;
  MorvSoundCodeKind = nullptr;
  EXPECT_EQ(MorvSoundCodeAllowed(2), 1);
}

}  // namespace
