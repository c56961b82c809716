// The game table's data: ROM lists, input lists, sound-code classifiers.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "cps/cps.h"

namespace {

// Scans pMorvDriver in order and returns the position of the first exact match of the short name.
// An unknown name gives ~0u, the value these tests also store in nMorvDrvActive when no game is
// selected. Callers use the result as a subscript without looking at it, so each name in a case
// table must be a short name the driver table has.
u32 Index(const char* szShort) {
  for (u32 i = 0; i < MORV_DRIVER_COUNT; i++)
    if (std::strcmp(pMorvDriver[i]->szShortName, szShort) == 0) return i;
  return ~0u;
}

// One ROM row as a test sees it, used both for expected values and for what RomAt reads back.
// szName is a borrowed pointer: a literal in the cases, the driver's own string in a result.
struct Rom {
  const char* szName;
  u32 nLength, nCrc32, nKind;
};

// Builds the row from two driver calls, RomInfo for length, CRC and kind, and RomName with alias 0
// for the first name. The checks are EXPECT and not ASSERT because a fatal assertion returns
// without a value, which this function's return type does not allow.
Rom RomAt(const char* szGame, u32 i) {
  const MorvDriverEntry& d = *pMorvDriver[Index(szGame)];
  MorvRomDesc r{};
  const char* szName = nullptr;
  EXPECT_EQ(d.RomInfo(&r, i), 0) << szGame << " " << i;
  EXPECT_EQ(d.RomName(&szName, i, 0), 0) << szGame << " " << i;
  return {szName, r.nLength, r.nCrc32, r.nKind};
}

// Games can share a ROM name and differ in its contents: row 0 is "23t" for both sf2t and sf2tj,
// and just the CRC tells them apart. Row 3 of megaman is an empty row inside the list: both calls
// succeed, with an empty name and zeros, so the rows after it keep their numbers.
TEST(GameTable, RomRowsOfThePatchedSets) {
  struct Case { const char* szGame; u32 i; Rom want; };
  const Case cases[] = {
      {"sf2t", 3, {"01", 0x80000, 0x03B0D852, ROM_GRAPHICS}},
      {"sf2t", 11, {"10t", 0x80000, 0x3C042686, ROM_GRAPHICS}},
      {"sf2t", 15, {"09", 0x10000, 0x08F6B60E, ROM_SOUND}},
      {"sf2t", 0, {"23t", 0x80000, 0x89A1FC38, ROM_ESSENTIAL}},
      {"sf2tj", 0, {"23t", 0x80000, 0xEA73B4DC, ROM_ESSENTIAL}},
      {"sf2tj", 1, {"22t", 0x80000, 0xAEA6E035, ROM_ESSENTIAL}},
      {"sf2v004", 2, {"21t", 0x80000, 0x52C486BB, ROM_ESSENTIAL}},
      {"sf2v004", 14, {"13t", 0x80000, 0x842B35A4, ROM_GRAPHICS}},
      {"sf2ceub", 12, {"12t", 0x80000, 0x8B7E7183, ROM_GRAPHICS}},
      {"sf2cej", 2, {"21", 0x80000, 0x925A7877, ROM_ESSENTIAL}},
      {"sf2ce", 17, {"19", 0x20000, 0xBEADE53F, ROM_SOUND}},
      {"sf2ua", 5, {"35", 0x20000, 0xA1A5ADCC, ROM_ESSENTIAL}},
      {"sf2ua", 6, {"29", 0x20000, 0xBB4AF315, ROM_ESSENTIAL}},
      {"sf2ub", 1, {"37", 0x20000, 0x4A54D479, ROM_ESSENTIAL}},
      {"sf2", 20, {"09", 0x10000, 0xA4823A1B, ROM_SOUND}},
      {"daimakai", 3, {"ghl28.bin", 0x20000, 0x6AF0B391, ROM_ESSENTIAL}},
      {"ghoulsu", 4, {"ghl17.bin", 0x80000, 0x3EA1B0F2, ROM_ESSENTIAL}},
      {"ghouls", 24, {"ghl25.bin", 0x10000, 0x29F79C78, ROM_GRAPHICS}},
      {"megaman", 3, {"", 0, 0, 0}},
      {"rockmanj", 2, {"rcm21a.bin", 0x80000, 0x517CCDE2, ROM_ESSENTIAL}},
      {"rockmanj", 20, {"rcm_09.rom", 0x20000, 0x9632D6EF, ROM_SOUND}},
      {"ffight", 4, {"ff32-32m.bin", 0x80000, 0xC747696E, ROM_ESSENTIAL}},
  };
  for (const Case& c : cases) {
    const Rom r = RomAt(c.szGame, c.i);
    EXPECT_STREQ(r.szName, c.want.szName) << c.szGame << " " << c.i;
    EXPECT_EQ(r.nLength, c.want.nLength) << c.szGame << " " << c.i;
    EXPECT_EQ(r.nCrc32, c.want.nCrc32) << c.szGame << " " << c.i;
    EXPECT_EQ(r.nKind, c.want.nKind) << c.szGame << " " << c.i;
  }
}

// A list has no stored length; its end is the first index for which the call returns 1. For sf2ce
// with 18 ROMs, row 17 must give 0 and row 18 must give 1. The counts include empty rows, so
// megaman's 23 covers its nameless row 3.
TEST(GameTable, ListLengthsAndEnds) {
  struct Case { const char* szGame; u32 nRoms, nInputs, nZips; };
  const Case cases[] = {
      {"sf2ce", 18, 30, 1}, {"sf2t", 18, 30, 2}, {"sf2", 23, 29, 1}, {"ghouls", 26, 23, 1},
      {"megaman", 23, 21, 1}, {"rockmanj", 23, 21, 2}, {"ffight", 12, 21, 1},
  };
  for (const Case& c : cases) {
    const MorvDriverEntry& d = *pMorvDriver[Index(c.szGame)];
    // A null descriptor asks just whether the row exists, so the callbacks have to accept null
    // here.
    EXPECT_EQ(d.RomInfo(nullptr, c.nRoms - 1), 0) << c.szGame;
    EXPECT_EQ(d.RomInfo(nullptr, c.nRoms), 1) << c.szGame;
    const char* sz = nullptr;
    EXPECT_EQ(d.RomName(&sz, c.nRoms, 0), 1) << c.szGame;
    EXPECT_EQ(d.InputInfo(nullptr, c.nInputs - 1), 0) << c.szGame;
    EXPECT_EQ(d.InputInfo(nullptr, c.nInputs), 1) << c.szGame;
    EXPECT_EQ(d.ZipName(nullptr, c.nZips - 1), 0) << c.szGame;
    EXPECT_EQ(d.ZipName(nullptr, c.nZips), 1) << c.szGame;
  }
  // The end of the list must be reported in the same way when a real descriptor is passed.
  MorvRomDesc r{};
  EXPECT_EQ(pMorvDriver[Index("megaman")]->RomInfo(&r, 23), 1);
}

TEST(GameTable, RecordsCommonToAll) {
  for (u32 i = 0; i < MORV_DRIVER_COUNT; i++) {
    const MorvDriverEntry& d = *pMorvDriver[i];
    EXPECT_STREQ(d.szLabel, d.szShortName);
    EXPECT_LE(std::strlen(d.szShortName), 8u);
    EXPECT_EQ(d.nWidth, 384);
    EXPECT_EQ(d.nHeight, 224);
    // Compares addresses: all games share the board's one palette flag, the one CpsAreaScan sets
    // after a state is loaded.
    EXPECT_EQ(d.pPaletteDirty, &bCpsRecalcPal);
    EXPECT_EQ(d.ScanState, &CpsAreaScan);
  }
  // Positions in the table are pinned here, so adding or reordering games before these entries
  // means changing the numbers.
  EXPECT_EQ(Index("daimakai"), 0u);
  EXPECT_EQ(Index("sf2t"), 16u);
  // The trailing space is part of the stored name, and the comparison is exact.
  EXPECT_STREQ(pMorvDriver[4]->szFullName, "Mega Man - The Power Battle (Asia) ");
  const char* sz = nullptr;
  pMorvDriver[Index("sf2v004")]->ZipName(&sz, 1);
  EXPECT_STREQ(sz, "sf2t.zip");
}

// Today's names of a ROM are its other names; a name that repeats an earlier
// one is not given twice, and the list ends at the first missing alias.
TEST(GameTable, TodaysNamesAreAliases) {
  // Entries of Names that a case leaves out are null, which ends the loop below before the limit
  // of four.
  struct Case { const char* szGame; u32 i; const char* Names[4]; };
  const Case cases[] = {
      {"sf2ce", 0, {"23", "s92e_23a.8f"}},                  // only in today's set
      {"sf2ce", 3, {"01", "s92-1m.3a"}},                    // the same name in set and parent
      {"sf2cej", 4, {"03", "s92_02.4a", "s92-3m.5a"}},      // other names in set and parent
      {"daimakai", 4, {"ghl17.bin", "dm-17.7j"}},           // only in the parent
      {"sf2ceub", 2, {"21t"}},                              // in neither
      {"ffight", 0, {"ff30-36.bin", "ff_36.11f"}},
      {"megaman", 3, {""}},                                 // the empty row
  };
  for (const Case& c : cases) {
    const MorvDriverEntry& d = *pMorvDriver[Index(c.szGame)];
    int a = 0;
    for (; a < 4 && c.Names[a]; a++) {
      const char* sz = nullptr;
      ASSERT_EQ(d.RomName(&sz, c.i, a), 0) << c.szGame << " " << c.i << " alias " << a;
      EXPECT_STREQ(sz, c.Names[a]) << c.szGame << " " << c.i << " alias " << a;
    }
    // After the loop, a is the number of names given, so this asks for the one just past the last.
    // For row 4 of sf2cej, aliases 0 to 2 succeed and alias 3 must give 1. The empty row of
    // megaman still has alias 0, an empty string, and ends at alias 1.
    EXPECT_EQ(d.RomName(nullptr, c.i, a), 1) << c.szGame << " " << c.i << " alias " << a;
    EXPECT_EQ(d.RomName(nullptr, c.i, -1), 1);
  }
}

// The short name in the table need not be today's set name: megaman maps to megamana, whose parent
// is megaman. A set without a parent gives an empty string, not null.
TEST(GameTable, TodaysSetNames) {
  struct Case { const char* szGame; const char* szSet; const char* szParent; };
  const Case cases[] = {
      {"daimakai", "daimakai", "ghouls"}, {"ffight", "ffight", ""},       {"ghouls", "ghouls", ""},
      {"megaman", "megamana", "megaman"}, {"sf2", "sf2eb", "sf2"},         {"sf2ce", "sf2ceea", "sf2ce"},
      {"sf2tj", "sf2hfj", "sf2hf"},       {"sf2t", "sf2hfu", "sf2hf"},     {"sf2cej", "sf2cejb", "sf2ce"},
  };
  for (const Case& c : cases) {
    // MorvDrvTodaySet takes no game argument and answers for nMorvDrvActive, so the selection has
    // to come first.
    nMorvDrvActive = Index(c.szGame);
    const char *szSet = nullptr, *szParent = nullptr;
    ASSERT_EQ(MorvDrvTodaySet(&szSet, &szParent), 0) << c.szGame;
    EXPECT_STREQ(szSet, c.szSet);
    EXPECT_STREQ(szParent, c.szParent);
  }
  // With no game selected the call must fail, even with null outputs. This also leaves the
  // selection cleared for whatever test runs next.
  nMorvDrvActive = ~0u;
  EXPECT_EQ(MorvDrvTodaySet(nullptr, nullptr), 1);
}

// An expected input row. pByte is compared as an address, so a row passes only if it is bound to
// that very variable, whatever value it holds.
struct In {
  const char* szLabel;
  u32 nKind;
  const u8* pByte;
  const char* szTag;
};

// The fire number in a tag follows neither row order nor the byte. CpsInp001[4] is "p1 fire 4" in
// sf2ce but "p1 fire 1" in ffight, and in sf2ce row 6 is fire 4 while row 9 is fire 1.
TEST(GameTable, InputRows) {
  struct Case { const char* szGame; u32 i; In want; };
  const Case cases[] = {
      {"sf2ce", 0, {"P1 Coin", INPUT_CONTROL, &CpsInp018[0], "p1 coin"}},
      {"sf2ce", 2, {"P1 Up", INPUT_CONTROL, &CpsInp001[3], "p1 up"}},
      {"sf2ce", 9, {"P1 Low Kick", INPUT_CONTROL, &CpsInp177[0], "p1 fire 1"}},
      {"sf2ce", 6, {"P1 Low Punch", INPUT_CONTROL, &CpsInp001[4], "p1 fire 4"}},
      {"sf2ce", 13, {"P2 Start", INPUT_CONTROL, &CpsInp018[5], "p2 start"}},
      {"sf2ce", 17, {"P2 Right", INPUT_CONTROL, &CpsInp000[0], "p2 right"}},
      {"sf2ce", 23, {"P2 High Kick", INPUT_CONTROL, &CpsInp177[6], "p2 fire 3"}},
      {"sf2ce", 25, {"Reset", INPUT_CONTROL, &CpsInpReset, "reset"}},
      {"sf2ce", 29, {"Cpu Speed (Mhz)", INPUT_SETTING, &nSf2ceSpeed, "dip"}},
      {"sf2", 28, {"Dip C", INPUT_SETTING, &CpsDipC, "dip"}},
      {"ghouls", 18, {"Service", INPUT_CONTROL, &CpsInp018[2], "service"}},
      {"ghouls", 22, {"P1 Diagonals Ok", INPUT_SETTING, &bGhoulsDiagonals, "dip"}},
      {"ghouls", 15, {"P2 Jump", INPUT_CONTROL, &CpsInp000[5], "p2 fire 2"}},
      {"megaman", 17, {"P2 Fire 3", INPUT_CONTROL, &CpsInp000[6], "p2 fire 3"}},
      {"megaman", 20, {"Reset", INPUT_CONTROL, &CpsInpReset, "reset"}},
      {"ffight", 6, {"P1 Attack", INPUT_CONTROL, &CpsInp001[4], "p1 fire 1"}},
      {"ffight", 16, {"Reset", INPUT_CONTROL, &CpsInpReset, "reset"}},
      {"ffight", 17, {"Diagnostic", INPUT_CONTROL, &CpsInp018[6], "diag"}},
      {"ffight", 18, {"Dip A", INPUT_SETTING, &CpsDipA, "dip"}},
  };
  for (const Case& c : cases) {
    MorvInputDesc d{};
    ASSERT_EQ(pMorvDriver[Index(c.szGame)]->InputInfo(&d, c.i), 0);
    EXPECT_STREQ(d.szLabel, c.want.szLabel) << c.szGame << " " << c.i;
    EXPECT_EQ(d.nKind, c.want.nKind) << c.szGame << " " << c.i;
    EXPECT_EQ(d.pByte, c.want.pByte) << c.szGame << " " << c.i;
    EXPECT_STREQ(d.szTag, c.want.szTag) << c.szGame << " " << c.i;
  }
}

// Reads the variables as they stand, without setting them first, so a test that changes them in
// the same process has to put them back.
TEST(GameTable, DriverOwnedSettingDefaults) {
  EXPECT_EQ(nSf2ceSpeed, 7);
  EXPECT_EQ(bGhoulsDiagonals, 1);
}

// No ROM loader is installed here, so the start has to report 1. MorvDrvStop is still called after
// the failed start, and the selection is cleared before shutdown.
TEST(GameTable, NoGameStartsWithoutItsRoms) {
  MorvStartup();
  nMorvDrvActive = Index("ffight");
  EXPECT_EQ(MorvDrvStart(), 1);
  MorvDrvStop();
  nMorvDrvActive = ~0u;
  MorvShutdown();
}

// Kind 1 is an effect and 2 is music. Many codes are chosen in pairs on either side of a change:
// for FfightSoundKind 0x3F is 1 and 0x40 is 2, then 0x57 is 2 and 0x58 is 1. Code 0 differs by
// game: music for GhoulsSoundKind, an effect for Sf2SoundKind and MegamanSoundKind.
TEST(SoundKind, MusicAndEffectCodes) {
  struct Case { int (*fn)(int); int nCode, nWant; };
  const Case cases[] = {
      {Sf2SoundKind, 0x00, 1}, {Sf2SoundKind, 0x01, 2}, {Sf2SoundKind, 0x1E, 2}, {Sf2SoundKind, 0x1F, 1},
      {Sf2SoundKind, 0x34, 2}, {Sf2SoundKind, 0x35, 1}, {Sf2SoundKind, 0x79, 2}, {Sf2SoundKind, 0x83, 2},
      {Sf2SoundKind, 0x84, 1}, {Sf2SoundKind, 0x8C, 2}, {Sf2SoundKind, 0x8D, 1}, {Sf2SoundKind, 0x8F, 2},
      {Sf2SoundKind, 0xAC, 2}, {Sf2SoundKind, 0xAD, 1}, {Sf2SoundKind, 0xC2, 2}, {Sf2SoundKind, 0xFF, 1},
      {GhoulsSoundKind, 0x00, 2}, {GhoulsSoundKind, 0x06, 2}, {GhoulsSoundKind, 0x07, 1},
      {GhoulsSoundKind, 0x08, 1}, {GhoulsSoundKind, 0x09, 2}, {GhoulsSoundKind, 0x1F, 2},
      {GhoulsSoundKind, 0x20, 1}, {MegamanSoundKind, 0x00, 1}, {MegamanSoundKind, 0x01, 2},
      {MegamanSoundKind, 0x1E, 2}, {MegamanSoundKind, 0x1F, 1}, {FfightSoundKind, 0x3F, 1},
      {FfightSoundKind, 0x40, 2}, {FfightSoundKind, 0x57, 2}, {FfightSoundKind, 0x58, 1},
      {FfightSoundKind, 0xA0, 2}, {FfightSoundKind, 0xB7, 2}, {FfightSoundKind, 0xB8, 1},
  };
  for (const Case& c : cases) EXPECT_EQ(c.fn(c.nCode), c.nWant) << std::hex << c.nCode;
}

// Byte n of an input array becomes bit n of its port. Bytes 0 and 6 of CpsInp018 give 0x01 + 0x40
// = 0x41, while byte 5 holds 2, whose bit 0 is clear, and adds nothing.
TEST(CpsInputs, PackingAndOpposites) {
  // The input bytes are globals shared with other tests, so they are emptied before any port value
  // is checked.
  CpsInputsClear();
  CpsInp018[0] = 1;
  CpsInp018[6] = 3;  // only bit 0 of a byte counts
  CpsInp018[5] = 2;
  CpsInp177[7] = 0xFF;
  CpsInputsMake();
  EXPECT_EQ(nCpsPort018, 0x41);
  EXPECT_EQ(nCpsPort177, 0x80);
  EXPECT_EQ(nCpsPort001, 0x00);

  // The four bytes are right, left, down and up, in that order. The last case shows that the two
  // axes are independent: right and left cancel while down stays.
  struct Case { u8 p1[4]; u8 want[4]; };
  const Case cases[] = {
      {{1, 1, 0, 0}, {0, 0, 0, 0}},  // right + left cancel
      {{0, 0, 1, 1}, {0, 0, 0, 0}},  // down + up cancel
      {{1, 0, 0, 1}, {1, 0, 0, 1}},  // a diagonal stays
      {{1, 1, 1, 0}, {0, 0, 1, 0}},
  };
  for (const Case& c : cases) {
    std::memcpy(CpsInp001, c.p1, 4);
    std::memcpy(CpsInp000, c.p1, 4);
    // Works on the input bytes in place, for both players, which is why the arrays and not the
    // ports are compared.
    CpsStopOpposites();
    EXPECT_EQ(0, std::memcmp(CpsInp001, c.want, 4));
    EXPECT_EQ(0, std::memcmp(CpsInp000, c.want, 4));
  }
  // Has to empty the packed ports as well as the bytes: CpsInputsMake is not called again before
  // nCpsPort018, last seen as 0x41, is expected to be 0.
  CpsInputsClear();
  EXPECT_EQ(nCpsPort018, 0);
  EXPECT_EQ(CpsInp177[7], 0);
}

}  // namespace
