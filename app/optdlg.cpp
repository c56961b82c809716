// The panel's "Options" (the player's choices beyond the panel's own: the
// sound lag, run-ahead, the picture's shape, zoom and full screen), each
// applied at once, and "Keys", the list of every key of the main window.
#include <cstdio>
#include <iterator>

#include "app.h"
#include "audio/dsound.h"
#include "common/config.h"
#include "platform/dialog.h"
#include "scrn.h"

namespace {

// Runs the Options box as a thin view over the program's global settings, and shows the list of
// keys as a plain message box. OptProc fills the drop-downs once, then writes each choice straight
// into its global and has it applied. After every command OptRefresh copies the globals back into
// the controls, so the box holds no settings of its own and has nothing to undo.
enum { IDC_OPT_LAG = 1101, IDC_OPT_AHEAD, IDC_OPT_ASPECT, IDC_OPT_ZOOM, IDC_OPT_DESKTOP };

constexpr int kLagMin = 2, kLagMax = 10;  // the choices of nDSoundSegCount

// The order here is also the Tab order, and since there is no edit box the first drop-down starts
// with the keyboard. Close carries ID_CANCEL, so the button and Escape reach the same branch of
// OptProc.
const PlatCtlDesc kOptCtl[] = {
    {.nId = -1, .nKind = CTL_LABEL, .szText = "Sound lag", .x = 5, .y = 7, .w = 50, .h = 10},
    {.nId = IDC_OPT_LAG, .nKind = CTL_COMBO, .szText = nullptr, .x = 60, .y = 5, .w = 90, .h = 110},
    {.nId = -1, .nKind = CTL_LABEL, .szText = "Run-ahead", .x = 5, .y = 25, .w = 50, .h = 10},
    {.nId = IDC_OPT_AHEAD, .nKind = CTL_COMBO, .szText = nullptr, .x = 60, .y = 23, .w = 90, .h = 50},
    {.nId = IDC_OPT_ASPECT, .nKind = CTL_CHECK, .szText = "4:3", .x = 5, .y = 43, .w = 145, .h = 10},
    {.nId = IDC_OPT_ZOOM, .nKind = CTL_CHECK, .szText = "Zoom beyond 2", .x = 5, .y = 55, .w = 145, .h = 10},
    {.nId = IDC_OPT_DESKTOP, .nKind = CTL_CHECK, .szText = "Desktop full screen", .x = 5, .y = 67, .w = 145, .h = 10},
    {.nId = ID_CANCEL, .nKind = CTL_BUTTON, .szText = "Close", .x = 110, .y = 82, .w = 40, .h = 15},
};
const PlatDialogDesc kOptDesc = {.szCaption = "Options", .w = 155, .h = 102, .nFlags = 0, .pCtl = kOptCtl,
                                 .nCtlCount = int(std::size(kOptCtl))};

void OptRefresh(PlatDialog* d) {
  // A count of 5 selects entry 3. A count outside the listed range selects -1, no entry, and stays
  // as it is until the player picks one.
  PlatComboSelect(d, IDC_OPT_LAG, nDSoundSegCount >= kLagMin && nDSoundSegCount <= kLagMax ? nDSoundSegCount - kLagMin : -1);
  PlatComboSelect(d, IDC_OPT_AHEAD, nAppRunAhead);
  PlatDlgCheck(d, IDC_OPT_ASPECT, bVidAspect != 0);
  PlatDlgCheck(d, IDC_OPT_ZOOM, bVidZoomBeyond2 != 0);
  PlatDlgCheck(d, IDC_OPT_DESKTOP, bVidDesktopFull != 0);
}

// The window and the picture placed anew for a changed picture choice: the
// window by the zoom rule again.
void PictureChanged() {
  nWinWidth = nWinHeight = 0;
  ScrnSize();
  PlatInvalidate();
}

int OptProc(PlatDialog* d, int nMsg, int nId, int nCode) {
  switch (nMsg) {
    case DLG_INIT:
      for (int n = kLagMin; n <= kLagMax; n++) {
        char sz[32];
        // The length assumes 60 frames a second and drops the fraction: 2 frames read 33 ms, 10
        // read 166 ms.
        std::snprintf(sz, sizeof sz, "%d frames (%d ms)", n, n * 1000 / 60);
        PlatComboAdd(d, IDC_OPT_LAG, sz);
      }
      // The position of an entry is the value of nAppRunAhead, so the order must stay.
      for (const char* sz : {"Off", "1 frame", "2 frames"}) PlatComboAdd(d, IDC_OPT_AHEAD, sz);
      // Comes after the filling, because PlatComboSelect refuses an index that has no entry yet.
      OptRefresh(d);
      return 0;
    case DLG_COMMAND:
      if (nId == IDC_OPT_LAG && nCode == CBN_SELCHANGE) {
        nDSoundSegCount = kLagMin + PlatComboSelection(d, IDC_OPT_LAG);
        AppSoundRestart();
      }
      if (nId == IDC_OPT_AHEAD && nCode == CBN_SELCHANGE) nAppRunAhead = PlatComboSelection(d, IDC_OPT_AHEAD);
      if (nCode == BN_CLICKED) {
        if (nId == IDC_OPT_ASPECT) bVidAspect = !bVidAspect, PictureChanged();
        if (nId == IDC_OPT_ZOOM) bVidZoomBeyond2 = !bVidZoomBeyond2, PictureChanged();
        if (nId == IDC_OPT_DESKTOP) {
          bVidDesktopFull = !bVidDesktopFull;
          if (bFullScreen) PlatPostApp();  // full screen made again the chosen way
        }
        if (nId == ID_CANCEL) PlatDialogEnd(d, 0);
      }
      // PlatDialogEnd only marks the dialog, so d can still be refreshed after Close.
      OptRefresh(d);
      return 0;
    case DLG_CLOSE: PlatDialogEnd(d, 0); return 0;
    default: return 0;
  }
}

}  // namespace

int OptionsDialog() { return PlatDialogModal(&kOptDesc, OptProc); }

const char* const kKeysText =
    "Escape, right mouse button: show or hide the panel\n"
    "    (Escape in full screen: back to a window)\n"
    "Alt+Enter: full screen or window\n"
    "Alt+P: pause; Alt+O: one frame while paused\n"
    "Alt+I: fast forward on or off; F8 held: fast forward\n"
    "Alt+L: layers: sprites, scroll layer 1, 2, 3, all\n"
    "Alt+R: run-ahead off, 1 frame, 2 frames\n"
    "F5: quick save; F7: quick load; F6: the next slot (1-9)\n"
    "\n"
    "The game's controls: the panel's \"Input\".";

int KeysDialog() { return PlatMessageBox(kKeysText, "Keys", MB_OK); }
