// The libretro core through our own frontend: the same pictures and sound as
// quarnel-run, states that continue bit for bit, refused states, and games
// loaded one after another.
#include <gtest/gtest.h>

#include <stdlib.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "frontend.h"

namespace {

const std::string kRoms = QUARNEL_ROMS;
constexpr const char* kZips[] = {"ffight", "sf2ce", "sf2", "ghouls", "megaman"};  // the five board families

// A scripted hold of RetroPad buttons; the same script drives every game.
struct Hold {
  int nFrom, nTo;
  unsigned nPort, nId;
};
constexpr Hold kScript[] = {
    {20, 23, 0, RETRO_DEVICE_ID_JOYPAD_SELECT}, {40, 42, 0, RETRO_DEVICE_ID_JOYPAD_START},
    {60, 130, 0, RETRO_DEVICE_ID_JOYPAD_RIGHT}, {70, 75, 0, RETRO_DEVICE_ID_JOYPAD_Y},
    {90, 92, 0, RETRO_DEVICE_ID_JOYPAD_X},      {100, 104, 0, RETRO_DEVICE_ID_JOYPAD_B},
    {110, 150, 0, RETRO_DEVICE_ID_JOYPAD_DOWN}, {118, 121, 0, RETRO_DEVICE_ID_JOYPAD_L},
    {140, 143, 1, RETRO_DEVICE_ID_JOYPAD_SELECT}, {160, 170, 1, RETRO_DEVICE_ID_JOYPAD_LEFT},
    {175, 178, 0, RETRO_DEVICE_ID_JOYPAD_R2},
};
constexpr int kScriptLen = 200;

void ButtonsAt(int nFrame, unsigned (&b)[4]) {
  std::memset(b, 0, sizeof b);
  for (const Hold& h : kScript)
    if (nFrame % 256 >= h.nFrom && nFrame % 256 <= h.nTo) b[h.nPort] |= 1u << h.nId;
}

RetroFrameHash RunScripted(RetroFrontend& f, int nFrame) {
  unsigned b[4];
  ButtonsAt(nFrame, b);
  return f.Run(b);
}

// The script as quarnel-run's --input options, by the labels the core gave the frontend.
std::string ScriptAsInputs(const RetroFrontend& f) {
  std::string s;
  for (const Hold& h : kScript)
    for (size_t k = 0; k < f.Descriptors.size(); k++)
      if (f.Descriptors[k].port == h.nPort && f.Descriptors[k].id == h.nId)
        s += " --input '" + std::to_string(h.nFrom) + "-" + std::to_string(h.nTo) + ":" + f.DescriptorLabels[k] + "'";
  return s;
}

std::vector<RetroFrameHash> QuarnelRunHashes(const std::string& sArgs) {
  const std::string sCmd = std::string(QUARNEL_RUN) + " --rompath " + kRoms + " --hash " + sArgs + " 2>/dev/null";
  std::vector<RetroFrameHash> v;
  FILE* p = popen(sCmd.c_str(), "r");
  if (!p) return v;
  char sz[128];
  long nFrame;
  unsigned a, b;
  while (std::fgets(sz, sizeof sz, p))
    if (std::sscanf(sz, "frame %ld picture %X sound %X", &nFrame, &a, &b) == 3) v.push_back({a, b});
  pclose(p);
  return v;
}

class RetroCore : public ::testing::Test {
 protected:
  RetroFrontend f{QUARNEL_CORE};
  void SetUp() override { ASSERT_TRUE(f.Ok()) << (f.Log.empty() ? "" : f.Log.front()); }
  void Load(const std::string& sZip) { ASSERT_TRUE(f.Load(kRoms + sZip + ".zip")) << sZip; }
};

TEST_F(RetroCore, PicturesAndSoundEqualQuarnelRunForTheSameInputs) {
  struct Case {
    const char* szZip;
    std::map<std::string, std::string> Options;
    const char* szGame;
    int nRate;
  };
  const Case cases[] = {
      {"ffight", {}, "ffight", 44100},
      {"sf2ce", {}, "sf2ce", 44100},
      {"sf2", {{"quarnel_game", "sf2ua"}, {"quarnel_sample_rate", "48000"}}, "sf2ua", 48000},
      {"ghouls", {}, "ghouls", 44100},
      {"megaman", {}, "megaman", 44100},
  };
  for (const Case& c : cases) {
    f.OptionValues = c.Options;
    Load(c.szZip);
    EXPECT_EQ(f.AvInfo.timing.sample_rate, c.nRate) << c.szZip;
    EXPECT_EQ(f.AvInfo.timing.fps, 60.0);
    EXPECT_EQ(f.AvInfo.geometry.base_width, 384u);
    EXPECT_EQ(f.AvInfo.geometry.base_height, 224u);
    EXPECT_FLOAT_EQ(f.AvInfo.geometry.aspect_ratio, 4.0f / 3.0f);
    std::vector<RetroFrameHash> Core;
    for (int n = 0; n < kScriptLen; n++) Core.push_back(RunScripted(f, n));
    EXPECT_EQ(f.Sound.size(), static_cast<size_t>(c.nRate / 60 * 2)) << c.szZip;
    const std::vector<RetroFrameHash> Run = QuarnelRunHashes(
        "--game " + std::string(c.szGame) + " --rate " + std::to_string(c.nRate) + " --frames " +
        std::to_string(kScriptLen) + ScriptAsInputs(f));
    ASSERT_EQ(Run.size(), Core.size()) << c.szZip;
    for (size_t n = 0; n < Core.size(); n++) {
      EXPECT_EQ(Core[n].nPicture, Run[n].nPicture) << c.szZip << " picture of frame " << n;
      EXPECT_EQ(Core[n].nSound, Run[n].nSound) << c.szZip << " sound of frame " << n;
      if (!(Core[n] == Run[n])) break;
    }
  }
}

// A frontend without the version 2 interface gets the same options as variables.
TEST_F(RetroCore, OptionsReachAnOlderFrontendAsVariables) {
  for (unsigned nVersion : {2u, 1u}) {
    f.nOptionsVersion = nVersion;
    f.OptionValues = {{"quarnel_sample_rate", "48000"}};
    Load("ghouls");
    EXPECT_EQ(f.AvInfo.timing.sample_rate, 48000) << "version " << nVersion;
    EXPECT_EQ(f.OptionDefaults["quarnel_game"], "ghouls") << "version " << nVersion;
    std::vector<std::string> Got = f.OptionChoices["quarnel_game"];  // variables list the default first
    std::sort(Got.begin(), Got.end());
    EXPECT_EQ(Got, (std::vector<std::string>{"daimakai", "ghouls", "ghoulsu"})) << "version " << nVersion;
    EXPECT_EQ(f.OptionChoices["quarnel_ghouls_flip_screen"].size(), 2u) << "version " << nVersion;
    EXPECT_EQ(f.OptionChoices["quarnel_ghouls_p1_diagonals_ok"].size(), 2u) << "version " << nVersion;
  }
}

// Save at N, run M frames, load, run the same M frames: the same pictures and
// the same sound, for many N over the five board families.
TEST_F(RetroCore, StatesContinueFrameForFrameAndSampleForSample) {
  constexpr int kSpan = 24;
  for (const char* szZip : kZips) {
    Load(szZip);
    const size_t nSize = f.api.serialize_size();
    ASSERT_GT(nSize, 0x40000u);
    int n = 0;
    for (int nAt : {0, 1, 37, 90, 161, 230, 333, 512, 700}) {
      while (n < nAt) RunScripted(f, n++);
      const std::vector<std::uint8_t> State = f.Serialize();
      ASSERT_EQ(State.size(), nSize) << szZip << " at frame " << nAt;
      std::vector<RetroFrameHash> First, Again;
      for (int k = 0; k < kSpan; k++) First.push_back(RunScripted(f, n + k));
      ASSERT_TRUE(f.Unserialize(State)) << szZip << " at frame " << nAt;
      for (int k = 0; k < kSpan; k++) Again.push_back(RunScripted(f, n + k));
      for (int k = 0; k < kSpan; k++) {
        EXPECT_EQ(First[k].nPicture, Again[k].nPicture) << szZip << " saved at " << nAt << ", frame +" << k;
        EXPECT_EQ(First[k].nSound, Again[k].nSound) << szZip << " saved at " << nAt << ", frame +" << k;
      }
      n += kSpan;
      // The state of the machine itself, not only what it shows, is back.
      const std::vector<std::uint8_t> Later = f.Serialize();
      ASSERT_TRUE(f.Unserialize(State));
      for (int k = 0; k < kSpan; k++) RunScripted(f, n - kSpan + k);
      EXPECT_EQ(f.Serialize(), Later) << szZip << " saved at " << nAt;
    }
  }
}

// Where two states differ, as "+offset" for the first few bytes (for the failure message).
std::string StateDifference(const std::vector<std::uint8_t>& a, const std::vector<std::uint8_t>& b) {
  if (a.size() != b.size()) return "sizes " + std::to_string(a.size()) + " and " + std::to_string(b.size());
  std::string s;
  int nShown = 0;
  for (size_t k = 0; k < a.size() && nShown < 16; k++)
    if (a[k] != b[k]) {
      s += " +" + std::to_string(k);
      nShown++;
    }
  return s.empty() ? "none" : s;
}

// A state saved at any frame resumes bit for bit: saved at every frame of the
// first seconds (the tunes start, the chips' timers, LFO and envelopes move
// through many phases), a second's run after loading gives the same pictures,
// the same sound and the same machine as the run straight on from the save
// (the test above compares two runs that both follow a load).
class RetroCoreDense : public RetroCore, public ::testing::WithParamInterface<const char*> {};

TEST_P(RetroCoreDense, StatesSavedAtEveryFrameResumeBitForBit) {
  constexpr int kLast = 400, kSpan = 60;
  Load(GetParam());
  std::vector<RetroFrameHash> First(kSpan), Again(kSpan);
  int nFailed = 0;
  for (int n = 0; n <= kLast && nFailed < 3; n++) {
    const std::vector<std::uint8_t> State = f.Serialize();
    for (int k = 0; k < kSpan; k++) First[k] = RunScripted(f, n + k);
    const std::vector<std::uint8_t> Later = f.Serialize();
    ASSERT_TRUE(f.Unserialize(State)) << "frame " << n;
    for (int k = 0; k < kSpan; k++) Again[k] = RunScripted(f, n + k);
    const std::vector<std::uint8_t> LaterAgain = f.Serialize();
    int nDiffer = 0;
    while (nDiffer < kSpan && First[nDiffer] == Again[nDiffer]) nDiffer++;
    if (nDiffer < kSpan || Later != LaterAgain) {
      ADD_FAILURE() << GetParam() << " saved at frame " << n << ": "
                    << (nDiffer < kSpan ? "frame +" + std::to_string(nDiffer) + " differs" : "frames alike")
                    << "; the states " << kSpan << " frames on differ at" << StateDifference(Later, LaterAgain);
      nFailed++;
    }
    ASSERT_TRUE(f.Unserialize(State));
    RunScripted(f, n);
  }
}

INSTANTIATE_TEST_SUITE_P(Families, RetroCoreDense, ::testing::ValuesIn(kZips),
                         [](const ::testing::TestParamInfo<const char*>& i) { return std::string(i.param); });

TEST_F(RetroCore, BadStatesAreRefusedAndLeaveTheMachineAlone) {
  Load("ffight");
  for (int n = 0; n < 120; n++) RunScripted(f, n);
  const std::vector<std::uint8_t> Good = f.Serialize();
  ASSERT_FALSE(Good.empty());

  std::vector<std::vector<std::uint8_t>> Bad;
  Bad.push_back({});
  Bad.push_back(std::vector<std::uint8_t>(Good.begin(), Good.end() - 1));  // short
  Bad.push_back(std::vector<std::uint8_t>(Good.begin(), Good.begin() + 32));
  std::vector<std::uint8_t> Longer = Good;  // a good state with bytes after it
  Longer.resize(Good.size() + 100, 0xEE);
  Bad.push_back(Longer);
  std::vector<std::uint8_t> Garbage(Good.size());
  for (size_t k = 0; k < Garbage.size(); k++) Garbage[k] = static_cast<std::uint8_t>((k * 2654435761u) >> 13);
  Bad.push_back(Garbage);
  for (size_t at : {0u, 8u, 12u, 16u, 24u, 28u}) {  // magic, version, size, game, rate, areas' size
    std::vector<std::uint8_t> v = Good;
    v[at] ^= 0x01;
    Bad.push_back(v);
  }
  for (const auto& v : Bad) {
    EXPECT_FALSE(f.Unserialize(v)) << "state of " << v.size() << " bytes";
    EXPECT_EQ(f.Serialize(), Good) << "state of " << v.size() << " bytes";
  }
  EXPECT_TRUE(f.Unserialize(Good));
}

TEST_F(RetroCore, AStateOfAnotherVersionIsRefusedWithAMessage) {
  Load("ffight");
  for (int n = 0; n < 30; n++) RunScripted(f, n);
  const std::vector<std::uint8_t> Good = f.Serialize();
  std::vector<std::uint8_t> Old = Good;
  Old[8] = 2;  // the version word (host order): 2 is the state of the chip model before this one
  Old[9] = Old[10] = Old[11] = 0;
  f.Log.clear();
  f.Messages.clear();
  EXPECT_FALSE(f.Unserialize(Old));
  EXPECT_EQ(f.Serialize(), Good);
  const std::string sWant = "State not loaded: it was saved by an older version of the core (state version 2; "
                            "this core reads version 3)";
  ASSERT_EQ(f.Messages.size(), 1u);
  EXPECT_EQ(f.Messages[0], sWant);
  EXPECT_TRUE(std::any_of(f.Log.begin(), f.Log.end(), [&](const std::string& s) { return s.find(sWant) != s.npos; }));
}

TEST_F(RetroCore, AStateOfAnotherGameIsRefused) {
  Load("sf2");
  for (int n = 0; n < 30; n++) RunScripted(f, n);
  std::vector<std::uint8_t> Sf2 = f.Serialize();
  Load("ghouls");
  const std::vector<std::uint8_t> Ghouls = f.Serialize();
  Sf2.resize(Ghouls.size());  // even at the right size
  EXPECT_FALSE(f.Unserialize(Sf2));
  EXPECT_EQ(f.Serialize(), Ghouls);
}

TEST_F(RetroCore, SkippedFramesAreEmulatedWithoutDrawing) {
  Load("ffight");
  std::vector<RetroFrameHash> Straight;
  for (int n = 0; n < 90; n++) Straight.push_back(RunScripted(f, n));
  Load("ffight");
  const int nDrawnBefore = f.nFramesDrawn;
  for (int n = 0; n < 90; n++) {
    f.bVideo = n < 20 || n >= 60;
    const RetroFrameHash h = RunScripted(f, n);
    EXPECT_EQ(h.nSound, Straight[n].nSound) << "frame " << n;
    if (f.bVideo) {
      EXPECT_EQ(h.nPicture, Straight[n].nPicture) << "frame " << n;
    }
  }
  EXPECT_EQ(f.nFramesDrawn - nDrawnBefore, 50);
}

TEST_F(RetroCore, GamesLoadOneAfterAnother) {
  Load("ffight");
  std::vector<RetroFrameHash> First;
  for (int n = 0; n < 60; n++) First.push_back(RunScripted(f, n));
  EXPECT_EQ(f.api.get_memory_size(RETRO_MEMORY_SYSTEM_RAM), 0x10000u);  // the 68000's work RAM
  EXPECT_NE(f.api.get_memory_data(RETRO_MEMORY_SYSTEM_RAM), nullptr);
  EXPECT_EQ(f.api.get_memory_size(RETRO_MEMORY_SAVE_RAM), 0u);  // CPS-1 boards keep nothing
  f.Unload();
  EXPECT_EQ(f.api.serialize_size(), 0u);
  EXPECT_EQ(f.api.get_memory_data(RETRO_MEMORY_SYSTEM_RAM), nullptr);

  // A zip that no game uses, and one that is not there, fail cleanly.
  EXPECT_FALSE(f.Load(kRoms + "nosuchgame.zip"));
  EXPECT_FALSE(f.Load("/nonexistent/ffight.zip"));
  ASSERT_FALSE(f.Messages.empty());
  EXPECT_NE(f.Messages.back().find("Couldn't open /nonexistent/ffight (.zip, .7z or folder)"), std::string::npos) << f.Messages.back();

  for (const char* szZip : kZips) {
    Load(szZip);
    for (int n = 0; n < 10; n++) RunScripted(f, n);
  }
  Load("ffight");
  for (int n = 0; n < 60; n++) EXPECT_EQ(RunScripted(f, n), First[n]) << "frame " << n;
}

// A reset holds the board's reset control for the next frame, as the desktop's Reset input does.
TEST_F(RetroCore, ResetIsTheBoardsResetForOneFrame) {
  Load("ffight");
  std::vector<RetroFrameHash> Core;
  for (int n = 0; n < 180; n++) {
    if (n == 140) f.api.reset();
    Core.push_back(f.Run());
  }
  EXPECT_EQ(Core, QuarnelRunHashes("--game ffight --frames 180 --input 140:Reset"));
}

// The frontend keeps one options file for the core: two games loaded one
// after the other share only the general options, and a variant chosen in
// "Game variant" brings its own switches with its own defaults.
TEST_F(RetroCore, EachGameHasItsOwnSwitches) {
  auto GameKeys = [this](const std::string& sGame) {
    std::set<std::string> s;
    for (const auto& [sKey, sDefault] : f.OptionDefaults) {
      if (sKey.rfind("quarnel_", 0) != 0) ADD_FAILURE() << sKey;
      if (sKey.rfind("quarnel_" + sGame + "_", 0) == 0) s.insert(sKey);
    }
    return s;
  };
  Load("ffight");
  const std::set<std::string> Ffight = GameKeys("ffight");
  EXPECT_EQ(f.OptionCategory["quarnel_ffight_coin_a"], "dip_a");
  EXPECT_EQ(f.OptionDesc["quarnel_ffight_coin_a"], "Coin A");
  EXPECT_NE(f.OptionInfo["quarnel_ffight_coin_a"].find("SW(A):1"), std::string::npos);
  for (const char* szCategory : {"game", "sound", "dip_a", "dip_b", "dip_c"})
    EXPECT_NE(std::find(f.Categories.begin(), f.Categories.end(), szCategory), f.Categories.end()) << szCategory;
  for (const auto& [sKey, sCategory] : f.OptionCategory) EXPECT_FALSE(sCategory.empty()) << sKey;

  Load("ghouls");
  const std::set<std::string> Ghouls = GameKeys("ghouls");
  EXPECT_GT(Ffight.size(), 10u);
  EXPECT_GT(Ghouls.size(), 10u);
  EXPECT_EQ(f.OptionDefaults.size(), Ghouls.size() + 3) << "its own options and the three general ones only";
  EXPECT_EQ(f.OptionDefaults["quarnel_ghouls_lives"], "3");

  f.OptionValues = {{"quarnel_game", "daimakai"}};
  Load("ghouls");
  EXPECT_TRUE(GameKeys("ghouls").empty()) << "nothing of the zip's own game";
  EXPECT_EQ(GameKeys("daimakai").size(), Ghouls.size());
  EXPECT_EQ(f.OptionDefaults["quarnel_game"], "ghouls");
  EXPECT_EQ(f.OptionDefaults["quarnel_daimakai_difficulty"], "4 (Normal)") << "daimakai's own default";
}

// The picture handed to the frontend stays as it was while the next frame is
// drawn: the frontend may still be reading it (a screenshot).
TEST_F(RetroCore, AHandedPictureIsNotDrawnInto) {
  Load("ffight");
  for (int n = 0; n < 120; n++) f.Run();
  const size_t nBytes = static_cast<size_t>(f.nHeight) * f.nLastPitch;
  int nChanged = 0;
  for (int n = 0; n < 30; n++) {
    const auto* pHanded = static_cast<const std::uint8_t*>(f.pLastPicture);
    const std::vector<std::uint8_t> Was(pHanded, pHanded + nBytes);
    const std::vector<std::uint32_t> Previous = f.Picture;
    f.Run();
    EXPECT_NE(f.pLastPicture, pHanded) << "frame " << n;
    EXPECT_EQ(std::memcmp(pHanded, Was.data(), nBytes), 0) << "frame " << n;
    EXPECT_EQ(std::memcmp(Was.data(), Previous.data(), nBytes), 0);
    nChanged += f.Picture != Previous;
  }
  EXPECT_GT(nChanged, 10) << "the demo moves";
  // A frame not drawn hands nothing new (a dupe), and the next drawn one follows on.
  const RetroFrameHash Drawn = f.Run();
  f.bVideo = false;
  EXPECT_EQ(f.Run().nPicture, Drawn.nPicture);
  f.bVideo = true;
  f.Run();
}

// Work RAM in the memory map with achievements declared; cheats write it
// before every frame.
TEST_F(RetroCore, MemoryMapAndCheats) {
  Load("ffight");
  ASSERT_EQ(f.MemoryMap.size(), 1u);
  auto* pRam = static_cast<std::uint8_t*>(f.api.get_memory_data(RETRO_MEMORY_SYSTEM_RAM));
  EXPECT_EQ(f.MemoryMap[0].ptr, pRam);
  EXPECT_EQ(f.MemoryMap[0].start, 0xFF0000u);
  EXPECT_EQ(f.MemoryMap[0].len, 0x10000u);
  EXPECT_TRUE(f.MemoryMap[0].flags & RETRO_MEMDESC_SYSTEM_RAM);
  EXPECT_TRUE(f.bAchievements);
  ASSERT_EQ(f.PortDevices.size(), 2u);
  EXPECT_EQ(f.PortDevices[0], (std::vector<std::string>{"RetroPad", "6-button arcade stick"}));

  for (int n = 0; n < 60; n++) f.Run();
  f.Log.clear();
  // 68000 bytes FFF000, FFF001 and the word at FFF010; a bad code beside them is refused alone.
  f.api.cheat_set(0, true, "FFF000:5A + FFF001:a5+FFF010:1234");
  f.api.cheat_set(1, true, "1000:01+FFF020:100G+FFF003:1234+FFF004:77");
  f.Run();
  // Host-order words: the 68000 byte a is host byte a XOR 1.
  EXPECT_EQ(pRam[0xF001], 0x5A);
  EXPECT_EQ(pRam[0xF000], 0xA5);
  std::uint16_t w;
  std::memcpy(&w, pRam + 0xF010, 2);
  EXPECT_EQ(w, 0x1234);
  EXPECT_EQ(pRam[0xF005], 0x77);
  std::string sLog;
  for (const std::string& l : f.Log) sLog += l;
  for (const char* szBad : {"\"1000:01\"", "\"FFF020:100G\"", "\"FFF003:1234\""})
    EXPECT_NE(sLog.find(szBad), std::string::npos) << szBad << " in " << sLog;
  EXPECT_EQ(sLog.find("FFF004"), std::string::npos) << sLog;

  // Written again each frame while enabled; no longer once disabled or reset.
  pRam[0xF001] = 0;
  f.Run();
  EXPECT_EQ(pRam[0xF001], 0x5A);
  f.api.cheat_set(0, false, "");
  f.api.cheat_reset();
  pRam[0xF001] = 0;
  pRam[0xF005] = 0;
  f.Run();
  EXPECT_EQ(pRam[0xF001], 0);
  EXPECT_EQ(pRam[0xF005], 0);
}

// Errors reach the screen through the newer message call, else the older one.
TEST_F(RetroCore, ErrorsReachTheScreenOnEitherMessageCall) {
  for (bool bExt : {true, false}) {
    f.bMessageExt = bExt;
    f.Messages.clear();
    EXPECT_FALSE(f.Load(kRoms + "nosuchgame.zip"));
    ASSERT_EQ(f.Messages.size(), 1u) << bExt;
    EXPECT_EQ(f.Messages[0], "No game of Quarnel uses nosuchgame.zip.");
  }
  f.Messages.clear();
  EXPECT_FALSE(f.Load(kRoms + "NoSuchGame.7z"));  // the content's name as given
  ASSERT_EQ(f.Messages.size(), 1u);
  EXPECT_EQ(f.Messages[0], "No game of Quarnel uses NoSuchGame.7z.");
}

// Sets under today's names (stand-ins of the right names, lengths and CRCs),
// split, as zips, 7z and folders: the archive or folder that is loaded stands
// for its game, and the game's other sets come from the same folder.
class RetroCoreForms : public RetroCore, public ::testing::WithParamInterface<const char*> {};

TEST_P(RetroCoreForms, TodaysSetsLoadUnderTheirNames) {
  namespace fs = std::filesystem;
  const std::string sForm = GetParam();
  const std::string sExt = sForm == "7z" ? ".7z" : sForm == "folder" ? "/" : ".zip";
  std::string sDir = (fs::temp_directory_path() / "quarnel-retro-XXXXXX").string();
  ASSERT_NE(mkdtemp(sDir.data()), nullptr);
  ASSERT_EQ(std::system((std::string(QUARNEL_PYTHON) + " " + QUARNEL_STANDIN + " split " + sDir + " --form " + sForm)
                            .c_str()),
            0);
  struct Case {
    const char* szZip;
    const char* szGame;  // null: the set cannot run
  };
  const Case cases[] = {
      {"sf2cejb", "Street Fighter 2 CE (Japan 920513) (sf2cej)"},  // a clone's own zip, its parent beside it
      {"megamana", "Mega Man - The Power Battle (Asia)  (megaman)"},
      {"sf2hfj", "Street Fighter 2 Turbo (Japan 921209) (sf2tj)"},
      {"ghouls", "Ghouls 'N Ghosts (World) (ghouls)"},
      {"sf2ceub", nullptr},  // its program ROM 21t is in no set of today's
  };
  for (const Case& c : cases) {
    f.Log.clear();
    f.Messages.clear();
    const bool bLoaded = f.Load(sDir + "/" + c.szZip + sExt);
    EXPECT_EQ(bLoaded, c.szGame != nullptr) << c.szZip;
    std::string sLog;
    for (const std::string& l : f.Log) sLog += l;
    if (c.szGame) {
      EXPECT_NE(sLog.find(c.szGame), std::string::npos) << c.szZip << ": " << sLog;
      for (int n = 0; n < 3; n++) f.Run();
    } else {
      ASSERT_EQ(f.Messages.size(), 1u) << c.szZip;
      EXPECT_NE(f.Messages[0].find("However the romset is INCOMPLETE."), std::string::npos) << f.Messages[0];
      EXPECT_NE(sLog.find("was not found"), std::string::npos) << "the detail goes to the log: " << sLog;
    }
  }
  std::error_code ec;
  fs::remove_all(sDir, ec);
}

INSTANTIATE_TEST_SUITE_P(Forms, RetroCoreForms, ::testing::Values("stored", "7z", "folder"));

}  // namespace
