// The games' DIP switches by name against the catalogue's own lines
// (lib/cps/dips.tsv): each setting, set through the table, reads back from
// the board's bank as the catalogue gives it; each game's default bytes name a
// setting of every switch.
#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <tuple>
#include <vector>

#include "cps/cps.h"

namespace {

u32 Index(const std::string& sGame) {
  for (u32 i = 0; i < MORV_DRIVER_COUNT; i++)
    if (sGame == pMorvDriver[i]->szShortName) return i;
  return ~0u;
}

struct Line {
  std::string sGame, sPort, sSwitch;
  u32 nMask, nValue;  // value: the bank as read
  std::string sSetting;
  bool bDefault;
};

std::vector<Line> CatalogueLines() {
  std::vector<Line> v;
  std::ifstream f(QUARNEL_DIPS);
  std::string s;
  while (std::getline(f, s)) {
    if (s.empty() || s[0] == '#') continue;
    std::vector<std::string> c;
    std::stringstream ss(s);
    for (std::string col; std::getline(ss, col, '\t');) c.push_back(col);
    if (c.size() < 8) continue;
    v.push_back({c[0], c[2], c[3], static_cast<u32>(std::stoul(c[4], nullptr, 16)),
                 static_cast<u32>(std::stoul(c[5], nullptr, 16)), c[6], c[7] == "1"});
  }
  return v;
}

int ZeroLoader(u8* pDest, int* pnWrote, int i) {
  MorvRomDesc d{};
  if (MorvDrvRomInfo(&d, static_cast<u32>(i))) return 1;
  std::memset(pDest, 0, d.nLength);
  if (pnWrote) *pnWrote = static_cast<int>(d.nLength);
  return 0;
}

class Dips : public ::testing::Test {
 protected:
  void SetUp() override { MorvStartup(); }
  void TearDown() override {
    MorvDrvStop();
    nMorvDrvActive = ~0u;
    MorvShutdown();
  }
  static std::vector<MorvDipSwitch> Switches() {
    std::vector<MorvDipSwitch> v;
    MorvDipSwitch s{};
    for (u32 i = 0; MorvDrvDipInfo(&s, i) == 0; i++) v.push_back(s);
    return v;
  }
  static u32 BankRead(u32 nBank) { return CpsReadByte(0x80001A + 2 * nBank); }
};

TEST_F(Dips, EverySettingReadsFromItsBankAsTheCatalogueGivesIt) {
  const std::vector<Line> Lines = CatalogueLines();
  ASSERT_GT(Lines.size(), 900u);
  std::set<std::tuple<std::string, u32, u32>> Seen;  // game, switch, setting
  size_t nBoardLines = 0;
  for (const Line& l : Lines) {
    if (l.sPort == "IN0") continue;  // the Diagnostic control, not a DIP bank
    nBoardLines++;
    const u32 nBank = static_cast<u32>(l.sPort.back() - 'A');
    nMorvDrvActive = Index(l.sGame);
    ASSERT_LT(nMorvDrvActive, MORV_DRIVER_COUNT) << l.sGame;
    const std::vector<MorvDipSwitch> Sw = Switches();
    bool bFound = false;
    for (u32 i = 0; i < Sw.size() && !bFound; i++) {
      const MorvDipSwitch& s = Sw[i];
      if (s.szName != l.sSwitch || s.nBank != nBank || s.nMask != l.nMask) continue;
      for (u32 k = 0; k < s.nSettings && !bFound; k++) {
        if (s.pSetting[k].szName != l.sSetting) continue;
        bFound = true;
        EXPECT_EQ(s.pSetting[k].bDefault != 0, l.bDefault) << l.sGame << " " << l.sSwitch << " " << l.sSetting;
        // From all switches off and all on: the other bits of the bank stay.
        for (u8 nStart : {u8{0x00}, u8{0xFF}}) {
          u8* p = MorvDipByte(nBank);
          *p = MorvDipWith(s, nStart, k);
          EXPECT_EQ(BankRead(nBank) & l.nMask, l.nValue) << l.sGame << " " << l.sSwitch << " " << l.sSetting;
          EXPECT_EQ(BankRead(nBank) & ~l.nMask & 0xFF, ~nStart & ~l.nMask & 0xFFu) << l.sGame << " " << l.sSwitch;
          EXPECT_EQ(MorvDipSettingOf(s, *p), static_cast<int>(k)) << l.sGame << " " << l.sSwitch;
        }
        Seen.insert({l.sGame, i, k});
      }
    }
    EXPECT_TRUE(bFound) << l.sGame << " " << l.sPort << " " << l.sSwitch << " " << l.sSetting;
  }
  EXPECT_EQ(Seen.size(), nBoardLines);  // no setting twice, none of the table's own
  size_t nTable = 0;
  for (u32 g = 0; g < MORV_DRIVER_COUNT; g++) {
    nMorvDrvActive = g;
    for (const MorvDipSwitch& s : Switches()) {
      nTable += s.nSettings;
      EXPECT_NE(std::strlen(s.szLocation), 0u) << pMorvDriver[g]->szShortName << " " << s.szName;
    }
  }
  EXPECT_EQ(nTable, nBoardLines);
}

TEST_F(Dips, OutOfRangeQueriesAreRefused) {
  nMorvDrvActive = ~0u;
  MorvDipSwitch s{};
  EXPECT_EQ(MorvDrvDipInfo(&s, 0), 1);
  nMorvDrvActive = Index("ffight");
  ASSERT_EQ(MorvDrvDipInfo(&s, 0), 0);
  EXPECT_EQ(MorvDipWith(s, 0x5A, s.nSettings), 0x5A);
  EXPECT_EQ(MorvDipByte(3), nullptr);
  u32 n = 0;
  while (MorvDrvDipInfo(nullptr, n) == 0) n++;
  EXPECT_EQ(MorvDrvDipInfo(&s, n), 1);
}

// Where a game's default bytes do not give the catalogue's factory setting.
struct Differs {
  const char* szGame;
  const char* szSwitch;
  const char* szOurs;  // null: no setting has the bits
};
const Differs kDiffer[] = {
    {"daimakai", "Difficulty", "4 (Normal)"},
    {"ffight", "Difficulty Level 2", "Easy"},
    {"ghouls", "Difficulty", "4 (Normal)"},
    {"ghoulsu", "Difficulty", "4 (Normal)"},
    // Its armour switch overlaps the bonus switch, whose factory setting
    // gives the armour bits no name (the catalogue's two factory settings
    // cannot both hold).
    {"ghoulsu", "Armor on New Life", nullptr},
    {"ghoulsu", "Bonus Life", "30K, 60K and every 70K"},
    {"megaman", "Difficulty", "Easy"},
    {"rockmanj", "Difficulty", "Easy"},
};

TEST_F(Dips, DefaultBytesNameASettingOfEverySwitch) {
  for (u32 g = 0; g < MORV_DRIVER_COUNT; g++) {
    const char* szGame = pMorvDriver[g]->szShortName;
    nMorvDrvActive = g;
    MorvRomLoader = ZeroLoader;
    ASSERT_EQ(MorvDrvStart(), 0) << szGame;
    MorvRomLoader = nullptr;
    const std::vector<MorvDipSwitch> Sw = Switches();
    EXPECT_FALSE(Sw.empty()) << szGame;
    for (const MorvDipSwitch& s : Sw) {
      const int k = MorvDipSettingOf(s, *MorvDipByte(s.nBank));
      const Differs* d = nullptr;
      for (const Differs& e : kDiffer)
        if (std::strcmp(e.szGame, szGame) == 0 && std::strcmp(e.szSwitch, s.szName) == 0) d = &e;
      if (!d) {
        ASSERT_GE(k, 0) << szGame << " " << s.szName;
        EXPECT_TRUE(s.pSetting[k].bDefault) << szGame << " " << s.szName << ": " << s.pSetting[k].szName;
      } else if (!d->szOurs) {
        EXPECT_EQ(k, -1) << szGame << " " << s.szName;
      } else {
        ASSERT_GE(k, 0) << szGame << " " << s.szName;
        EXPECT_STREQ(s.pSetting[k].szName, d->szOurs) << szGame;
        EXPECT_FALSE(s.pSetting[k].bDefault) << szGame << " " << s.szName;
      }
    }
    MorvDrvStop();
  }
}

}  // namespace
