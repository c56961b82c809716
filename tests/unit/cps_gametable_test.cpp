// The game table's data: ROM lists, input lists, sound-code classifiers.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <iterator>
#include <ostream>
#include <string>

#include "cps/cps.h"

namespace {

// Checks the driver table and the input code next to it by calling them and comparing the answers
// with literals. Index turns a short name into a table position, and RomAt uses that to read one
// ROM row into a Rom, whose operators let a test compare and print it. ROM lists are covered in
// two halves: rows in kDifferingRows are matched against their literals, and the remaining rows
// against the game that FamilyList names. Tests that select a game do so through the global
// nMorvDrvActive and put it back to ~0u, and the input test clears the shared input bytes before
// and after use.
u32 Index(const char* szShort) {
  for (u32 i = 0; i < MORV_DRIVER_COUNT; i++)
    if (std::strcmp(pMorvDriver[i]->szShortName, szShort) == 0) return i;
  // Not a table position; the tests also give nMorvDrvActive this value to mean that no game is
  // selected.
  return ~0u;
}

// One ROM row in comparable form. It is filled by position, so the field order must match the
// literals below: name, length, CRC, kind. The name is a borrowed pointer, not a copy.
struct Rom {
  const char* szName;
  u32 nLength, nCrc32, nKind;
};

// Joins two driver calls into one row: RomInfo gives length, CRC and kind, and RomName with alias
// 0 gives the main name. The checks are EXPECT because gtest's ASSERT needs a function that
// returns void. If a call fails without writing, the zeros and the null name remain, and the
// caller's comparison still runs.
Rom RomAt(const char* szGame, u32 i) {
  const MorvDriverEntry& d = *pMorvDriver[Index(szGame)];
  MorvRomDesc r{};
  const char* szName = nullptr;
  EXPECT_EQ(d.RomInfo(&r, i), 0) << szGame << " " << i;
  EXPECT_EQ(d.RomName(&szName, i, 0), 0) << szGame << " " << i;
  return {szName, r.nLength, r.nCrc32, r.nKind};
}

std::string NameOf(const Rom& r) { return r.szName ? r.szName : "(no name)"; }
// Names are compared as text, because equal strings in the table and in this test may have
// different addresses. Kind must match exactly, so an extra flag bit counts as a difference.
bool operator==(const Rom& a, const Rom& b) {
  return NameOf(a) == NameOf(b) && a.nLength == b.nLength && a.nCrc32 == b.nCrc32 && a.nKind == b.nKind;
}
// gtest prints both sides of a failed EXPECT_EQ through this operator. std::hex stays in force on
// a stream, so std::dec restores the base for whatever is printed next.
std::ostream& operator<<(std::ostream& os, const Rom& r) {
  return os << '"' << NameOf(r) << "\" 0x" << std::hex << r.nLength << " 0x" << r.nCrc32 << " kind 0x" << r.nKind
            << std::dec;
}

constexpr u32 E = ROM_ESSENTIAL, G = ROM_GRAPHICS, S = ROM_SOUND;

// One expected row, keyed by game and index together. AllOtherRowsAreTheFamilyListsRows searches
// for the same pair to decide which rows to leave out.
struct RomCase {
  const char* szGame;
  u32 i;
  Rom want;
};

// Every row in which a game's ROM list differs from its family's full list
// (generated once from the published lists of every set and checked in; the
// length and kind are the full list's at the same index).
const RomCase kDifferingRows[] = {
    {"sf2cej", 0, {"23", 0x80000, 0x140876C5, E}}, {"sf2cej", 1, {"22", 0x80000, 0x2FBB3BFE, E}},
    {"sf2red", 0, {"23", 0x80000, 0x40276ABB, E}}, {"sf2red", 1, {"22", 0x80000, 0x18DAF387, E}},
    {"sf2red", 2, {"21", 0x80000, 0x52C486BB, E}},
    {"sf2ceua", 0, {"23", 0x80000, 0xAC44415B, E}},
    {"sf2ceub", 0, {"23t", 0x80000, 0x996A3015, E}}, {"sf2ceub", 1, {"22t", 0x80000, 0x2BBE15ED, E}},
    {"sf2ceub", 2, {"21t", 0x80000, 0xB383CB1C, E}}, {"sf2ceub", 11, {"10t", 0x80000, 0x3C042686, G}},
    {"sf2ceub", 12, {"12t", 0x80000, 0x8B7E7183, G}}, {"sf2ceub", 13, {"11t", 0x80000, 0x293C888C, G}},
    {"sf2ceub", 14, {"13t", 0x80000, 0x842B35A4, G}},
    {"sf2v004", 0, {"23t", 0x80000, 0x52D19F2C, E}}, {"sf2v004", 1, {"22t", 0x80000, 0x4B26FDE7, E}},
    {"sf2v004", 2, {"21t", 0x80000, 0x52C486BB, E}}, {"sf2v004", 11, {"10t", 0x80000, 0x3C042686, G}},
    {"sf2v004", 12, {"12t", 0x80000, 0x8B7E7183, G}}, {"sf2v004", 13, {"11t", 0x80000, 0x293C888C, G}},
    {"sf2v004", 14, {"13t", 0x80000, 0x842B35A4, G}},
    {"sf2tj", 0, {"23t", 0x80000, 0xEA73B4DC, E}}, {"sf2tj", 1, {"22t", 0x80000, 0xAEA6E035, E}},
    {"sf2tj", 2, {"21t", 0x80000, 0xFD200288, E}}, {"sf2tj", 11, {"10t", 0x80000, 0x3C042686, G}},
    {"sf2tj", 12, {"12t", 0x80000, 0x8B7E7183, G}}, {"sf2tj", 13, {"11t", 0x80000, 0x293C888C, G}},
    {"sf2tj", 14, {"13t", 0x80000, 0x842B35A4, G}},
    {"sf2t", 0, {"23t", 0x80000, 0x89A1FC38, E}}, {"sf2t", 1, {"22t", 0x80000, 0xAEA6E035, E}},
    {"sf2t", 2, {"21t", 0x80000, 0xFD200288, E}}, {"sf2t", 11, {"10t", 0x80000, 0x3C042686, G}},
    {"sf2t", 12, {"12t", 0x80000, 0x8B7E7183, G}}, {"sf2t", 13, {"11t", 0x80000, 0x293C888C, G}},
    {"sf2t", 14, {"13t", 0x80000, 0x842B35A4, G}},
    {"sf2ua", 0, {"30", 0x20000, 0x08BEB861, E}}, {"sf2ua", 1, {"37", 0x20000, 0xB7638D69, E}},
    {"sf2ua", 2, {"31", 0x20000, 0x0D5394E0, E}}, {"sf2ua", 3, {"38", 0x20000, 0x42D6A79E, E}},
    {"sf2ua", 4, {"28", 0x20000, 0x387A175C, E}}, {"sf2ua", 5, {"35", 0x20000, 0xA1A5ADCC, E}},
    {"sf2ub", 1, {"37", 0x20000, 0x4A54D479, E}},
    {"ghoulsu", 0, {"ghl29.bin", 0x20000, 0x334D85B2, E}}, {"ghoulsu", 1, {"ghl30.bin", 0x20000, 0xCEE8CEB5, E}},
    {"ghoulsu", 2, {"ghl27.bin", 0x20000, 0x4A524140, E}}, {"ghoulsu", 3, {"ghl28.bin", 0x20000, 0x94AAE205, E}},
    {"daimakai", 0, {"ghl29.bin", 0x20000, 0x82FD1798, E}}, {"daimakai", 1, {"ghl30.bin", 0x20000, 0x35366CCC, E}},
    {"daimakai", 2, {"ghl27.bin", 0x20000, 0xA17C170A, E}}, {"daimakai", 3, {"ghl28.bin", 0x20000, 0x6AF0B391, E}},
    {"rockmanj", 0, {"rcm23a.bin", 0x80000, 0xEFD96CB2, E}}, {"rockmanj", 1, {"rcm22a.bin", 0x80000, 0x8729A689, E}},
    {"rockmanj", 2, {"rcm21a.bin", 0x80000, 0x517CCDE2, E}},
};

// The game whose list is its family's full list, for every game.
const char* FamilyList(const char* szGame) {
  // Each line starts with the game whose list is the full one. The first family fills all eight
  // columns, so one more member needs a wider array; shorter lines are padded with null pointers,
  // which the search below has to skip.
  static const char* const kFamilies[][8] = {
      {"sf2ce", "sf2cej", "sf2red", "sf2ceua", "sf2ceub", "sf2v004", "sf2tj", "sf2t"},
      {"sf2", "sf2ua", "sf2ub"},
      {"ghouls", "ghoulsu", "daimakai"},
      {"megaman", "rockmanj"},
      {"ffight"},
  };
  for (const auto& f : kFamilies)
    for (const char* g : f)
      if (g && std::strcmp(g, szGame) == 0) return f[0];
  // Reached when a driver is in no family. The caller asserts on it, so a game added to the table
  // must be added above too.
  return nullptr;
}

TEST(GameTable, RowsThatDifferWithinAFamily) {
  for (const RomCase& c : kDifferingRows) EXPECT_EQ(RomAt(c.szGame, c.i), c.want) << c.szGame << " " << c.i;
}

// Every other row of every game is its family's: a difference patched in at
// the wrong index, or one too many, shows here.
TEST(GameTable, AllOtherRowsAreTheFamilyListsRows) {
  // Walks the driver table itself rather than a list of names, so a newly added game is covered
  // without editing this loop.
  for (u32 d = 0; d < MORV_DRIVER_COUNT; d++) {
    const char* szGame = pMorvDriver[d]->szShortName;
    const char* szFamily = FamilyList(szGame);
    // Must stop the test here, since RomAt would pass a null family name on to strcmp.
    ASSERT_NE(szFamily, nullptr) << szGame;
    // A null descriptor only asks whether row i exists, and the first non-zero answer ends the
    // list. If an unlisted row lies beyond the end of the family's list, the checks inside RomAt
    // fail.
    for (u32 i = 0; pMorvDriver[d]->RomInfo(nullptr, i) == 0; i++) {
      // Both index and name must match. For sf2ceub, row 2 is listed and skipped, while row 3 is
      // not and must equal row 3 of sf2ce.
      const bool bListed = std::any_of(std::begin(kDifferingRows), std::end(kDifferingRows), [&](const RomCase& c) {
        return c.i == i && std::strcmp(c.szGame, szGame) == 0;
      });
      if (!bListed) {
        // For the head of a family both sides are the same row, so this proves nothing about its
        // values; the literals in the next test do that for selected rows.
        EXPECT_EQ(RomAt(szGame, i), RomAt(szFamily, i)) << szGame << " " << i;
      }
    }
  }
}

// Pins rows of the full lists to literals. Some are read through another member on purpose: sf2cej
// row 2 is not a differing row, so it must show what sf2ce has there. The empty megaman row still
// counts as a row, with the name "" and zeros.
TEST(GameTable, RomRowsOfTheFullLists) {
  const RomCase cases[] = {
      {"sf2t", 3, {"01", 0x80000, 0x03B0D852, G}},
      {"sf2t", 15, {"09", 0x10000, 0x08F6B60E, S}},
      {"sf2cej", 2, {"21", 0x80000, 0x925A7877, E}},
      {"sf2ce", 17, {"19", 0x20000, 0xBEADE53F, S}},
      {"sf2ua", 6, {"29", 0x20000, 0xBB4AF315, E}},
      {"sf2", 20, {"09", 0x10000, 0xA4823A1B, S}},
      {"ghoulsu", 4, {"ghl17.bin", 0x80000, 0x3EA1B0F2, E}},
      {"ghouls", 24, {"ghl25.bin", 0x10000, 0x29F79C78, G}},
      {"megaman", 3, {"", 0, 0, 0}},
      {"rockmanj", 20, {"rcm_09.rom", 0x20000, 0x9632D6EF, S}},
      {"ffight", 4, {"ff32-32m.bin", 0x80000, 0xC747696E, E}},
  };
  for (const RomCase& c : cases) EXPECT_EQ(RomAt(c.szGame, c.i), c.want) << c.szGame << " " << c.i;
}

// Tests both sides of each list's end: the last index returns 0 and the next one returns 1. With
// 12 ROMs, ffight must accept index 11 and refuse 12.
TEST(GameTable, ListLengthsAndEnds) {
  struct Case { const char* szGame; u32 nRoms, nInputs, nZips; };
  const Case cases[] = {
      {"sf2ce", 18, 30, 1}, {"sf2t", 18, 30, 2}, {"sf2", 23, 29, 1}, {"ghouls", 26, 23, 1},
      {"megaman", 23, 21, 1}, {"rockmanj", 23, 21, 2}, {"ffight", 12, 21, 1},
  };
  for (const Case& c : cases) {
    const MorvDriverEntry& d = *pMorvDriver[Index(c.szGame)];
    EXPECT_EQ(d.RomInfo(nullptr, c.nRoms - 1), 0) << c.szGame;
    EXPECT_EQ(d.RomInfo(nullptr, c.nRoms), 1) << c.szGame;
    const char* sz = nullptr;
    EXPECT_EQ(d.RomName(&sz, c.nRoms, 0), 1) << c.szGame;
    EXPECT_EQ(d.InputInfo(nullptr, c.nInputs - 1), 0) << c.szGame;
    EXPECT_EQ(d.InputInfo(nullptr, c.nInputs), 1) << c.szGame;
    EXPECT_EQ(d.ZipName(nullptr, c.nZips - 1), 0) << c.szGame;
    EXPECT_EQ(d.ZipName(nullptr, c.nZips), 1) << c.szGame;
  }
  // The loop asks RomInfo with a null descriptor; this repeats the end check with a real one, at
  // megaman's count of 23.
  MorvRomDesc r{};
  EXPECT_EQ(pMorvDriver[Index("megaman")]->RomInfo(&r, 23), 1);
}

// Short names name the per-game files ("cfg/%.8s.ini"): eight characters at most.
TEST(GameTable, OrderNamesAndZips) {
  // The "%.8s" format cuts longer names, so two names sharing their first eight characters would
  // share one file.
  for (u32 i = 0; i < MORV_DRIVER_COUNT; i++) EXPECT_LE(std::strlen(pMorvDriver[i]->szShortName), 8u);
  // Positions are pinned as well as names, so inserting or reordering drivers fails here.
  EXPECT_EQ(Index("daimakai"), 0u);
  EXPECT_EQ(Index("sf2t"), 16u);
  // The trailing space belongs to the expected name.
  EXPECT_STREQ(pMorvDriver[4]->szFullName, "Mega Man - The Power Battle (Asia) ");
  const char* sz = nullptr;
  pMorvDriver[Index("sf2v004")]->ZipName(&sz, 1);
  EXPECT_STREQ(sz, "sf2t.zip");
}

// Today's names of a ROM are its other names; a name that repeats an earlier
// one is not given twice, and the list ends at the first missing alias.
TEST(GameTable, TodaysNamesAreAliases) {
  // Names lists the aliases in order, and unused places are null, which marks the end.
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
    // The bound on a keeps the loop inside Names when all four places are used. On leaving, a is
    // the number of names given, so for sf2cej row 4 it is 3 and the next check asks for alias 3.
    for (; a < 4 && c.Names[a]; a++) {
      const char* sz = nullptr;
      ASSERT_EQ(d.RomName(&sz, c.i, a), 0) << c.szGame << " " << c.i << " alias " << a;
      EXPECT_STREQ(sz, c.Names[a]) << c.szGame << " " << c.i << " alias " << a;
    }
    // The first alias past the list must be refused, which also catches a repeated name given
    // twice. For ffight row 0, aliases 0 and 1 succeed and 2 returns 1.
    EXPECT_EQ(d.RomName(nullptr, c.i, a), 1) << c.szGame << " " << c.i << " alias " << a;
    EXPECT_EQ(d.RomName(nullptr, c.i, -1), 1);
  }
}

TEST(GameTable, TodaysSetNames) {
  struct Case { const char* szGame; const char* szSet; const char* szParent; };
  const Case cases[] = {
      {"daimakai", "daimakai", "ghouls"}, {"ffight", "ffight", ""},       {"ghouls", "ghouls", ""},
      {"megaman", "megamana", "megaman"}, {"sf2", "sf2eb", "sf2"},         {"sf2ce", "sf2ceea", "sf2ce"},
      {"sf2tj", "sf2hfj", "sf2hf"},       {"sf2t", "sf2hfu", "sf2hf"},     {"sf2cej", "sf2cejb", "sf2ce"},
  };
  for (const Case& c : cases) {
    // MorvDrvTodaySet takes no game argument and answers for the active driver, so the selection
    // has to come first. A game without a parent set yields "", not null.
    nMorvDrvActive = Index(c.szGame);
    const char *szSet = nullptr, *szParent = nullptr;
    ASSERT_EQ(MorvDrvTodaySet(&szSet, &szParent), 0) << c.szGame;
    EXPECT_STREQ(szSet, c.szSet);
    EXPECT_STREQ(szParent, c.szParent);
  }
  // Deselecting serves two ends: the call below must return 1 with no game active, and later tests
  // do not inherit the last case's game.
  nMorvDrvActive = ~0u;
  EXPECT_EQ(MorvDrvTodaySet(nullptr, nullptr), 1);
}

struct In {
  const char* szLabel;
  u32 nKind;
  const u8* pByte;
  const char* szTag;
};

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
    // Compares addresses, not values: the row must be wired to the very byte that the input code
    // or the setting uses. A wrong index would pass the label check and fail here.
    EXPECT_EQ(d.pByte, c.want.pByte) << c.szGame << " " << c.i;
    EXPECT_STREQ(d.szTag, c.want.szTag) << c.szGame << " " << c.i;
  }
}

// These are the bytes behind the sf2ce row 29 and ghouls row 22 settings. The tests above only
// take their addresses, so the values seen are still the initial ones.
TEST(GameTable, DriverOwnedSettingDefaults) {
  EXPECT_EQ(nSf2ceSpeed, 7);
  EXPECT_EQ(bGhoulsDiagonals, 1);
}

// Nothing here supplies ROMs, so the start must report 1. MorvDrvStop is called even so, which
// means it has to cope with a start that failed.
TEST(GameTable, NoGameStartsWithoutItsRoms) {
  MorvStartup();
  nMorvDrvActive = Index("ffight");
  EXPECT_EQ(MorvDrvStart(), 1);
  MorvDrvStop();
  nMorvDrvActive = ~0u;
  MorvShutdown();
}

// Codes are chosen at the edges of each range, where an off-by-one would show. For
// FfightSoundKind, 0x40 and 0x57 give 2 while their neighbours 0x3F and 0x58 give 1, and the same
// pattern repeats at 0xA0 to 0xB8.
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

// Byte n of an input array becomes bit n of its port. Bytes 0 and 6 of CpsInp018 have bit 0 set,
// giving 0x01 + 0x40 = 0x41; byte 5 holds 2, whose bit 0 is clear, so it adds nothing.
TEST(CpsInputs, PackingAndOpposites) {
  CpsInputsClear();
  CpsInp018[0] = 1;
  CpsInp018[6] = 3;  // only bit 0 of a byte counts
  CpsInp018[5] = 2;
  CpsInp177[7] = 0xFF;
  CpsInputsMake();
  EXPECT_EQ(nCpsPort018, 0x41);
  EXPECT_EQ(nCpsPort177, 0x80);
  EXPECT_EQ(nCpsPort001, 0x00);

  // The four bytes are right, left, down and up, in that order. A pair held together is zeroed
  // without touching the other pair, so {1, 1, 1, 0} leaves just down.
  struct Case { u8 p1[4]; u8 want[4]; };
  const Case cases[] = {
      {{1, 1, 0, 0}, {0, 0, 0, 0}},  // right + left cancel
      {{0, 0, 1, 1}, {0, 0, 0, 0}},  // down + up cancel
      {{1, 0, 0, 1}, {1, 0, 0, 1}},  // a diagonal stays
      {{1, 1, 1, 0}, {0, 0, 1, 0}},
  };
  for (const Case& c : cases) {
    // Both players get the same pattern, so one expected result serves for both arrays. Only the
    // four direction bytes are written and compared.
    std::memcpy(CpsInp001, c.p1, 4);
    std::memcpy(CpsInp000, c.p1, 4);
    CpsStopOpposites();
    EXPECT_EQ(0, std::memcmp(CpsInp001, c.want, 4));
    EXPECT_EQ(0, std::memcmp(CpsInp000, c.want, 4));
  }
  // Clearing must reset the packed ports as well as the bytes: CpsInputsMake is not called again,
  // yet the port that held 0x41 has to read 0.
  CpsInputsClear();
  EXPECT_EQ(nCpsPort018, 0);
  EXPECT_EQ(CpsInp177[7], 0);
}

}  // namespace
