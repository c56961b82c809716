// input_dialog.h - the input dialogs: "Game Input" (every input of the running
// game with its binding and value, device presets, "Defaults"), "Press a key
// for..." (captures the next key, joystick direction or button for one input)
// and "Edit Constant" (a setting byte in hexadecimal, applied on every keystroke).
// Below the inputs, "Game Input" lists the game's DIP switches by name, one row
// each with its setting; activating one opens "Choose Setting", the switch's
// settings with the factory one marked. The bank's binding stays a constant
// byte (the per-game file's line), which the choice rewrites.
//
// All three are modeless on the dialogs of platform/dialog.h; the game runs
// behind them. The main loop offers every message to InputIsDialogMessage; per
// input poll the frame step calls KeyCaptureStep after InputPoll, and
// InputListSettings on every third poll. InputInstall hands all of this, the
// devices and the per-game file lines to the desktop program's slots.
#pragma once
#include "input.h"

struct PlatDialog;
struct PlatMsg;

// Dialog templates' control numbers.
enum : int {
  IDC_INPUT_LIST = 1005,
  IDC_INPUT_PLAYER = 1027,
  IDC_INPUT_DEVICE = 1028,
  IDC_INPUT_DEFAULTS = 1031,
  IDC_CAPTURE_TEXT = 1032,
  IDC_CONSTANT_EDIT = 1033,
  IDC_CAPTURE_PUSH = 1035,
  IDC_SETTING_LIST = 1036,
};

// Key-capture states.
enum : int { CAPTURE_IDLE = 0, CAPTURE_RELEASE = 1, CAPTURE_WAIT = 2, CAPTURE_HELD = 3 };

extern PlatDialog* pInputDlg;       // null when closed
extern PlatDialog* pKeyCaptureDlg;  // owned by the Game Input dialog
extern PlatDialog* pConstantDlg;    // owned by the Game Input dialog
extern PlatDialog* pSettingDlg;     // owned by the Game Input dialog
extern int nKeyCaptureState;
extern int nKeyCaptureCode;  // -1 until an input is found

int InputDialogOpen();    // 1 when no game runs or the dialog cannot be made
int InputDialogToggle();  // the panel's "Input" button: close when open, else open
int InputDialogsDestroy();
bool InputIsDialogMessage(const PlatMsg& m);
bool InputDialogActive();   // the Game Input dialog is the active window
bool InputKeysForGame();    // the main window or the Game Input dialog is active
int KeyCaptureStep();
int InputListSettings();
void InputListBuild(bool bReset);
void InputListValues();

// The constant editor's text as a byte: hexadecimal as strtol reads it (a "0x"
// prefix is taken, reading stops at the first other character, no digits give
// 0), of at most 15 characters, truncated to 8 bits.
u8 ConstantParse(const char* szText);

// Fills the desktop program's input slots (devices, bindings, dialogs, file lines).
void InputInstall();
