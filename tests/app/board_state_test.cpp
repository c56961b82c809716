// Whole machine states of a running game, the test cartridge in the ffight
// layout: a loaded state replays the same frames, and states with any bytes
// in any area load and run without reaching outside the machine's memory.
#include <gtest/gtest.h>
#include <zlib.h>

#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "app_fixture.h"
#include "common/config.h"
#include "common/romcheck.h"
#include "common/state.h"

namespace {

#ifdef QUARNEL_ROMS

int Quiet(const char*, const char*, int) { return HOST_ANSWER_NO; }  // no box may hold a test up

struct AreaInfo {
  std::string sName;
  u32 nSize;
};
std::vector<AreaInfo> Seen;
int Record(const MorvStateArea* a) {
  Seen.push_back({a->szName ? a->szName : "", a->nSize});
  return 0;
}

struct BoardState : ::testing::Test {
  apptest::ScratchDir dir;
  std::vector<u8> Pic = std::vector<u8>(384 * 224 * 4);
  std::vector<s16> Sound = std::vector<s16>(735 * 2);
  int (*pOldBox)(const char*, const char*, int) = nullptr;

  void SetUp() override {
    pOldBox = HostMessageBox;
    HostMessageBox = Quiet;
    std::snprintf(szAppRomPath, sizeof szAppRomPath, "%s", QUARNEL_ROMS);
    AppVersionInit();
    MorvStartup();
    for (nMorvDrvActive = 0; std::strcmp(MorvDrvText(0), "ffight") != 0; nMorvDrvActive++) {
    }
    ASSERT_EQ(RomSetStartDriver(), 0) << "the cartridge's ffight.zip should start";
    bGameRunning = true;
    nMorvPictureBpp = 4;
    nMorvPicturePitch = 384 * 4;
    MorvColourMap = [](int r, int g, int b, int) { return u32(r) << 16 | u32(g) << 8 | u32(b); };
    MorvDrvPaletteDirty();
    nMorvSampleRate = 44100;
    nMorvSamplesPerFrame = 735;
  }
  void TearDown() override {
    bGameRunning = false;
    MorvDrvStop();
    nMorvDrvActive = ~0u;
    MorvShutdown();
    nMorvSampleRate = nMorvSamplesPerFrame = 0;
    nMorvPictureBpp = nMorvPicturePitch = 0;
    HostMessageBox = pOldBox;
  }
  // One frame with picture and sound; the CRC of both.
  u32 Frame() {
    pMorvPicture = Pic.data();
    pMorvSampleOut = Sound.data();
    MorvDrvRunFrame();
    pMorvPicture = nullptr;
    pMorvSampleOut = nullptr;
    uLong c = crc32(0, Pic.data(), static_cast<uInt>(Pic.size()));
    return static_cast<u32>(crc32(c, reinterpret_cast<const Bytef*>(Sound.data()), static_cast<uInt>(Sound.size() * 2)));
  }
  std::vector<u32> Frames(int n) {
    std::vector<u32> v;
    for (int k = 0; k < n; k++) v.push_back(Frame());
    return v;
  }
};

TEST_F(BoardState, ALoadedStateReplaysTheSameFrames) {
  Frames(40);
  ASSERT_EQ(StateFileWrite("state/a.qs", true), 0);
  std::vector<u32> First = Frames(20);
  ASSERT_EQ(StateFileRead("state/a.qs", true), 0);
  std::vector<u32> Again = Frames(20);
  // The sprite buffers are not in the state: the first picture after a load
  // shows the sprites captured before it, every later frame is the same again.
  First.erase(First.begin());
  Again.erase(Again.begin());
  EXPECT_EQ(Again, First);
}

TEST_F(BoardState, AnyBytesInAnyAreaRunSafely) {
  Frames(20);
  ASSERT_EQ(StateFileWrite("state/good.qs", true), 0);
  const std::string Good = apptest::ReadFile("state/good.qs");
  Frames(1);  // (the sprite buffers are not in the state; see above)
  const std::vector<u32> After = Frames(8);

  Seen.clear();
  MorvAreaCallback = Record;
  MorvDrvScanState(SCAN_VOLATILE, nullptr);
  size_t nTotal = 0;
  for (const AreaInfo& a : Seen) nTotal += a.nSize;
  ASSERT_GT(Seen.size(), 5u);

  // Patterns: the whole state 0xFF, 0x00, random; then each area alone random or 0xFF.
  struct Pattern {
    std::string sWhat;
    int nArea;  // -1: all
    int nFill;  // -1: random
  };
  std::vector<Pattern> Patterns = {{"all 0xFF", -1, 0xFF}, {"all 0x00", -1, 0}, {"all random", -1, -1}};
  for (size_t k = 0; k < Seen.size(); k++) {
    Patterns.push_back({Seen[k].sName + " random", static_cast<int>(k), -1});
    Patterns.push_back({Seen[k].sName + " 0xFF", static_cast<int>(k), 0xFF});
  }
  std::mt19937 Rng(12345);
  for (const Pattern& p : Patterns) {
    // The good state's bytes, with the chosen area (or all) overwritten.
    std::string Raw(nTotal, 0);
    uLongf n = nTotal;
    ASSERT_EQ(uncompress(reinterpret_cast<Bytef*>(Raw.data()), &n, reinterpret_cast<const Bytef*>(Good.data() + 32),
                         Good.size() - 32),
              Z_OK);
    size_t at = 0;
    for (size_t k = 0; k < Seen.size(); k++) {
      if (p.nArea < 0 || p.nArea == static_cast<int>(k))
        for (size_t b = 0; b < Seen[k].nSize; b++)
          Raw[at + b] = static_cast<char>(p.nFill >= 0 ? p.nFill : static_cast<int>(Rng() & 0xFF));
      at += Seen[k].nSize;
    }
    uLongf nZ = compressBound(nTotal);
    std::string Z(nZ, 0);
    ASSERT_EQ(compress(reinterpret_cast<Bytef*>(Z.data()), &nZ, reinterpret_cast<const Bytef*>(Raw.data()), nTotal),
              Z_OK);
    apptest::WriteFile("state/bad.qs", Good.substr(0, 32) + Z.substr(0, nZ));
    ASSERT_EQ(StateFileRead("state/bad.qs", true), 0) << p.sWhat;
    Frames(6);  // must neither crash nor hang; the sanitizer build watches every access
  }

  // The good state still loads over whatever the broken ones left.
  ASSERT_EQ(StateFileRead("state/good.qs", true), 0);
  Frames(1);
  EXPECT_EQ(Frames(8), After);
}

#else

TEST(BoardState, NeedsTheTestCartridge) { GTEST_SKIP() << "the test cartridge is not built here"; }

#endif

}  // namespace
