// PNG and WAV files of the headless runner, and the colour maps they decode.
#include "capture.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <cstring>

#include "app_fixture.h"
#include "video/colourmap.h"

namespace {

using apptest::ReadFile;

u32 Be32(const std::string& s, size_t at) {
  u32 v = 0;
  for (int k = 0; k < 4; k++) v = (v << 8) | static_cast<u8>(s[at + k]);
  return v;
}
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
    const std::string f = ReadFile("p.png");
    ASSERT_EQ(f.substr(0, 8), "\x89PNG\r\n\x1A\n");
    // Chunks: IHDR, IDAT, IEND, each with its CRC over type and data.
    size_t at = 8;
    std::string sIdat;
    std::vector<std::string> Types;
    while (at + 12 <= f.size()) {
      const u32 n = Be32(f, at);
      const std::string type = f.substr(at + 4, 4);
      Types.push_back(type);
      EXPECT_EQ(Be32(f, at + 8 + n), crc32(0, reinterpret_cast<const Bytef*>(f.data() + at + 4), n + 4)) << type;
      if (type == "IHDR") {
        EXPECT_EQ(Be32(f, at + 8), 3u);
        EXPECT_EQ(Be32(f, at + 12), 2u);
        EXPECT_EQ(f.substr(at + 16, 5), std::string("\x08\x02\0\0\0", 5));
      }
      if (type == "IDAT") sIdat = f.substr(at + 8, n);
      at += 12 + n;
    }
    EXPECT_EQ(Types, (std::vector<std::string>{"IHDR", "IDAT", "IEND"}));
    std::vector<u8> Raw(h * (1 + 3 * w));
    uLongf nRaw = Raw.size();
    ASSERT_EQ(uncompress(Raw.data(), &nRaw, reinterpret_cast<const Bytef*>(sIdat.data()), sIdat.size()), Z_OK);
    ASSERT_EQ(nRaw, Raw.size());
    for (int y = 0; y < h; y++) {
      EXPECT_EQ(Raw[y * (1 + 3 * w)], 0);  // filter: none
      for (int x = 0; x < w; x++) {
        const u8* p = &Raw[y * (1 + 3 * w) + 1 + 3 * x];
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
