// The core's parts on the library alone: which game a zip stands for, the pad
// layout on each game's controls, and the options from its settings.
#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <set>
#include <string>

#include "cheats.h"
#include "cps.h"
#include "content.h"
#include "options.h"
#include "pad.h"

namespace {

// Checks the choice of game, the pad bindings and the options directly against the library, with
// no core loaded. The library is started and shut down around each test, and much of it works on
// the driver selected in nMorvDrvActive. Game and Name turn short names into table indices and
// back by moving that selection, so the order of their calls matters to the code around them.
class RetroParts : public ::testing::Test {
 protected:
  void SetUp() override { MorvStartup(); }
  void TearDown() override {
    nMorvDrvActive = ~0u;
    MorvShutdown();
  }
  // MorvDrvText is asked about the selected driver, so the search has to select each one in turn.
  // It leaves the match selected, or the last driver when it returns ~0u.
  static u32 Game(const char* szName) {
    for (u32 i = 0; i < nMorvDrvTotal; i++) {
      nMorvDrvActive = i;
      if (std::strcmp(MorvDrvText(0), szName) == 0) return i;
    }
    return ~0u;
  }
  static std::string Name(u32 i) {
    if (i == ~0u) return "(none)";
    nMorvDrvActive = i;
    return MorvDrvText(0);
  }
};

TEST_F(RetroParts, TheZipsNameChoosesTheGame) {
  struct Case {
    const char* szPath;
    const char* szGame;
    const char* szFolder;
  };
  const Case cases[] = {
      {"/roms/ffight.zip", "ffight", "/roms/"},
      {"sf2ce.zip", "sf2ce", ""},             // a short name wins over the zip lists that hold it
      {"C:\\games\\SF2.ZIP", "sf2", "C:\\games\\"},
      {"x/rockmanj.zip", "rockmanj", "x/"},
      {"x/sf2eb.zip", "sf2", "x/"},           // today's set name
      {"x/megamana.zip", "megaman", "x/"},
      {"x/sf2hf.zip", "sf2tj", "x/"},         // today's parent, its first game in table order
      {"x/sf2t.zip", "sf2t", "x/"},
      {"x/nosuch.zip", "(none)", "x/"},
      {"x/.zip", "(none)", "x/"},
      {"x/sf2eb.7z", "sf2", "x/"},            // a 7z
      {"x/SF2HFJ.7Z", "sf2tj", "x/"},
      {"x/sf2eb/", "sf2", "x/"},              // a set's folder
      {"x/y/ghoulsu", "ghoulsu", "x/y/"},
  };
  for (const Case& c : cases) {
    nMorvDrvActive = 3;
    const RetroContent r = RetroContentFor(c.szPath);
    EXPECT_EQ(nMorvDrvActive, 3u) << "the choice leaves the selected driver alone";
    EXPECT_EQ(Name(r.nGame), c.szGame) << c.szPath;
    EXPECT_EQ(r.sFolder, c.szFolder) << c.szPath;
  }
}

TEST_F(RetroParts, TheVariantsAreTheGamesThatShareTheZip) {
  // The lists are compared in order, so a variant that moves fails the test just as a missing one
  // does.
  const std::map<std::string, std::vector<std::string>> cases = {
      {"ghouls.zip", {"daimakai", "ghoulsu", "ghouls"}},
      {"megaman.zip", {"megaman", "rockmanj"}},
      {"sf2t.zip", {"sf2ceub", "sf2v004", "sf2tj", "sf2t"}},
      {"ffight.zip", {"ffight"}},
  };
  for (const auto& [sZip, Want] : cases) {
    const RetroContent r = RetroContentFor(sZip.c_str());
    std::vector<std::string> Got;
    for (u32 i : r.Variants) Got.push_back(Name(i));
    EXPECT_EQ(Got, Want) << sZip;
  }
}

TEST_F(RetroParts, PadLayoutFollowsTheArcadePanel) {
  struct Case {
    const char* szGame;
    unsigned nPort, nId;
    const char* szLabel;  // "" when nothing is bound there
  };
  const Case cases[] = {
      // Six buttons: punches on the top row, kicks on the bottom row.
      {"sf2", 0, RETRO_DEVICE_ID_JOYPAD_Y, "P1 Low Punch"},
      {"sf2", 0, RETRO_DEVICE_ID_JOYPAD_X, "P1 Mid Punch"},
      {"sf2", 0, RETRO_DEVICE_ID_JOYPAD_L, "P1 High Punch"},
      {"sf2", 0, RETRO_DEVICE_ID_JOYPAD_B, "P1 Low Kick"},
      {"sf2", 0, RETRO_DEVICE_ID_JOYPAD_A, "P1 Mid Kick"},
      {"sf2", 0, RETRO_DEVICE_ID_JOYPAD_R, "P1 High Kick"},
      {"sf2ce", 1, RETRO_DEVICE_ID_JOYPAD_R, "P2 High Kick"},
      {"sf2", 1, RETRO_DEVICE_ID_JOYPAD_SELECT, "P2 Coin"},
      {"sf2", 0, RETRO_DEVICE_ID_JOYPAD_R2, "Diagnostic"},
      {"sf2", 0, RETRO_DEVICE_ID_JOYPAD_L2, ""},  // no service button on sf2
      // Fewer buttons: the top row from the left.
      {"ffight", 0, RETRO_DEVICE_ID_JOYPAD_Y, "P1 Attack"},
      {"ffight", 0, RETRO_DEVICE_ID_JOYPAD_X, "P1 Jump"},
      {"ffight", 0, RETRO_DEVICE_ID_JOYPAD_B, ""},
      {"megaman", 1, RETRO_DEVICE_ID_JOYPAD_L, "P2 Fire 3"},
      {"ghouls", 0, RETRO_DEVICE_ID_JOYPAD_L2, "Service"},
      {"ghouls", 0, RETRO_DEVICE_ID_JOYPAD_UP, "P1 Up"},
      {"ghouls", 0, RETRO_DEVICE_ID_JOYPAD_START, "P1 Start"},
      {"ghouls", 2, RETRO_DEVICE_ID_JOYPAD_START, ""},  // two players
  };
  for (const Case& c : cases) {
    nMorvDrvActive = Game(c.szGame);
    // Stays empty when no binding matches, which is what the cases with an empty label expect.
    std::string sGot;
    for (const RetroPadBinding& b : RetroPadBind())
      if (b.nPort == c.nPort && b.nId == c.nId) sGot = b.szLabel;
    EXPECT_EQ(sGot, c.szLabel) << c.szGame << " port " << c.nPort << " id " << c.nId;
  }
  // Every control but the reset is on the pad, each once; the descriptors name them all.
  for (const char* szGame : {"sf2ce", "ghouls", "megaman", "ffight"}) {
    nMorvDrvActive = Game(szGame);
    const std::vector<RetroPadBinding> b = RetroPadBind();
    int nControls = 0;
    MorvInputDesc d{};
    // A nonzero return ends the list of inputs. The comparison adds 1 for each control, and the
    // address of CpsInpReset tells the reset from the others.
    for (u32 i = 0; MorvDrvInputInfo(&d, i) == 0; i++) nControls += d.nKind == INPUT_CONTROL && d.pByte != &CpsInpReset;
    EXPECT_EQ(static_cast<int>(b.size()), nControls) << szGame;
    const std::vector<retro_input_descriptor> v = RetroPadDescriptors(b);
    // The extra entry is the terminator: a frontend walks the descriptors until it meets a null
    // description. An assertion, so that back() is not reached with a wrong size.
    ASSERT_EQ(v.size(), b.size() + 1);
    EXPECT_EQ(v.back().description, nullptr);
  }
}

// A frontend's answers for RetroOptionsApply.
std::map<std::string, std::string> gValues;
// Answers only variable queries, and returns false for a key missing from gValues. The value
// points into the map, so gValues must not change while RetroOptionsApply is reading.
bool Env(unsigned nCmd, void* pData) {
  if (nCmd != RETRO_ENVIRONMENT_GET_VARIABLE) return false;
  auto* v = static_cast<retro_variable*>(pData);
  const auto it = gValues.find(v->key);
  if (it == gValues.end()) return false;
  v->value = it->second.c_str();
  return true;
}

// The options of the active game by key.
std::map<std::string, RetroOption> OptionsByKey(const std::vector<RetroOption>& v) {
  std::map<std::string, RetroOption> m;
  for (const RetroOption& o : v) m[o.sKey] = o;
  return m;
}

TEST_F(RetroParts, SettingsBecomeOptionsWithTheirDefaults) {
  const std::vector<u32> Variants = {Game("sf2ce"), Game("sf2t")};
  const u32 nSf2ce = nMorvDrvActive = Variants[0];
  const u8 nSpeed = nSf2ceSpeed;
  std::vector<RetroOption> v = RetroOptionsMake(Variants, nSf2ce);
  std::map<std::string, RetroOption> byKey = OptionsByKey(v);
  EXPECT_EQ(byKey["quarnel_game"].sDefault, "sf2ce");
  EXPECT_EQ(byKey["quarnel_game"].Values.size(), 2u);
  EXPECT_EQ(byKey["quarnel_sample_rate"].sDefault, "44100");
  ASSERT_TRUE(byKey.count("quarnel_sf2ce_cpu_speed_mhz"));
  EXPECT_EQ(byKey["quarnel_sf2ce_cpu_speed_mhz"].sDefault, std::to_string(nSpeed));
  EXPECT_EQ(byKey["quarnel_sf2ce_cpu_speed_mhz"].sCategory, "game");

  gValues = {{"quarnel_sf2ce_cpu_speed_mhz", "12"}, {"quarnel_sound_codes", "1"}};
  RetroOptionsApply(Env, v);
  EXPECT_EQ(nSf2ceSpeed, 12);
  EXPECT_EQ(nMorvSoundChoice, 1);
  // Values it does not offer (1 to 32 MHz; sound codes 0 to 3) are ignored.
  for (const char* szSpeed : {"300", "0", "255", "33", "012", "x"}) {
    gValues = {{"quarnel_sf2ce_cpu_speed_mhz", szSpeed}, {"quarnel_sound_codes", "7"}};
    RetroOptionsApply(Env, v);
    EXPECT_EQ(nSf2ceSpeed, 12) << szSpeed;
    EXPECT_EQ(nMorvSoundChoice, 1);
  }
  nSf2ceSpeed = nSpeed;
  nMorvSoundChoice = 3;
}

// One option per switch, named as the catalogue names it, in its bank's
// category, the game's short name in the key.
TEST_F(RetroParts, DipSwitchesBecomeOptionsByName) {
  nMorvDrvActive = Game("ffight");
  CpsDipA = 0x00;
  CpsDipB = 0x03;
  CpsDipC = 0x60;
  std::map<std::string, RetroOption> byKey = OptionsByKey(RetroOptionsMake({nMorvDrvActive}, nMorvDrvActive));
  struct Case {
    const char *szKey, *szDesc, *szCategory, *szDefault, *szLocation;
  };
  const Case cases[] = {
      {"quarnel_ffight_coin_a", "Coin A (Dip A)", "dip_a", "1 Coin/1 Credit", "SW(A):1,SW(A):2,SW(A):3"},
      {"quarnel_ffight_unused_a8", "Unused (Dip A)", "dip_a", "Off", "SW(A):8"},
      {"quarnel_ffight_unused_b8", "Unused (Dip B)", "dip_b", "Off", "SW(B):8"},
      {"quarnel_ffight_lives", "Lives (Dip C)", "dip_c", "2", "SW(C):1,SW(C):2"},
      {"quarnel_ffight_flip_screen", "Flip Screen (Dip C)", "dip_c", "Off", "SW(C):5"},
  };
  for (const Case& c : cases) {
    ASSERT_TRUE(byKey.count(c.szKey)) << c.szKey;
    const RetroOption& o = byKey[c.szKey];
    EXPECT_EQ(o.sDesc, c.szDesc);
    EXPECT_EQ(o.sCategory, c.szCategory) << c.szKey;
    EXPECT_EQ(o.sDefault, c.szDefault) << c.szKey;
    EXPECT_NE(o.sInfo.find(std::string("Switches ") + c.szLocation + "."), std::string::npos) << o.sInfo;
  }
  EXPECT_NE(byKey["quarnel_ffight_coin_a"].sInfo.find("Factory setting: 1 Coin/1 Credit."), std::string::npos);
  EXPECT_FALSE(byKey.count("quarnel_ffight_dip_a")) << "the banks are switches, not numbers";
}

// Every value of every switch option of every game writes the bits that the
// game table gives that setting, and only those.
TEST_F(RetroParts, EverySwitchOptionReachesItsBits) {
  for (u32 g = 0; g < nMorvDrvTotal; g++) {
    nMorvDrvActive = g;
    CpsDipA = CpsDipB = CpsDipC = 0;
    std::vector<RetroOption> v = RetroOptionsMake({g}, g);
    MorvDipSwitch s{};
    u32 nSwitch = 0;
    for (RetroOption& o : v) {
      if (!o.nMask) continue;
      ASSERT_EQ(MorvDrvDipInfo(&s, nSwitch++), 0) << Name(g) << " " << o.sKey;
      ASSERT_EQ(o.nMask, s.nMask);
      for (u8 nOthers : {u8{0x00}, u8{0xFF}})
        for (u32 k = 0; k < s.nSettings; k++) {
          *o.pSetting = nOthers;
          gValues = {{o.sKey, s.pSetting[k].szName}};
          RetroOptionsApply(Env, v);
          EXPECT_EQ(*o.pSetting, MorvDipWith(s, nOthers, k)) << Name(g) << " " << o.sKey << " " << s.pSetting[k].szName;
        }
    }
    EXPECT_EQ(MorvDrvDipInfo(&s, nSwitch), 1) << Name(g) << ": a switch without an option";
  }
  gValues.clear();
  CpsDipA = CpsDipB = CpsDipC = 0;
}

// The frontend keeps one options file for the core: no game's own key is
// another game's.
TEST_F(RetroParts, NoTwoGamesShareAGameOption) {
  std::map<std::string, std::string> Owner;
  for (u32 g = 0; g < nMorvDrvTotal; g++) {
    nMorvDrvActive = g;
    std::set<std::string> Mine;
    for (const RetroOption& o : RetroOptionsMake({g}, g)) {
      EXPECT_TRUE(Mine.insert(o.sKey).second) << Name(g) << ": " << o.sKey << " twice";
      if (!o.pSetting) continue;  // the general ones
      EXPECT_EQ(o.sKey.rfind("quarnel_" + Name(g) + "_", 0), 0u) << o.sKey;
      const auto [it, bNew] = Owner.emplace(o.sKey, Name(g));
      EXPECT_TRUE(bNew) << o.sKey << " of " << Name(g) << " and " << it->second;
    }
  }
  nMorvDrvActive = Game("megaman");
  size_t nSwitches = 0;
  for (const RetroOption& o : RetroOptionsMake({nMorvDrvActive}, nMorvDrvActive)) nSwitches += o.nMask != 0;
  EXPECT_EQ(nSwitches, 17u) << "Mega Man's switches as the catalogue lists them";
}

// Where two switches overlap (ghoulsu's armour and bonus), bits that no
// setting names are offered as they are, and the switch changed last holds.
TEST_F(RetroParts, OverlappingSwitchesKeepTheLastChange) {
  nMorvDrvActive = Game("ghoulsu");
  CpsDipB = 0x03;
  std::vector<RetroOption> v = RetroOptionsMake({nMorvDrvActive}, nMorvDrvActive);
  const RetroOption* pArmour = nullptr;
  const RetroOption* pBonus = nullptr;
  for (const RetroOption& o : v) {
    if (o.sKey == "quarnel_ghoulsu_armor_on_new_life") pArmour = &o;
    if (o.sKey == "quarnel_ghoulsu_bonus_life") pBonus = &o;
  }
  ASSERT_TRUE(pArmour && pBonus);
  ASSERT_EQ(pArmour->sDefault.rfind("bits 0x", 0), 0u) << pArmour->sDefault;
  EXPECT_EQ(pArmour->Values.front().first, pArmour->sDefault);
  gValues = {{pArmour->sKey, pArmour->sDefault}, {pBonus->sKey, pBonus->sDefault}};
  RetroOptionsApply(Env, v);
  EXPECT_EQ(CpsDipB, 0x03) << "the defaults leave the byte as it is";
  const std::string sArmour = pArmour->Values.back().first;
  gValues[pArmour->sKey] = sArmour;
  RetroOptionsApply(Env, v);
  const u8 nAfter = CpsDipB;
  EXPECT_EQ(nAfter & pArmour->nMask, pArmour->Bits.back());
  RetroOptionsApply(Env, v);  // nothing changed: the bonus switch does not write back
  EXPECT_EQ(CpsDipB, nAfter);
  gValues.clear();
  CpsDipB = 0;
}

// Cheat lines: the good codes are kept, each bad one refused on its own.
TEST_F(RetroParts, CheatCodesOfALine) {
  struct Case {
    const char* szLine;
    size_t nKept;
    std::vector<std::string> Refused;
  };
  const Case cases[] = {
      {"FF0000:01", 1, {}},
      {" ff1234:ab + FF1236:0102 ", 2, {}},
      {"FFFFFF:01+FFFFFE:FFFF", 2, {}},               // the last byte and the last word
      {"FFFFFF:0102", 0, {"FFFFFF:0102"}},             // a word at an odd address
      {"FEFFFF:01+1000000:01", 0, {"FEFFFF:01", "1000000:01"}},  // outside work RAM
      {"FF0000:12345+FF0000+:01+FF0000:-1", 0, {"FF0000:12345", "FF0000", ":01", "FF0000:-1"}},
      {"FF0000:01++FF0002:02", 2, {""}},
      {"", 0, {}},
      {nullptr, 0, {}},
  };
  for (const Case& c : cases) {
    std::vector<std::string> Refused;
    EXPECT_EQ(RetroCheatParse(c.szLine, 0xFF0000, 0x10000, &Refused).size(), c.nKept) << (c.szLine ? c.szLine : "null");
    EXPECT_EQ(Refused, c.Refused) << (c.szLine ? c.szLine : "null");
  }
  const std::vector<RetroCheatWrite> w = RetroCheatParse("FF0003:7F+FF0004:BEEF", 0xFF0000, 0x10000, nullptr);
  ASSERT_EQ(w.size(), 2u);
  EXPECT_FALSE(w[0].bWord);
  EXPECT_TRUE(w[1].bWord);
  EXPECT_EQ(w[1].nValue, 0xBEEF);
}

}  // namespace
