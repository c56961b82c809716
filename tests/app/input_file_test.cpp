// The input lines inside the per-game file, with a real driver's input list.
#include <gtest/gtest.h>

#include <string>

#include "app_fixture.h"
#include "common/config.h"
#include "fake_host.h"
#include "input.h"

namespace {

using apptest::ReadFile;
using apptest::WriteFile;

// The fixture joins two halves: the per-game config code calls AppInputFileLine and
// AppInputFileWrite, and SetUp points both at the binding code. The tests then see a real driver's
// inputs through pInputBinding and their text in cfg/ffight.ini.
struct InputFile : ::testing::Test {
  apptest::ScratchDir dir;
  void SetUp() override {
    MorvStartup();
    AppVersionInit();
    nMorvDrvActive = 1;  // ffight
    // The index is only a place in the driver list, so a reordered list stops here instead of
    // failing later on another game's labels and defaults.
    ASSERT_STREQ(MorvDrvText(0), "ffight");
    AppInputFileLine = InputFileLine;
    AppInputFileWrite = InputFileWrite;
    FakeOpen(1);
  }
  void TearDown() override {
    InputBindingsFree();
    DinpExit();
    AppInputFileLine = nullptr;
    AppInputFileWrite = nullptr;
    nMorvDrvActive = ~0u;
    MorvShutdown();
  }
  // Input i of the driver belongs to pInputBinding[i], so the label is looked up in the driver's
  // descriptions, case included. A miss records a failure and hands back the first binding, which
  // lets the caller still dereference the result.
  static InputBinding* Find(const char* szLabel) {
    for (u32 i = 0; i < nInputCount; i++) {
      MorvInputDesc d{};
      if (InputDescInfo(&d, i) == 0 && std::string(d.szLabel) == szLabel) return &pInputBinding[i];
    }
    ADD_FAILURE() << szLabel;
    return &pInputBinding[0];
  }
  // A game start as the program makes it.
  static void Start() {
    ASSERT_EQ(InputBindingsCreate(), 0);
    // A nonzero result means that no file was read, and one is written at once. The bindings are
    // still undefined then, so a fresh file holds no defaults; the next call fills only what the
    // file left undefined.
    if (GameConfigRead()) GameConfigWrite();
    InputBindingsDefault();
  }
};

TEST_F(InputFile, FreshFileListsEveryInputUndefined) {
  Start();
  const std::string s = ReadFile("cfg/ffight.ini");
  EXPECT_EQ(s.rfind("// Quarnel v0.113 Config File for the game Final Fight (World)\n\n"
                    "input \"P1 Coin\"          undefined\n"
                    "input \"P1 Start\"         undefined\n"
                    "input \"P1 Up\"            undefined\n",
                    0),
            0u)
      << s;
  EXPECT_EQ(std::string(InputSourceText(Find("P1 Coin"))), "switch 0x06");  // defaults come after
  EXPECT_EQ(std::string(InputSourceText(Find("P2 Up"))), "switch 0x4001");
  EXPECT_EQ(std::string(InputSourceText(Find("P2 Jump"))), "switch 0x4011");
  EXPECT_EQ(std::string(InputSourceText(Find("Diagnostic"))), "switch 0x3c");
}

TEST_F(InputFile, MappingSurvivesAStopAndAStart) {
  Start();
  InputSourceParse(Find("P1 Up"), "switch 0x2c");
  // The write has to come before InputBindingsFree, because the lines are made from the live
  // bindings. After the free, only the file can bring 0x2c back.
  ASSERT_EQ(GameConfigWrite(), 0);  // the game stops
  EXPECT_NE(ReadFile("cfg/ffight.ini").find("\ninput \"P1 Up\"            switch 0x2c\n"), std::string::npos);
  InputBindingsFree();
  Start();
  EXPECT_EQ(std::string(InputSourceText(Find("P1 Up"))), "switch 0x2c");
  EXPECT_EQ(std::string(InputSourceText(Find("P1 Down"))), "switch 0xd0");
}

TEST_F(InputFile, UserLinesAreRead) {
  WriteFile("cfg/ffight.ini",
            "// by hand\n"
            "  input \"p1 attack\" switch 0x39\n"
            "input \"P1 Jump\"\tslider 0xcb 0xcd speed 0xfffff900 center 5\n"
            "# input \"P1 Coin\" switch 1\n"
            "input \"Nobody\" switch 1\n");
  Start();
  EXPECT_EQ(std::string(InputSourceText(Find("P1 Attack"))), "switch 0x39");
  // The file holds the speed as 32 bits: 0x100000000 - 0xfffff900 = 0x700, hence the minus sign.
  EXPECT_EQ(Find("P1 Jump")->nSpeed, -0x700);
  EXPECT_EQ(std::string(InputSourceText(Find("P1 Coin"))), "switch 0x06");
}

// A source out of its range is read as undefined (the default), said on
// standard error, and written back as "undefined", not as some other source.
TEST_F(InputFile, SourcesOutOfRangeReadAsUndefined) {
  // The valid line stands last, to show that reading goes on after three refusals.
  WriteFile("cfg/ffight.ini",
            "input \"P1 Up\" joyaxis 99 99\n"
            "input \"P1 Down\" switch 0x99999999999\n"
            "input \"P1 Left\" joyslider 0 0 speed 0x700 center 99999\n"
            "input \"P1 Right\" switch 0xcd\n");
  testing::internal::CaptureStderr();
  Start();
  EXPECT_EQ(testing::internal::GetCapturedStderr(),
            "quarnel: input \"P1 Up\" joyaxis 99 99: out of range, read as undefined\n"
            "quarnel: input \"P1 Down\" switch 0x99999999999: out of range, read as undefined\n"
            "quarnel: input \"P1 Left\" joyslider 0 0 speed 0x700 center 99999: out of range, read as undefined\n");
  EXPECT_EQ(std::string(InputSourceText(Find("P1 Up"))), "switch 0xc8");  // the defaults
  EXPECT_EQ(std::string(InputSourceText(Find("P1 Down"))), "switch 0xd0");
  EXPECT_EQ(std::string(InputSourceText(Find("P1 Right"))), "switch 0xcd");
  ASSERT_EQ(GameConfigWrite(), 0);
  const std::string sFile = ReadFile("cfg/ffight.ini");
  EXPECT_NE(sFile.find("input \"P1 Left\"          switch 0xcb\n"), std::string::npos) << sFile;
  EXPECT_EQ(sFile.find("99"), std::string::npos) << sFile;
}

TEST_F(InputFile, RefusedWriteKeepsTheOldFile) {
  WriteFile("cfg/ffight.ini", "input \"P1 Up\" switch 0x2c\n");
  // A nonzero result from the hook makes GameConfigWrite fail, and the file on disk must then
  // still hold its former text, not an empty or half-written one.
  AppInputFileWrite = [](FILE*) { return 1; };  // as when the bindings could not be made
  EXPECT_EQ(GameConfigWrite(), 1);
  EXPECT_EQ(ReadFile("cfg/ffight.ini"), "input \"P1 Up\" switch 0x2c\n");
}

}  // namespace
