// dialog.h - dialogs built from templates, as the front end's Parts lay them
// out: controls at positions in dialog units, a procedure that receives
// notifications, and the state of every control kept here (check marks, list
// rows, drop-down items, edit text). Drawing is separate (dialog_imgui.cpp):
// this file needs no display, so tests drive dialogs with PlatDlgClick & co.
//
//   static const PlatCtlDesc ctl[] = {{1006, CTL_BUTTON, "Load", 1, 3, 30, 20}, ...};
//   static const PlatDialogDesc desc = {"Caption", 427, 27, DLG_CHILD, ctl, std::size(ctl)};
//   PlatDialog* d = PlatDialogCreate(&desc, Proc, pParentOrNull);  // modeless
//   int r = PlatDialogModal(&desc, Proc);  // runs until PlatDialogEnd(d, r)
//
// A procedure gets DLG_INIT once, DLG_COMMAND (id, code) for clicks, check boxes,
// drop-down changes and edit changes, DLG_NOTIFY (id, code) from list views,
// DLG_CLOSE, DLG_SHOW (visible flag in code) and DLG_DESTROY. The procedure's
// return value is kept by the dialog only for DLG_INIT.
//
// Keyboard (PlatDlgKey, taken by PlatIsDialogMessage): one control has the
// focus, at first the first edit box, else the first control that takes it (a
// child dialog, such as the panel, has none until Tab). Tab and Shift+Tab move
// it in template order. Enter clicks a focused button, activates the selected
// row of a focused list (LVN_ITEMACTIVATE), and otherwise sends DLG_COMMAND
// ID_OK; Escape sends ID_CANCEL; Space clicks a focused button or check box.
// In a focused list the arrows, Page Up/Down, Home and End move the single
// selection, which the drawing keeps in view; every key there also notifies
// LVN_KEYDOWN. Up/Down, Home/End pick in a focused drop-down list; Enter and
// Space open and close its list (Escape closes it). Left/Right move between
// buttons. Keys with Alt held (Alt+Enter, ...) are the program's commands and
// move nothing here.
#pragma once
#include <string>
#include <vector>

#include "platform/platform.h"

enum PlatCtlKind : int {
  CTL_BUTTON,  // push button
  CTL_CHECK,   // plain check box: clicking only notifies, the program sets the mark
  CTL_LABEL,   // text
  CTL_CLABEL,  // centred text
  CTL_LIST,    // report-style list view with full-row selection
  CTL_COMBO,   // drop-down list
  CTL_EDIT,    // one-line edit box
};

enum : int { DLG_CHILD = 1, DLG_NOCLOSE = 2 };

struct PlatCtlDesc {
  int nId;
  int nKind;
  const char* szText;
  int x, y, w, h;  // dialog units
};

struct PlatDialogDesc {
  const char* szCaption;
  int w, h;  // dialog units
  int nFlags;
  const PlatCtlDesc* pCtl;
  int nCtlCount;
};

enum PlatDlgMsg : int { DLG_INIT = 1, DLG_COMMAND, DLG_NOTIFY, DLG_CLOSE, DLG_SHOW, DLG_DESTROY };
// DLG_COMMAND codes.
enum : int { BN_CLICKED = 0, CBN_SELCHANGE = 1, EN_CHANGE = 0x300 };
// DLG_NOTIFY codes from list views: activation (double-click, Enter), a key (its PK_ code in nParam),
// the selection changed by the user (a click, or a key that moved it).
enum : int { LVN_ITEMACTIVATE = 1, LVN_KEYDOWN = 2, LVN_ITEMCHANGED = 3 };

using PlatDlgProc = int (*)(PlatDialog* pDlg, int nMsg, int nId, int nCode);

// One control's state.
struct PlatControl {
  PlatCtlDesc desc;
  std::string sText;
  bool bChecked = false;
  bool bHeld = false;  // a button held down with the mouse
  // list view
  std::vector<std::string> colTitle;
  std::vector<int> colWidth;  // pixels
  std::vector<std::vector<std::string>> rows;
  std::vector<bool> selected;
  int nCaret = -1;         // the row the keyboard moves from (the last one clicked or moved to)
  bool bShowCaret = false; // the drawing scrolls the caret's row into view, then clears this
  int nPageRows = 0;       // rows in view, as last drawn (0: estimated from the height)
  // drop-down list
  std::vector<std::string> items;
  int nSel = -1;
  bool bDropped = false;      // its list is open
  bool bDropChanged = false;  // the keyboard opened or closed it; the drawing follows, then clears this
};

struct PlatDialog {
  const PlatDialogDesc* pDesc = nullptr;
  PlatDlgProc pProc = nullptr;
  PlatDialog* pParent = nullptr;
  std::string sCaption;
  std::vector<PlatControl> ctl;
  bool bVisible = false;
  bool bModal = false;
  bool bEnded = false;
  bool bDead = false;
  int nResult = 0;
  int nKeyParam = 0;     // key of the last LVN_KEYDOWN
  int nFocusCtl = -1;    // index in ctl of the control with the keyboard; -1 none
  int nPixelX = -1, nPixelY = -1;  // top-left in client pixels; -1 = centred
  int nPixelW = -1, nPixelH = -1;  // size in pixels; -1 = the template's
  void* pUser = nullptr;
};

// Dialog units to pixels for the declared font (MS Sans Serif 8: 6 x 13 base units).
constexpr int PlatDluX(int x) { return x * 6 / 4; }
constexpr int PlatDluY(int y) { return y * 13 / 8; }

PlatDialog* PlatDialogCreate(const PlatDialogDesc* pDesc, PlatDlgProc pProc, PlatDialog* pParent,
                             void* pUser = nullptr);
int PlatDialogDestroy(PlatDialog* pDlg);  // also destroys the dialogs it owns
int PlatDialogModal(const PlatDialogDesc* pDesc, PlatDlgProc pProc, void* pUser = nullptr);
int PlatDialogEnd(PlatDialog* pDlg, int nResult);
bool PlatDialogAlive(const PlatDialog* pDlg);
int PlatDialogShow(PlatDialog* pDlg, bool bShow);
int PlatDialogSetCaption(PlatDialog* pDlg, const char* sz);
int PlatDialogCentre(PlatDialog* pDlg, PlatDialog* pOver);  // null: over the main window
int PlatDialogHeight(const PlatDialog* pDlg);  // pixels
int PlatDialogMove(PlatDialog* pDlg, int x, int y, int w, int h);  // client pixels
int PlatDialogSetFocus(PlatDialog* pDlg);      // null: the main window
PlatDialog* PlatFocusDialog();                  // the dialog with the keyboard, or null
PlatDialog* PlatActiveDialog();                 // the active top-level dialog, or null
const std::vector<PlatDialog*>& PlatDialogList();  // open dialogs, in creation order

PlatControl* PlatDlgItem(PlatDialog* pDlg, int nId);
int PlatDlgCheck(PlatDialog* pDlg, int nId, bool bChecked);
bool PlatDlgChecked(PlatDialog* pDlg, int nId);
int PlatDlgSetText(PlatDialog* pDlg, int nId, const char* sz);  // an edit box notifies EN_CHANGE
int PlatDlgGetText(PlatDialog* pDlg, int nId, char* pBuf, int nLen);
bool PlatDlgHeld(PlatDialog* pDlg, int nId);

int PlatListAddColumn(PlatDialog* pDlg, int nId, const char* szTitle, int nWidth);
int PlatListClear(PlatDialog* pDlg, int nId);
int PlatListInsert(PlatDialog* pDlg, int nId, int nRow, const char* szText);  // appends past the end
int PlatListSetCell(PlatDialog* pDlg, int nId, int nRow, int nCol, const char* szText);
const char* PlatListCell(PlatDialog* pDlg, int nId, int nRow, int nCol);
int PlatListCount(PlatDialog* pDlg, int nId);
int PlatListNextSelected(PlatDialog* pDlg, int nId, int nAfter);  // -1: from the top; -1 when none
int PlatListSelect(PlatDialog* pDlg, int nId, int nRow, bool bOn);

int PlatComboAdd(PlatDialog* pDlg, int nId, const char* szText);
int PlatComboSelection(PlatDialog* pDlg, int nId);  // -1 when none
int PlatComboSelect(PlatDialog* pDlg, int nId, int nIndex);  // no notification

// What the user does, as the drawing code (or a test) reports it.
int PlatDlgClick(PlatDialog* pDlg, int nId);              // button or check box
int PlatDlgComboPick(PlatDialog* pDlg, int nId, int nIndex);
int PlatDlgEditChange(PlatDialog* pDlg, int nId, const char* sz);
int PlatDlgListActivate(PlatDialog* pDlg, int nId, int nRow);
int PlatDlgListKey(PlatDialog* pDlg, int nId, int nKey);
int PlatDlgCloseBox(PlatDialog* pDlg);
int PlatDlgKey(PlatDialog* pDlg, int nKey, bool bShift = false);  // keyboard navigation (above)
int PlatDlgSetFocusItem(PlatDialog* pDlg, int nId);  // the control that gets the keys; 1 when it takes none
int PlatDlgFocusItem(const PlatDialog* pDlg);        // its id, or 0 when no control has the focus

// A message box as a modal dialog: the text, and OK or (MB_YESNO) Yes and No
// buttons, the default one (No with MB_DEFBUTTON2) focused. Escape, and the
// close box of an OK box, answer OK or No. Returns the ID_ value of the answer.
int PlatDialogMessageBox(const char* szText, const char* szCaption, int nFlags);

// A notification for a dialog as a message, for posting (what the drawing code reports).
PlatMsg PlatDialogMessage(PlatDialog* pDlg, int nDlgMsg, int nId, int nCode, int nKey = 0);
// For the platform's own message pump: deliver a MSG_DIALOG, free destroyed dialogs.
int PlatDialogDispatch(const PlatMsg& m);
void PlatDialogCollect();
// For the drawing code: the focus the program asked for since the last call, and the focus the user gave.
bool PlatDialogTakeFocusRequest(PlatDialog** ppDlg);
void PlatDialogNoteFocus(PlatDialog* pDlg);

// Open and save file pickers (modal). pszName holds the proposed name on entry
// (a "*" pattern lists matching files) and the chosen path on success.
struct PlatFileDialogDesc {
  const char* szTitle;
  const char* szFolder;     // initial folder
  const char* szPattern;    // "*.qs"
  const char* szDefExt;     // "qs"
  bool bSave;
  bool bAskOverwrite;
};
int PlatFileDialog(const PlatFileDialogDesc& d, char* pszName, int nLen);  // 0 chosen, 1 cancelled
// A folder picker (modal): the folder's subfolders and "..", entered with a
// double-click or Enter, and a box where a path can be typed (a relative one
// is taken from the folder shown). pszFolder holds the folder to start in
// (its nearest existing parent when it is not there) and, on success, the
// chosen folder's absolute path, which need not exist.
int PlatFolderDialog(const char* szTitle, char* pszFolder, int nLen);  // 0 chosen, 1 cancelled
