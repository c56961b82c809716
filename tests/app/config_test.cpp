// The global configuration file and the per-game file frame.
#include "config.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "app_fixture.h"

namespace {

using apptest::ReadFile;
using apptest::WriteFile;

// Every setting back to its default between tests.
struct ConfigTest : ::testing::Test {
  apptest::ScratchDir dir;
  void SetUp() override {
    AppVersionInit();
    AppConfigDefaults();
  }
};

const char* const kDefaultFile =
    "// Quarnel v0.113 Config File\n"
    "\n"
    "\n"
    "// Video --------------------------------\n"
    "\n"
    "// The display mode to use for fullscreen\n"
    "nVidWidth 640\n"
    "nVidHeight 480\n"
    "nVidDepth 16\n"
    "\n"
    "// Specify the refresh rate - doesn't work at all on my machine though :(\n"
    "nVidRefresh 0\n"
    "\n"
    "// If non-zero, allow stretching of the image to any size\n"
    "bDtoStretch 0\n"
    "\n"
    "// If non-zero, try to use a triple buffer in fullscreen\n"
    "bDtoTripleBuffer 0\n"
    "\n"
    "// If non-zero, draw scanlines to simulate a low-res monitor\n"
    "bVidScanlines 0\n"
    "\n"
    "// If non-zero, draw odd scanlines inbetween too at 50% intensity\n"
    "bVidScanHalf 1\n"
    "\n"
    "// If non-zero, delay odd scanlines by one frame (reduces flicker)\n"
    "bVidScanDelay 1\n"
    "\n"
    "// Buffering method: -1=Autodetect best memory, 0=force video memory, 1=force system memory\n"
    "nUseSysMemory -1\n"
    "\n"
    "\n"
    "\n"
    "// Sound --------------------------------\n"
    "// The sample rate\n"
    "nDSoundSamRate 22050\n"
    "\n"
    "// Number of frames in sound buffer (= sound lag)\n"
    "nDSoundSegCount 6\n"
    "\n"
    "// If non-zero, filter the sound output to add more bass\n"
    "bAppBassFilter 0\n"
    "\n"
    "// Which sound codes to pass\n"
    "nMorvSoundChoice 3\n"
    "\n"
    "\n"
    "\n"
    "// Other --------------------------------\n"
    "\n"
    "// The path to search for rom zips. (Should end with a backslash)\n"
    "szAppRomPath roms/\n"
    "\n"
    "// If non-zero, load and save all ram (the state).\n"
    "bDrvSaveAll 0\n"
    "\n"
    "// If non-zero, read input for every frame even if the graphics is\n"
    "// frame-skipping (controls could be more responsive, but emu could be slower).\n"
    "bReadInputEveryFrame 1\n"
    "\n"
    "\n"
    "\n";

TEST_F(ConfigTest, DefaultsAreWrittenLineForLine) {
  // Settings changed since start-up come back to their defaults first.
  nVidWidth = 1024, bVidScanHalf = 0, nUseSysMemory = 1, nMorvSoundChoice = 0, bReadInputEveryFrame = 0;
  std::strcpy(szAppRomPath, "elsewhere/");
  AppConfigDefaults();
  ASSERT_EQ(AppConfigWrite(), 0);
  EXPECT_EQ(ReadFile("cfg/quarnel.ini"), kDefaultFile);
}

TEST_F(ConfigTest, ReadingRules) {
  struct Case { const char* szLine; int* pn; int nWant; };
  const Case cases[] = {
      {"   nVidDepth 32", &nVidDepth, 32},
      {"\t nVidDepth 0x20", &nVidDepth, 32},
      {"nVidDepth 040", &nVidDepth, 32},  // a leading 0 is octal
      {"nVidDepth abc", &nVidDepth, 0},
      {"nVidDepth", &nVidDepth, 0},
      {"nVidDepth\t-7junk", &nVidDepth, -7},
      {"nviddepth 32", &nVidDepth, 16},   // keys are case-sensitive
      {"x nVidDepth 32", &nVidDepth, 16}, // only blanks may come first
      {"// nVidDepth 32", &nVidDepth, 16},
      {"nVidDepth 24\nnVidDepth 8", &nVidDepth, 8},  // the later line wins
      {"nUseSysMemory 1", &nUseSysMemory, 1},
      {"bReadInputEveryFrame 0", &bReadInputEveryFrame, 0},
      {"nMorvSoundChoice 2\r", &nMorvSoundChoice, 2},  // a Windows line end
  };
  for (const Case& c : cases) {
    SetUp();
    WriteFile("cfg/quarnel.ini", std::string(c.szLine) + "\n");
    ASSERT_EQ(AppConfigRead(), 0);
    EXPECT_EQ(*c.pn, c.nWant) << c.szLine;
  }
}

TEST_F(ConfigTest, RomPathIsTheVerbatimRestOfTheLine) {
  struct Case { const char* szLine; const char* szWant; };
  const Case cases[] = {
      {"szAppRomPath roms\\ ", "roms\\ "},  // the trailing blank stays
      {"szAppRomPath C:\\games\\roms\\", "C:\\games\\roms\\"},
      {"szAppRomPath", "roms/"},            // the key alone changes nothing
      {"szAppRomPath  two", " two"},
      {"  szAppRomPath /x/", "/x/"},
      {"szAppRomPathx/", "roms/"},
  };
  for (const Case& c : cases) {
    std::strcpy(szAppRomPath, "roms/");
    WriteFile("cfg/quarnel.ini", std::string(c.szLine) + "\n");
    ASSERT_EQ(AppConfigRead(), 0);
    EXPECT_STREQ(szAppRomPath, c.szWant) << c.szLine;
  }
}

TEST_F(ConfigTest, LongLinesAreReadOnAsFurtherLines) {
  // 255 characters fill one line; what follows is read as the next line.
  WriteFile("cfg/quarnel.ini", std::string(255, 'x') + "nVidWidth 800\n");
  ASSERT_EQ(AppConfigRead(), 0);
  EXPECT_EQ(nVidWidth, 800);
  WriteFile("cfg/quarnel.ini", "szAppRomPath " + std::string(400, 'p') + "\n");
  ASSERT_EQ(AppConfigRead(), 0);
  EXPECT_EQ(std::strlen(szAppRomPath), 255u - 13u);
}

TEST_F(ConfigTest, WriteThenReadReproducesEverySetting) {
  nVidWidth = 1024, nVidHeight = 768, nVidDepth = 32, nVidRefresh = 75;
  bDtoStretch = bDtoTripleBuffer = bVidScanlines = 1;
  bVidScanHalf = bVidScanDelay = 0;
  nUseSysMemory = 1, nDSoundSamRate = 44100, nDSoundSegCount = 3, bAppBassFilter = 1;
  nMorvSoundChoice = 1;
  std::strcpy(szAppRomPath, "my roms\\");
  bDrvSaveAll = 1, bReadInputEveryFrame = 0;
  ASSERT_EQ(AppConfigWrite(), 0);
  const std::string sWritten = ReadFile("cfg/quarnel.ini");
  SetUp();
  ASSERT_EQ(AppConfigRead(), 0);
  ASSERT_EQ(AppConfigWrite(), 0);
  EXPECT_EQ(ReadFile("cfg/quarnel.ini"), sWritten);
  EXPECT_STREQ(szAppRomPath, "my roms\\");
  EXPECT_EQ(nMorvSoundChoice, 1);
  EXPECT_EQ(bReadInputEveryFrame, 0);
}

TEST_F(ConfigTest, MissingFileAndFailedWrite) {
  EXPECT_EQ(AppConfigRead(), 1);
  EXPECT_EQ(nVidWidth, 640);
  WriteFile("cfg/quarnel.ini", "old\n");
  apptest::fs::create_directory("cfg/quarnel.ini.tmp");  // the new file cannot be made
  EXPECT_EQ(AppConfigWrite(), 1);
  EXPECT_EQ(ReadFile("cfg/quarnel.ini"), "old\n");  // the old file is kept
}

// The per-game file: header, and the "input" lines handed to the input mapping.
std::vector<std::string> Lines;
int TakeLine(const char* sz) {
  Lines.push_back(sz);
  return 0;
}
int WriteLines(FILE* h) {
  std::fputs("input \"P1 Coin\"         undefined\n", h);
  return 0;
}

TEST_F(ConfigTest, GameFileFrame) {
  MorvStartup();
  nMorvDrvActive = 1;  // ffight
  AppInputFileLine = TakeLine;
  AppInputFileWrite = WriteLines;
  EXPECT_EQ(GameConfigRead(), 1);
  ASSERT_EQ(GameConfigWrite(), 0);
  EXPECT_EQ(ReadFile("cfg/ffight.ini"),
            "// Quarnel v0.113 Config File for the game Final Fight (World)\n\n"
            "input \"P1 Coin\"         undefined\n");

  WriteFile("cfg/ffight.ini", "// header\n  \tinput \"P1 Start\" x\ninput\n#input \"no\"\ninputs\r\n");
  Lines.clear();
  ASSERT_EQ(GameConfigRead(), 0);
  EXPECT_EQ(Lines, (std::vector<std::string>{" \"P1 Start\" x", "", "s"}));
  AppInputFileLine = nullptr;
  AppInputFileWrite = nullptr;
  nMorvDrvActive = ~0u;
  MorvShutdown();
}

TEST(AppVersion, Text) {
  AppVersionInit();
  EXPECT_STREQ(szAppVersion, "0.113");
}

}  // namespace
