// The seventeen games on synthetic ROM sets: every ROM filled with bytes that
// a test can recompute, loaded through the real driver entry points, checked
// where the layout puts them, then run for frames with pictures.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "cps/cps.h"

namespace {

u8 RomByte(int i, int k) {
  u32 h = static_cast<u32>(i + 1) * 0x9E3779B1u ^ static_cast<u32>(k) * 0x85EBCA77u;
  h ^= h >> 15;
  h *= 0x2C1B3C6Du;
  h ^= h >> 12;
  return static_cast<u8>(h);
}

int nFailRom = -1;  // a ROM the loader cannot read

int Loader(u8* pDest, int* pnWrote, int i) {
  MorvRomDesc d{};
  if (i == nFailRom || MorvDrvRomInfo(&d, static_cast<u32>(i))) return 1;
  for (u32 k = 0; k < d.nLength; ++k) pDest[k] = RomByte(i, static_cast<int>(k));
  if (pnWrote) *pnWrote = static_cast<int>(d.nLength);
  return 0;
}

u32 Index(const char* szShort) {
  for (u32 i = 0; i < MORV_DRIVER_COUNT; i++)
    if (std::strcmp(pMorvDriver[i]->szShortName, szShort) == 0) return i;
  return ~0u;
}

// Pixel p (0 leftmost) of the store word at offset o.
int StorePixel(int o, int p) {
  u32 w;
  std::memcpy(&w, CpsGfx + o, 4);
  return (w >> (28 - 4 * p)) & 15;
}
int Bit(u8 b, int p) { return (b >> (7 - p)) & 1; }
// Word j of a 16-bit ROM pair (a, b): planes from bytes 2j, 2j + 1 of a, then of b.
int PairPixel(int a, int b, int j, int p) {
  return Bit(RomByte(a, 2 * j), p) | Bit(RomByte(a, 2 * j + 1), p) << 1 | Bit(RomByte(b, 2 * j), p) << 2 |
         Bit(RomByte(b, 2 * j + 1), p) << 3;
}
// Word j of four 8-bit ROMs from first: plane k from byte j of ROM first + k.
int BytePixel(int first, int j, int p) {
  int v = 0;
  for (int k = 0; k < 4; ++k) v |= Bit(RomByte(first + k, j), p) << k;
  return v;
}

class Games : public ::testing::Test {
 protected:
  std::vector<u8> picture = std::vector<u8>(384 * 224 * 4);

  int Start(const char* szGame) {
    MorvStartup();
    nMorvDrvActive = Index(szGame);
    MorvRomLoader = Loader;
    const int r = MorvDrvStart();
    MorvRomLoader = nullptr;
    return r;
  }
  void TearDown() override {
    MorvDrvStop();
    nFailRom = -1;
    pMorvPicture = nullptr;
    nMorvDrvActive = ~0u;
    MorvShutdown();
  }
  static u8 RomAt(int a) { return CpsRom[a ^ 1]; }  // the 68000's byte at a
};

// Where each family's program ROMs land, as 68000 bytes.
TEST_F(Games, ProgramLayouts) {
  struct Case {
    const char* szGame;
    int nRom, nRomByte, nAddr;
  };
  const Case cases[] = {
      {"sf2ce", 0, 0, 1},   {"sf2ce", 0, 1, 0},    {"sf2ce", 2, 0x7FFFE, 0x17FFFF},  // host word order
      {"sf2", 0, 5, 10},    {"sf2", 1, 5, 11},     {"sf2", 7, 0x1FFFF, 0xFFFFF},
      {"sf2", 4, 3, 0x80006},
      {"ghouls", 0, 7, 14}, {"ghouls", 1, 7, 15},  {"ghouls", 2, 0, 0x40000},
      {"ghouls", 3, 0, 0x40001}, {"ghouls", 4, 0, 0x80000}, {"ghouls", 4, 1, 0x80001},  // 68000 order
      {"ffight", 0, 7, 14}, {"ffight", 4, 0, 0x80001}, {"ffight", 4, 1, 0x80000},
      {"megaman", 1, 0, 0x80001}, {"rockmanj", 2, 3, 0x100002},
  };
  for (const Case& c : cases) {
    ASSERT_EQ(Start(c.szGame), 0) << c.szGame;
    EXPECT_EQ(RomAt(c.nAddr), RomByte(c.nRom, c.nRomByte)) << c.szGame << " ROM " << c.nRom << " at " << std::hex << c.nAddr;
    MorvDrvStop();
  }
}

TEST_F(Games, GraphicsLayouts) {
  // sf2ce: three groups of four 16-bit ROMs, left words from the first pair.
  ASSERT_EQ(Start("sf2ce"), 0);
  for (int j : {0, 1, 0x1234, 0x3FFFF})
    for (int p = 0; p < 8; ++p) {
      ASSERT_EQ(StorePixel(8 * j, p), PairPixel(3, 4, j, p)) << j;
      ASSERT_EQ(StorePixel(8 * j + 4, p), PairPixel(5, 6, j, p)) << j;
      ASSERT_EQ(StorePixel(0x400000 + 8 * j + 4, p), PairPixel(13, 14, j, p)) << j;
    }
  EXPECT_EQ(nCpsGfxScroll, 0x400000);
  MorvDrvStop();

  // ghouls: the 8-bit ROMs 17-24 are slotted in after the first quarter.
  ASSERT_EQ(Start("ghouls"), 0);
  for (int p = 0; p < 8; ++p) {
    for (int j : {0, 0xFFFF}) {
      ASSERT_EQ(StorePixel(8 * j, p), PairPixel(5, 6, j, p)) << j;
      ASSERT_EQ(StorePixel(0x80000 + 8 * j, p), BytePixel(17, j, p)) << j;
      ASSERT_EQ(StorePixel(0x80000 + 8 * j + 4, p), BytePixel(21, j, p)) << j;
      ASSERT_EQ(StorePixel(0x280000 + 8 * j, p), BytePixel(9, j, p)) << j;
      ASSERT_EQ(StorePixel(0x280000 + 8 * j + 4, p), BytePixel(13, j, p)) << j;
    }
    for (int j : {0x10000, 0x3FFFF}) {
      ASSERT_EQ(StorePixel(0x100000 + 8 * (j - 0x10000), p), PairPixel(5, 6, j, p)) << j;
      ASSERT_EQ(StorePixel(0x100000 + 8 * (j - 0x10000) + 4, p), PairPixel(7, 8, j, p)) << j;
    }
  }
  MorvDrvStop();
}

// Every byte a family loads, as a checksum of each region of the board.
// The values were taken from the loaders as they first were, one family at a
// time; a layout step out of place changes one of them.
TEST_F(Games, EveryLoadedByteOfEachFamily) {
  const auto Sum = [](const u8* p, int n) {
    u64 h = 0xCBF29CE484222325u;  // FNV-1a
    for (int k = 0; k < n; ++k) h = (h ^ p[k]) * 0x100000001B3u;
    return h;
  };
  struct Case {
    const char* szGame;
    u64 nRom, nGfx, nZRom, nAd;
  };
  const Case cases[] = {
      {"sf2ce", 0xDAF0D5C06A1A4A0Du, 0x8B4FFDB16F17CFFAu, 0x9DEBD7675C5F7450u, 0x8457B41376A8D699u},
      {"sf2", 0xA24CFC792160E260u, 0x70E63EF11006DECAu, 0xAFFD9EA86CFB48C0u, 0xE457CE0B3791A4F8u},
      {"ghouls", 0x2076724DAE3FB95Bu, 0x541F082706F86BEDu, 0xC8B8B6C2A188F29Au, 0xCBF29CE484222325u},
      {"megaman", 0xDAF0D5C06A1A4A0Du, 0xFCF4A9D3C204F4D4u, 0x7B52F91EF1C1C310u, 0xE457CE0B3791A4F8u},
      {"ffight", 0x6DAB812F4EB9020Du, 0xA4364A1A76DB602Bu, 0x7306668F3E04D46Cu, 0xFCA922FFE5207686u},
  };
  for (const Case& c : cases) {
    ASSERT_EQ(Start(c.szGame), 0) << c.szGame;
    EXPECT_EQ(Sum(CpsRom, nCpsRomLen), c.nRom) << c.szGame;
    EXPECT_EQ(Sum(CpsGfx, nCpsGfxLen), c.nGfx) << c.szGame;
    EXPECT_EQ(Sum(CpsZRom, nCpsZRomLen), c.nZRom) << c.szGame;
    EXPECT_EQ(Sum(CpsAd, nCpsAdLen), c.nAd) << c.szGame;
    MorvDrvStop();
  }
}

TEST_F(Games, BoardValuesPerFamily) {
  struct Case {
    const char* szGame;
    int nLcReg, nLayEn0, nIrq, nDipB, nGfxScroll;
    int (*Kind)(int);
  };
  const Case cases[] = {
      {"sf2t", 0x66, 2, 245, 0x03, 0x400000, Sf2SoundKind}, {"sf2ub", 0x54, 8, 245, 0x03, 0x400000, Sf2SoundKind},
      {"daimakai", 0x66, 2, 122, 0, 0x80000, GhoulsSoundKind}, {"megaman", 0x66, 2, 122, 0, 0, MegamanSoundKind},
      {"ffight", 0x6E, 2, 245, 0x03, 0, FfightSoundKind},
  };
  for (const Case& c : cases) {
    ASSERT_EQ(Start(c.szGame), 0) << c.szGame;
    EXPECT_EQ(nCpsLcReg, c.nLcReg) << c.szGame;
    EXPECT_EQ(CpsLayEn[0], c.nLayEn0) << c.szGame;
    EXPECT_EQ(nCpsZ80IrqPeriod, c.nIrq) << c.szGame;
    EXPECT_EQ(CpsDipB, c.nDipB) << c.szGame;
    EXPECT_EQ(nCpsGfxScroll, c.nGfxScroll) << c.szGame;
    EXPECT_EQ(MorvSoundCodeKind, c.Kind) << c.szGame;
    MorvDrvStop();
    EXPECT_EQ(MorvSoundCodeKind, nullptr);
    EXPECT_EQ(nCpsGfxScroll, 0);
    EXPECT_EQ(nCpsZ80IrqPeriod, 0);
    EXPECT_EQ(nCpsBoard, 0);
    EXPECT_EQ(nCpsRomLen, 0);
    EXPECT_EQ(CpsGfx, nullptr);
  }
}

TEST_F(Games, UnreadableProgramRomFailsTheStart) {
  nFailRom = 2;
  EXPECT_EQ(Start("sf2"), 1);
  MorvDrvStop();
  MorvDrvStop();  // twice is harmless
  nFailRom = 10;  // a graphics ROM: the game starts with zeros there
  EXPECT_EQ(Start("sf2"), 0);
}

TEST_F(Games, FramesAdjustInputsAndClock) {
  ASSERT_EQ(Start("sf2ce"), 0);
  const u8 speed = nSf2ceSpeed;
  nSf2ceSpeed = 40;
  MorvDrvRunFrame();
  EXPECT_EQ(nCpsCycles, 533333);  // limited to 32 MHz
  nSf2ceSpeed = 7;
  MorvDrvRunFrame();
  EXPECT_EQ(nCpsCycles, 116666);
  nSf2ceSpeed = speed;
  CpsInp001[0] = CpsInp001[1] = 1;
  MorvDrvRunFrame();
  EXPECT_EQ(CpsReadByte(0x800001) & 3, 3);  // opposites cancelled: both read released
  MorvDrvStop();

  ASSERT_EQ(Start("ghouls"), 0);
  for (u8 diag : {1, 0}) {
    bGhoulsDiagonals = diag;
    CpsInp001[3] = CpsInp001[0] = 1;  // up and right
    MorvDrvRunFrame();
    EXPECT_EQ(CpsReadByte(0x800001) & 9, diag ? 8 : 0) << int{diag};
  }
  bGhoulsDiagonals = 1;
  MorvDrvStop();

  ASSERT_EQ(Start("megaman"), 0);
  CpsInp001[0] = CpsInp001[1] = 1;
  MorvDrvRunFrame();
  EXPECT_EQ(CpsReadByte(0x800001) & 3, 0);  // both reach the game
}

// Random program and graphics: every game runs ten frames with pictures and
// a save-state round trip without a fault (the sanitizer build checks).
TEST_F(Games, EveryGameRunsTenFramesFromASyntheticSet) {
  for (u32 g = 0; g < MORV_DRIVER_COUNT; ++g) {
    const char* name = pMorvDriver[g]->szShortName;
    ASSERT_EQ(Start(name), 0) << name;
    for (int bpp = 1; bpp <= 4; ++bpp) {
      nMorvPictureBpp = bpp;
      nMorvPicturePitch = 384 * bpp;
      for (int f = 0; f < (bpp == 4 ? 7 : 1); ++f) {
        pMorvPicture = picture.data();
        EXPECT_EQ(MorvDrvRunFrame(), 0) << name;
        pMorvPicture = nullptr;
      }
    }
    int nMin = 0;
    EXPECT_EQ(MorvDrvScanState(SCAN_VOLATILE, &nMin), 0) << name;
    EXPECT_EQ(nMin, 0x10002);
    MorvDrvStop();
  }
}

// A state file from a stranger: every area filled with noise, then frames
// with pictures at every depth.
u32 nNoise = 1;
int Noise(const MorvStateArea* a) {
  u8* p = static_cast<u8*>(a->pBase);
  for (u32 i = 0; i < a->nSize; ++i) {
    nNoise = nNoise * 1103515245u + 12345u;
    p[i] = static_cast<u8>(nNoise >> 16);
  }
  return 0;
}

TEST_F(Games, NoisyStateLoadsRunSafely) {
  std::vector<s16> sound(2 * 368);
  nMorvSampleRate = 22050;
  nMorvSamplesPerFrame = 368;
  for (const char* name : {"ffight", "sf2", "ghouls", "megaman"}) {
    ASSERT_EQ(Start(name), 0) << name;
    for (int round = 0; round < 3; ++round) {
      MorvAreaCallback = Noise;
      EXPECT_EQ(MorvDrvScanState(SCAN_VOLATILE | SCAN_WRITE, nullptr), 0);
      MorvAreaCallback = [](const MorvStateArea*) { return 1; };
      EXPECT_EQ(bCpsRecalcPal, 1);
      for (int bpp = 1; bpp <= 4; ++bpp) {
        nMorvPictureBpp = bpp;
        nMorvPicturePitch = 384 * bpp;
        pMorvPicture = picture.data();
        pMorvSampleOut = sound.data();
        EXPECT_EQ(MorvDrvRunFrame(), 0) << name;
        pMorvPicture = nullptr;
        pMorvSampleOut = nullptr;
      }
    }
    MorvDrvStop();
  }
  nMorvSampleRate = nMorvSamplesPerFrame = 0;
}

}  // namespace
