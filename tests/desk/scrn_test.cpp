// The window's sizing rule and title, the panel's controls and the game list.
#include <algorithm>
#include <cstring>
#include <filesystem>
#include <vector>

#include "front_fixture.h"

namespace {

using ScrnTest = FrontTest;

struct SizeCase {
  PlatRect work;
  ScrnFrame frame;
  int w, h;
  int nClientW, nClientH;
};

TEST_F(ScrnTest, SizingRuleGivesZoomTwoAtMost) {
  const ScrnFrame f = {4, 4, 20, 44};  // frame 8 across, 8 + 20 + 44 down
  const SizeCase cases[] = {
      {{0, 0, 1024, 768}, f, 384, 224, 768, 448},    // zoom 2
      {{0, 0, 640, 480}, f, 384, 224, 384, 224},     // zoom 1
      {{0, 0, 3840, 2160}, f, 384, 224, 768, 448},   // never 3
      {{0, 0, 1024, 768}, f, 320, 224, 640, 448},    // no game: 320 x 224
      {{0, 0, 300, 400}, f, 384, 224, 292, 328},     // narrower than the picture: all of it
  };
  for (const SizeCase& c : cases) {
    PlatRect r = ScrnSizeRule(c.work, c.frame, c.w, c.h);
    EXPECT_EQ(r.right - r.left - 8, c.nClientW) << c.work.right;
    EXPECT_EQ(r.bottom - r.top - 72, c.nClientH) << c.work.right;
    // Centred in the work area.
    EXPECT_EQ(r.left, c.work.right / 2 - (r.right - r.left) / 2);
    EXPECT_EQ(r.top, c.work.bottom / 2 - (r.bottom - r.top) / 2);
  }
}

TEST_F(ScrnTest, SizingRuleWithThePlayersChoices) {
  const ScrnFrame f = {4, 4, 20, 44};
  struct Case { PlatRect work; VidChoices c; int nClientW, nClientH; };
  const Case cases[] = {
      {{0, 0, 3840, 2160}, {.bSquare = true}, 384 * 9, 224 * 9},       // zoom beyond 2: 9 fits
      {{0, 0, 1024, 768}, {.bSquare = true}, 768, 448},                // 2 is all that fits
      {{0, 0, 1024, 768}, {.bAspect = true}, 597, 448},                // 4:3 of 448 lines
      {{0, 0, 3840, 2160}, {.bAspect = true, .bSquare = true}, 2688, 2016},  // 9 x 224 lines, 4:3
      {{0, 0, 1024, 768}, {.bStretch = true}, 768, 448},               // Stretch sizes as the rule does
      {{0, 0, 300, 400}, {.bSquare = true}, 292, 328},                 // too small: all of it
  };
  for (const Case& c : cases) {
    PlatRect r = ScrnSizeRule(c.work, f, 384, 224, c.c);
    EXPECT_EQ(r.right - r.left - 8, c.nClientW) << c.work.right << c.c.bAspect << c.c.bSquare;
    EXPECT_EQ(r.bottom - r.top - 72, c.nClientH) << c.work.right << c.c.bAspect << c.c.bSquare;
  }
}

// Resized by the player, the window keeps that size and place, also at the
// next start (the settings), within the work area; sizes the program asked
// for itself are not kept.
TEST_F(ScrnTest, TheWindowThePlayerSizedIsKept) {
  ASSERT_EQ(ScrnInit(), 0);
  const int nAskedW = fake.moved.right - fake.moved.left - 8, nAskedH = fake.moved.bottom - fake.moved.top - 28;
  PlatMsg m;
  m.nKind = MSG_SIZE;
  m.nX = nAskedW;
  m.nY = nAskedH;
  ScrnProc(m);
  EXPECT_EQ(nWinWidth, 0);
  m.nX = 900;
  m.nY = 700;
  fake.nOriginX = 50;
  fake.nOriginY = 60;
  ScrnProc(m);
  EXPECT_EQ(nWinWidth, 900);
  EXPECT_EQ(nWinHeight, 700);
  ScrnDestroy();
  EXPECT_EQ(nWinX, 50);
  EXPECT_EQ(nWinY, 60);
  ASSERT_EQ(ScrnInit(), 0);  // made again: as it was
  EXPECT_EQ(fake.moved.left, 50 - 4);
  EXPECT_EQ(fake.moved.top, 60 - 24);
  EXPECT_EQ(fake.moved.right - fake.moved.left, 900 + 8);
  // A smaller screen now: within it.
  ScrnDestroy();
  fake.work = {0, 0, 640, 480};
  ASSERT_EQ(ScrnInit(), 0);
  EXPECT_EQ(fake.moved.right - fake.moved.left, 640);
  EXPECT_EQ(fake.moved.bottom - fake.moved.top, 480);
  EXPECT_GE(fake.moved.left, 0);
  EXPECT_GE(fake.moved.top, 0);
}

// "Options" from the keyboard: each choice takes effect as it is made, the
// sound lag with the sound output made again.
TEST_F(ScrnTest, OptionsApplyAtOnce) {
  ASSERT_EQ(ScrnInit(), 0);
  ASSERT_EQ(DSoundInit(), 0);
  ASSERT_EQ(DSoundPlay(), 0);
  fake.bOwnBoxes = true;
  fake.userKeys = {{PK_DOWN, false},  {PK_TAB, false},   {PK_DOWN, false},  {PK_TAB, false},
                   {PK_SPACE, false}, {PK_TAB, false},   {PK_SPACE, false}, {PK_ESCAPE, false}};
  OptionsDialog();
  EXPECT_TRUE(fake.userKeys.empty());
  EXPECT_EQ(nDSoundSegCount, 7);  // from 6, one down the list
  EXPECT_EQ(nDSoundBufferBytes, 368 * 7 * 4);
  EXPECT_TRUE(bDSoundPlaying);
  EXPECT_EQ(nAppRunAhead, 1);
  EXPECT_EQ(bVidAspect, 1);
  EXPECT_EQ(bVidZoomBeyond2, 1);
  EXPECT_EQ(bVidDesktopFull, 0);
  // The window was sized anew: 4:3 at zoom 3, which the 1024 x 768 work area holds.
  EXPECT_EQ(fake.moved.right - fake.moved.left - 8, 896);
  EXPECT_EQ(fake.moved.bottom - fake.moved.top - 28 - nPanelHeight, 672);
  EXPECT_TRUE(PlatDialogList().size() == 1 && PlatDialogList()[0] == pPanel);
  nAppRunAhead = 0;
}

// "Keys" lists every Alt command the main window takes, and the state keys.
TEST_F(ScrnTest, KeysListsEveryCommand) {
  const std::string sKeys = kKeysText;
  for (int c = 'A'; c <= 'Z'; c++) {
    const bool bWasPaused = bPaused, bWasTurbo = bTurbo;
    const int nWasAhead = nAppRunAhead;
    if (AppKeyCommand(c) == 0) {
      EXPECT_NE(sKeys.find(std::string("Alt+") + char(c)), std::string::npos) << char(c);
    }
    bPaused = bWasPaused, bTurbo = bWasTurbo, nAppRunAhead = nWasAhead, bStepFrame = false;
  }
  for (int nKey = PK_F1; nKey <= PK_F12; nKey++) {
    const std::string sName = std::string("F").append(std::to_string(nKey - PK_F1 + 1)).append(":");
    if (nKey != PK_F8 && AppStateKey(nKey) != 1) {
      EXPECT_NE(sKeys.find(sName), std::string::npos) << sName;
    }
  }
  KeysDialog();
  ASSERT_FALSE(fake.boxes.empty());
  EXPECT_EQ(fake.boxes.back().caption, "Keys");
}

TEST_F(ScrnTest, TitleNamesTheRunningGame) {
  char sz[128];
  ScrnTitleText(sz, sizeof sz);
  EXPECT_STREQ(sz, "QMX CPS-1");
  nMorvDrvActive = 8;
  ScrnTitleText(sz, sizeof sz);
  EXPECT_STREQ(sz, "QMX CPS-1");  // selected but not running
  bGameRunning = true;
  ScrnTitleText(sz, sizeof sz);
  EXPECT_STREQ(sz, "Street Fighter 2 (World 910214) - QMX CPS-1");
  bGameRunning = false;
}

TEST_F(ScrnTest, WindowIsSizedForThePictureAndThePanel) {
  ASSERT_EQ(ScrnInit(), 0);
  ASSERT_NE(pPanel, nullptr);
  EXPECT_TRUE(PanelShown());
  EXPECT_EQ(nPanelHeight, PlatDluY(27));
  EXPECT_EQ(fake.sTitle, "QMX CPS-1");
  // The program's icon, with a transparent corner and an opaque middle.
  ASSERT_EQ(fake.nIconW, 32);
  ASSERT_EQ(fake.icon.size(), 32u * 32u);
  EXPECT_EQ(fake.icon[0] >> 24, 0u);
  EXPECT_EQ(fake.icon[16 * 32 + 16] >> 24, 0xFFu);
  ScrnSize();
  // Work area 1024 x 768 with the fake's frame: 320 x 224 at zoom 2.
  EXPECT_EQ(fake.moved.right - fake.moved.left, 640 + 8);
  EXPECT_EQ(fake.moved.bottom - fake.moved.top, 448 + 8 + 20 + nPanelHeight);
}

PlatMsg Key(int nKey, PlatDialog* pTo = nullptr) {
  PlatMsg m;
  m.nKind = MSG_KEYDOWN;
  m.nKey = nKey;
  m.pDialog = pTo;
  return m;
}

TEST_F(ScrnTest, EscapeAndRightClickTogglePanelInAWindow) {
  ASSERT_EQ(ScrnInit(), 0);
  int nCursor = fake.nCursor;
  bool bQuit = false;
  AppHandleMessage(Key(PK_ESCAPE, pPanel), &bQuit);  // the panel's own Escape hides it
  EXPECT_FALSE(PanelShown());
  EXPECT_EQ(fake.nCursor, nCursor - 1);
  AppHandleMessage(Key(PK_ESCAPE), &bQuit);  // the main window's Escape shows it
  EXPECT_TRUE(PanelShown());
  EXPECT_EQ(fake.nCursor, nCursor);
  PlatMsg rb;
  rb.nKind = MSG_RBUTTONDOWN;
  AppHandleMessage(rb, &bQuit);
  EXPECT_FALSE(PanelShown());
  EXPECT_FALSE(bQuit);
}

TEST_F(ScrnTest, EscapeInFullScreenLeavesItWithoutAPanel) {
  bFullScreen = true;
  ASSERT_EQ(ScrnInit(), 0);
  EXPECT_EQ(pPanel, nullptr);
  bool bQuit = false;
  EXPECT_FALSE(AppHandleMessage(Key(PK_ESCAPE), &bQuit));
  EXPECT_FALSE(bFullScreen);
  ASSERT_FALSE(fake.queue.empty());
  EXPECT_EQ(fake.queue.back().nKind, MSG_APP);
}

TEST_F(ScrnTest, PanelCheckBoxesFollowTheSettings) {
  ASSERT_EQ(ScrnInit(), 0);
  struct Case {
    int nId;
    int* pSetting;
  } cases[] = {{1014, &bDtoStretch}, {1031, &bDtoTripleBuffer}, {1032, &bVidScanlines}};
  for (const Case& c : cases) {
    int was = *c.pSetting;
    PlatDlgClick(pPanel, c.nId);
    EXPECT_NE(*c.pSetting, was);
    EXPECT_EQ(PlatDlgChecked(pPanel, c.nId), *c.pSetting != 0);
  }
  EXPECT_EQ(fake.queue.back().nKind, MSG_APP);  // scanlines rebuild the video
  // Sound codes twice: the choice and the box as before.
  PlatDlgClick(pPanel, 1043);
  EXPECT_EQ(nMorvSoundChoice, 2);
  EXPECT_FALSE(PlatDlgChecked(pPanel, 1043));
  EXPECT_TRUE(PlatDlgChecked(pPanel, 1044));
  PlatDlgClick(pPanel, 1043);
  EXPECT_EQ(nMorvSoundChoice, 3);
  EXPECT_TRUE(PlatDlgChecked(pPanel, 1043));
  PlatDlgClick(pPanel, 1044);
  EXPECT_EQ(nMorvSoundChoice, 1);
}

TEST_F(ScrnTest, PanelKeepsTheTopAfterAResize) {
  ASSERT_EQ(ScrnInit(), 0);
  PlatMsg m;
  m.nKind = MSG_SIZE;
  m.nX = 1000;
  m.nY = 700;
  PlatDispatch(m);
  EXPECT_EQ(pPanel->nPixelX, 0);
  EXPECT_EQ(pPanel->nPixelY, 0);
  EXPECT_EQ(pPanel->nPixelW, 1000);
}

// Plays the user in the game list: the first idle call answers with one action.
int nGameListAction = 0;
int nGameListRow = -1;
int GameListUser(const PlatMsg& m) {
  if (m.nKind != MSG_ENTERIDLE) return ScrnProc(m);
  PlatDialog* d = PlatDialogList().back();
  EXPECT_STREQ(d->sCaption.c_str(), "Quarnel - Select Game");
  EXPECT_EQ(PlatListCount(d, 1000), 17);
  EXPECT_STREQ(PlatListCell(d, 1000, 4, 0), "Mega Man - The Power Battle (Asia) ");
  EXPECT_STREQ(PlatListCell(d, 1000, 4, 1), "megaman");
  // The ROMs column: the test cartridge's megaman.zip, when built, holds every file.
  EXPECT_STREQ(PlatListCell(d, 1000, 4, 2), std::filesystem::exists("roms/megaman.zip") ? "ok" : "missing");
  if (nGameListRow >= 0) PlatListSelect(d, 1000, nGameListRow, true);
  PlatPost(PlatDialogMessage(d, DLG_COMMAND, nGameListAction, BN_CLICKED));
  return 0;
}

TEST_F(ScrnTest, GameListChoices) {
  PlatWindowCreate(false, GameListUser);
  struct Case {
    int nAction, nRow, nChosen;
  } cases[] = {{ID_OK, -1, 0}, {ID_OK, 8, 8}, {ID_CANCEL, 8, -1}};
  for (const Case& c : cases) {
    nGameListAction = c.nAction;
    nGameListRow = c.nRow;
    EXPECT_EQ(GameSelect(), c.nChosen);
    EXPECT_EQ(nMorvDrvActive, ~0u);  // restored after filling the list
  }
}

// Arrows, Page Up/Down, Home and End move the selection; Enter starts the row.
TEST_F(ScrnTest, GameListPicksWithTheKeyboard) {
  PlatWindowCreate(false, [](const PlatMsg&) { return 0; });
  const int nLast = int(nMorvDrvTotal) - 1;
  struct Case {
    std::vector<int> keys;
    int nChosen;
  } cases[] = {
      {{PK_DOWN, PK_DOWN, PK_DOWN, PK_RETURN}, 2},
      {{PK_END, PK_RETURN}, nLast},
      {{PK_END, PK_UP, PK_RETURN}, nLast - 1},
      {{PK_NEXT, PK_HOME, PK_DOWN, PK_RETURN}, 1},
      {{PK_RETURN}, 0},  // nothing selected: the first game
      {{PK_DOWN, PK_ESCAPE}, -1},
  };
  for (const Case& c : cases) {
    for (int k : c.keys) fake.userKeys.push_back({k, false});
    EXPECT_EQ(GameSelect(), c.nChosen) << c.keys.size();
    EXPECT_TRUE(fake.userKeys.empty());
  }
}

}  // namespace

namespace {

// While the game list is open, a second click on the panel's "Load" is not
// another list inside the first.
int nListsSeen = 0, nIdleCalls = 0;
int ReentryUser(const PlatMsg& m) {
  if (m.nKind != MSG_ENTERIDLE) return ScrnProc(m);
  int nLists = 0;
  for (PlatDialog* d : PlatDialogList()) nLists += d->sCaption == "Quarnel - Select Game";
  nListsSeen = std::max(nListsSeen, nLists);
  PlatDialog* pList = PlatDialogList().back();
  if (nIdleCalls++ == 0)
    PlatPost(PlatDialogMessage(pPanel, DLG_COMMAND, 1006, BN_CLICKED));  // "Load" again
  else
    PlatPost(PlatDialogMessage(pList, DLG_COMMAND, ID_CANCEL, BN_CLICKED));
  return 0;
}

TEST_F(FrontTest, TheGameListCannotBeOpenedTwice) {
  ASSERT_EQ(ScrnInit(), 0);
  fake.pProc = ReentryUser;
  nListsSeen = nIdleCalls = 0;
  PlatDlgClick(pPanel, 1006);
  EXPECT_EQ(nListsSeen, 1);
  EXPECT_GE(nIdleCalls, 2);
  EXPECT_FALSE(bGameRunning);  // cancelled: nothing started
  // The owner is disabled while the list runs: its click is dropped, not kept for later.
  for (const PlatMsg& m : fake.queue) EXPECT_FALSE(m.nKind == MSG_DIALOG && m.pDialog == pPanel);
}

}  // namespace
