// scrn.h - the main window, its control panel and the game-select dialog.
//
// ScrnInit() makes the window (a popup in full screen) and, in a window, the
// panel along the top of the client area; ScrnSize() places it by the zoom
// rule; ScrnTitle() names the running game.
#pragma once
#include <string>

#include "platform/dialog.h"
#include "video/vid.h"

extern PlatDialog* pPanel;  // null in full screen or when it could not be made
extern int nPanelHeight;    // pixels
extern bool bPanelVisible;

int ScrnInit();
int ScrnDestroy();
int ScrnSize();
int ScrnTitle();
int ScrnProc(const PlatMsg& m);
int PanelShow(bool bShow);
int PanelToggle();
bool PanelShown();
int PanelRefresh();  // the check boxes from the settings
int GameSelect();    // the chosen driver index or -1

// The title for the current state: "%.70s - QMX CPS-1" while a game runs.
int ScrnTitleText(char* pBuf, int nLen);
// The sizing rule: the window's outer rectangle for a picture of w x h in the work area.
struct ScrnFrame {
  int nCxFrame, nCyFrame, nCyCaption, nPanel;
};
// With the choices: 4:3 makes the picture 4/3 of its height wide, bSquare
// ("Zoom beyond 2") lifts the cap of zoom 2; Stretch does not change the size.
PlatRect ScrnSizeRule(const PlatRect& work, const ScrnFrame& frame, int w, int h, const VidChoices& c = {});

// The state dialogs of the panel's "State" buttons.
int StateDialogLoad();
int StateDialogSave();
// Quick save (F5) and quick load (F7) of slot nStateSlot, 1-9 (F6 steps it):
// state/NAME-N.qs, a whole state, said in a notice.
constexpr int kStateSlots = 9;
extern int nStateSlot;
std::string StateSlotName(int nSlot);
int StateQuickSave();
int StateQuickLoad();
int StateNextSlot();

// The panel's "Options" (sound lag, run-ahead, picture choices) and "Keys".
int OptionsDialog();
int KeysDialog();
extern const char* const kKeysText;
