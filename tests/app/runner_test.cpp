// quarnel-run as a program: options, exit status and the messages on standard error.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "app_fixture.h"

namespace {

struct Result {
  int nStatus;
  std::string sOut;
};

// Runs quarnel-run with the arguments; standard error is captured with standard output.
Result RunTool(const std::string& sArgs) {
  const std::string sCmd = std::string(QUARNEL_RUN) + " " + sArgs + " 2>&1";
  FILE* p = popen(sCmd.c_str(), "r");
  Result r{-1, ""};
  if (!p) return r;
  char buf[512];
  size_t n;
  while ((n = std::fread(buf, 1, sizeof buf, p)) > 0) r.sOut.append(buf, n);
  const int s = pclose(p);
  r.nStatus = WIFEXITED(s) ? WEXITSTATUS(s) : -1;
  return r;
}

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
