// The core's parts on the library alone: which game a zip stands for, the pad
// layout on each game's controls, and the options from its settings.
#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <string>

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
  // The paths cover both kinds of slash, upper case and a bare file name. The expected folder
  // keeps its final separator and is empty when the path has none.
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
  };
  for (const Case& c : cases) {
    // Set again for each case because Name, called below, moves the selection. For the same reason
    // the check for 3 has to come before the call of Name.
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

TEST_F(RetroParts, SettingsBecomeOptionsWithTheirDefaults) {
  const u32 nSf2ce = Game("sf2ce");
  const u8 nSpeed = nSf2ceSpeed;
  // Switch n is bit n - 1: 0x05 turns on switches 1 and 3 of bank A, 0x80 turns on switch 8 of
  // bank B. The defaults expected below come from these live values.
  CpsDipA = 0x05;
  CpsDipB = 0x80;
  // The calls in the braces run from left to right and leave sf2t selected, yet the expected
  // default is sf2ce: it follows the second argument, not the selection.
  const std::vector<RetroOption> v = RetroOptionsMake({Game("sf2ce"), Game("sf2t")}, nSf2ce);
  std::map<std::string, const RetroOption*> byKey;
  // byKey points into v, so v must outlive it and keep its size.
  for (const RetroOption& o : v) byKey[o.sKey] = &o;
  ASSERT_TRUE(byKey.count("quarnel_game"));
  EXPECT_EQ(byKey["quarnel_game"]->sDefault, "sf2ce");
  EXPECT_EQ(byKey["quarnel_game"]->Values.size(), 2u);
  EXPECT_EQ(byKey["quarnel_sample_rate"]->sDefault, "44100");
  const std::map<std::string, std::string> defaults = {
      {"quarnel_dip_a_1", "on"},  {"quarnel_dip_a_2", "off"}, {"quarnel_dip_a_3", "on"},
      {"quarnel_dip_b_8", "on"},  {"quarnel_dip_c_1", "off"}, {"quarnel_cpu_speed_mhz", std::to_string(nSpeed)},
  };
  for (const auto& [sKey, sDefault] : defaults) {
    // Checked first because operator[] would add a null pointer for a missing key, and the next
    // line dereferences it.
    ASSERT_TRUE(byKey.count(sKey)) << sKey;
    EXPECT_EQ(byKey[sKey]->sDefault, sDefault) << sKey;
  }
  EXPECT_EQ(byKey["quarnel_dip_a_1"]->sDesc, "Dip A switch 1");

  gValues = {{"quarnel_dip_a_1", "off"}, {"quarnel_dip_a_2", "on"}, {"quarnel_dip_b_8", "off"},
             {"quarnel_cpu_speed_mhz", "12"}, {"quarnel_sound_codes", "1"}};
  // In bank A, 0x05 loses bit 0 and gains bit 1, which gives 0x06; switch 3 gets no answer and
  // stays on. Bank B loses its only set bit.
  RetroOptionsApply(Env, v);
  EXPECT_EQ(CpsDipA, 0x06);
  EXPECT_EQ(CpsDipB, 0x00);
  EXPECT_EQ(nSf2ceSpeed, 12);
  EXPECT_EQ(nMorvSoundChoice, 1);
  // Cut to a byte, 300 would become 44, so the 12 still found below shows that nothing was stored.
  gValues = {{"quarnel_cpu_speed_mhz", "300"}, {"quarnel_sound_codes", "7"}};  // not offered: ignored
  RetroOptionsApply(Env, v);
  EXPECT_EQ(nSf2ceSpeed, 12);
  EXPECT_EQ(nMorvSoundChoice, 1);
  // These globals belong to the library and outlive the test, so they are set by hand for the
  // tests that follow.
  nSf2ceSpeed = nSpeed;
  nMorvSoundChoice = 3;
  CpsDipA = CpsDipB = 0;
}

}  // namespace
