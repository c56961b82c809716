// quarnel-run as a program: options, exit status and the messages on standard error.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "app_fixture.h"

namespace {

using apptest::Result;

// Runs quarnel-run with the arguments; standard error is captured with standard output.
Result RunTool(const std::string& sArgs) { return apptest::RunCommand(std::string(QUARNEL_RUN) + " " + sArgs); }

TEST(QuarnelRun, EmptyRomFolderFailsWithTheRomCheckMessages) {
  apptest::ScratchDir dir;
  apptest::fs::create_directory("empty");
  const Result r = RunTool("--game ffight --rompath empty");
  EXPECT_EQ(r.nStatus, 1);
  EXPECT_EQ(r.sOut,
            "error: Couldn't open empty/ffight.zip\n"
            "error: There was an error starting 'Final Fight (World)'.\n");
}

TEST(QuarnelRun, BadCommandLines) {
  struct Case { const char* szArgs; const char* szMessage; };
  const Case cases[] = {
      {"", "error: --game is required\n"},
      {"--game nosuch", "error: unknown game 'nosuch'\n"},
      {"--game ffight --frames x", "error: bad option '--frames'\n"},
      {"--game ffight --bpp 5", "error: bad option '--bpp'\n"},
      {"--game ffight --input 3:", "error: bad --input '3:' (FROM[-TO]:LABEL[=VALUE])\n"},
      {"--game ffight --input 5-2:Reset", "error: bad --input '5-2:Reset' (FROM[-TO]:LABEL[=VALUE])\n"},
      {"--game ffight --input '0:P1 Kick'", "error: game ffight has no input 'P1 Kick'\n"},
      {"--game ffight --wobble", "error: bad option '--wobble'\n"},
  };
  for (const Case& c : cases) {
    const Result r = RunTool(c.szArgs);
    EXPECT_EQ(r.nStatus, 1) << c.szArgs;
    const std::string sTail = r.sOut.substr(r.sOut.rfind("error: "));
    EXPECT_EQ(sTail, c.szMessage) << c.szArgs;
  }
}

TEST(QuarnelRun, InputLabelsIgnoreCase) {
  apptest::ScratchDir dir;
  // The label is known, so the run gets as far as the ROM check.
  const Result r = RunTool("--game sf2 --rompath . --input '0-9:p1 LOW punch' --input '2:Dip A=0x10'");
  EXPECT_EQ(r.nStatus, 1);
  EXPECT_EQ(r.sOut.rfind("error: Couldn't open ./sf2.zip\n", 0), 0u) << r.sOut;
}

}  // namespace

#ifdef QUARNEL_ROMS
// A whole run of the test cartridge in the ffight layout.
namespace {

std::vector<std::string> Lines(const std::string& s) {
  std::vector<std::string> v;
  size_t at = 0;
  for (size_t nl; (nl = s.find('\n', at)) != std::string::npos; at = nl + 1) v.push_back(s.substr(at, nl - at));
  return v;
}
std::vector<std::string> HashLines(const std::string& s) {
  std::vector<std::string> v;
  for (const std::string& l : Lines(s))
    if (l.rfind("frame ", 0) == 0) v.push_back(l);
  return v;
}

const std::string kCart = std::string("--game ffight --rompath ") + QUARNEL_ROMS + " ";

TEST(QuarnelRunCart, FilesHashesAndBench) {
  apptest::ScratchDir dir;
  apptest::fs::create_directory("pngs");
  const Result r = RunTool(kCart + "--frames 10 --hash --png last.png --png-every 4 pngs --wav s.wav 2>/dev/null");
  ASSERT_EQ(r.nStatus, 0) << r.sOut;
  const std::vector<std::string> Hash = HashLines(r.sOut);
  ASSERT_EQ(Hash.size(), 10u);
  EXPECT_EQ(Hash[9].rfind("frame 9 picture ", 0), 0u);
  EXPECT_EQ(Hash[9].size(), std::string("frame 9 picture 01234567 sound 01234567").size());
  for (const char* sz : {"pngs/frame-000000.png", "pngs/frame-000004.png", "pngs/frame-000008.png", "last.png"})
    EXPECT_EQ(apptest::ReadFile(sz).substr(1, 3), "PNG") << sz;
  EXPECT_FALSE(apptest::fs::exists("pngs/frame-000001.png"));
  EXPECT_EQ(apptest::ReadFile("s.wav").size(), 44u + 10u * 735u * 4u);  // 44100 Hz: 735 pairs a frame

  // Same game, same frames: the same hashes; the last picture is the last frame's.
  const Result again = RunTool(kCart + "--frames 10 --hash 2>/dev/null");
  EXPECT_EQ(HashLines(again.sOut), Hash);

  const Result b = RunTool(kCart + "--frames 30 --bench --png none.png 2>/dev/null");
  EXPECT_EQ(b.nStatus, 0);
  const std::vector<std::string> Out = Lines(b.sOut);
  ASSERT_FALSE(Out.empty());
  EXPECT_EQ(Out.back().rfind("frames: 30 seconds: ", 0), 0u) << Out.back();
  EXPECT_NE(Out.back().find(" fps: "), std::string::npos);
  EXPECT_FALSE(apptest::fs::exists("none.png"));  // --bench writes no files
}

TEST(QuarnelRunCart, SavedStateContinuesTheRun) {
  apptest::ScratchDir dir;
  const Result whole = RunTool(kCart + "--frames 24 --hash 2>/dev/null");
  ASSERT_EQ(RunTool(kCart + "--frames 20 --save-state s.qs 2>/dev/null").nStatus, 0);
  const Result rest = RunTool(kCart + "--frames 4 --load-state s.qs --hash 2>/dev/null");
  ASSERT_EQ(rest.nStatus, 0);
  const std::vector<std::string> A = HashLines(whole.sOut), B = HashLines(rest.sOut);
  ASSERT_EQ(A.size(), 24u);
  ASSERT_EQ(B.size(), 4u);
  // Frame numbers restart at 0; from the second frame on (the sprite buffers are
  // not in the state) the pictures and sound are those of the uninterrupted run.
  for (int k = 1; k < 4; k++) EXPECT_EQ(B[k].substr(B[k].find(" picture")), A[20 + k].substr(A[20 + k].find(" picture")));

  const Result bad = RunTool(kCart + "--frames 4 --load-state nothing.qs");
  EXPECT_EQ(bad.nStatus, 1);
  EXPECT_NE(bad.sOut.find("error: Error loading state"), std::string::npos);
}

// Every layout of the cartridge holds the table's files with the table's
// lengths and CRCs: the ROM check has nothing to say.
TEST(QuarnelRunCart, EveryLayoutPassesTheRomCheckSilently) {
  apptest::ScratchDir dir;
  for (const char* szGame : {"ffight", "sf2ce", "sf2", "ghouls", "megaman"}) {
    const Result r = RunTool(std::string("--game ") + szGame + " --rompath " + QUARNEL_ROMS + " --frames 1 --rate 0");
    EXPECT_EQ(r.nStatus, 0) << szGame;
    EXPECT_EQ(r.sOut, "") << szGame;
  }
}

TEST(QuarnelRunCart, InputsReachTheGame) {
  apptest::ScratchDir dir;
  // Holding P1 Right changes the picture from the frames without it.
  const Result idle = RunTool(kCart + "--frames 40 --hash 2>/dev/null");
  const Result right = RunTool(kCart + "--frames 40 --hash --input '10-39:P1 RIGHT' 2>/dev/null");
  const std::vector<std::string> A = HashLines(idle.sOut), B = HashLines(right.sOut);
  ASSERT_EQ(A.size(), 40u);
  ASSERT_EQ(B.size(), 40u);
  EXPECT_EQ(A[9], B[9]);
  EXPECT_NE(A[39], B[39]);
}

}  // namespace
#endif
