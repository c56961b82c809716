// input_dialog.h - the input dialogs' state and steps: the "Game Input" list,
// the key capture ("Press a key for...") and the constant editor ("Edit Constant").
//
// The dialogs are modeless; the game runs behind them. This file holds what they
// show and do, independent of how they are drawn: the drawing side
// (input_dialog_ui.cpp) shows the rows and texts below, reports clicks and
// keystrokes through the operations here, and tells each step whether the
// capture window is the active window and whether its "Push" button is held.
// Per input poll the frame step calls KeyCaptureStep after InputPoll, and
// InputListSettings on every third poll.
#pragma once
#include "input.h"

// One row of the Game Input list: "Game input", "Key to use" and the value.
struct InputListRow {
  char szLabel[64];
  char szSource[96];
  char szValue[8];
  bool bSelected;
};

constexpr int INPUT_PLAYER_COUNT = 4;
extern const char* const szInputPlayerName[INPUT_PLAYER_COUNT];

// Game Input dialog. Rows and shadow exist only while it is open and could be
// allocated.
extern bool bInputDialogOpen;
extern InputListRow* pInputListRow;  // nInputCount rows, or null
extern int nInputPlayerSel;          // -1: no player chosen
extern int nInputDeviceSel;          // -1: no device chosen

int InputDialogCreate();  // 1 when no game runs (no bindings to show)
void InputDialogDestroy();  // also closes the two dialogs it owns
void InputListBuild(bool bReset);
void InputListValues();
void InputListSettings();
void InputListOpenSelected();   // Enter or double-click
void InputListDeleteSelected();  // the Delete key
void InputListDefaults();        // "Defaults" answered with Yes
void InputListPresetChosen();    // a device was chosen in the list

// Key capture ("Press a key for...").
enum : int { CAPTURE_IDLE = 0, CAPTURE_RELEASE = 1, CAPTURE_WAIT = 2, CAPTURE_HELD = 3 };
extern bool bKeyCaptureOpen;
extern bool bKeyCaptureActive;    // the drawing side: the capture window is active
extern bool bKeyCapturePushDown;  // the drawing side: "Push" is held down
extern int nKeyCaptureState;
extern int nKeyCaptureCode;  // -1 until an input is found
extern char szKeyCaptureCaption[128];
extern char szKeyCaptureText[128];

int KeyCaptureOpen(u32 nIndex);
void KeyCaptureClose();  // restores the binding unless a capture completed
void KeyCaptureStep();

// Constant editor ("Edit Constant").
extern bool bConstantOpen;
extern char szConstantCaption[128];
extern char szConstantText[16];  // the edit box

int ConstantOpen(u32 nIndex);
void ConstantChanged();  // after every change of szConstantText
void ConstantClose();
// The edit box's text as a byte: hexadecimal by strtol (a "0x" prefix is taken,
// reading stops at the first other character, no digits give 0), low 8 bits.
u8 ConstantParse(const char* szText);
