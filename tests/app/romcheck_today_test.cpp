// The ROM check on the game table's own games with zips under today's names:
// which zips are searched, which file of a zip is a ROM, what the verdict
// says, and the game list's ROMs column. Only directories are read here, so
// the zips hold entries of the right length and CRC without their data.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "app_fixture.h"
#include "common/config.h"
#include "common/romcheck.h"

namespace {

using apptest::Rel;
using apptest::BoxCapture;

struct Entry {
  std::string sName;
  u32 nLength, nCrc32;
};

// A zip whose directory claims these entries; it stores no data.
void WriteZipDirectory(const std::string& sPath, const std::vector<Entry>& Entries) {
  zipFile z = zipOpen(sPath.c_str(), APPEND_STATUS_CREATE);
  ASSERT_TRUE(z) << sPath;
  for (const Entry& e : Entries) {
    zip_fileinfo zi{};
    ASSERT_EQ(zipOpenNewFileInZip2(z, e.sName.c_str(), &zi, nullptr, 0, nullptr, 0, nullptr, 0, 0, 1), ZIP_OK);
    zipCloseFileInZipRaw(z, e.nLength, e.nCrc32);
  }
  zipClose(z, nullptr);
}

u32 Select(const char* szGame) {
  for (u32 i = 0; i < nMorvDrvTotal; i++) {
    nMorvDrvActive = i;
    if (std::strcmp(MorvDrvText(0), szGame) == 0) return i;
  }
  ADD_FAILURE() << szGame;
  return 0;
}

struct TodayZipTest : ::testing::Test {
  apptest::ScratchDir dir;
  void SetUp() override {
    MorvStartup();
    std::strcpy(szAppRomPath, "roms/");
  }
  void TearDown() override {
    RomSetDone();
    nMorvDrvActive = ~0u;
    MorvShutdown();
  }
  int Check(const char* szGame) {
    Select(szGame);
    RomSetPaths();
    EXPECT_EQ(RomSetCheck(), 0);
    return RomSetVerdict();
  }
};

// The active game's ROMs under the name that today's set gives them (alias
// 1), skipping the ROM numbers in Leave; every file of it in good order.
std::vector<Entry> TodaysFiles(std::vector<u32> Leave = {}) {
  std::vector<Entry> v;
  MorvRomDesc d{};
  for (u32 i = 0; MorvDrvRomInfo(&d, i) == 0; i++) {
    const char* szName = nullptr;
    if (!d.nKind || std::find(Leave.begin(), Leave.end(), i) != Leave.end()) continue;
    if (MorvDrvRomName(&szName, i, 1) == 0) v.push_back({szName, d.nLength, d.nCrc32});
  }
  return v;
}

TEST_F(TodayZipTest, TodaysZipsAfterTheTablesEachOnce) {
  struct Case { const char* szGame; std::vector<const char*> Zips; };
  const Case cases[] = {
      {"sf2tj", {"sf2ce.zip", "sf2t.zip", "sf2hfj.zip", "sf2hf.zip"}},
      {"rockmanj", {"megaman.zip", "rockmanj.zip"}},  // today's names are the table's
      {"ffight", {"ffight.zip"}},                     // its own parent
      {"sf2", {"sf2.zip", "sf2eb.zip"}},
  };
  for (const Case& c : cases) {
    std::string sWant;
    for (const char* sz : c.Zips) {
      WriteZipDirectory(std::string("roms/") + sz, {{"buf1", 0x117, 0x12345678}});
      sWant += std::string("Found roms/") + sz + " okay.\n";
    }
    Check(c.szGame);
    EXPECT_EQ(Rel(RomSetSummary()).substr(0, sWant.size()), sWant) << c.szGame;
    RomSetDone();
    for (const char* sz : c.Zips) apptest::fs::remove(std::string("roms/") + sz);
  }
}

// A missing zip of the game table is named only while the others leave
// something out; today's names only when nothing at all is there.
TEST_F(TodayZipTest, CouldntOpenOnlyWhenNothingElseSupplies) {
  EXPECT_EQ(Check("sf2tj"), ROMSET_NO_ZIP | ROMSET_ESSENTIAL_MISSING | ROMSET_GRAPHICS_MISSING | ROMSET_SOUND_MISSING);
  EXPECT_EQ(Rel(RomSetSummary()), "Couldn't open roms/sf2ce (.zip, .7z or folder)\nCouldn't open roms/sf2t (.zip, .7z or folder)\n"
                             "Couldn't open roms/sf2hfj (.zip, .7z or folder)\nCouldn't open roms/sf2hf (.zip, .7z or folder)\n");
  RomSetDone();

  Select("sf2tj");
  WriteZipDirectory("roms/sf2hfj.zip", TodaysFiles());
  EXPECT_EQ(Check("sf2tj"), 0);
  EXPECT_EQ(Rel(RomSetSummary()), "Found roms/sf2hfj.zip okay.\n");
  for (int i = 0; i < 18; i++) EXPECT_EQ(RomSetState(i), ROM_OK) << i;
  RomSetDone();

  WriteZipDirectory("roms/sf2hfj.zip", TodaysFiles({0}));
  EXPECT_EQ(Check("sf2tj"), ROMSET_ESSENTIAL_MISSING);
  EXPECT_EQ(Rel(RomSetSummary()),
            "Couldn't open roms/sf2ce (.zip, .7z or folder)\nCouldn't open roms/sf2t (.zip, .7z or folder)\nFound roms/sf2hfj.zip okay.\n"
            "However the romset is INCOMPLETE.\nEssential rom data is missing - the game probably won't run.\n");
  EXPECT_EQ(RomSetDetail(), "The essential rom 23t was not found.\n");
}

// Which entry of a zip is ROM 0 of sf2ce ("23", CRC 3F846B74, today's
// s92e_23a.8f), with sf2ce's other ROMs in good order beside it.
TEST_F(TodayZipTest, WhichFileIsTheRom) {
  struct Case {
    const char* szWhat;
    std::vector<Entry> Rom0;
    u8 nState;
    const char* szDetail;
  };
  const Case cases[] = {
      {"another clone's file of the same name comes first",
       {{"23", 0x80000, 0x140876C5}, {"23", 0x80000, 0x40276ABB}, {"s92e_23a.8f", 0x80000, 0x3F846B74}}, ROM_OK, ""},
      {"the same name twice, the right CRC second",
       {{"23", 0x80000, 0x140876C5}, {"23", 0x80000, 0x3F846B74}}, ROM_OK, ""},
      {"its CRC under a name of no ROM", {{"23", 0x80000, 0xAC44415B}, {"prg.bin", 0x80000, 0x3F846B74}}, ROM_OK, ""},
      {"upper case in a folder", {{"SF2CEEA/S92E_23A.8F", 0x80000, 0x3F846B74}}, ROM_OK, ""},
      {"only another clone's file of its name", {{"23", 0x80000, 0x140876C5}}, ROM_BAD_CRC,
       "The essential rom 23 has a CRC of 140876C5. (It should be 3F846B74.)\n"},
      {"today's file, damaged: named as itself", {{"s92e_23a.8f", 0x80000, 0x0BADF00D}}, ROM_BAD_CRC,
       "The essential rom s92e_23a.8f has a CRC of 0BADF00D. (It should be 3F846B74.)\n"},
      {"today's file, cut short", {{"dir/S92E_23A.8F", 0x40000, 0x0BADF00D}}, ROM_TOO_SHORT,
       "The essential rom S92E_23A.8F is 256k which is incomplete. (It should be 512k.)\n"},
  };
  for (const Case& c : cases) {
    Select("sf2ce");
    std::vector<Entry> Zip = c.Rom0;
    for (const Entry& e : TodaysFiles({0})) Zip.push_back(e);
    apptest::fs::remove("roms/sf2ce.zip");
    WriteZipDirectory("roms/sf2ce.zip", Zip);
    Check("sf2ce");
    EXPECT_EQ(RomSetState(0), c.nState) << c.szWhat;
    for (int i = 1; i < 18; i++) EXPECT_EQ(RomSetState(i), ROM_OK) << c.szWhat << " rom " << i;
    EXPECT_EQ(RomSetDetail(), c.szDetail) << c.szWhat;
    RomSetDone();
  }
}

// quarnel-run has nobody to answer the question: the details follow the verdict.
TEST_F(TodayZipTest, VerdictWithoutTheQuestion) {
  BoxCapture boxes;
  Select("sf2ce");
  WriteZipDirectory("roms/sf2ce.zip", TodaysFiles({3}));
  Check("sf2ce");
  RomSetShowVerdict(false);
  ASSERT_EQ(boxes.Boxes.size(), 2u);
  EXPECT_EQ(Rel(boxes.Boxes[0].sText),
            "Found roms/sf2ce.zip okay.\nHowever the romset is INCOMPLETE.\nGraphical data is missing. \n");
  EXPECT_EQ(boxes.Boxes[0].nFlags, HOST_BOX_WARNING);
  EXPECT_EQ(boxes.Boxes[1].sText, "The graphics rom 01 was not found.\n");
  EXPECT_EQ(boxes.Boxes[1].nFlags, HOST_BOX_WARNING);
}

TEST_F(TodayZipTest, GameListColumn) {
  Select("sf2tj");
  WriteZipDirectory("roms/sf2hfj.zip", TodaysFiles());
  Select("sf2ce");
  WriteZipDirectory("roms/sf2ceea.zip", TodaysFiles({5}));
  WriteZipDirectory("roms/ghouls.zip", {{"buf1", 0x117, 0x12345678}});  // nothing of any game
  struct Case { const char* szGame; const char* szHave; };
  const Case cases[] = {
      {"sf2tj", "ok"},          {"sf2ce", "incomplete"}, {"sf2t", "incomplete"},  // shares sf2ce.zip ...
      {"ghouls", "missing"},    {"ffight", "missing"},   {"sf2", "missing"},
  };
  WriteZipDirectory("roms/sf2ce.zip", {{"s92-1m.3a", 0x80000, 0x03B0D852}});  // ... which holds one of its files
  RomDirCache Zips;
  for (const Case& c : cases) {
    Select(c.szGame);
    EXPECT_STREQ(RomSetHaveText(RomSetHave(Zips)), c.szHave) << c.szGame;
  }
  // The cache keeps what it read: a zip that appears later is not seen.
  Select("ffight");
  WriteZipDirectory("roms/ffight.zip", TodaysFiles());
  EXPECT_STREQ(RomSetHaveText(RomSetHave(Zips)), "missing");
  RomDirCache Fresh;
  EXPECT_STREQ(RomSetHaveText(RomSetHave(Fresh)), "ok");
}

}  // namespace
