// The global configuration file and the per-game file frame.
#include "common/config.h"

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
  // gtest builds a new fixture object for each test, so each one begins with its own directory;
  // MissingFileAndFailedWrite relies on finding no configuration file at first.
  apptest::ScratchDir dir;
  // The loops below also call this by hand between rows. It resets the settings in memory but
  // leaves the files in the directory alone, which WriteThenReadReproducesEverySetting depends on.
  void SetUp() override {
    AppVersionInit();
    AppConfigDefaults();
  }
};

// Compared as one whole string, so a changed default, comment, blank line or order of keys in the
// writer has to be changed here too.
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
    "\n"
    "// Desktop --------------------------------\n"
    "\n"
    "// Run-ahead: frames the picture is shown ahead of the input (0 off, 1 or 2)\n"
    "nAppRunAhead 0\n"
    "\n"
    "// If non-zero, show the picture in the board's 4:3 shape\n"
    "bVidAspect 0\n"
    "\n"
    "// If non-zero, size the window at the largest whole zoom that fits, beyond 2\n"
    "bVidZoomBeyond2 0\n"
    "\n"
    "// If non-zero, full screen is a borderless window at the desktop's resolution\n"
    "bVidDesktopFull 0\n"
    "\n"
    "// The window's place and size once the player has resized it (width 0: the zoom rule)\n"
    "nWinX 0\n"
    "nWinY 0\n"
    "nWinWidth 0\n"
    "nWinHeight 0\n"
    "\n"
    "\n"
    "\n";

TEST_F(ConfigTest, DefaultsAreWrittenLineForLine) {
  // Settings changed since start-up come back to their defaults first.
  nVidWidth = 1024, bVidScanHalf = 0, nUseSysMemory = 1, nMorvSoundChoice = 0, bReadInputEveryFrame = 0;
  std::strcpy(szAppRomPath, "elsewhere/");
  AppConfigDefaults();
  ASSERT_EQ(AppConfigWrite(), 0);
  // The path was set to "elsewhere/" above, so a match here also shows that the defaults restore
  // the text setting and not just the numbers.
  EXPECT_EQ(ReadFile("cfg/quarnel.ini"), kDefaultFile);
}

TEST_F(ConfigTest, ReadingRules) {
  // pn points at the global itself, so the value is fetched after the file has been read and each
  // row can check a different setting. Rows that want 16, the default depth, show that their line
  // was ignored.
  struct Case { const char* szLine; int* pn; int nWant; };
  const Case cases[] = {
      {"   nVidDepth 32", &nVidDepth, 32},
      {"\t nVidDepth 0x20", &nVidDepth, 32},
      {"nVidDepth 040", &nVidDepth, 32},  // a leading 0 is octal
      {"nVidWidth 800junk", &nVidWidth, 800},
      {"nVidRefresh abc", &nVidRefresh, 0},  // letters read as 0
      {"nVidRefresh", &nVidRefresh, 0},
      {"nUseSysMemory\t-1junk", &nUseSysMemory, -1},
      {"nviddepth 32", &nVidDepth, 16},   // keys are case-sensitive
      {"x nVidDepth 32", &nVidDepth, 16}, // only blanks may come first
      {"// nVidDepth 32", &nVidDepth, 16},
      {"nVidDepth 24\nnVidDepth 8", &nVidDepth, 8},  // the later line wins
      {"nUseSysMemory 1", &nUseSysMemory, 1},
      {"bReadInputEveryFrame 0", &bReadInputEveryFrame, 0},
      {"nMorvSoundChoice 2\r", &nMorvSoundChoice, 2},  // a Windows line end
  };
  for (const Case& c : cases) {
    // Reading changes only the settings that the file names. Without this reset the depth of 32
    // from the "nVidDepth 040" row would still be there when "nviddepth 32" expects 16.
    SetUp();
    WriteFile("cfg/quarnel.ini", std::string(c.szLine) + "\n");
    ASSERT_EQ(AppConfigRead(), 0);
    EXPECT_EQ(*c.pn, c.nWant) << c.szLine;
  }
}

// A value is bounded to what works where it is used, and the bounded value
// is what the file gets back.
TEST_F(ConfigTest, ValuesAreBoundedWhenReadAndWrittenBackBounded) {
  // Key and value are kept apart because the key is needed again to find the line written back.
  // 4294967296 is 2 to the power 32: cut to 32 bits it would be 0, giving a rate of 8000 and a
  // cleared flag instead of 192000 and 1.
  struct Case { const char* szKey; const char* szValue; int* pn; int nWant; };
  const Case cases[] = {
      {"nDSoundSamRate", "500000", &nDSoundSamRate, 192000},
      {"nDSoundSamRate", "200000000", &nDSoundSamRate, 192000},
      {"nDSoundSamRate", "59", &nDSoundSamRate, 8000},
      {"nDSoundSamRate", "4294967296", &nDSoundSamRate, 192000},  // not wrapped to 0
      {"nDSoundSamRate", "-4294967296", &nDSoundSamRate, 8000},
      {"nDSoundSamRate", "44100", &nDSoundSamRate, 44100},
      {"nVidWidth", "2147483647", &nVidWidth, 16384},
      {"nVidWidth", "0", &nVidWidth, 320},
      {"nVidHeight", "99999999999999999999", &nVidHeight, 16384},  // beyond 64 bits too
      {"nVidHeight", "-1", &nVidHeight, 200},
      {"nVidDepth", "0", &nVidDepth, 8},
      {"nVidDepth", "17", &nVidDepth, 16},  // the deepest mode the output draws at or below
      {"nVidDepth", "31", &nVidDepth, 24},
      {"nVidDepth", "64", &nVidDepth, 32},
      {"nVidDepth", "15", &nVidDepth, 15},
      {"nVidRefresh", "-60", &nVidRefresh, 0},
      {"nVidRefresh", "100000", &nVidRefresh, 500},
      {"nUseSysMemory", "-9", &nUseSysMemory, -1},
      {"nUseSysMemory", "7", &nUseSysMemory, 2},
      {"nDSoundSegCount", "-3", &nDSoundSegCount, 0},
      {"nDSoundSegCount", "100000", &nDSoundSegCount, 60},
      {"nMorvSoundChoice", "255", &nMorvSoundChoice, 3},
      {"nAppRunAhead", "3", &nAppRunAhead, 2},
      {"nAppRunAhead", "-1", &nAppRunAhead, 0},
      {"nWinX", "-99999", &nWinX, -16384},
      {"nWinWidth", "-5", &nWinWidth, 0},
      {"bVidScanlines", "-1", &bVidScanlines, 1},  // non-zero sets a flag
      {"bVidScanlines", "4294967296", &bVidScanlines, 1},
      {"bVidScanHalf", "0", &bVidScanHalf, 0},
  };
  for (const Case& c : cases) {
    // Neighbouring rows can want the same result, such as 192000 twice in a row, so without the
    // reset the second could pass on the value left by the first.
    SetUp();
    const std::string sLine = std::string(c.szKey) + " " + c.szValue;
    WriteFile("cfg/quarnel.ini", sLine + "\n");
    ASSERT_EQ(AppConfigRead(), 0);
    EXPECT_EQ(*c.pn, c.nWant) << sLine;
    ASSERT_EQ(AppConfigWrite(), 0);
    // The line break in front makes the key start a line, and the one behind makes the number end
    // there: "nVidWidth 320" must not be found inside "nVidWidth 3200". For the input "nVidDepth
    // 17" the text looked for is "nVidDepth 16" on a line of its own.
    EXPECT_NE(ReadFile("cfg/quarnel.ini").find(std::string("\n") + c.szKey + " " + std::to_string(c.nWant) + "\n"),
              std::string::npos)
        << sLine;
  }
}

// Just one blank separates the key from the path, and what follows is kept as it stands, so two
// blanks give a path that starts with one. Blanks before the key are still skipped, and a key with
// more letters joined to it is not this key.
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
    // Two rows expect the path to stay as it was, so it has to be known before each read; the last
    // row would otherwise find "/x/" from the row before.
    std::strcpy(szAppRomPath, "roms/");
    WriteFile("cfg/quarnel.ini", std::string(c.szLine) + "\n");
    ASSERT_EQ(AppConfigRead(), 0);
    EXPECT_STREQ(szAppRomPath, c.szWant) << c.szLine;
  }
}

// A line is one line however long it is; one too long to hold is dropped whole,
// so that nothing written after character 255 can act as a line of its own.
TEST_F(ConfigTest, ALineTooLongIsDroppedWhole) {
  // With the two slashes this makes 255 characters, so the setting behind it starts at character
  // 256. A reader taking 255 characters at a time would see "bVidScanlines 1" as a fresh line and
  // turn the flag on.
  const std::string s253(253, 'c');
  struct Case { std::string sText; int* pn; int nWant; };
  const Case cases[] = {
      {"//" + s253 + "bVidScanlines 1\n", &bVidScanlines, 0},
      {"bVidScanlines 1 " + std::string(240, ' ') + "x\n", &bVidScanlines, 0},  // 257 characters
      {"bVidScanlines 1 " + std::string(240, ' ') + "\n", &bVidScanlines, 0},   // 256: one too many
      {"bVidScanlines 1" + std::string(240, ' ') + "\n", &bVidScanlines, 1},      // 255 characters fit
      {"bVidScanlines 1" + std::string(240, ' ') + "\r\n", &bVidScanlines, 1},   // and a Windows line end
      {std::string(100000, 'x') + "\nnVidWidth 800\n", &nVidWidth, 800},        // the next line is read
      {"nVidWidth 800" + std::string(300, ' '), &nVidWidth, 640},               // also at the end of the file
  };
  for (const Case& c : cases) {
    SetUp();
    // Written without an added line break, unlike in the tests above, because the last row must
    // end the file in the middle of its long line.
    WriteFile("cfg/quarnel.ini", c.sText);
    ASSERT_EQ(AppConfigRead(), 0);
    // Only the start of the text and its size are shown, as one row is over 100000 characters
    // long.
    EXPECT_EQ(*c.pn, c.nWant) << c.sText.substr(0, 40) << "... (" << c.sText.size() << ")";
  }
  // 13 characters of key and blank plus 400 of path make 413. The line is dropped rather than cut
  // to fit, so the path keeps the default set by the last SetUp.
  WriteFile("cfg/quarnel.ini", "szAppRomPath " + std::string(400, 'p') + "\n");
  ASSERT_EQ(AppConfigRead(), 0);
  EXPECT_STREQ(szAppRomPath, "roms/");
}

TEST_F(ConfigTest, WriteThenReadReproducesEverySetting) {
  // Each value assigned here differs from its default and lies within its bounds, so a setting
  // lost on the way shows up as its default in the second file. A new setting needs such a value
  // here to be covered.
  nVidWidth = 1024, nVidHeight = 768, nVidDepth = 32, nVidRefresh = 75;
  bDtoStretch = bDtoTripleBuffer = bVidScanlines = 1;
  bVidScanHalf = bVidScanDelay = 0;
  nUseSysMemory = 1, nDSoundSamRate = 44100, nDSoundSegCount = 3, bAppBassFilter = 1;
  nMorvSoundChoice = 1;
  std::strcpy(szAppRomPath, "my roms\\");
  bDrvSaveAll = 1, bReadInputEveryFrame = 0;
  ASSERT_EQ(AppConfigWrite(), 0);
  const std::string sWritten = ReadFile("cfg/quarnel.ini");
  // Memory goes back to the defaults while the file stays, so the second write can match the first
  // only through what was read.
  SetUp();
  ASSERT_EQ(AppConfigRead(), 0);
  ASSERT_EQ(AppConfigWrite(), 0);
  EXPECT_EQ(ReadFile("cfg/quarnel.ini"), sWritten);
  // Two equal files could also come from a writer that ignored the settings, so a few values are
  // checked directly.
  EXPECT_STREQ(szAppRomPath, "my roms\\");
  EXPECT_EQ(nMorvSoundChoice, 1);
  EXPECT_EQ(bReadInputEveryFrame, 0);
}

TEST_F(ConfigTest, MissingFileAndFailedWrite) {
  // A missing file is reported as 1 and leaves the defaults in place.
  EXPECT_EQ(AppConfigRead(), 1);
  EXPECT_EQ(nVidWidth, 640);
  WriteFile("cfg/quarnel.ini", "old\n");
  {
    // The settings text is far longer than 100 bytes, so the write fails partway, while the four
    // bytes of the old file were written before the limit applied.
    apptest::FileSizeLimit full(100);  // as on a full disk
    EXPECT_EQ(AppConfigWrite(), 1);
  }
  EXPECT_EQ(ReadFile("cfg/quarnel.ini"), "old\n");  // the old file is kept
  // A failed write must not leave a partial or temporary file beside the old one either.
  EXPECT_EQ(apptest::FilesIn("cfg"), (std::vector<std::string>{"quarnel.ini"}));
}

// The per-game file: header, and the "input" lines handed to the input mapping.
std::vector<std::string> Lines;
// Copies the text into a string, so the check after the read does not depend on the reader's own
// buffer.
int TakeLine(const char* sz) {
  Lines.push_back(sz);
  return 0;
}
// Supplies the part of the game's file that follows the header; the same line appears at the end
// of the expected text below.
int WriteLines(FILE* h) {
  std::fputs("input \"P1 Coin\"         undefined\n", h);
  return 0;
}

TEST_F(ConfigTest, GameFileFrame) {
  // The fixture does not start the driver library, so this test does it before choosing a driver
  // and shuts it down again at the end.
  MorvStartup();
  nMorvDrvActive = 1;  // ffight
  AppInputFileLine = TakeLine;
  AppInputFileWrite = WriteLines;
  EXPECT_EQ(GameConfigRead(), 1);
  ASSERT_EQ(GameConfigWrite(), 0);
  EXPECT_EQ(ReadFile("cfg/ffight.ini"),
            "// Quarnel v0.113 Config File for the game Final Fight (World)\n\n"
            "input \"P1 Coin\"         undefined\n");

  // A comment too long to hold cannot bind a control with its tail.
  WriteFile("cfg/ffight.ini", "// header\n  \tinput \"P1 Start\" x\ninput\n#input \"no\"\ninputs\r\n//" +
                                  std::string(253, 'c') + "input \"P1 Coin\" switch 0x02\n");
  Lines.clear();
  ASSERT_EQ(GameConfigRead(), 0);
  // What is handed over is whatever follows the letters "input", with its leading blank but
  // without the line end. The match is on those letters and not on a whole word: "input" alone
  // gives an empty string and "inputs" gives "s", which the callback has to cope with.
  EXPECT_EQ(Lines, (std::vector<std::string>{" \"P1 Start\" x", "", "s"}));
  // The name has all eight letters of an eight-letter game.
  nMorvDrvActive = 0;  // daimakai
  ASSERT_EQ(GameConfigWrite(), 0);
  EXPECT_TRUE(apptest::fs::exists("cfg/daimakai.ini"));
  // The hooks are globals that outlive the test, so they are cleared to keep later tests from
  // calling into this one's helpers.
  AppInputFileLine = nullptr;
  AppInputFileWrite = nullptr;
  nMorvDrvActive = ~0u;
  MorvShutdown();
}

// The expected headers in kDefaultFile and GameFileFrame spell out the same number, so a new
// version means changing all three.
TEST(AppVersion, Text) {
  AppVersionInit();
  EXPECT_STREQ(szAppVersion, "0.113");
}

}  // namespace
