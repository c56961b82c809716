// Test fixture for the CPS picture: a tile store, the RAM regions the drawing
// reads, and a picture with guard bytes all around it, so that any write
// outside the 384 x 224 picture shows.
#pragma once
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <vector>

#include "cps/cps.h"

namespace cpstest {

constexpr int kW = 384, kH = 224;
constexpr int kGuard = 40;   // guard pixels on every side
constexpr u8 kCanary = 0xA5;

// Colour i converts to i + 1, so a drawn pixel names its colour and 0 stays
// the background.
inline u32 IndexColour(int, int, int, int i) { return static_cast<u32>(i + 1); }

class CpsPicture : public ::testing::Test {
 protected:
  int bpp = 4;
  std::vector<u8> buf;
  std::vector<u8> ram;

  void SetUpStore(int nGfxLen) {
    nCpsGfxLen = nGfxLen;
    ASSERT_EQ(CpsInit(), 0);
    std::memset(CpsGfx, 0xFF, nCpsGfxLen);  // every pixel transparent
  }

  void SetUp() override {
    MorvColourMap = IndexColour;
    nMorvLayerMask = 0xFF;
    SetUpStore(0x100000);
    ram.assign(CPS_RAM_BLOCK_LEN, 0);
    CpsRamPoint(ram.data());
    ASSERT_EQ(CpsPalInit(), 0);
    ASSERT_EQ(CpsObjInit(), 0);
    SetDepth(4);
  }

  void TearDown() override {
    CpsObjExit();
    CpsPalExit();
    CpsRamPoint(nullptr);
    CpsExit();
    nCpsGfxLen = 0;
    nCpsGfxScroll = 0;
    pMorvPicture = nullptr;
    MorvColourMap = IndexColour;
  }

  int Pitch() const { return (kW + 2 * kGuard) * bpp; }

  void SetDepth(int n) {
    bpp = n;
    buf.assign(static_cast<size_t>(Pitch()) * (kH + 2 * kGuard), kCanary);
    nMorvPictureBpp = bpp;
    nMorvPicturePitch = Pitch();
    pMorvPicture = buf.data() + kGuard * Pitch() + kGuard * bpp;
    CpsTileSelect(bpp);
    Clear();
  }

  // Picture to 0, guards to the canary.
  void Clear() {
    for (int y = 0; y < kH; ++y) std::memset(pMorvPicture + y * Pitch(), 0, kW * bpp);
  }

  u32 At(int x, int y) const {
    const u8* p = pMorvPicture + y * Pitch() + x * bpp;
    u32 v = 0;
    for (int k = 0; k < bpp; ++k) v |= static_cast<u32>(p[k]) << (8 * k);
    return v;
  }

  // True when every byte outside the picture still holds the canary.
  bool GuardsIntact() const {
    for (int y = 0; y < kH + 2 * kGuard; ++y) {
      for (int x = 0; x < (kW + 2 * kGuard) * bpp; ++x) {
        const bool inside = y >= kGuard && y < kGuard + kH && x >= kGuard * bpp && x < (kGuard + kW) * bpp;
        if (!inside && buf[static_cast<size_t>(y) * Pitch() + x] != kCanary) return false;
      }
    }
    return true;
  }

  // Pixel (px, py) of the tile of size s at store offset o gets pen v.
  static void SetTilePixel(int o, int s, int px, int py, int v) {
    const int row = o + py * (s == 32 ? 16 : 8) + 4 * (px / 8);
    u32 w;
    std::memcpy(&w, CpsGfx + row, 4);
    const int sh = 28 - 4 * (px % 8);
    w = (w & ~(15u << sh)) | (static_cast<u32>(v) << sh);
    std::memcpy(CpsGfx + row, &w, 4);
  }

  static int TilePixel(int o, int s, int px, int py) {
    u32 w;
    std::memcpy(&w, CpsGfx + o + py * (s == 32 ? 16 : 8) + 4 * (px / 8), 4);
    return (w >> (28 - 4 * (px % 8))) & 15;
  }

  static void FillTile(int o, int s, int v) {
    for (int y = 0; y < s; ++y)
      for (int x = 0; x < s; ++x) SetTilePixel(o, s, x, y, v);
  }

  static void SetReg(u8* pReg, int r, int v) {
    const u16 w = static_cast<u16>(v);
    std::memcpy(pReg + r, &w, 2);
  }

  // A 68000 word in CPS RAM at address a (0x900000 onwards).
  static void Poke(int a, int v) {
    const u16 w = static_cast<u16>(v);
    std::memcpy(CpsRam90 + (a - 0x900000), &w, 2);
  }
};

}  // namespace cpstest
