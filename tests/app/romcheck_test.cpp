// ROM set verification against the zips, the verdict boxes and the loader.
#include "common/romcheck.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstring>

#include "app_fixture.h"
#include "common/config.h"

namespace {

using apptest::Rel;
using apptest::BoxCapture;
using apptest::RomWithCrc;
using apptest::TestDriver;
using apptest::WriteZip;

constexpr u32 E = ROM_ESSENTIAL, G = ROM_GRAPHICS, S = ROM_SOUND;

// Each test gets a test driver, captured message boxes and the folder roms/. A test describes the
// driver's ROMs in TestDriver, writes zips, then either calls Check to look at the verdict or
// RomSetStartDriver for the whole start, boxes and loading included.
struct RomCheckTest : apptest::WithTestDriver {
  BoxCapture boxes;
  void SetUp() override {
    apptest::WithTestDriver::SetUp();
    std::strcpy(szAppRomPath, "roms/");
  }
  // Runs the check of the active driver and returns the verdict.
  int Check() {
    // The paths come first, since the check looks for the zips they name. A result of 0 means only
    // that a check took place, even with ROMs missing; what it found is in the verdict. The
    // findings stay readable through RomSetState, RomSetSummary and RomSetDetail until RomSetDone.
    RomSetPaths();
    EXPECT_EQ(RomSetCheck(), 0);
    return RomSetVerdict();
  }
  void TearDown() override {
    // Runs before the base class takes the test driver away, and for some tests a second time,
    // after a call of their own.
    RomSetDone();
    apptest::WithTestDriver::TearDown();
  }
};

// Three ROMs, one of each class; rom(i) is the image with the right CRC.
const u32 kCrc[3] = {0x12345678, 0x9ABCDEF0, 0x0BADF00D};
// The sizes have to agree with ThreeRoms: 0x200 for the graphics ROM, 0x100 for the others.
// Otherwise a good image would be reported as too short or too long.
std::vector<u8> Good(int i) { return RomWithCrc(i == 1 ? 0x200 : 0x100, kCrc[i], i + 1); }

void ThreeRoms() {
  // The order fixes the index used throughout: 0 essential, 1 graphics, 2 sound. RomSetState,
  // TestDriver::Loaded and Good all count this way.
  TestDriver::Roms = {{"prog.bin", {0x100, kCrc[0], E}}, {"gfx.bin", {0x200, kCrc[1], G}},
                      {"snd.bin", {0x100, kCrc[2], S}}};
}

TEST(RomWithCrc, HasTheChosenCrc) {
  // The other tests rest on this helper, so it is checked by itself, with the extremes 0 and all
  // ones among the values.
  for (u32 c : {0u, 1u, 0xFFFFFFFFu, 0xDEADBEEFu}) EXPECT_EQ(apptest::Crc(RomWithCrc(64, c)), c);
}

TEST_F(RomCheckTest, AGoodSetShowsNoBoxAndLoads) {
  ThreeRoms();
  WriteZip("roms/test.zip", {{"prog.bin", Good(0)}, {"gfx.bin", Good(1)}, {"snd.bin", Good(2)}});
  ASSERT_EQ(RomSetStartDriver(), 0);
  EXPECT_TRUE(boxes.Boxes.empty());
  for (int i = 0; i < 3; i++) EXPECT_EQ(TestDriver::Loaded[i], Good(i)) << i;
  EXPECT_EQ(boxes.Titles.back(), "Loading snd.bin");
  EXPECT_EQ(MorvRomLoader, nullptr);  // ROMs can be read only while the driver starts
}

TEST_F(RomCheckTest, VerdictsAndDetailLines) {
  // One zip and what the check must say about it: a state for each ROM, the verdict bits, and both
  // texts. szSummaryEnd is compared with the whole summary, not just its end.
  struct Case {
    const char* szWhat;
    std::vector<apptest::ZipMember> Zip;
    u8 nState[3];
    int nVerdict;
    const char* szSummaryEnd;
    const char* szDetail;
  };
  std::vector<u8> BadCrc = Good(2);
  // Changes the contents but not the length, so the ROM is found by name with the right size and
  // only its CRC is off. The message quotes the CRC found, which is therefore computed here.
  BadCrc[0] ^= 0xFF;
  const u32 nBadCrc = apptest::Crc(BadCrc);
  char szCrcLine[128];
  std::snprintf(szCrcLine, sizeof szCrcLine,
                "The sound rom snd.bin has a CRC of %.8X. (It should be 0BADF00D.)\n", nBadCrc);
  const std::vector<u8> Gfx = Good(1);
  std::vector<u8> Short(Gfx.begin(), Gfx.begin() + 0x100);
  std::vector<u8> Long = Good(1);
  // 0x600 bytes is 1536, reported as 1k; the expected 0x200 bytes come out as 0k, since the
  // division by 1024 drops the rest.
  Long.resize(0x600);
  // A ROM that is too short counts as missing, one that is too long or has another CRC only as
  // different. The verdict bits of several classes are combined. A ROM is matched by its CRC under
  // any name, or by name without folder and case, as the last case shows.
  const Case cases[] = {
      {"sound CRC only", {{"prog.bin", Good(0)}, {"gfx.bin", Good(1)}, {"snd.bin", BadCrc}},
       {ROM_OK, ROM_OK, ROM_BAD_CRC}, ROMSET_SOUND_DIFFERENT,
       "Found roms/test.zip okay.\nSome sound roms are different. \n", szCrcLine},
      {"short graphics", {{"prog.bin", Good(0)}, {"gfx.bin", Short}, {"snd.bin", Good(2)}},
       {ROM_OK, ROM_TOO_SHORT, ROM_OK}, ROMSET_GRAPHICS_MISSING,
       "Found roms/test.zip okay.\nHowever the romset is INCOMPLETE.\nGraphical data is missing. \n",
       "The graphics rom gfx.bin is 0k which is incomplete. (It should be 0k.)\n"},
      {"long graphics", {{"prog.bin", Good(0)}, {"dir/gfx.bin", Long}, {"snd.bin", Good(2)}},
       {ROM_OK, ROM_TOO_LONG, ROM_OK}, ROMSET_GRAPHICS_DIFFERENT,
       "Found roms/test.zip okay.\nSome graphics roms are different. \n",
       "The graphics rom gfx.bin is 1k which is too big. (It should be 0k.)\n"},
      {"essential missing", {{"gfx.bin", Good(1)}, {"snd.bin", Good(2)}},
       {ROM_NOT_FOUND, ROM_OK, ROM_OK}, ROMSET_ESSENTIAL_MISSING,
       "Found roms/test.zip okay.\nHowever the romset is INCOMPLETE.\n"
       "Essential rom data is missing - the game probably won't run.\n",
       "The essential rom prog.bin was not found.\n"},
      {"sound missing, graphics different",
       {{"prog.bin", Good(0)}, {"gfx.bin", Long}}, {ROM_OK, ROM_TOO_LONG, ROM_NOT_FOUND},
       ROMSET_SOUND_MISSING | ROMSET_GRAPHICS_DIFFERENT,
       "Found roms/test.zip okay.\nHowever the romset is INCOMPLETE.\n"
       "Some graphics roms are different. Sound data is missing. \n",
       "The graphics rom gfx.bin is 1k which is too big. (It should be 0k.)\n"
       "The sound rom snd.bin was not found.\n"},
      {"found by CRC and by folder-less, case-blind name",
       {{"other-name.rom", Good(0)}, {"SET/GFX.BIN", Good(1)}, {"set\\Snd.Bin", Good(2)}},
       {ROM_OK, ROM_OK, ROM_OK}, 0, "Found roms/test.zip okay.\n", ""},
  };
  for (const Case& c : cases) {
    WriteZip("roms/test.zip", c.Zip);
    ThreeRoms();
    EXPECT_EQ(Check(), c.nVerdict) << c.szWhat;
    for (int i = 0; i < 3; i++) EXPECT_EQ(RomSetState(i), c.nState[i]) << c.szWhat << " rom " << i;
    EXPECT_EQ(Rel(RomSetSummary()), c.szSummaryEnd) << c.szWhat;
    EXPECT_EQ(RomSetDetail(), c.szDetail) << c.szWhat;
    // Ends this case's check before the next one writes a new roms/test.zip over the old.
    RomSetDone();
  }
}

TEST_F(RomCheckTest, SizesInTheDetailAreKilobytes) {
  // A 0x20000-byte graphics ROM stored as 0x10000 bytes.
  TestDriver::Roms = {{"big.bin", {0x20000, 0x11111111, G}}};
  WriteZip("roms/test.zip", {{"big.bin", std::vector<u8>(0x10000, 7)}});
  // 0x10000 bytes are 64 times 1024 and 0x20000 are 128 times 1024. Half the data makes the set
  // incomplete, not merely different.
  EXPECT_EQ(Check(), ROMSET_GRAPHICS_MISSING);
  EXPECT_EQ(RomSetDetail(), "The graphics rom big.bin is 64k which is incomplete. (It should be 128k.)\n");
  EXPECT_NE(RomSetSummary().find("However the romset is INCOMPLETE.\n"), std::string::npos);
}

TEST_F(RomCheckTest, NoZipGivesAnOkOnlyErrorBox) {
  ThreeRoms();
  TestDriver::Zips = {"a.zip", "b.zip"};
  EXPECT_EQ(RomSetStartDriver(), 1);  // the driver's first read fails
  ASSERT_EQ(boxes.Boxes.size(), 1u);
  EXPECT_EQ(Rel(boxes.Boxes[0].sText), "Couldn't open roms/a (.zip, .7z or folder)\nCouldn't open roms/b (.zip, .7z or folder)\n");
  EXPECT_EQ(boxes.Boxes[0].sCaption, "Quarnel Error");
  // Neither the warning nor the yes/no flag is set, so no details are offered when there is no zip
  // to describe.
  EXPECT_EQ(boxes.Boxes[0].nFlags, 0);
}

// A zip's name that is a FIFO, a device or a folder is no zip: nothing waits on it.
TEST_F(RomCheckTest, OnlyARegularFileIsAZip) {
  ThreeRoms();
  // Opening a FIFO for reading normally waits until somebody writes to it, so a plain open would
  // hang the test.
  ASSERT_EQ(mkfifo("roms/a.zip", 0600), 0);
  apptest::fs::create_directory("roms/b.zip");
  // The name is a link to a device that never runs out of data, so what counts is the kind of file
  // the link leads to.
  apptest::fs::create_symlink("/dev/zero", "roms/c.zip");
  TestDriver::Zips = {"a.zip", "b.zip", "c.zip"};
  EXPECT_EQ(RomSetStartDriver(), 1);
  ASSERT_EQ(boxes.Boxes.size(), 1u);
  EXPECT_EQ(Rel(boxes.Boxes[0].sText), "Couldn't open roms/a (.zip, .7z or folder)\nCouldn't open roms/b (.zip, .7z or folder)\n"
            "Couldn't open roms/c (.zip, .7z or folder)\n");
}

TEST_F(RomCheckTest, VerdictBoxOffersTheDetails) {
  ThreeRoms();
  std::vector<u8> Bad = Good(1);
  Bad[5] ^= 1;
  WriteZip("roms/test.zip", {{"prog.bin", Good(0)}, {"gfx.bin", Bad}, {"snd.bin", Good(2)}});
  // Set before the start, because the first box asks its question during that call. Yes brings the
  // second box with the details; No, further down, ends after the first.
  BoxCapture::nAnswer = HOST_ANSWER_YES;
  EXPECT_EQ(RomSetStartDriver(), 0);  // a warning does not stop the start
  ASSERT_EQ(boxes.Boxes.size(), 2u);
  EXPECT_EQ(Rel(boxes.Boxes[0].sText),
            "Found roms/test.zip okay.\nSome graphics roms are different. \n"
            "\nWould you like more detailed information?\n(For experts only!)\n");
  EXPECT_EQ(boxes.Boxes[0].sCaption, "Quarnel Warning");
  EXPECT_EQ(boxes.Boxes[0].nFlags, HOST_BOX_WARNING | HOST_BOX_YESNO);
  EXPECT_EQ(boxes.Boxes[1].nFlags, HOST_BOX_WARNING);
  EXPECT_EQ(boxes.Boxes[1].sText.rfind("The graphics rom gfx.bin has a CRC of ", 0), 0u);
  EXPECT_EQ(TestDriver::Loaded[1], Bad);  // a ROM with the wrong CRC is still loaded

  boxes.Boxes.clear();
  BoxCapture::nAnswer = HOST_ANSWER_NO;
  RomSetStartDriver();
  EXPECT_EQ(boxes.Boxes.size(), 1u);
}

TEST_F(RomCheckTest, ALaterZipSuppliesABetterCopy) {
  ThreeRoms();
  TestDriver::Zips = {"first.zip", "second.zip"};
  std::vector<u8> Bad = Good(0);
  Bad[0] ^= 1;
  // The sound ROM is in the second zip alone, the good graphics ROM in the first alone, and
  // "prog.bin" in both, damaged in the first. No single zip is enough.
  WriteZip("roms/first.zip", {{"prog.bin", Bad}, {"gfx.bin", Good(1)}});
  WriteZip("roms/second.zip", {{"prog.bin", Good(0)}, {"snd.bin", Good(2)}});
  EXPECT_EQ(Check(), 0);
  for (int i = 0; i < 3; i++) EXPECT_EQ(RomSetState(i), ROM_OK);
  // The good copy settles state and verdict, but the line about the damaged one in the first zip
  // remains in the detail.
  EXPECT_EQ(RomSetDetail().rfind("The essential rom prog.bin has a CRC of ", 0), 0u);
  EXPECT_EQ(Rel(RomSetSummary()), "Found roms/first.zip okay.\nFound roms/second.zip okay.\n");
  RomSetDone();
  ASSERT_EQ(RomSetStartDriver(), 0);  // loading switches between the zips
  for (int i = 0; i < 3; i++) EXPECT_EQ(TestDriver::Loaded[i], Good(i)) << i;
}

TEST_F(RomCheckTest, ReadingBackwardsRewinds) {
  TestDriver::Roms.clear();
  std::vector<apptest::ZipMember> Zip;
  for (int i = 0; i < 6; i++) {
    static const char* const kNames[] = {"r0", "r1", "r2", "r3", "r4", "r5"};
    // Each ROM has a CRC of its own, so a read from the wrong place in the zip gives data that
    // cannot be mistaken for the right one.
    Zip.push_back({kNames[i], RomWithCrc(0x80, 0x1000 + i, i)});
    TestDriver::Roms.push_back({kNames[i], {0x80, 0x1000u + i, G}});
  }
  WriteZip("roms/test.zip", Zip);
  // Goes back in the zip three times, from 5 to 3, 4 to 0 and 2 to 1, with forward steps between.
  TestDriver::Order = {5, 3, 4, 0, 2, 1};
  ASSERT_EQ(RomSetStartDriver(), 0);
  for (int i = 0; i < 6; i++) EXPECT_EQ(TestDriver::Loaded[i], Zip[i].Data) << i;
}

TEST_F(RomCheckTest, EmptyRowsAreNeitherCheckedNorLoaded) {
  TestDriver::Roms = {{"prog.bin", {0x100, kCrc[0], E}}, {"", {0, 0, 0}}};
  // The folder entry holds no data, so its length and CRC are 0, just like those of the empty row.
  // A match by CRC alone would pair the two.
  WriteZip("roms/test.zip", {{"prog.bin", Good(0)}, {"folder/", {}}});
  EXPECT_EQ(Check(), 0);
  EXPECT_EQ(RomSetDetail(), "");
  EXPECT_EQ(RomSetState(1), ROM_NOT_FOUND);  // not matched to the folder entry
}

TEST_F(RomCheckTest, NoRomsMeansNoCheck) {
  TestDriver::Roms.clear();
  RomSetPaths();
  EXPECT_EQ(RomSetCheck(), 1);
  // With nothing to check, no loader is installed either.
  EXPECT_EQ(MorvRomLoader, nullptr);
}

TEST_F(RomCheckTest, LoaderErrors) {
  ThreeRoms();
  WriteZip("roms/test.zip", {{"prog.bin", Good(0)}, {"gfx.bin", Good(1)}, {"snd.bin", Good(2)}});
  Check();
  u8 Buf[0x200];
  // 3 is one past the last ROM. The pointer for the byte count may be null, as here and in the
  // last read below.
  EXPECT_EQ(AppRomLoader(Buf, nullptr, 3), 1);
  EXPECT_EQ(AppRomLoader(Buf, nullptr, -1), 1);
  int nWrote = 0;
  EXPECT_EQ(AppRomLoader(Buf, &nWrote, 1), 0);
  EXPECT_EQ(nWrote, 0x200);
  EXPECT_EQ(0, std::memcmp(Buf, Good(1).data(), 0x200));
  apptest::fs::remove("roms/test.zip");  // the zip vanishes before the next read
  // On POSIX systems an open file stays readable after its name is removed, so this read succeeds
  // only because the zip was kept open since the check.
  EXPECT_EQ(AppRomLoader(Buf, nullptr, 0), 0);  // still open
  RomSetDone();
}

// A zip whose stored CRC does not match its data: the loader reports it.
TEST_F(RomCheckTest, CorruptEntryGivesTheCrcErrorBox) {
  // With 0 as the expected CRC the check itself raises no box, so the single box below must come
  // from the loader.
  TestDriver::Roms = {{"prog.bin", {0x100, 0, E}}};
  // Flip one data byte of a stored (level 0) entry, which keeps the data verbatim.
  {
    zipFile z = zipOpen("roms/test.zip", APPEND_STATUS_CREATE);
    zip_fileinfo zi{};
    zipOpenNewFileInZip(z, "prog.bin", &zi, nullptr, 0, nullptr, 0, nullptr, 0, 0);
    const std::vector<u8> Data(0x100, 0x55);
    zipWriteInFileInZip(z, Data.data(), 0x100);
    zipCloseFileInZip(z);
    zipClose(z, nullptr);
  }
  std::string s = apptest::ReadFile("roms/test.zip");
  const size_t nAt = s.find(std::string(0x100, 0x55));
  ASSERT_NE(nAt, std::string::npos);
  // Changes one bit, from 0x55 to 0x54, and leaves lengths and headers alone. The zip still opens;
  // the fault shows only when the data is compared with the CRC stored in the zip. Unlike a ROM
  // that merely differs from the driver's list, this one stops the start.
  s[nAt + 10] = 0x54;
  apptest::WriteFile("roms/test.zip", s);
  EXPECT_EQ(RomSetStartDriver(), 1);
  ASSERT_EQ(boxes.Boxes.size(), 1u);
  EXPECT_EQ(Rel(boxes.Boxes[0].sText), "CRC error reading prog.bin from test.zip: its file prog.bin is damaged\nroms/test.zip");
  EXPECT_EQ(boxes.Boxes[0].sCaption, "Quarnel Warning");
}

// However the folder is written (backslashes from old files too), the messages
// name each file by its absolute path, so they say where it is whatever folder
// the program was started in.
TEST_F(RomCheckTest, MessagesNameTheAbsolutePath) {
  ThreeRoms();
  WriteZip("roms/test.zip", {{"prog.bin", Good(0)}, {"gfx.bin", Good(1)}, {"snd.bin", Good(2)}});
  const std::string sHere = apptest::fs::current_path().string();
  for (const std::string& sFolder : {std::string("roms/"), std::string("roms\\"), std::string("./roms/"),
                                     std::string(".//roms/"), sHere + "/roms/"}) {
    SCOPED_TRACE(sFolder);
    // Bounded by the buffer's size, because one of the spellings contains the whole working
    // folder, whose length is not known here.
    std::snprintf(szAppRomPath, sizeof szAppRomPath, "%s", sFolder.c_str());
    EXPECT_EQ(Check(), 0);
    EXPECT_EQ(RomSetSummary(), "Found " + sHere + "/roms/test.zip okay.\n");
    RomSetDone();
  }
  std::strcpy(szAppRomPath, "");  // the working folder itself
  // The zip can be moved now, as the last pass of the loop ended with RomSetDone.
  apptest::fs::rename("roms/test.zip", "test.zip");
  EXPECT_EQ(Check(), 0);
  EXPECT_EQ(RomSetSummary(), "Found " + sHere + "/test.zip okay.\n");
}

}  // namespace
