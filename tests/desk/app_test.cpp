// The run loop's pacing, the frame step and its input hooks, the key
// commands, pausing, and a game start that fails.
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <sys/stat.h>
#include <unistd.h>
#include <zlib.h>

#include "front_fixture.h"
#include "common/state.h"

namespace {

using AppTest = FrontTest;

// Runs the timer pacer for nMs milliseconds from nFrom, one millisecond at a time.
int FramesBetween(u32 nFrom, u32 nMs) {
  fake.nTime = nFrom;
  AppPaceReset();
  int n = 0;
  for (u32 i = 1; i <= nMs; i++) n += AppFramesDue(nFrom + i);
  return n;
}

TEST_F(AppTest, TimerPacesSixtyFramesASecondWithoutDrift) {
  EXPECT_EQ(FramesBetween(5000, 1000), 60);
  EXPECT_EQ(FramesBetween(5000, 60000), 3600);
  // Across the 32-bit wrap of the millisecond clock.
  EXPECT_EQ(FramesBetween(0xFFFFFF00u, 1000), 60);
}

TEST_F(AppTest, AStallRunsAtMostTenFramesAndThenCatchesUpToNow) {
  fake.nTime = 1000;
  AppPaceReset();
  EXPECT_EQ(AppFramesToRun(AppFramesDue(2000)), 10);  // 60 due, ten run, fifty dropped
  EXPECT_LE(AppFramesDue(2001), 1);
  EXPECT_EQ(AppFramesDue(2017), 1);
}

TEST_F(AppTest, AnHourLongGapDoesNotFreezeTheClock) {
  // 600 x 3,600,000 ms overflows 32 bits; the clock must still jump to the present.
  fake.nTime = 1000;
  AppPaceReset();
  int n = AppFramesDue(1000 + 3600u * 1000);
  EXPECT_EQ(n, 216000);
  EXPECT_EQ(AppFramesToRun(n), 10);
  EXPECT_EQ(AppFramesDue(1000 + 3600u * 1000 + 17), 1);
}

TEST_F(AppTest, TurboMultipliesDueFramesUpToTheCap) {
  bTurboNow = true;
  EXPECT_EQ(AppFramesToRun(1), 6);
  EXPECT_EQ(AppFramesToRun(2), 10);
  bTurboNow = false;
  EXPECT_EQ(AppFramesToRun(2), 2);
}

TEST_F(AppTest, OnlyTheLastFrameOfAStepIsDrawnAndPolled) {
  bReadInputEveryFrame = 0;  // polls then count drawn frames only
  fake.nTime = 1000;
  AppPaceReset();
  fake.nTime = 1100;  // six frames due
  AppPace();
  EXPECT_EQ(counts.nPolls, 1);
  EXPECT_EQ(counts.nSliders, 6);  // the sliders move every frame step
  bReadInputEveryFrame = 1;
  fake.nTime = 1200;
  AppPace();
  EXPECT_EQ(counts.nPolls, 1 + 6);
}

// The timer's step sleeps until the next frame is due (at most 16 ms), so
// the loop wakes about once a frame; the device clock is looked at every 2 ms.
TEST_F(AppTest, NothingDueSleepsUntilTheNextFrame) {
  fake.nTime = 1000;
  AppPaceReset();
  AppPace();
  EXPECT_EQ(fake.nSleeps, 1);
  EXPECT_EQ(fake.nTime, 1016u);  // 16 2/3 ms to the next frame: 16, the cap
  AppPace();
  EXPECT_EQ(fake.nTime, 1017u);
  EXPECT_EQ(counts.nPolls, 0);
  AppPace();
  EXPECT_EQ(counts.nSliders, 1);  // now the frame runs
  ASSERT_EQ(DSoundInit(), 0);
  ASSERT_EQ(DSoundPlay(), 0);
  const u32 t = fake.nTime;
  AppPace();
  EXPECT_EQ(fake.nTime, t + 2);
}

TEST_F(AppTest, EveryPollStepsTheKeyCaptureAndEveryThirdRefreshesTheList) {
  for (int i = 0; i < 9; i++) AppRunFrame(true, true);
  EXPECT_EQ(counts.nPolls, 9);
  EXPECT_EQ(counts.nCaptureSteps, 9);
  EXPECT_EQ(counts.nListSettings, 3);
}

TEST_F(AppTest, PausedStepsPollOnlyUntilAltO) {
  fake.nTime = 1000;
  AppPaceReset();
  AppKeyCommand('P');
  ASSERT_TRUE(bPaused);
  fake.nTime = 1100;
  AppPace();  // six frames due, none emulated: one poll
  EXPECT_EQ(counts.nPolls, 1);
  AppKeyCommand('O');
  fake.nTime = 1200;
  AppPace();  // exactly one frame
  EXPECT_EQ(counts.nPolls, 2);
  EXPECT_FALSE(bStepFrame);
  EXPECT_TRUE(bPaused);
}

TEST_F(AppTest, AltKeyCommands) {
  // Alt+L cycles sprites only, each scroll layer, then everything.
  nMorvLayerMask = 0xFF;
  std::vector<int> masks;
  for (int i = 0; i < 5; i++) {
    AppKeyCommand('L');
    masks.push_back(nMorvLayerMask);
  }
  EXPECT_EQ(masks, (std::vector<int>{1, 2, 4, 8, 0xFF}));
  AppKeyCommand('I');
  EXPECT_TRUE(bTurbo);
  AppKeyCommand('I');
  EXPECT_FALSE(bTurbo);
  AppKeyCommand(PK_RETURN);
  EXPECT_TRUE(bFullScreen);
  ASSERT_EQ(fake.queue.size(), 1u);
  EXPECT_EQ(fake.queue[0].nKind, MSG_APP);
}

TEST_F(AppTest, PausedSoundIsSilenceAndNoFrameRuns) {
  ASSERT_EQ(DSoundInit(), 0);
  ASSERT_EQ(DSoundPlay(), 0);
  pDSoundNextSound[0] = 1234;
  bPaused = true;
  fake.nAudioPos = 2 * 368 * 4;  // two segments free
  AppPace();
  EXPECT_EQ(fake.writes.size(), 2u);
  EXPECT_EQ(pDSoundNextSound[0], 0);
  EXPECT_EQ(counts.nPolls, 1);
  EXPECT_EQ(counts.nSliders, 1);
  EXPECT_EQ(pMorvSampleOut, nullptr);
  AppKeyCommand('O');  // one frame, silent; the free segment gets silence
  fake.nAudioPos = 3 * 368 * 4;
  AppPace();
  EXPECT_EQ(fake.writes.size(), 3u);
  EXPECT_FALSE(bStepFrame);
}

// Under a device that does not keep time the timer paces, and each frame's
// samples still go to the device.
TEST_F(AppTest, ATimeLessDeviceIsFedOneSegmentPerTimedFrame) {
  fake.bAudioRealTime = false;
  ASSERT_EQ(DSoundInit(), 0);
  ASSERT_EQ(DSoundPlay(), 0);
  fake.nTime = 1000;
  AppPaceReset();
  fake.nAudioPos = 5 * 368 * 4;  // the device ran ahead: no frames come of it
  AppPace();
  EXPECT_EQ(counts.nSliders, 0);
  fake.nTime = 1050;  // three frames due by the clock
  AppPace();
  EXPECT_EQ(counts.nSliders, 3);
  EXPECT_EQ(fake.writes.size(), 3u);
}

TEST_F(AppTest, AGameWithoutRomsFailsWithMessagesAndCanBeStoppedAgain) {
  std::snprintf(szAppRomPath, sizeof szAppRomPath, "/nonexistent-quarnel/");
  PlatWindowCreate(false, ScrnProc);
  EXPECT_EQ(AppStartGame(1), 1);
  EXPECT_FALSE(bGameRunning);
  EXPECT_EQ(nMorvDrvActive, 1u);
  EXPECT_EQ(fake.sTitle, "QMX CPS-1");
  ASSERT_FALSE(fake.boxes.empty());
  EXPECT_EQ(fake.boxes.back().caption, "Quarnel Error");
  EXPECT_EQ(fake.boxes.back().text, "There was an error starting 'Final Fight (World)'.\n");
  EXPECT_EQ(fake.boxes.back().flags & 0xF0, MB_ICONERROR);
  AppStopGame();  // stops the failed driver once more, harmlessly
  EXPECT_EQ(nMorvDrvActive, ~0u);
  EXPECT_EQ(AppStartGame(99), 1);  // outside the table: nothing to start or name
  EXPECT_EQ(nMorvDrvActive, ~0u);
}

TEST_F(AppTest, WorkingFolderComesFromAQuotedProgramPath) {
  char szWas[4096];
  ASSERT_NE(getcwd(szWas, sizeof szWas), nullptr);
  EXPECT_EQ(AppSetWorkingDir("/usr/bin/quarnel --game ffight"), 1);  // not quoted: left alone
  EXPECT_EQ(AppSetWorkingDir("\"quarnel\" x"), 1);                   // no folder in it
  char szNow[4096];
  ASSERT_NE(getcwd(szNow, sizeof szNow), nullptr);
  EXPECT_STREQ(szNow, szWas);
  EXPECT_EQ(AppSetWorkingDir("\"/tmp/quarnel\" --game ffight"), 0);
  ASSERT_NE(getcwd(szNow, sizeof szNow), nullptr);
  EXPECT_STREQ(szNow, "/tmp");
  ASSERT_EQ(chdir(szWas), 0);
}

// A bad command line is refused before anything starts: no folder changes,
// no window; the message names what was not understood.
TEST_F(AppTest, BadCommandLinesAreRefusedBeforeStarting) {
  struct Case { std::vector<std::string> args; const char* szMessage; };
  const Case cases[] = {
      {{"--wobble"}, "quarnel: unknown option '--wobble'\n"},
      {{"--game", "ffight", "stray"}, "quarnel: unknown option 'stray'\n"},
      {{"-x"}, "quarnel: unknown option '-x'\n"},
      {{"--rompath"}, "quarnel: unknown option '--rompath'\n"},  // its folder is missing
  };
  char szWas[4096];
  ASSERT_NE(getcwd(szWas, sizeof szWas), nullptr);
  for (const Case& c : cases) {
    std::vector<char*> argv = {const_cast<char*>("\"/tmp/quarnel\"")};
    std::vector<std::string> args = c.args;
    for (std::string& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    testing::internal::CaptureStderr();
    testing::internal::CaptureStdout();
    EXPECT_EQ(AppEntry(static_cast<int>(argv.size() - 1), argv.data()), 1);
    const std::string sOut = testing::internal::GetCapturedStdout();
    EXPECT_EQ(testing::internal::GetCapturedStderr(), c.szMessage);
    EXPECT_EQ(sOut.rfind("Usage: quarnel [--rompath DIR] [--game SHORTNAME] [--folder DIR]\n", 0), 0u);
  }
  char szNow[4096];
  ASSERT_NE(getcwd(szNow, sizeof szNow), nullptr);
  EXPECT_STREQ(szNow, szWas);
  EXPECT_TRUE(fake.boxes.empty());
}

// Started through a path, the program works in that path's folder; started by
// its name alone (found on the PATH), in the working folder.
TEST_F(AppTest, ProgramStartedThroughAPathWorksInItsOwnFolder) {
  char szWas[4096];
  ASSERT_NE(getcwd(szWas, sizeof szWas), nullptr);
  const std::filesystem::path dir = std::filesystem::temp_directory_path() / "quarnel-folder-rule";
  std::filesystem::create_directories(dir / "bin");
  const std::string sBin = (dir / "bin" / "quarnel").string();
  struct Case {
    std::vector<std::string> argv;
    const char* szCommandLine;  // nullptr: not checked (a path of this machine)
    std::string sFolder;        // where the program then works, started in dir
  } cases[] = {
      {{"quarnel", "--game", "ffight"}, "quarnel --game ffight", dir.string()},
      {{sBin, "--game", "ffight"}, nullptr, (dir / "bin").string()},
      {{"bin/quarnel"}, "\"bin/quarnel\"", (dir / "bin").string()},
      {{"./quarnel"}, "\"./quarnel\"", dir.string()},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.argv[0]);
    ASSERT_EQ(chdir(dir.c_str()), 0);
    std::vector<char*> argv;
    for (const std::string& a : c.argv) argv.push_back(const_cast<char*>(a.c_str()));
    std::string sCmd = AppCommandLine(int(argv.size()), argv.data());
    if (c.szCommandLine) {
      EXPECT_EQ(sCmd, c.szCommandLine);
    }
    AppSetWorkingDir(sCmd.c_str());
    char szNow[4096];
    ASSERT_NE(getcwd(szNow, sizeof szNow), nullptr);
    EXPECT_EQ(std::filesystem::path(szNow), std::filesystem::path(c.sFolder));
  }
  ASSERT_EQ(chdir(szWas), 0);
  std::filesystem::remove_all(dir);
}

// --folder: the folder is made (with those above it) and the program works
// there; one that cannot be made is reported with its absolute path and the
// reason, and nothing is made where the program was started.
TEST_F(AppTest, AFolderOfItsOwnIsMadeOrItsFailureReported) {
  const std::filesystem::path was = std::filesystem::current_path();
  const std::filesystem::path dir = std::filesystem::temp_directory_path() / ("quarnel-own" + std::to_string(getpid()));
  std::filesystem::create_directories(dir);
  std::ofstream(dir / "file") << "in the way";
  struct Case {
    std::string sFolder;  // as given, from dir
    std::string sReport;  // "" when the folder is used
    std::filesystem::path works;
  } cases[] = {
      {"data/share/quarnel", "", dir / "data/share/quarnel"},
      {(dir / "abs").string(), "", dir / "abs"},
      {"data/share/quarnel", "", dir / "data/share/quarnel"},  // already there
      {"file/quarnel", (dir / "file/quarnel").string() + ": Not a directory\n", dir},
      {"file", (dir / "file").string() + ": Not a directory\n", dir},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.sFolder);
    std::filesystem::current_path(dir);
    EXPECT_EQ(AppFolderEnter(c.sFolder.c_str()), c.sReport);
    EXPECT_EQ(std::filesystem::current_path(), c.works);
  }
  // In the folder, roms/, cfg/ and state/ are made; a file where one belongs is named.
  std::filesystem::current_path(dir / "abs");
  EXPECT_EQ(AppFoldersMake(), "");
  for (const char* sz : {"roms", "cfg", "state"}) EXPECT_TRUE(std::filesystem::is_directory(sz)) << sz;
  std::filesystem::remove("state");
  std::ofstream("state") << "in the way";
  EXPECT_EQ(AppFoldersMake(), (dir / "abs/state").string() + ": Not a directory\n");
  std::filesystem::current_path(was);
  std::filesystem::remove_all(dir);
}

// A ROM folder that is not there is refused, named absolutely, and the
// setting keeps its value; one that is there is kept with its final "/".
TEST_F(AppTest, AMissingRomFolderIsRefusedAndNotKept) {
  const std::filesystem::path was = std::filesystem::current_path();
  const std::filesystem::path dir = std::filesystem::temp_directory_path() / ("quarnel-roms" + std::to_string(getpid()));
  std::filesystem::create_directories(dir / "zips");
  std::ofstream(dir / "file") << "not a folder";
  std::filesystem::current_path(dir);
  const std::string sFits = "zips/" + std::string(249, 'f'), sFitsSet = sFits + "/",
                    sLong = "zips/" + std::string(250, 'l');
  std::filesystem::create_directories(dir / sFits);
  std::filesystem::create_directories(dir / sLong);
  struct Case {
    const char* szFolder;
    std::string sRefusal;
    const char* szSetting;  // szAppRomPath afterwards
  } cases[] = {
      {"zips", "", "zips/"},
      {"zips/", "", "zips/"},
      {"", "", ""},
      {"gone/", "The ROM folder " + (dir / "gone").string() + " does not exist", "roms/"},
      {"./zips/../gone", "The ROM folder " + (dir / "zips/../gone").string() + " does not exist", "roms/"},
      {"file", "The ROM folder " + (dir / "file").string() + " does not exist", "roms/"},
      // The setting holds 254 characters and the "/": a longer name is not cut.
      {sFits.c_str(), "", sFitsSet.c_str()},
      {sLong.c_str(), "The ROM folder " + (dir / sLong).string() + " has a name longer than 254 characters", "roms/"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.szFolder);
    std::snprintf(szAppRomPath, sizeof szAppRomPath, "roms/");
    fake.boxes.clear();
    EXPECT_EQ(AppRomFolderRefusal(c.szFolder), c.sRefusal);
    EXPECT_EQ(AppRomFolderSet(c.szFolder), c.sRefusal.empty() ? 0 : 1);
    EXPECT_STREQ(szAppRomPath, c.szSetting);
    ASSERT_EQ(fake.boxes.size(), c.sRefusal.empty() ? 0u : 1u);
    if (!c.sRefusal.empty()) {
      EXPECT_EQ(fake.boxes[0].text, c.sRefusal);
    }
  }
  std::filesystem::current_path(was);
  std::filesystem::remove_all(dir);
}

}  // namespace

namespace {

// The demo cartridge started for real: title, window size, picture format,
// drawn frames reaching the window and sound frames reaching the pending buffer.
class DemoGameTest : public FrontTest {
 protected:
  std::filesystem::path dir, was;
  void SetUp() override {
    FrontTest::SetUp();
    was = std::filesystem::current_path();
    dir = std::filesystem::temp_directory_path() / ("qdemo" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir / "cfg");
    std::filesystem::current_path(dir);
  }
  void TearDown() override {
    AppStopGame();
    FrontTest::TearDown();
    std::filesystem::current_path(was);
    std::filesystem::remove_all(dir);
  }
};

TEST_F(DemoGameTest, StartsDrawsAndSoundsThroughTheFrontEnd) {
  if (!std::filesystem::exists(QUARNEL_ROMS "ffight.zip")) GTEST_SKIP() << "no demo cartridge at " QUARNEL_ROMS;
  std::snprintf(szAppRomPath, sizeof szAppRomPath, "%s", QUARNEL_ROMS);
  ASSERT_EQ(ScrnInit(), 0);
  ASSERT_EQ(DSoundInit(), 0);
  nMorvSampleRate = nDSoundSamRate;
  nMorvSamplesPerFrame = nDSoundSegLen;
  ASSERT_EQ(AppStartGame(1), 0);
  EXPECT_TRUE(bGameRunning);
  EXPECT_EQ(fake.sTitle, "Final Fight (World) - QMX CPS-1");
  EXPECT_EQ(fake.moved.right - fake.moved.left, 768 + 8);  // 384 at zoom 2 and the frame
  EXPECT_EQ(nMorvPictureBpp, 4);
  EXPECT_EQ(nMorvLayerMask, 0xFF);

  int nBlits = fake.nBlits;
  for (int i = 0; i < 30; i++) AppRunFrame(true, false);
  EXPECT_EQ(fake.nBlits, nBlits + 30);
  EXPECT_EQ(pMorvPicture, nullptr);  // lent only while a frame draws
  bool bLit = false;
  for (u8 b : fake.surfaces[0]->mem) bLit |= b != 0;
  EXPECT_TRUE(bLit);

  // Sounding frames render into the pending segment, which then goes out.
  ASSERT_EQ(DSoundPlay(), 0);
  bool bSound = false;
  for (int i = 0; i < 120 && !bSound; i++) {
    fake.nAudioPos = u32(i % 6) * 368 * 4;  // the device plays on, so there is room
    AppRunFrame(false, false, true);
    for (int k = 0; k < nDSoundSegLen * 2; k++) bSound |= pDSoundNextSound[k] != 0;
  }
  EXPECT_FALSE(fake.writes.empty());
  EXPECT_TRUE(bSound);
  EXPECT_EQ(pMorvSampleOut, nullptr);

  AppStopGame();
  EXPECT_FALSE(bGameRunning);
  EXPECT_EQ(nMorvDrvActive, ~0u);
  EXPECT_EQ(pDtoImage, nullptr);
  EXPECT_TRUE(std::filesystem::exists("cfg/ffight.ini"));
}

// Settings and controls that cannot be written are said: a line on standard
// error each time, and one box per file (the settings' at the end, while the
// window is still there).
TEST_F(DemoGameTest, FilesThatCannotBeWrittenAreSaid) {
  if (!std::filesystem::exists(QUARNEL_ROMS "ffight.zip")) GTEST_SKIP() << "no demo cartridge at " QUARNEL_ROMS;
  std::filesystem::create_directories("cfg/quarnel.ini");
  std::filesystem::create_directories("cfg/ffight.ini");
  std::string sRoms = QUARNEL_ROMS;
  std::vector<char*> argv = {const_cast<char*>("quarnel"), const_cast<char*>("--rompath"), sRoms.data(),
                             const_cast<char*>("--game"), const_cast<char*>("ffight"), nullptr};
  PlatPostQuit();  // the user quits at once
  testing::internal::CaptureStderr();
  EXPECT_EQ(AppEntry(static_cast<int>(argv.size() - 1), argv.data()), 0);
  EXPECT_EQ(testing::internal::GetCapturedStderr(),
            "quarnel: the settings were not saved: cfg/quarnel.ini: Is a directory\n"
            "quarnel: the controls of ffight were not saved: cfg/ffight.ini: Is a directory\n"
            "quarnel: the controls of ffight were not saved: cfg/ffight.ini: Is a directory\n"
            "quarnel: the settings were not saved: cfg/quarnel.ini: Is a directory\n");
  ASSERT_EQ(fake.boxes.size(), 2u);
  EXPECT_EQ(fake.boxes[0].text, "The controls of ffight were not saved.\ncfg/ffight.ini: Is a directory");
  EXPECT_EQ(fake.boxes[1].text, "The settings were not saved.\ncfg/quarnel.ini: Is a directory");
  EXPECT_EQ(fake.boxes[1].caption, "Quarnel Warning");
}

// A box is a modal loop in the main window: the game goes on drawing frames
// under it until the user answers, and the answer comes back to the caller.
TEST_F(DemoGameTest, TheGameRunsOnWhileABoxWaitsForEnter) {
  if (!std::filesystem::exists(QUARNEL_ROMS "ffight.zip")) GTEST_SKIP() << "no demo cartridge at " QUARNEL_ROMS;
  std::snprintf(szAppRomPath, sizeof szAppRomPath, "%s", QUARNEL_ROMS);
  ASSERT_EQ(ScrnInit(), 0);
  ASSERT_EQ(AppStartGame(1), 0);
  fake.bOwnBoxes = true;
  fake.userKeys = {{PK_RETURN, false}};
  fake.nPeeksPerKey = 300;  // 2 ms each when nothing is due: about 36 frames
  int nBlits = fake.nBlits;
  AppMessageBox("Error saving state", true);
  EXPECT_TRUE(fake.userKeys.empty());
  EXPECT_GE(fake.nBlits - nBlits, 20);
  EXPECT_TRUE(PlatDialogList().size() == 1 && PlatDialogList()[0] == pPanel);  // the box is gone
  EXPECT_TRUE(bGameRunning);
}

}  // namespace

namespace {

// The panel's state "Load" goes through the state reader's checks, and the
// box says which file was refused and why.
std::string sPicked;
int PickFile(const PlatMsg& m) {
  if (m.nKind != MSG_ENTERIDLE) return 0;
  PlatDialog* d = PlatDialogList().back();
  PlatDlgSetText(d, 3002, sPicked.c_str());
  PlatPost(PlatDialogMessage(d, DLG_COMMAND, ID_OK, BN_CLICKED));
  return 0;
}

TEST_F(DemoGameTest, StateLoadDialogShowsWhyAFileIsRefused) {
  if (!std::filesystem::exists(QUARNEL_ROMS "ffight.zip")) GTEST_SKIP() << "no demo cartridge at " QUARNEL_ROMS;
  std::snprintf(szAppRomPath, sizeof szAppRomPath, "%s", QUARNEL_ROMS);
  std::filesystem::create_directories("state");
  ASSERT_EQ(ScrnInit(), 0);
  ASSERT_EQ(AppStartGame(1), 0);
  for (int i = 0; i < 5; i++) AppRunFrame(false, false);
  ASSERT_EQ(StateFileWrite("state/good.qs", true), 0);
  std::ofstream("state/long.qs", std::ios::binary)
      << std::ifstream("state/good.qs", std::ios::binary).rdbuf() << std::string(16, '\0');
  ASSERT_EQ(mkfifo("state/fifo.qs", 0600), 0);
  struct Case { const char* szPick; const char* szBox; };
  const Case cases[] = {
      {"long", "Error loading state\nstate/long.qs: its data is damaged or incomplete"},
      {"fifo", "Error loading state\nstate/fifo.qs: not a regular file"},
      {"good", nullptr},
  };
  for (const Case& c : cases) {
    fake.boxes.clear();
    sPicked = c.szPick;
    fake.pProc = PickFile;
    const int r = StateDialogLoad();
    fake.pProc = ScrnProc;
    if (!c.szBox) {
      EXPECT_EQ(r, 0);
      EXPECT_TRUE(fake.boxes.empty());
      continue;
    }
    EXPECT_EQ(r, 1) << c.szPick;
    ASSERT_EQ(fake.boxes.size(), 1u) << c.szPick;
    EXPECT_EQ(fake.boxes[0].text, c.szBox);
    EXPECT_EQ(fake.boxes[0].caption, "Quarnel Error");
  }
}


// A failed save says the file and the system's reason; a FIFO put where the
// state goes is not replaced by a file (after "replace?").
TEST_F(DemoGameTest, StateSaveDialogShowsWhyAWriteFailed) {
  if (!std::filesystem::exists(QUARNEL_ROMS "ffight.zip")) GTEST_SKIP() << "no demo cartridge at " QUARNEL_ROMS;
  std::snprintf(szAppRomPath, sizeof szAppRomPath, "%s", QUARNEL_ROMS);
  std::filesystem::create_directories("state/dir.qs");
  ASSERT_EQ(mkfifo("state/fifo.qs", 0600), 0);
  ASSERT_EQ(ScrnInit(), 0);
  ASSERT_EQ(AppStartGame(1), 0);
  struct Case { const char* szPick; const char* szBox; };
  const Case cases[] = {
      {"fifo", "Error saving state\nstate/fifo.qs: No such device or address"},
      {"dir", "Error saving state\nstate/dir.qs: Is a directory"},
      {"good", nullptr},
  };
  fake.nBoxAnswer = ID_YES;  // "replace?"
  for (const Case& c : cases) {
    fake.boxes.clear();
    sPicked = c.szPick;
    fake.pProc = PickFile;
    const int r = StateDialogSave();
    fake.pProc = ScrnProc;
    EXPECT_EQ(r, c.szBox ? 1 : 0) << c.szPick;
    if (!c.szBox) {
      EXPECT_TRUE(fake.boxes.empty());  // a new file: no question, no error
      continue;
    }
    ASSERT_EQ(fake.boxes.size(), 2u) << c.szPick;  // "replace?", then the error
    EXPECT_EQ(fake.boxes.back().text, c.szBox);
    EXPECT_EQ(fake.boxes.back().caption, "Quarnel Warning");
  }
  EXPECT_EQ(std::filesystem::status("state/fifo.qs").type(), std::filesystem::file_type::fifo);
  EXPECT_TRUE(std::filesystem::is_regular_file("state/good.qs"));
}
}  // namespace

namespace {

// The automatic state is read like any state: a FIFO in its place is not
// waited on, and the game's stop does not put a file in its place either
// (nobody reads the FIFO: the save fails, silently); in a regular file's
// place it writes a state file.
TEST_F(DemoGameTest, AutomaticStateReadsOnlyARegularFile) {
  if (!std::filesystem::exists(QUARNEL_ROMS "ffight.zip")) GTEST_SKIP() << "no demo cartridge at " QUARNEL_ROMS;
  std::snprintf(szAppRomPath, sizeof szAppRomPath, "%s", QUARNEL_ROMS);
  ASSERT_EQ(mkfifo("cfg/ffight.qs", 0600), 0);
  bDrvSaveAll = 1;
  ASSERT_EQ(ScrnInit(), 0);
  EXPECT_EQ(AppStartGame(1), 0);
  EXPECT_TRUE(fake.boxes.empty());  // failed automatic loads are silent
  AppStopGame();
  EXPECT_TRUE(fake.boxes.empty());  // and so are failed automatic saves
  EXPECT_EQ(std::filesystem::status("cfg/ffight.qs").type(), std::filesystem::file_type::fifo);
  std::filesystem::remove("cfg/ffight.qs");
  std::ofstream("cfg/ffight.qs") << "not a state";
  EXPECT_EQ(AppStartGame(1), 0);
  AppStopGame();
  bDrvSaveAll = 0;
  ASSERT_TRUE(std::filesystem::is_regular_file("cfg/ffight.qs"));
  char szMagic[5] = {};
  std::ifstream("cfg/ffight.qs", std::ios::binary).read(szMagic, 4);
  EXPECT_STREQ(szMagic, "qs  ");
}

}  // namespace

namespace {

// ---- Run-ahead, quick saves and notices on the demo cartridge

// The frames of one run: the picture and the pending sound after each.
struct FrameRun {
  std::vector<u32> pictures, sounds;
};

// The game byte of "P1 Up", pressed from the nPressFrom-th poll on.
u8* pPressByte = nullptr;
int nPressFrom = 1 << 30, nPollsSeen = 0;
int PressPoll() {
  if (pPressByte) *pPressByte = nPollsSeen >= nPressFrom ? 1 : 0;
  ++nPollsSeen;
  return 0;
}

class DemoRunTest : public DemoGameTest {
 protected:
  // Starts the demo afresh (no automatic state) and draws n frames with sound.
  FrameRun Frames(int n, int nAhead, int nPress) {
    std::filesystem::remove("cfg/ffight.qs");
    nAppRunAhead = 0;
    EXPECT_EQ(AppStartGame(1), 0);
    pPressByte = nullptr;
    for (u32 i = 0; i < 200; i++) {
      MorvInputDesc d{};
      if (MorvDrvInputInfo(&d, i)) break;
      if (d.szLabel && std::string(d.szLabel) == "P1 Up") pPressByte = d.pByte;
    }
    EXPECT_NE(pPressByte, nullptr);
    nPressFrom = nPress;
    nPollsSeen = 0;
    AppInputPoll = PressPoll;
    nAppRunAhead = nAhead;
    FrameRun r;
    for (int i = 0; i < n; i++) {
      AppRunFrame(true, false, true);
      const auto& mem = fake.surfaces.back()->mem;
      r.pictures.push_back(u32(crc32(0, mem.data(), uInt(mem.size()))));
      r.sounds.push_back(u32(crc32(0, reinterpret_cast<const Bytef*>(pDSoundNextSound), uInt(nDSoundSegLen * 4))));
    }
    AppStopGame();
    nAppRunAhead = 0;
    return r;
  }
  void SetUp() override {
    DemoGameTest::SetUp();
    if (!std::filesystem::exists(QUARNEL_ROMS "ffight.zip")) GTEST_SKIP() << "no demo cartridge at " QUARNEL_ROMS;
    std::snprintf(szAppRomPath, sizeof szAppRomPath, "%s", QUARNEL_ROMS);
    ASSERT_EQ(ScrnInit(), 0);
    ASSERT_EQ(DSoundInit(), 0);
    nMorvSampleRate = nDSoundSamRate;
    nMorvSamplesPerFrame = nDSoundSegLen;
    ASSERT_EQ(DSoundPlay(), 0);
  }
};

// With run-ahead N the picture drawn for a frame is the one N frames later
// without it, so a key press shows N frames sooner; the sound is that of the
// frames kept, the same as without run-ahead.
TEST_F(DemoRunTest, RunAheadShowsTheFramesAheadAndKeepsTheSound) {
  constexpr int kFrames = 90, kPress = 40;
  const FrameRun plain = Frames(kFrames, 0, kPress);
  const FrameRun still = Frames(kFrames, 0, 1 << 30);
  ASSERT_NE(plain.pictures.back(), still.pictures.back()) << "the key changes nothing on screen";
  for (int nAhead : {1, 2}) {
    SCOPED_TRACE(nAhead);
    const FrameRun ahead = Frames(kFrames, nAhead, kPress);
    EXPECT_EQ(ahead.sounds, plain.sounds);
    int nSame = 0;
    for (int k = 0; k + nAhead < kFrames; k++) {
      // The frames ahead of the press run without it: those pictures are the still run's.
      const bool bBeforePress = k < kPress && k + nAhead >= kPress;
      const u32 want = bBeforePress ? still.pictures[k + nAhead] : plain.pictures[k + nAhead];
      EXPECT_EQ(ahead.pictures[k], want) << "frame " << k;
      nSame += ahead.pictures[k] == plain.pictures[k];
    }
    EXPECT_LT(nSame, kFrames - nAhead) << "the pictures ahead are the frames' own";
  }
}

TEST_F(DemoRunTest, QuickSaveSlotsAndTheirNotices) {
  std::filesystem::create_directories("state");
  ASSERT_EQ(AppStartGame(1), 0);
  for (int i = 0; i < 5; i++) AppRunFrame(false, false);
  nStateSlot = 1;
  EXPECT_EQ(AppStateKey(PK_F1 + 4), 0);  // F5
  EXPECT_TRUE(std::filesystem::is_regular_file("state/ffight-1.qs"));
  EXPECT_EQ(fake.sNotice, "State saved: state/ffight-1.qs");
  AppStateKey(PK_F1 + 5);  // F6
  EXPECT_EQ(nStateSlot, 2);
  EXPECT_EQ(fake.sNotice, "State slot 2");
  EXPECT_EQ(AppStateKey(PK_F1 + 6), 0);  // F7: nothing in slot 2
  EXPECT_EQ(fake.sNotice.rfind("Error loading state: state/ffight-2.qs: ", 0), 0u) << fake.sNotice;
  for (int i = 0; i < 8; i++) AppStateKey(PK_F1 + 5);
  EXPECT_EQ(nStateSlot, 1);  // nine slots round
  EXPECT_EQ(AppStateKey(PK_F1 + 6), 0);
  EXPECT_EQ(fake.sNotice, "State loaded: state/ffight-1.qs");
  EXPECT_EQ(AppStateKey('A'), 1);
  // The keys come from the main window only, not through Alt.
  PlatMsg m;
  m.nKind = MSG_KEYDOWN;
  m.nKey = PK_F1 + 5;
  bool bQuit = false;
  fake.bMainActive = false;
  AppHandleMessage(m, &bQuit);
  EXPECT_EQ(nStateSlot, 1);
  fake.bMainActive = true;
  AppHandleMessage(m, &bQuit);
  EXPECT_EQ(nStateSlot, 2);
  nStateSlot = 1;
}

}  // namespace

TEST_F(AppTest, NoticesLastTwoSecondsAndPausedStays) {
  fake.nTime = 1000;
  AppPaceReset();
  AppKeyCommand('I');
  EXPECT_EQ(fake.sNotice, "Fast forward on");
  fake.nTime = 2900;
  AppPace();
  EXPECT_EQ(fake.sNotice, "Fast forward on");
  fake.nTime = 3000;
  AppPace();
  EXPECT_EQ(fake.sNotice, "");
  AppKeyCommand('I');
  AppKeyCommand('P');
  EXPECT_EQ(fake.sNotice, "Paused");
  fake.nTime = 9000;
  AppPace();
  EXPECT_EQ(fake.sNotice, "Paused");  // as long as the game is paused
  AppKeyCommand('P');
  EXPECT_EQ(fake.sNotice, "");
  // Alt+R: run-ahead off, 1, 2, off.
  std::vector<std::string> said;
  for (int i = 0; i < 3; i++) {
    AppKeyCommand('R');
    said.push_back(fake.sNotice);
  }
  EXPECT_EQ(said, (std::vector<std::string>{"Run-ahead: 1 frame", "Run-ahead: 2 frames", "Run-ahead off"}));
  EXPECT_EQ(nAppRunAhead, 0);
  // A notice shows at once, also while no frame is drawn.
  EXPECT_GT(fake.nInvalidated, 0);
}

TEST_F(AppTest, AMissingSoundDeviceIsSaidOnceAndTheClockPaces) {
  struct Case { bool bFails, bSilent; int nSegCount; bool bSaid; };
  const Case cases[] = {
      {false, true, 6, true},    // SDL's silent stand-in plays
      {true, false, 6, true},    // no device at all
      {false, false, 6, false},  // a device
      {true, false, 0, false},   // sound turned off
  };
  for (const Case& c : cases) {
    fake.bAudioFails = c.bFails;
    fake.bAudioSilent = c.bSilent;
    nDSoundSegCount = c.nSegCount;
    fake.notices.clear();
    bAppSaidNoSound = false;
    testing::internal::CaptureStderr();
    ASSERT_EQ(AppInit(), 0);
    AppExit();
    ASSERT_EQ(AppInit(), 0);  // made again (full screen): not said again
    const std::string sErr = testing::internal::GetCapturedStderr();
    AppExit();
    const std::vector<std::string> want = c.bSaid ? std::vector<std::string>{"No sound device: running silent"}
                                                  : std::vector<std::string>{};
    EXPECT_EQ(fake.notices, want) << c.bFails << c.bSilent << c.nSegCount;
    EXPECT_EQ(sErr, c.bSaid ? "quarnel: no sound device: running silent\n" : "");
  }
}
