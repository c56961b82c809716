/*
 * Puts the program's globals and the fake platform in a known state before each test, with
 * counting hooks in place of input, and shuts it all down afterwards.
 */
#include "front_fixture.h"

FrontCounts counts;

static int CountPoll() { return ++counts.nPolls, 0; }
static int CountCapture() { return ++counts.nCaptureSteps, 0; }
static int CountList() { return ++counts.nListSettings, 0; }
static void CountSliders() { ++counts.nSliders; }

void FrontTest::SetUp() {
  FakeReset();
  counts = {};
  AppInputPoll = CountPoll;
  AppKeyCaptureStep = CountCapture;
  AppInputListSettings = CountList;
  AppInputSliders = CountSliders;
  AppConfigDefaults();
  bTurbo = bTurboNow = bPaused = bStepFrame = bFullScreen = false;
  nAppFrameRate = 600;
  nTurboFactor = 6;
  bGameRunning = false;
  nMorvDrvActive = ~0u;
  nDSoundFps = 600;
  AppInstallHost();
  MorvStartup();
}

void FrontTest::TearDown() {
  VidExit();
  DSoundExit();
  ScrnDestroy();
  while (!PlatDialogList().empty()) PlatDialogDestroy(PlatDialogList().back());
  PlatDialogCollect();
  MorvShutdown();
  // Comes last, so the shutdown above still runs against the test's own fake window and surfaces.
  FakeReset();
}
