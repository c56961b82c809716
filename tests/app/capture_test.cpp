// PNG and WAV files of the headless runner, and the colour maps they decode.
#include "common/capture.h"

#include <gtest/gtest.h>
#include <png.h>

#include <cstring>

#include "app_fixture.h"
#include "png_read.h"
#include "common/colourmap.h"

namespace {

using apptest::ReadFile;

u32 Le(const std::string& s, size_t at, int n) {
  u32 v = 0;
  for (int k = n - 1; k >= 0; k--) v = (v << 8) | static_cast<u8>(s[at + k]);
  return v;
}

TEST(ColourMaps, PictureFilesUseTheMapOfTheirDepth) {
  EXPECT_EQ(AppPictureColourMap(4), &ColourMap888);
  EXPECT_EQ(AppPictureColourMap(3), &ColourMap888);
  EXPECT_EQ(AppPictureColourMap(2), &ColourMap565);
  EXPECT_EQ(AppPictureColourMap(1), &ColourMapGrey);
}

// A PNG made from a picture at each depth holds the colours the map encoded.
TEST(Png, EveryDepthDecodesToTheMappedColours) {
  apptest::ScratchDir dir;
  const u8 kRgb[3][3] = {{255, 128, 0}, {0, 0, 255}, {255, 255, 255}};
  for (int nBpp = 1; nBpp <= 4; nBpp++) {
    const int w = 3, h = 2, nPitch = w * nBpp + 5;  // padded lines
    std::vector<u8> Pic(static_cast<size_t>(nPitch) * h, 0xEE);
    const AppColourMapFn Map = AppPictureColourMap(nBpp);
    for (int y = 0; y < h; y++)
      for (int x = 0; x < w; x++) {
        const u32 v = Map(kRgb[x][0], kRgb[x][1], kRgb[x][2], 0);
        for (int k = 0; k < nBpp; k++) Pic[y * nPitch + x * nBpp + k] = static_cast<u8>(v >> (8 * k));
      }
    ASSERT_EQ(AppPngWrite("p.png", Pic.data(), w, h, nPitch, nBpp), 0);
    testpng::Picture png;
    std::string sError;
    ASSERT_TRUE(testpng::Read("p.png", &png, &sError)) << sError;
    EXPECT_EQ(png.nFileFormat, static_cast<u32>(PNG_FORMAT_RGB)) << "8-bit RGB without alpha";
    ASSERT_EQ(png.nWidth, w);
    ASSERT_EQ(png.nHeight, h);
    for (int y = 0; y < h; y++) {
      for (int x = 0; x < w; x++) {
        const u8* p = &png.Rgb[3 * static_cast<size_t>(y * w + x)];
        if (nBpp == 1) {
          const u8 g = static_cast<u8>((kRgb[x][0] + kRgb[x][1] + kRgb[x][2]) / 3);
          EXPECT_EQ(p[0], g);
          EXPECT_EQ(p[2], g);
        } else {
          // 5-6-5 keeps the top bits; full intensity stays full.
          const u8 nMask[3] = {u8(nBpp == 2 ? 0xF8 : 0xFF), u8(nBpp == 2 ? 0xFC : 0xFF), u8(nBpp == 2 ? 0xF8 : 0xFF)};
          for (int c = 0; c < 3; c++) {
            EXPECT_EQ(p[c] & nMask[c], kRgb[x][c] & nMask[c]) << nBpp << " " << x << " " << c;
            if (kRgb[x][c] == 255) {
              EXPECT_EQ(p[c], 255);
            }
          }
        }
      }
    }
  }
}

// A file that is cut short or damaged is refused by the reader the tests use,
// so the checks above cannot pass on a picture no viewer would show.
TEST(Png, DamagedFilesAreRefused) {
  apptest::ScratchDir dir;
  std::vector<u8> Pic(16 * 8 * 4, 0x5A);
  ASSERT_EQ(AppPngWrite("p.png", Pic.data(), 16, 8, 16 * 4, 4), 0);
  const std::string f = ReadFile("p.png");
  testpng::Picture png;
  ASSERT_TRUE(testpng::Read("p.png", &png));
  std::string sBadCrc = f;
  sBadCrc[8 + 8 + 4] ^= 0x01;  // a byte of the header chunk's width
  apptest::WriteFile("crc.png", sBadCrc);
  apptest::WriteFile("short.png", f.substr(0, f.size() / 2));
  for (const char* sz : {"crc.png", "short.png", "missing.png"}) EXPECT_FALSE(testpng::Read(sz, &png)) << sz;
}

TEST(Wav, HeaderAndSamples) {
  apptest::ScratchDir dir;
  AppWavWriter w;
  ASSERT_EQ(w.Open("s.wav", 44100), 0);
  const s16 a[4] = {1, -1, 0x1234, -32768};
  w.Append(a, 2);
  w.Append(a, 1);
  ASSERT_EQ(w.Close(), 0);
  const std::string f = ReadFile("s.wav");
  ASSERT_EQ(f.size(), 44u + 12u);
  EXPECT_EQ(f.substr(0, 4), "RIFF");
  EXPECT_EQ(Le(f, 4, 4), 36u + 12u);
  EXPECT_EQ(f.substr(8, 8), "WAVEfmt ");
  EXPECT_EQ(Le(f, 16, 4), 16u);
  EXPECT_EQ(Le(f, 20, 2), 1u);  // PCM
  EXPECT_EQ(Le(f, 22, 2), 2u);  // stereo
  EXPECT_EQ(Le(f, 24, 4), 44100u);
  EXPECT_EQ(Le(f, 28, 4), 44100u * 4);
  EXPECT_EQ(Le(f, 32, 2), 4u);
  EXPECT_EQ(Le(f, 34, 2), 16u);
  EXPECT_EQ(f.substr(36, 4), "data");
  EXPECT_EQ(Le(f, 40, 4), 12u);
  EXPECT_EQ(f.substr(44), std::string("\x01\x00\xFF\xFF\x34\x12\x00\x80\x01\x00\xFF\xFF", 12));
  EXPECT_FALSE(apptest::fs::exists("s.wav.tmp"));
}

}  // namespace
