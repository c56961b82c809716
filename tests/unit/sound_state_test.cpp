// The sound chips' own states: a save and a load in the middle of a sound give
// the same samples as running straight on, and a load of any bytes at all
// leaves the chips working inside their ranges.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "sound/msm6295.h"
#include "sound/ym2151.h"

namespace {

constexpr int kRate = 44100;

std::vector<int16_t> YmRender(int n) {
  std::vector<int16_t> l(n), r(n), v;
  YM2151UpdateOne(0, l.data(), r.data(), n);
  for (int i = 0; i < n; i++) v.insert(v.end(), {l[i], r[i]});
  return v;
}

// A busy chip: feedback, LFO on pitch and amplitude, noise on channel 7, timer A running.
void YmBusy() {
  const int regs[][2] = {
      {0x18, 0xC0}, {0x19, 0x40}, {0x19, 0xC0}, {0x1B, 0x02}, {0x0F, 0x8A}, {0x10, 0x80}, {0x14, 0x05},
      {0x20, 0xFC}, {0x28, 0x4A}, {0x38, 0x73}, {0x27, 0xC7}, {0x2F, 0x55},
  };
  for (const auto& r : regs) YM2151WriteReg(0, r[0], r[1]);
  for (int op = 0; op < 32; op += 8) {
    for (int ch : {0, 7}) {
      YM2151WriteReg(0, 0x40 + op + ch, 0x31);
      YM2151WriteReg(0, 0x60 + op + ch, op == 24 ? 0x08 : 0x20);
      YM2151WriteReg(0, 0x80 + op + ch, 0x1A);
      YM2151WriteReg(0, 0xA0 + op + ch, 0x85);
      YM2151WriteReg(0, 0xC0 + op + ch, 0x43);
      YM2151WriteReg(0, 0xE0 + op + ch, 0x2A);
    }
  }
  YM2151WriteReg(0, 0x08, 0x78);
  YM2151WriteReg(0, 0x08, 0x7F);
}

// At the chip's own rate and at an output rate of the front ends; the state
// saved after the run is the same byte for byte, so nothing is left out.
TEST(SoundState, Ym2151GoesOnSampleForSample) {
  for (int rate : {kRate, 55930}) {
    ASSERT_EQ(YM2151Init(1, 3579540, rate), 0);
    YmBusy();
    YmRender(700);
    YM2151WriteReg(0, 0x08, 0x00);  // channel 0 released: its envelopes fall
    YmRender(50);
    std::vector<uint8_t> s(YM2151_STATE_LEN), after(YM2151_STATE_LEN), again(YM2151_STATE_LEN);
    ASSERT_EQ(YM2151StateSave(0, s.data()), 0);
    const std::vector<int16_t> straight = YmRender(3000);
    ASSERT_NE(straight, std::vector<int16_t>(straight.size(), 0));
    YM2151StateSave(0, after.data());
    // Into the same chip, and into a new one.
    ASSERT_EQ(YM2151StateLoad(0, s.data()), 0);
    EXPECT_EQ(YmRender(3000), straight) << rate;
    YM2151StateSave(0, again.data());
    EXPECT_EQ(again, after) << rate;
    YM2151Shutdown();
    ASSERT_EQ(YM2151Init(1, 3579540, rate), 0);
    ASSERT_EQ(YM2151StateLoad(0, s.data()), 0);
    EXPECT_EQ(YmRender(3000), straight) << rate;
    YM2151Shutdown();
    EXPECT_EQ(YM2151StateLoad(0, s.data()), 1) << "no chip";
  }
}

// A write whose effect is still under way when the state is saved (a new
// DT1/MUL or key code reaches some operators a round later, an LFO depth
// counts from the bit being multiplied) goes on alike after a load; so does a
// pan written just after the load, which still routes the last round's C2.
TEST(SoundState, Ym2151WriteUnderWayGoesOnAlike) {
  const int writes[][2] = {{0x40, 0x72}, {0x28, 0x3C}, {0x30, 0x80}, {0x19, 0x7F}, {0x19, 0x95}};
  for (const auto& w : writes) {
    ASSERT_EQ(YM2151Init(1, 3579540, 55930), 0);
    YmBusy();
    YmRender(701);
    YM2151WriteReg(0, w[0], w[1]);
    std::vector<uint8_t> s(YM2151_STATE_LEN);
    ASSERT_EQ(YM2151StateSave(0, s.data()), 0);
    const std::vector<int16_t> straight = YmRender(2000);
    ASSERT_EQ(YM2151StateLoad(0, s.data()), 0);
    EXPECT_EQ(YmRender(2000), straight) << "register " << std::hex << w[0];
    YM2151Shutdown();
  }
  ASSERT_EQ(YM2151Init(1, 3579540, 55930), 0);
  YmBusy();
  YmRender(701);
  std::vector<uint8_t> s(YM2151_STATE_LEN);
  ASSERT_EQ(YM2151StateSave(0, s.data()), 0);
  YM2151WriteReg(0, 0x20, 0x44);
  const std::vector<int16_t> straight = YmRender(20);
  ASSERT_EQ(YM2151StateLoad(0, s.data()), 0);
  YM2151WriteReg(0, 0x20, 0x44);
  EXPECT_EQ(YmRender(20), straight) << "pan";
  YM2151Shutdown();
}

// Reset leaves the LFO standing until register 0x18 is first written (games
// start their tunes so): a state saved before that must not set it running.
TEST(SoundState, Ym2151FreshFromResetGoesOnAlike) {
  ASSERT_EQ(YM2151Init(1, 3579540, kRate), 0);
  std::vector<uint8_t> s(YM2151_STATE_LEN), after(YM2151_STATE_LEN), again(YM2151_STATE_LEN);
  ASSERT_EQ(YM2151StateSave(0, s.data()), 0);
  YmRender(1000);
  ASSERT_EQ(YM2151StateSave(0, after.data()), 0);
  ASSERT_EQ(YM2151StateLoad(0, s.data()), 0);
  YmRender(1000);
  ASSERT_EQ(YM2151StateSave(0, again.data()), 0);
  EXPECT_EQ(again, after);
  // The tune starts: once written, the LFO runs after a load as before it.
  YmBusy();
  YmRender(100);
  ASSERT_EQ(YM2151StateSave(0, s.data()), 0);
  const std::vector<int16_t> straight = YmRender(3000);
  ASSERT_EQ(YM2151StateLoad(0, s.data()), 0);
  EXPECT_EQ(YmRender(3000), straight);
  YM2151Shutdown();
}

// A chip that has played something else since (other rates, AM, TL, keys, a
// CSM key-on) takes a load as a fresh one does: nothing it worked out for
// its own sound outlives the load.
TEST(SoundState, Ym2151LoadOverAnotherSoundGoesOnAlike) {
  for (int rate : {55930, kRate, 8000}) {
    ASSERT_EQ(YM2151Init(1, 3579540, rate), 0);
    YmBusy();
    YmRender(900);
    YM2151WriteReg(0, 0x08, 0x07);  // channel 7 released
    YmRender(40);
    std::vector<uint8_t> s(YM2151_STATE_LEN);
    ASSERT_EQ(YM2151StateSave(0, s.data()), 0);
    const std::vector<int16_t> straight = YmRender(4000);
    for (int r = 0x60; r < 0x100; r++) YM2151WriteReg(0, r, r & 1 ? 0x1F : 0x9A);
    for (int r = 0x38; r < 0x40; r++) YM2151WriteReg(0, r, 0x03);
    for (int ch = 0; ch < 8; ch++) YM2151WriteReg(0, 0x08, 0x78 | ch);
    YM2151WriteReg(0, 0x10, 0xFF);
    YM2151WriteReg(0, 0x14, 0x81);  // CSM key-on every few rounds
    YmRender(777);
    ASSERT_EQ(YM2151StateLoad(0, s.data()), 0);
    EXPECT_EQ(YmRender(4000), straight) << rate;
    YM2151Shutdown();
  }
}

TEST(SoundState, Msm6295GoesOnSampleForSample) {
  std::vector<uint8_t> rom(0x400 + 0x800);
  for (size_t i = 0x400; i < rom.size(); i++) rom[i] = static_cast<uint8_t>(i * 37 + (i >> 3));
  const uint32_t phrases[][2] = {{0x400, 0xC00}, {0x500, 0x900}};
  for (int p = 0; p < 2; p++)
    for (int k = 0; k < 3; k++) {
      rom[8 * (p + 1) + k] = static_cast<uint8_t>(phrases[p][0] >> (16 - 8 * k));
      rom[8 * (p + 1) + 3 + k] = static_cast<uint8_t>(phrases[p][1] >> (16 - 8 * k));
    }
  MSM6295Init(kRate, rom.data(), static_cast<int>(rom.size()));
  for (uint8_t b : {0x81, 0x10, 0x82, 0x22}) MSM6295Command(b);  // two voices
  std::vector<int16_t> out(1500), again(1500);
  MSM6295Render(out.data(), 777);
  MSM6295Command(0x81);  // a command half given is part of the state
  std::vector<uint8_t> s(MSM6295_STATE_LEN);
  ASSERT_EQ(MSM6295StateSave(s.data()), 0);
  MSM6295Command(0x40);
  MSM6295Render(out.data(), 1500);
  MSM6295Reset();
  ASSERT_EQ(MSM6295StateLoad(s.data()), 0);
  MSM6295Command(0x40);
  MSM6295Render(again.data(), 1500);
  EXPECT_EQ(again, out);
  EXPECT_TRUE(MSM6295ReadStatus() & 0x04) << "phrase 1 started on voice 2 after the load";
}

// States come from strangers (netplay peers, files): any bytes load and the
// chips keep making samples without leaving their ranges (the sanitizers watch).
TEST(SoundState, AnyBytesLoad) {
  std::vector<uint8_t> rom(0x1000, 0x77);
  ASSERT_EQ(YM2151Init(1, 3579540, kRate), 0);
  MSM6295Init(kRate, rom.data(), static_cast<int>(rom.size()));
  for (uint8_t fill : {0x00, 0xFF, 0x80, 0x7F, 0x55}) {
    std::vector<uint8_t> ym(YM2151_STATE_LEN, fill), oki(MSM6295_STATE_LEN, fill);
    for (size_t k = 0; k < ym.size(); k += 7) ym[k] = static_cast<uint8_t>(k * 131);
    EXPECT_EQ(YM2151StateLoad(0, ym.data()), 0);
    EXPECT_EQ(MSM6295StateLoad(oki.data()), 0);
    YmRender(2000);
    std::vector<int16_t> o(2000);
    EXPECT_EQ(MSM6295Render(o.data(), 2000), 0);
    EXPECT_EQ(MSM6295ReadStatus() & 0xF0, 0xF0);
  }
  YM2151Shutdown();
}

}  // namespace
