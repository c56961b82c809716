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

enum { IDC_OPT_LAG = 1101, IDC_OPT_AHEAD, IDC_OPT_ASPECT, IDC_OPT_ZOOM, IDC_OPT_DESKTOP };

constexpr int kLagMin = 2, kLagMax = 10;  // the choices of nDSoundSegCount

const PlatCtlDesc kOptCtl[] = {
    {-1, CTL_LABEL, "Sound lag", 5, 7, 50, 10},
    {IDC_OPT_LAG, CTL_COMBO, nullptr, 60, 5, 90, 110},
    {-1, CTL_LABEL, "Run-ahead", 5, 25, 50, 10},
    {IDC_OPT_AHEAD, CTL_COMBO, nullptr, 60, 23, 90, 50},
    {IDC_OPT_ASPECT, CTL_CHECK, "4:3", 5, 43, 145, 10},
    {IDC_OPT_ZOOM, CTL_CHECK, "Zoom beyond 2", 5, 55, 145, 10},
    {IDC_OPT_DESKTOP, CTL_CHECK, "Desktop full screen", 5, 67, 145, 10},
    {ID_CANCEL, CTL_BUTTON, "Close", 110, 82, 40, 15},
};
const PlatDialogDesc kOptDesc = {"Options", 155, 102, 0, kOptCtl, int(std::size(kOptCtl))};

void OptRefresh(PlatDialog* d) {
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
        std::snprintf(sz, sizeof sz, "%d frames (%d ms)", n, n * 1000 / 60);
        PlatComboAdd(d, IDC_OPT_LAG, sz);
      }
      for (const char* sz : {"Off", "1 frame", "2 frames"}) PlatComboAdd(d, IDC_OPT_AHEAD, sz);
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
