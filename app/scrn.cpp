// The main window: its procedure, the sizing rule and title, the control panel
// and the game-select dialog.
#include "scrn.h"

#include <algorithm>
#include <cstdio>

#include "app.h"
#include "audio/dsound.h"
#include "common/config.h"
#include "common/host.h"
#include "quarnel_icon.h"
#include "common/romcheck.h"
#include "video/vid.h"

// Builds the main window with its control panel, sizes and titles it, and runs the game list.
// ScrnInit creates the window, then the panel as a child of it; from then on window messages
// arrive in ScrnProc and panel messages in PanelProc. The panel's buttons and boxes change global
// settings, and PanelRefresh copies these back into the check marks. ScrnSize notes each client
// size it asks for, so that ScrnProc can tell the player's own resizing from the program's.
// GameSelect runs a modal list and returns the chosen driver's index, which PanelLoad starts.
PlatDialog* pPanel = nullptr;
// Set by PanelProc on DLG_INIT and put back to 0 with the window. ScrnSize counts it as part of
// the frame, so a window without a panel keeps no room for one.
int nPanelHeight = 0;
// Follows the DLG_SHOW messages, not the requests: PanelShow itself leaves it alone, and PanelProc
// updates it.
bool bPanelVisible = false;
static int nSelectGuard = 0;  // the game list (and the start it leads to) is open

// ---- Panel (dialog 104)

enum {
  IDC_LOAD = 1006, IDC_INPUT = 1008, IDC_FULLSCREEN = 1011, IDC_SCANLINES = 1032, IDC_STRETCH = 1014,
  IDC_TRIPLE = 1031, IDC_STATE_LOAD = 1040, IDC_STATE_SAVE = 1041, IDC_SOUND_CODES = 1043, IDC_MUSIC_CODES = 1044,
  IDC_OPTIONS = 1050, IDC_KEYS = 1051,
};

// Entries with nId -1 are plain labels that nothing addresses later. The check boxes carry no
// state here; PanelRefresh sets it from the settings.
static const PlatCtlDesc panelCtl[] = {
    {.nId = IDC_LOAD, .nKind = CTL_BUTTON, .szText = "Load", .x = 1, .y = 3, .w = 30, .h = 20},
    {.nId = IDC_INPUT, .nKind = CTL_BUTTON, .szText = "Input", .x = 31, .y = 3, .w = 30, .h = 20},
    {.nId = IDC_FULLSCREEN, .nKind = CTL_BUTTON, .szText = "Fullscreen", .x = 65, .y = 3, .w = 45, .h = 20},
    {.nId = IDC_SCANLINES, .nKind = CTL_CHECK, .szText = "Scanlines", .x = 115, .y = 5, .w = 46, .h = 20},
    {.nId = IDC_STRETCH, .nKind = CTL_CHECK, .szText = "Stretch", .x = 165, .y = 5, .w = 41, .h = 10},
    {.nId = IDC_TRIPLE, .nKind = CTL_CHECK, .szText = "Triple Buffer", .x = 165, .y = 15, .w = 50, .h = 10},
    {.nId = -1, .nKind = CTL_CLABEL, .szText = "State", .x = 220, .y = 0, .w = 50, .h = 9},
    {.nId = IDC_STATE_LOAD, .nKind = CTL_BUTTON, .szText = "Load", .x = 220, .y = 10, .w = 25, .h = 15},
    {.nId = IDC_STATE_SAVE, .nKind = CTL_BUTTON, .szText = "Save", .x = 245, .y = 10, .w = 25, .h = 15},
    {.nId = IDC_SOUND_CODES, .nKind = CTL_CHECK, .szText = "Sound codes", .x = 280, .y = 5, .w = 65, .h = 10},
    {.nId = IDC_MUSIC_CODES, .nKind = CTL_CHECK, .szText = "Music codes", .x = 280, .y = 15, .w = 65, .h = 10},
    {.nId = -1, .nKind = CTL_LABEL, .szText = "Press Escape to show/hide this panel", .x = 350, .y = 5, .w = 75,
     .h = 19},
    // Ours, after the usual panel: within a window at zoom 2.
    {.nId = IDC_OPTIONS, .nKind = CTL_BUTTON, .szText = "Options", .x = 428, .y = 3, .w = 34, .h = 20},
    {.nId = IDC_KEYS, .nKind = CTL_BUTTON, .szText = "Keys", .x = 464, .y = 3, .w = 26, .h = 20},
};
// The last button ends at 464 + 26 = 490, so the width of 492 has to grow with any control added
// on the right.
static const PlatDialogDesc panelDesc = {.szCaption = "", .w = 492, .h = 27, .nFlags = DLG_CHILD, .pCtl = panelCtl,
                                         .nCtlCount = int(std::size(panelCtl))};

// The settings own the state and the boxes only mirror it, so this has to run after each change.
// In nMorvSoundChoice bit 0 is sound codes and bit 1 music codes: a value of 2 checks the music
// box alone.
int PanelRefresh() {
  PlatDlgCheck(pPanel, IDC_STRETCH, bDtoStretch != 0);
  PlatDlgCheck(pPanel, IDC_TRIPLE, bDtoTripleBuffer != 0);
  PlatDlgCheck(pPanel, IDC_SCANLINES, bVidScanlines != 0);
  PlatDlgCheck(pPanel, IDC_SOUND_CODES, (nMorvSoundChoice & 1) != 0);
  PlatDlgCheck(pPanel, IDC_MUSIC_CODES, (nMorvSoundChoice & 2) != 0);
  return 0;
}

static void PanelLoad() {
  if (nSelectGuard) return;
  nSelectGuard++;
  int i = GameSelect();
  if (i >= 0) {
    // Sound is halted around the start of the new game. A cancelled list gives -1 and skips all
    // three calls, so the current game's sound is left alone.
    DSoundStop();
    AppStartGame(i);
    DSoundPlay();
  }
  nSelectGuard--;
}

static int PanelProc(PlatDialog* d, int nMsg, int nId, int nCode) {
  switch (nMsg) {
    case DLG_INIT:
      // ScrnInit uses this height to place the panel straight after creating it.
      nPanelHeight = PlatDialogHeight(d);
      bPanelVisible = false;
      return 0;
    case DLG_SHOW:
      bPanelVisible = nCode != 0;
      // A hidden panel must not keep the dialog focus. The mouse cursor follows the panel too:
      // shown with it and hidden with it.
      if (!bPanelVisible) PlatDialogSetFocus(nullptr);
      PlatInvalidate();
      PlatUpdate();
      PlatShowCursor(bPanelVisible);
      return 0;
    case DLG_DESTROY:
      // A panel destroyed while open takes its cursor along; one already hidden did so in
      // DLG_SHOW.
      if (bPanelVisible) PlatShowCursor(false);
      bPanelVisible = false;
      // Cleared here as well as in ScrnDestroy, so that PanelShow and PanelShown see no panel
      // however it was destroyed.
      pPanel = nullptr;
      return 0;
    case DLG_COMMAND:
      if (nCode != BN_CLICKED) return 0;
      switch (nId) {
        case ID_CANCEL: PanelShow(false); break;
        case IDC_LOAD: PanelLoad(); break;
        case IDC_INPUT:
          // This is an optional hook, and the button does nothing while it is unset.
          if (AppInputDialogToggle) AppInputDialogToggle();
          break;
        case IDC_FULLSCREEN:
          // Only the flag changes here. The panel belongs to the window, so the window is not
          // rebuilt from inside the panel's own command.
          bFullScreen = !bFullScreen;
          PlatPostApp();
          break;
        case IDC_SCANLINES:
          bVidScanlines = !bVidScanlines;
          PanelRefresh();
          PlatPostApp();
          break;
        case IDC_STRETCH:
          bDtoStretch = !bDtoStretch;
          PanelRefresh();
          break;
        case IDC_TRIPLE:
          bDtoTripleBuffer = !bDtoTripleBuffer;
          PanelRefresh();
          break;
        case IDC_STATE_LOAD: StateDialogLoad(); break;
        case IDC_STATE_SAVE: StateDialogSave(); break;
        case IDC_SOUND_CODES:
          // Flips one bit and leaves the other: from 3, both on, it gives 2 and music codes stay
          // on.
          nMorvSoundChoice ^= 1;
          PanelRefresh();
          break;
        case IDC_MUSIC_CODES:
          nMorvSoundChoice ^= 2;
          PanelRefresh();
          break;
        case IDC_OPTIONS: OptionsDialog(); break;
        case IDC_KEYS: KeysDialog(); break;
      }
      return 0;
  }
  return 0;
}

// Returns 1 when there is no panel, as in full screen. An opened panel also takes the dialog
// focus.
int PanelShow(bool bShow) {
  if (!pPanel) return 1;
  PlatDialogShow(pPanel, bShow);
  if (bShow) PlatDialogSetFocus(pPanel);
  return 0;
}

int PanelToggle() { return PanelShow(!bPanelVisible); }
bool PanelShown() { return pPanel && bPanelVisible; }

// ---- Window

int ScrnTitleText(char* pBuf, int nLen) {
  // nMorvDrvActive may be out of range when no driver is selected, so it is tested before
  // MorvDrvText is asked. The name is cut at 70 characters, which with the 12 of the suffix fits
  // ScrnTitle's 128 bytes.
  if (bGameRunning && nMorvDrvActive < nMorvDrvTotal)
    std::snprintf(pBuf, nLen, "%.70s - QMX CPS-1", MorvDrvText(1));
  else
    std::snprintf(pBuf, nLen, "QMX CPS-1");
  return 0;
}

int ScrnTitle() {
  char sz[128];
  ScrnTitleText(sz, sizeof sz);
  return PlatWindowSetTitle(sz);
}

// Gives the outer rectangle, centred in the work area, for the largest whole zoom that fits. Take
// a work area of 1920x1040, frames of 4, caption 20, panel 40 and a 384x224 picture without aspect
// correction. 1912x972 is left, so the zooms are 4 and 4; the cap makes that 2 unless bSquare is
// set. The client part is 768x448, the window 776x516, and its corner lies at 572, 262.
PlatRect ScrnSizeRule(const PlatRect& work, const ScrnFrame& f, int w, int h, const VidChoices& c) {
  int fw = 2 * f.nCxFrame, fh = 2 * f.nCyFrame + f.nCyCaption + f.nPanel;
  int aw = (work.right - work.left) - fw, ah = (work.bottom - work.top) - fh;
  // With aspect correction the width comes from the height alone: 224 lines give 298.
  const int pw = c.bAspect ? h * 4 / 3 : w;  // the picture's width as shown
  int zx = pw > 0 ? aw / pw : 0, zy = h > 0 ? ah / h : 0;
  int zoom = zx < zy ? zx : zy;
  if (zoom > 2 && !c.bSquare) zoom = 2;
  // Zoom 0 means that not even the plain size fits, or that the picture size is zero. The window
  // then fills the work area.
  int cw = aw, ch = ah;
  if (zoom >= 1) {
    // The height is scaled first and the width taken from it, so rounding happens once: at zoom 2,
    // 448 lines give 597, not 2 * 298 = 596.
    ch = h * zoom;
    cw = c.bAspect ? ch * 4 / 3 : w * zoom;
  }
  int ww = cw + fw, wh = ch + fh;
  int x = (work.left + work.right) / 2 - ww / 2, y = (work.top + work.bottom) / 2 - wh / 2;
  return {x, y, x + ww, y + wh};
}

// The client sizes ScrnSize asked for lately (their size messages may come
// late): a size message with another one is the player's resizing, which is
// kept (nWinX ... in the settings).
struct AskedSize {
  // -1 marks an unused slot, which no real client size can match.
  int w = -1, h = -1;
};
// A ring of the last four requests: nAsked counts on, and its remainder by 4 picks the oldest slot
// to overwrite.
static AskedSize asked[4];
static int nAsked = 0;
static bool ScrnAsked(int w, int h) {
  for (const AskedSize& a : asked)
    if (a.w == w && a.h == h) return true;
  return false;
}

// Moves the window to its proper size and place. Without a window, or in full screen, it returns 1
// and moves nothing. With no game running the picture counts as 320x224.
int ScrnSize() {
  if (!PlatWindowExists()) return 1;
  int w = 320, h = 224;
  if (bGameRunning && nMorvDrvActive < nMorvDrvTotal) MorvDrvPictureSize(&w, &h);
  PlatRect work;
  PlatWorkArea(&work);
  if (bFullScreen) return 1;
  ScrnFrame f{};
  PlatFrameMetrics(&f.nCxFrame, &f.nCyFrame, &f.nCyCaption);
  f.nPanel = nPanelHeight;
  PlatRect r = ScrnSizeRule(work, f, w, h, VidChoicesNow());
  // A stored size of 0 means the player has not resized the window, and the rectangle from
  // ScrnSizeRule stands.
  if (nWinWidth > 0 && nWinHeight > 0) {  // as the player left it, within the work area
    const int cw = std::min(nWinWidth, int(work.right - work.left) - 2 * f.nCxFrame);
    const int ch = std::min(nWinHeight, int(work.bottom - work.top) - 2 * f.nCyFrame - f.nCyCaption);
    // cw is already limited to the work width less both frames, so the upper bound cannot fall
    // below the lower one, which std::clamp requires. The same holds for ch and y.
    const int x = std::clamp(nWinX, int(work.left) + f.nCxFrame, std::max(int(work.left), int(work.right) - cw - f.nCxFrame));
    const int y = std::clamp(nWinY, int(work.top) + f.nCyFrame + f.nCyCaption,
                             std::max(int(work.top), int(work.bottom) - ch - f.nCyFrame));
    // The stored place is that of the client area, so frame and caption are added around it. A
    // client area of 640x480 at 100, 100 with frames of 4 and a caption of 20 becomes 96, 76, 744,
    // 584.
    r = {x - f.nCxFrame, y - f.nCyFrame - f.nCyCaption, x + cw + f.nCxFrame, y + ch + f.nCyFrame};
  }
  // Noted before the move, because the size message may arrive while PlatWindowMove is still
  // running. The panel lies inside the client area and is not taken off.
  asked[nAsked++ % 4] = {(r.right - r.left) - 2 * f.nCxFrame, (r.bottom - r.top) - 2 * f.nCyFrame - f.nCyCaption};
  return PlatWindowMove(r.left, r.top, r.right - r.left, r.bottom - r.top);
}

// The window's place, kept with its size once the player has sized it.
static void ScrnKeepPlace() {
  // The place in full screen is not one the player chose, so the stored one is left as it was.
  if (bFullScreen || nWinWidth <= 0 || !PlatWindowExists()) return;
  PlatClientOrigin(&nWinX, &nWinY);
}

int ScrnProc(const PlatMsg& m) {
  switch (m.nKind) {
    case MSG_PAINT:
      VidPaint(true);
      return PlatDefault(m);
    case MSG_SETFOCUS:
      if (!bFullScreen && PanelShown()) PlatDialogSetFocus(pPanel);
      return 0;
    case MSG_SIZE:
      PlatDialogMove(pPanel, 0, 0, m.nX, nPanelHeight);
      // nAsked is 0 until the first ScrnSize, so the size a new window starts with is not taken
      // for the player's. After that, a size found in none of the four slots is stored, and
      // ScrnSize uses it from then on.
      if (!bFullScreen && nAsked > 0 && !ScrnAsked(m.nX, m.nY)) {
        nWinWidth = m.nX;
        nWinHeight = m.nY;
        ScrnKeepPlace();
      }
      return 0;
    case MSG_KEYDOWN:
      if (m.nKey == PK_ESCAPE && !bFullScreen) PanelToggle();
      return PlatDefault(m);
    case MSG_RBUTTONDOWN:
      if (!bFullScreen) PanelToggle();
      return 0;
    case MSG_CLOSE: PlatPostQuit(); return 0;
    case MSG_DESTROY: VidExit(); return 0;
    // Calls AppPace over and over until PlatPeekMessage reports a message, then hands control
    // back.
    case MSG_ENTERIDLE:
      while (!PlatPeekMessage(nullptr, false)) AppPace();
      return 0;
  }
  return PlatDefault(m);
}

int ScrnInit() {
  if (PlatWindowCreate(bFullScreen, ScrnProc)) {
    ScrnDestroy();
    return 1;
  }
  PlatWindowSetIcon(kIconPixels, kIconSize, kIconSize);
  nPanelHeight = 0;
  bPanelVisible = false;
  // The panel does not exist yet and its height is 0, so this first sizing leaves no room for it.
  ScrnSize();
  ScrnTitle();
  if (!bFullScreen) {
    PlatDialog* pWasActive = PlatFocusDialog();
    pPanel = PlatDialogCreate(&panelDesc, PanelProc, nullptr);
    // A panel that cannot be created is no failure: the window stays usable and ScrnInit still
    // returns 0.
    if (pPanel) {
      int w = 0, h = 0;
      PlatClientSize(&w, &h);
      PlatDialogMove(pPanel, 0, 0, w, nPanelHeight);
      PanelRefresh();
      PlatDialogSetFocus(pWasActive);
      PanelShow(true);
    }
  }
  return 0;
}

// Also cleans up after a failed ScrnInit, so it has to cope with a window or panel that was never
// made. The place is stored first because it is read from the live window, and the panel goes
// before its parent.
int ScrnDestroy() {
  ScrnKeepPlace();
  for (AskedSize& a : asked) a = {};
  nAsked = 0;
  if (pPanel) PlatDialogDestroy(pPanel);
  pPanel = nullptr;
  nPanelHeight = 0;
  PlatWindowDestroy();
  return 0;
}

// ---- Game select (dialog 101)

enum { IDC_GAMELIST = 1000, IDC_ROMFOLDER = 1001 };
static const PlatCtlDesc selectCtl[] = {
    {.nId = IDC_GAMELIST, .nKind = CTL_LIST, .szText = "", .x = 5, .y = 5, .w = 270, .h = 165},
    {.nId = IDC_ROMFOLDER, .nKind = CTL_BUTTON, .szText = "ROM folder...", .x = 5, .y = 173, .w = 60, .h = 14},
    {.nId = ID_OK, .nKind = CTL_BUTTON, .szText = "OK", .x = 170, .y = 173, .w = 50, .h = 14},
    {.nId = ID_CANCEL, .nKind = CTL_BUTTON, .szText = "Cancel", .x = 225, .y = 173, .w = 50, .h = 14},
};
static const PlatDialogDesc selectDesc = {.szCaption = "", .w = 282, .h = 191, .nFlags = 0, .pCtl = selectCtl,
                                          .nCtlCount = int(std::size(selectCtl))};

// SelectFill puts driver i in row i, so the row number is the driver index. With nothing selected
// the first game is taken.
static void SelectChoose(PlatDialog* d) {
  int r = PlatListNextSelected(d, IDC_GAMELIST, -1);
  if (r < 0 || u32(r) >= nMorvDrvTotal) r = 0;
  PlatDialogEnd(d, r);
}

// Every game with what the ROM folder holds of it.
static void SelectFill(PlatDialog* d) {
  // Clearing the list loses the selection, so the row is read first and selected again at the end.
  const int nSel = PlatListNextSelected(d, IDC_GAMELIST, -1);
  PlatListClear(d, IDC_GAMELIST);
  RomDirCache Zips;  // what the user's zips hold, each directory read once
  // The texts and the ROM search work on the active driver, so the loop borrows nMorvDrvActive. It
  // must be put back, since a game may be running behind the list.
  u32 nWas = nMorvDrvActive;
  for (u32 i = 0; i < nMorvDrvTotal; i++) {
    nMorvDrvActive = i;
    PlatListInsert(d, IDC_GAMELIST, int(i), MorvDrvText(1));
    PlatListSetCell(d, IDC_GAMELIST, int(i), 1, MorvDrvText(2));
    PlatListSetCell(d, IDC_GAMELIST, int(i), 2, RomSetHaveText(RomSetHave(Zips)));
  }
  nMorvDrvActive = nWas;
  if (nSel >= 0) PlatListSelect(d, IDC_GAMELIST, nSel, true);
}

// "ROM folder...": the folder picked (or typed) in a folder picker; one that
// is there becomes the setting and the list fills from it at once.
static void SelectRomFolder(PlatDialog* d) {
  char szFolder[1024];
  // An empty setting stands for the current folder. The buffer gives the picker its starting
  // folder and receives the choice; if the picker or the setting reports failure, the list is not
  // filled again.
  std::snprintf(szFolder, sizeof szFolder, "%s", AppPathAbsolute(*szAppRomPath ? szAppRomPath : "./").c_str());
  if (PlatFolderDialog("ROM folder", szFolder, sizeof szFolder) == 0 && AppRomFolderSet(szFolder) == 0) SelectFill(d);
}

static int SelectProc(PlatDialog* d, int nMsg, int nId, int nCode) {
  switch (nMsg) {
    case DLG_INIT:
      // The columns are added before SelectFill, which writes cells 1 and 2 of each row.
      PlatDialogSetCaption(d, "Quarnel - Select Game");
      PlatListAddColumn(d, IDC_GAMELIST, "Game", 208);
      PlatListAddColumn(d, IDC_GAMELIST, "Name", 96);  // short names: room for "ROMs" in the same width
      PlatListAddColumn(d, IDC_GAMELIST, "ROMs", 80);
      SelectFill(d);
      return 0;
    case DLG_NOTIFY:
      if (nId == IDC_GAMELIST && nCode == LVN_ITEMACTIVATE) SelectChoose(d);
      return 0;
    case DLG_COMMAND:
      if (nId == ID_OK) SelectChoose(d);
      if (nId == IDC_ROMFOLDER && nCode == BN_CLICKED) SelectRomFolder(d);
      if (nId == ID_CANCEL) PlatDialogEnd(d, -1);
      return 0;
    case DLG_CLOSE: PlatDialogEnd(d, -1); return 0;
  }
  return 0;
}

// Returns the driver index, or -1 when the list was cancelled or closed.
int GameSelect() { return PlatDialogModal(&selectDesc, SelectProc); }
