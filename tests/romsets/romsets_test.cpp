// Every game of the table started through quarnel-run from stand-in sets
// under today's names, in the split, non-merged and merged layouts and in
// each form of archive (standin.py builds them, once per test, in a folder
// of its own).
#include <gtest/gtest.h>
#include <stdlib.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <tuple>
#include <vector>

#include "app_fixture.h"
#include "morv.h"

namespace {

namespace fs = std::filesystem;

using apptest::Result;
using apptest::RunCommand;

// A folder of stand-in sets in one layout, removed at the end of the test.
class StandIns {
 public:
  explicit StandIns(const char* szLayout, const std::string& sForm = "stored") {
    std::string t = (fs::temp_directory_path() / "quarnel-romsets-XXXXXX").string();
    dir_ = mkdtemp(t.data());
    // FORM_upper: that form under upper-case names.
    const size_t nUpper = sForm.find("_upper");
    const std::string sArgs =
        nUpper == std::string::npos ? " --form " + sForm : " --form " + sForm.substr(0, nUpper) + " --upper";
    const Result r = RunCommand(std::string(QUARNEL_PYTHON) + " " + QUARNEL_STANDIN + " " + szLayout + " " +
                                dir_.string() + sArgs);
    EXPECT_EQ(r.nStatus, 0) << r.sOut;
  }
  ~StandIns() {
    std::error_code ec;
    fs::remove_all(dir_, ec);
  }
  const fs::path& Dir() const { return dir_; }
  Result Start(const char* szGame) const {
    return RunCommand(std::string(QUARNEL_RUN) + " --game " + szGame + " --rompath " + dir_.string() +
               " --frames 2 --rate 0");
  }

 private:
  fs::path dir_;
};

std::vector<std::string> Lines(const std::string& s) {
  std::vector<std::string> v;
  for (size_t at = 0, nl; at < s.size(); at = nl + 1) {
    nl = s.find('\n', at);
    if (nl == std::string::npos) nl = s.size();
    v.push_back(s.substr(at, nl - at));
  }
  return v;
}

bool Has(const std::vector<std::string>& v, const std::string& s) {
  for (const std::string& l : v)
    if (l == s || l == "error: " + s || l == "warning: " + s) return true;
  return false;
}

// Today's sets have no file with the data of these ROMs; every other game
// starts without a word.
struct Expected {
  const char* szGame;
  std::vector<std::string> Layouts;  // where this holds
  int nStatus;
  const char* szVerdict;
  std::vector<const char*> Missing;
};
const Expected kExpected[] = {
    {"sf2ceub", {"split", "non-merged", "merged"}, 1, "Essential rom data is missing - the game probably won't run.",
     {"The essential rom 21t was not found.", "The graphics rom 10t was not found.",
      "The graphics rom 12t was not found.", "The graphics rom 11t was not found.",
      "The graphics rom 13t was not found."}},
    {"sf2v004", {"split", "non-merged", "merged"}, 0, "Graphical data is missing. ",
     {"The graphics rom 10t was not found.", "The graphics rom 12t was not found.",
      "The graphics rom 11t was not found.", "The graphics rom 13t was not found."}},
    // A merged sf2hf.zip also holds sf2hfj's files, whose graphics are sf2t's.
    {"sf2t", {"split", "non-merged"}, 0, "Graphical data is missing. ",
     {"The graphics rom 10t was not found.", "The graphics rom 12t was not found.",
      "The graphics rom 11t was not found.", "The graphics rom 13t was not found."}},
};

const Expected* ExpectedFor(const std::string& sGame, const std::string& sLayout) {
  for (const Expected& e : kExpected)
    if (sGame == e.szGame && std::find(e.Layouts.begin(), e.Layouts.end(), sLayout) != e.Layouts.end()) return &e;
  return nullptr;
}

// A layout and the form of its archives.
using LayoutForm = std::tuple<const char*, const char*>;
class TodaysSets : public ::testing::TestWithParam<LayoutForm> {};

TEST_P(TodaysSets, EveryGameStarts) {
  const auto [szLayout, szForm] = GetParam();
  StandIns sets(szLayout, szForm);
  MorvStartup();
  for (u32 i = 0; i < nMorvDrvTotal; i++) {
    nMorvDrvActive = i;
    const std::string sGame = MorvDrvText(0);
    const Result r = sets.Start(sGame.c_str());
    const Expected* e = ExpectedFor(sGame, szLayout);
    if (!e) {
      EXPECT_EQ(r.nStatus, 0) << sGame;
      EXPECT_EQ(r.sOut, "") << sGame;
      continue;
    }
    EXPECT_EQ(r.nStatus, e->nStatus) << sGame << "\n" << r.sOut;
    const std::vector<std::string> v = Lines(r.sOut);
    EXPECT_TRUE(Has(v, "However the romset is INCOMPLETE.")) << sGame << "\n" << r.sOut;
    EXPECT_TRUE(Has(v, e->szVerdict)) << sGame << "\n" << r.sOut;
    for (const char* sz : e->Missing) EXPECT_TRUE(Has(v, sz)) << sGame << ": " << sz << "\n" << r.sOut;
    if (e->nStatus == 0) {
      for (const std::string& l : v) EXPECT_NE(l.rfind("error:", 0), 0u) << sGame << "\n" << r.sOut;
    }
  }
  MorvShutdown();
}

INSTANTIATE_TEST_SUITE_P(Layouts, TodaysSets,
                         ::testing::Combine(::testing::Values("split", "non-merged", "merged"),
                                            ::testing::Values("stored", "deflate", "lzma", "7z", "folder", "deflate_upper",
                                                              "7z_upper", "folder_upper")),
                         [](const auto& info) {
                           std::string s = std::string(std::get<0>(info.param)) + "_" + std::get<1>(info.param);
                           for (char& c : s)
                             if (c == '-') c = '_';
                           return s;
                         });

// Today's daimakai spreads ghl17.bin and ghl5.bin-ghl8.bin over smaller
// chips: they come from its parent's zip, and without it the verdict names them.
TEST(TodaysSetsAlone, DaimakaiNeedsGhouls) {
  StandIns sets("non-merged");
  fs::remove(sets.Dir() / "ghouls.zip");
  const std::string d = sets.Dir().string() + "/";
  const Result r = sets.Start("daimakai");
  EXPECT_EQ(r.nStatus, 1);
  EXPECT_EQ(r.sOut, "error: Couldn't open " + d + "ghouls (.zip, .7z or folder)\n" + "Found " + d + "daimakai.zip okay.\n" +
                        "However the romset is INCOMPLETE.\n"
                        "Essential rom data is missing - the game probably won't run.\n"
                        "error: The essential rom ghl17.bin was not found.\n"
                        "The graphics rom ghl5.bin was not found.\n"
                        "The graphics rom ghl7.bin was not found.\n"
                        "The graphics rom ghl6.bin was not found.\n"
                        "The graphics rom ghl8.bin was not found.\n"
                        "error: essential ROM data of 'Dai Makai-Mura (Japan)' is missing: not run (--force runs it anyway)\n");
}

// A split clone's zip holds only what differs from its parent: without the
// parent's zip every other ROM is named as missing.
TEST(TodaysSetsAlone, SplitCloneWithoutItsParent) {
  StandIns sets("split");
  fs::remove(sets.Dir() / "sf2ce.zip");
  const Result r = sets.Start("sf2ceua");
  EXPECT_EQ(r.nStatus, 1);
  const std::vector<std::string> v = Lines(r.sOut);
  EXPECT_TRUE(Has(v, "Couldn't open " + sets.Dir().string() + "/sf2ce (.zip, .7z or folder)")) << r.sOut;
  EXPECT_TRUE(Has(v, "Found " + sets.Dir().string() + "/sf2ceua.zip okay.")) << r.sOut;
  MorvStartup();
  for (nMorvDrvActive = 0; std::string(MorvDrvText(0)) != "sf2ceua";) nMorvDrvActive++;
  for (u32 i = 0; MorvDrvRomInfo(nullptr, i) == 0; i++) {
    const char* szName = nullptr;
    MorvDrvRomName(&szName, i, 0);
    const bool bOwn = i < 2;  // 23 and 22 are sf2ceua's own
    EXPECT_EQ(r.sOut.find(std::string(" rom ") + szName + " was not found.\n") != std::string::npos, !bOwn)
        << szName << "\n" << r.sOut;
  }
  MorvShutdown();
}

}  // namespace
