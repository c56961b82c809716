// The input dialogs: Game Input, key capture and constant editing.
#include "input_dialog.h"

#include <cstdio>
#include <cstdlib>
#include <iterator>
#include <string>
#include <vector>

#include "dinp.h"
#include "common/host.h"
#include "platform/dialog.h"

// Lets the user rebind the running game's inputs from one list window, with three small editors it
// owns: one takes a pressed key, one a typed hex byte, one a DIP switch setting. Activating a row
// stores its index in a global and then creates the matching editor, whose procedure reads that
// index on DLG_INIT. Edits go straight into pInputBinding, and InputListBuild(false) then redraws
// the rows. Each dialog pointer is set on DLG_INIT and cleared on DLG_DESTROY, so a non-null
// pointer means the dialog is open. KeyCaptureStep and InputListSettings are stepped from outside
// and return at once while their dialog is closed.
PlatDialog* pInputDlg = nullptr;
PlatDialog* pKeyCaptureDlg = nullptr;
PlatDialog* pConstantDlg = nullptr;
PlatDialog* pSettingDlg = nullptr;
// Goes from CAPTURE_RELEASE to CAPTURE_WAIT to CAPTURE_HELD in KeyCaptureStep, and back to
// CAPTURE_IDLE when the dialog is destroyed.
int nKeyCaptureState = CAPTURE_IDLE;
int nKeyCaptureCode = -1;

namespace {

constexpr int IDC_STATIC = -1;

// Dialog templates (dialog units).
const PlatCtlDesc kInputCtl[] = {
    {.nId = IDC_STATIC, .nKind = CTL_CLABEL, .szText = "Double-click on an input to change it", .x = 5, .y = 5,
     .w = 200, .h = 15},
    {.nId = IDC_INPUT_LIST, .nKind = CTL_LIST, .szText = nullptr, .x = 5, .y = 20, .w = 200, .h = 145},
    {.nId = IDC_INPUT_PLAYER, .nKind = CTL_COMBO, .szText = nullptr, .x = 10, .y = 175, .w = 60, .h = 55},
    {.nId = IDC_INPUT_DEVICE, .nKind = CTL_COMBO, .szText = nullptr, .x = 70, .y = 175, .w = 85, .h = 110},
    {.nId = IDC_INPUT_DEFAULTS, .nKind = CTL_BUTTON, .szText = "Defaults", .x = 165, .y = 175, .w = 40, .h = 15},
};
const PlatDialogDesc kInputDesc = {.szCaption = "Game Input", .w = 212, .h = 196, .nFlags = 0, .pCtl = kInputCtl,
                                   .nCtlCount = int(std::size(kInputCtl))};

const PlatCtlDesc kCaptureCtl[] = {
    {.nId = IDC_CAPTURE_PUSH, .nKind = CTL_BUTTON, .szText = "Push", .x = 5, .y = 5, .w = 40, .h = 15},
    {.nId = IDC_CAPTURE_TEXT, .nKind = CTL_CLABEL, .szText = nullptr, .x = 50, .y = 5, .w = 130, .h = 35},
    {.nId = ID_CANCEL, .nKind = CTL_BUTTON, .szText = "Close", .x = 5, .y = 25, .w = 40, .h = 15},
};
const PlatDialogDesc kCaptureDesc = {.szCaption = "Press a key for...", .w = 187, .h = 46, .nFlags = 0,
                                     .pCtl = kCaptureCtl, .nCtlCount = int(std::size(kCaptureCtl))};

const PlatCtlDesc kConstantCtl[] = {
    {.nId = IDC_CONSTANT_EDIT, .nKind = CTL_EDIT, .szText = nullptr, .x = 5, .y = 5, .w = 40, .h = 15},
    {.nId = ID_CANCEL, .nKind = CTL_BUTTON, .szText = "Close", .x = 50, .y = 5, .w = 40, .h = 15},
};
const PlatDialogDesc kConstantDesc = {.szCaption = "Edit Constant", .w = 97, .h = 26, .nFlags = 0, .pCtl = kConstantCtl,
                                      .nCtlCount = int(std::size(kConstantCtl))};

const PlatCtlDesc kSettingCtl[] = {
    {IDC_SETTING_LIST, CTL_LIST, nullptr, 5, 5, 150, 110},
    {ID_CANCEL, CTL_BUTTON, "Close", 115, 120, 40, 15},
};
const PlatDialogDesc kSettingDesc = {"Choose Setting", 160, 140, 0, kSettingCtl, int(std::size(kSettingCtl))};

const char* const kPlayers[] = {"Player 1", "Player 2", "Player 3", "Player 4"};
const char* const kBanks[] = {"Dip A", "Dip B", "Dip C"};

// Game Input: the game byte last shown in the value column, per binding.
std::unique_ptr<u8[]> pShadow;
// False makes the next InputListSettings write every value cell, whatever pShadow holds.
bool bShadowValid = false;

// Key capture.
u32 nCaptureIndex = 0;               // the input the dialog is made for
InputBinding* pCapture = nullptr;    // null when the index is out of range
InputBinding CaptureSaved;           // the binding as it was, or as captured
u32 nCaptureTicks = 0;
bool bPushShown = false;
// The tick count stops here, so it cannot wrap however long a key is held.
constexpr u32 TICKS_LIMIT = 0x100000;
// The waiting text needs both conditions: at least 60 ticks and a multiple of 16, so it first
// appears at tick 64, then at 80, 96 and so on.
constexpr u32 WAIT_TEXT_AFTER = 60, WAIT_TEXT_EVERY = 16;

// Constant editor.
u32 nConstantIndex = 0;
InputBinding* pConstant = nullptr;

// The game's DIP switches whose bank has a setting binding, listed after the
// inputs (row nInputCount + j is switch j), and the one being chosen for.
struct SwitchRow {
  MorvDipSwitch s;
  // Index into pInputBinding of the setting whose game byte is this switch's bank.
  u32 nBinding;
};
std::vector<SwitchRow> Switches;
u32 nSettingSwitch = 0;

// Pairs each DIP switch with the first setting binding that writes its bank, matched by the
// address of the byte. A switch without such a binding gets no row, since there would be nowhere
// to store a choice. Several switches may share one binding.
void FindSwitches() {
  Switches.clear();
  MorvDipSwitch s{};
  for (u32 i = 0; MorvDrvDipInfo(&s, i) == 0; i++)
    for (u32 b = 0; b < nInputCount; b++)
      if (pInputBinding[b].nKind == INPUT_SETTING && pInputBinding[b].pGameByte &&
          pInputBinding[b].pGameByte == MorvDipByte(s.nBank)) {
        Switches.push_back({s, b});
        break;
      }
}

// The bank's byte as its binding gives it.
u8 SwitchByte(const SwitchRow& r) {
  // The constant is preferred because the game byte follows it only at the next InputPoll; right
  // after a choice the byte can still hold the old value.
  const InputBinding& b = pInputBinding[r.nBinding];
  if (b.nSource == SRC_CONSTANT) return b.nConstant;
  return b.pGameByte ? *b.pGameByte : 0;
}

// The setting's name; bits that no setting has are shown as they are.
std::string SettingText(const SwitchRow& r) {
  const u8 n = SwitchByte(r);
  const int k = MorvDipSettingOf(r.s, n);
  if (k >= 0) return r.s.pSetting[k].szName;
  char sz[16];
  // Only this switch's bits are shown: a byte of 0x35 under a mask of 0x0F gives "bits 0x05".
  std::snprintf(sz, sizeof sz, "bits 0x%.2x", n & r.s.nMask);
  return sz;
}

void SwitchValues() {
  for (size_t j = 0; j < Switches.size(); j++)
    PlatListSetCell(pInputDlg, IDC_INPUT_LIST, int(nInputCount + j), 1, SettingText(Switches[j]).c_str());
}

// The result of InputDescInfo can be ignored because the struct starts zeroed: an index past the
// list leaves a null label, which LabelOf turns into an empty string.
MorvInputDesc Desc(u32 i) {
  MorvInputDesc d{};
  InputDescInfo(&d, i);
  return d;
}

const char* LabelOf(u32 i) {
  const char* s = Desc(i).szLabel;
  return s ? s : "";
}

bool IsSetting(u32 i) { return i < nInputCount && pInputBinding[i].nKind == INPUT_SETTING; }

// The format must take exactly one string, the label. Callers cap it at 100 characters so that
// their own words and the label fit in the buffer.
void SetCaption(PlatDialog* d, const char* szFormat, u32 i) {
  char sz[128];
  std::snprintf(sz, sizeof sz, szFormat, LabelOf(i));
  PlatDialogSetCaption(d, sz);
}

// A dialog owned by the Game Input dialog, centred over it and shown.
PlatDialog* OpenOwned(const PlatDialogDesc* pDesc, PlatDlgProc pProc) {
  PlatDialog* d = PlatDialogCreate(pDesc, pProc, pInputDlg);
  if (!d) return nullptr;
  PlatDialogCentre(d, pInputDlg);
  PlatDialogShow(d, true);
  PlatDialogSetFocus(d);
  return d;
}

// Closing an owned dialog gives the keyboard back to its owner.
void CloseOwned(PlatDialog* d) {
  // The owner is read first, because the dialog must not be touched once it is destroyed.
  PlatDialog* pOwner = d->pParent;
  PlatDialogDestroy(d);
  if (PlatDialogAlive(pOwner)) PlatDialogSetFocus(pOwner);
}

bool ButtonClick(int nCode) { return nCode == BN_CLICKED; }

// ---- Key capture

void AssignCaptured() {
  if (pCapture && !IsSetting(nCaptureIndex)) {
    pCapture->nSource = SRC_SWITCH;
    pCapture->nSwitch = static_cast<u16>(nKeyCaptureCode);
    // DLG_DESTROY copies CaptureSaved back over the binding, so the new binding has to be saved
    // here before CloseOwned or it would be undone.
    CaptureSaved = *pCapture;
    InputListBuild(false);
  }
  CloseOwned(pKeyCaptureDlg);
}

int CaptureProc(PlatDialog* d, int nMsg, int nId, int nCode) {
  switch (nMsg) {
    case DLG_INIT:
      pKeyCaptureDlg = d;
      CaptureSaved = InputBinding{};
      SetCaption(d, "Press a key for %.100s", nCaptureIndex);
      // Starts by waiting for release, as the key that opened the dialog may still be down and
      // would otherwise be captured.
      nKeyCaptureState = CAPTURE_RELEASE;
      nKeyCaptureCode = -1;
      nCaptureTicks = 0;
      // With no such input pCapture stays null, and then PushTest and AssignCaptured leave the
      // bindings alone.
      if (nCaptureIndex >= nInputCount) return 0;
      pCapture = &pInputBinding[nCaptureIndex];
      CaptureSaved = *pCapture;
      bPushShown = false;
      return 0;
    case DLG_COMMAND:
      if (nId == ID_CANCEL && ButtonClick(nCode)) PlatDlgCloseBox(d);
      return 0;
    case DLG_CLOSE: CloseOwned(d); return 0;
    case DLG_DESTROY:
      // An unfinished capture, or "Push" still held, leaves the binding as it was.
      bPushShown = false;
      if (pCapture) *pCapture = CaptureSaved;
      pCapture = nullptr;
      nKeyCaptureState = CAPTURE_IDLE;
      CaptureSaved = InputBinding{};
      pKeyCaptureDlg = nullptr;
      return 0;
    default: return 0;
  }
}

void CaptureText(const char* sz) { PlatDlgSetText(pKeyCaptureDlg, IDC_CAPTURE_TEXT, sz); }

// While "Push" is held the binding is the constant 1, so the game sees the input pressed.
void PushTest() {
  if (!pCapture) return;
  bool bDown = PlatDlgHeld(pKeyCaptureDlg, IDC_CAPTURE_PUSH);
  *pCapture = CaptureSaved;
  if (bDown) {
    // InputPoll writes constants even in a frame where the devices are not read, so the press
    // reaches the game while this dialog has the keyboard.
    pCapture->nSource = SRC_CONSTANT;
    pCapture->nConstant = 1;
  }
  // The rows are redrawn only when the button changes state, not on every step it is held.
  if (bDown != bPushShown) InputListBuild(false);
  bPushShown = bDown;
}

// ---- Constant editor

int ConstantProc(PlatDialog* d, int nMsg, int nId, int nCode) {
  switch (nMsg) {
    case DLG_INIT: {
      pConstantDlg = d;
      SetCaption(d, "Edit %.100s", nConstantIndex);
      if (nConstantIndex >= nInputCount) return 0;
      pConstant = &pInputBinding[nConstantIndex];
      char sz[8];
      // Shown as two hex digits without a prefix, the form ConstantParse reads: 10 appears as 0a.
      // A binding with another source starts at 00.
      std::snprintf(sz, sizeof sz, "%.2x", pConstant->nSource == SRC_CONSTANT ? pConstant->nConstant : 0);
      PlatDlgSetText(d, IDC_CONSTANT_EDIT, sz);  // notifies like any change
      return 0;
    }
    case DLG_COMMAND:
      // Each change of the text is applied at once; there is no separate confirmation, and closing
      // the dialog does not restore the old value.
      if (nId == IDC_CONSTANT_EDIT && nCode == EN_CHANGE && pConstant) {
        char sz[16];
        PlatDlgGetText(d, IDC_CONSTANT_EDIT, sz, sizeof sz);
        pConstant->nSource = SRC_CONSTANT;
        pConstant->nConstant = ConstantParse(sz);
        InputListBuild(false);
      }
      if ((nId == ID_OK || nId == ID_CANCEL) && ButtonClick(nCode)) PlatDlgCloseBox(d);
      return 0;
    case DLG_CLOSE: CloseOwned(d); return 0;
    case DLG_DESTROY:
      pConstant = nullptr;
      pConstantDlg = nullptr;
      return 0;
    default: return 0;
  }
}

// ---- Choose Setting

// The chosen setting goes into the bank's constant, the other switches' bits kept.
void SettingChosen(int k) {
  // A negative k means that no row was selected.
  if (nSettingSwitch >= Switches.size() || k < 0) return;
  const SwitchRow& r = Switches[nSettingSwitch];
  if (u32(k) >= r.s.nSettings) return;
  InputBinding& b = pInputBinding[r.nBinding];
  const u8 n = MorvDipWith(r.s, SwitchByte(r), u32(k));
  // The bank becomes a constant, so InputPoll keeps writing it and InputFileWrite stores it with
  // the game.
  b.nSource = SRC_CONSTANT;
  b.nConstant = n;
  InputListBuild(false);
}

int SettingProc(PlatDialog* d, int nMsg, int nId, int nCode) {
  switch (nMsg) {
    case DLG_INIT: {
      pSettingDlg = d;
      if (nSettingSwitch >= Switches.size()) return 0;
      const SwitchRow& r = Switches[nSettingSwitch];
      char sz[128];
      std::snprintf(sz, sizeof sz, "%.80s (%s)", r.s.szName, kBanks[r.s.nBank]);
      PlatDialogSetCaption(d, sz);
      PlatListAddColumn(d, IDC_SETTING_LIST, "Setting", 200);
      const int nNow = MorvDipSettingOf(r.s, SwitchByte(r));
      for (u32 k = 0; k < r.s.nSettings; k++) {
        std::string sRow = r.s.pSetting[k].szName;
        if (r.s.pSetting[k].bDefault) sRow += " (factory setting)";
        PlatListInsert(d, IDC_SETTING_LIST, int(k), sRow.c_str());
      }
      // When the present bits match no setting, no row is selected beforehand.
      if (nNow >= 0) {
        PlatListSelect(d, IDC_SETTING_LIST, nNow, true);
        PlatControl* pList = PlatDlgItem(d, IDC_SETTING_LIST);
        pList->nCaret = nNow;
        pList->bShowCaret = true;
      }
      return 0;
    }
    case DLG_NOTIFY:
      if (nId == IDC_SETTING_LIST && nCode == LVN_ITEMACTIVATE) {
        // The selection is read before the dialog closes, while the list still exists.
        SettingChosen(PlatListNextSelected(d, IDC_SETTING_LIST, -1));
        PlatDlgCloseBox(d);
      }
      return 0;
    case DLG_COMMAND:
      if (nId == ID_CANCEL && ButtonClick(nCode)) PlatDlgCloseBox(d);
      return 0;
    case DLG_CLOSE: CloseOwned(d); return 0;
    case DLG_DESTROY: pSettingDlg = nullptr; return 0;
    default: return 0;
  }
}

// ---- Game Input

void OpenSelected() {
  int i = PlatListNextSelected(pInputDlg, IDC_INPUT_LIST, -1);
  if (i < 0) return;
  // Any open editor goes first, before the index globals change. Destroying a capture also puts
  // its unfinished binding back. CloseOwned is not used because the focus is about to go to the
  // new editor.
  if (pKeyCaptureDlg) PlatDialogDestroy(pKeyCaptureDlg);
  if (pConstantDlg) PlatDialogDestroy(pConstantDlg);
  if (pSettingDlg) PlatDialogDestroy(pSettingDlg);
  // Rows past the inputs are switches: with 20 inputs, row 22 is Switches[2].
  if (u32(i) >= nInputCount) {
    nSettingSwitch = u32(i) - nInputCount;
    if (nSettingSwitch < Switches.size()) OpenOwned(&kSettingDesc, SettingProc);
  } else if (IsSetting(u32(i))) {
    nConstantIndex = u32(i);
    OpenOwned(&kConstantDesc, ConstantProc);
  } else {
    nCaptureIndex = u32(i);
    OpenOwned(&kCaptureDesc, CaptureProc);
  }
}

void DeleteSelected() {
  for (int i = -1; (i = PlatListNextSelected(pInputDlg, IDC_INPUT_LIST, i)) >= 0;) {
    if (u32(i) >= nInputCount || IsSetting(u32(i))) continue;
    // A constant 0 rather than undefined: InputBindingsDefault fills in undefined bindings at the
    // next game start, which would bring the deleted key back.
    pInputBinding[i].nSource = SRC_CONSTANT;
    pInputBinding[i].nConstant = 0;
  }
  InputListBuild(false);
}

void AskDefaults() {
  if (HostSoundPause) HostSoundPause(1);
  int r = HostMessageBox("Reset all controls for this game to defaults?", "Reset to Defaults",
                         HOST_BOX_WARNING | HOST_BOX_YESNO);
  // Sound resumes before the answer is looked at, so it comes back on either choice.
  if (HostSoundPause) HostSoundPause(0);
  if (r != HOST_ANSWER_YES) return;
  // Clearing comes first because InputBindingsDefault only assigns undefined bindings. Passing
  // false spares the setting bindings, so the DIP switches keep their values.
  InputBindingsClear(false);
  InputBindingsDefault();
  InputListBuild(false);
}

// Runs only when the device box changes; picking another player alone applies nothing until a
// device is chosen again.
void PresetChosen() {
  int nPlayer = PlatComboSelection(pInputDlg, IDC_INPUT_PLAYER);
  int nDevice = PlatComboSelection(pInputDlg, IDC_INPUT_DEVICE);
  if (nDevice == INPUT_PRESET_PADS && nPlayer < 0) nPlayer = 0;  // it sets every player
  if (nPlayer < 0 || nDevice < 0) return;
  InputPresetApply(nPlayer, nDevice);
  InputListBuild(false);
}

void InputInit(PlatDialog* d) {
  pInputDlg = d;
  // One byte per binding; at least one, so that a game without inputs still opens.
  pShadow = ZeroedArray<u8>(nInputCount ? nInputCount : 1);
  if (!pShadow) return;  // the lists stay empty
  PlatListAddColumn(d, IDC_INPUT_LIST, "Game input", 96);
  PlatListAddColumn(d, IDC_INPUT_LIST, "Key to use", 96);
  PlatListAddColumn(d, IDC_INPUT_LIST, "", 48);
  // Must come before InputListBuild, which adds one row for each switch found here.
  FindSwitches();
  InputListBuild(true);
  for (const char* s : kPlayers) PlatComboAdd(d, IDC_INPUT_PLAYER, s);
  // The joystick presets carry the names of the devices plugged in.
  for (int i = 0; i < INPUT_PRESET_COUNT; i++) {
    char sz[96];
    // Presets 1 to 3 map to joysticks 0 to 2, so preset 2 asks for the name of joystick 1. Other
    // presets fall outside that range and keep their plain name.
    const int nJoy = i - 1;  // "Joystick 1" ... "Joystick 3"
    const char* szDevice = nJoy >= 0 && nJoy < 3 ? DinpJoyName(nJoy) : "";
    if (*szDevice)
      std::snprintf(sz, sizeof sz, "%s: %.60s", szInputPresetName[i], szDevice);
    else
      std::snprintf(sz, sizeof sz, "%s", szInputPresetName[i]);
    PlatComboAdd(d, IDC_INPUT_DEVICE, sz);
  }
}

int InputProc(PlatDialog* d, int nMsg, int nId, int nCode) {
  switch (nMsg) {
    case DLG_INIT: InputInit(d); return 0;
    case DLG_COMMAND:
      if (nId == ID_OK && ButtonClick(nCode)) OpenSelected();
      if (nId == IDC_INPUT_DEFAULTS && ButtonClick(nCode)) AskDefaults();
      if (nId == IDC_INPUT_DEVICE && nCode == CBN_SELCHANGE) PresetChosen();
      if (nId == ID_CANCEL && ButtonClick(nCode)) PlatDlgCloseBox(d);
      return 0;
    case DLG_NOTIFY:
      if (nId == IDC_INPUT_LIST && nCode == LVN_ITEMACTIVATE) OpenSelected();
      if (nId == IDC_INPUT_LIST && nCode == LVN_KEYDOWN && d->nKeyParam == PK_DELETE) DeleteSelected();
      return 0;
    case DLG_CLOSE: PlatDialogDestroy(d); return 0;
    case DLG_DESTROY:
      pShadow.reset();
      bShadowValid = false;
      pInputDlg = nullptr;
      Switches.clear();
      return 0;
    default: return 0;
  }
}

}  // namespace

int InputDialogOpen() {
  if (!bGameRunning) return 1;
  // An open window is replaced, so its rows and pShadow are made anew for the present bindings.
  if (pInputDlg) PlatDialogDestroy(pInputDlg);
  PlatDialog* d = PlatDialogCreate(&kInputDesc, InputProc, nullptr);
  if (!d) return 1;
  PlatDialogCentre(d, nullptr);
  PlatDialogShow(d, true);
  PlatDialogSetFocus(d);
  return 0;
}

int InputDialogToggle() {
  if (!pInputDlg) return InputDialogOpen();
  PlatDialogDestroy(pInputDlg);
  return 0;
}

int InputDialogsDestroy() {
  if (pInputDlg) PlatDialogDestroy(pInputDlg);  // with the two it owns
  // An editor destroyed along with its owner has already cleared its pointer in DLG_DESTROY, so
  // these tests pass only for one that is still open.
  if (pKeyCaptureDlg) PlatDialogDestroy(pKeyCaptureDlg);
  if (pConstantDlg) PlatDialogDestroy(pConstantDlg);
  if (pSettingDlg) PlatDialogDestroy(pSettingDlg);
  return 0;
}

bool InputIsDialogMessage(const PlatMsg& m) {
  for (PlatDialog* d : {pInputDlg, pKeyCaptureDlg, pConstantDlg, pSettingDlg})
    if (d && PlatIsDialogMessage(d, m)) return true;
  return false;
}

bool InputDialogActive() { return pInputDlg && DinpHasFocus() && PlatActiveDialog() == pInputDlg; }

// Serves as InputFocusCheck. The three editors do not count, so while one of them is the active
// dialog a key typed there is not also played as a game input through the Game Input window.
bool InputKeysForGame() { return PlatMainActive() || InputDialogActive(); }

// With bReset the rows are inserted afresh; without it only cells are overwritten, so the rows
// must already exist in the same number and order.
void InputListBuild(bool bReset) {
  bShadowValid = false;
  if (!pInputDlg || !pShadow) return;
  if (bReset) PlatListClear(pInputDlg, IDC_INPUT_LIST);
  for (u32 i = 0; i < nInputCount; i++) {
    if (bReset)
      PlatListInsert(pInputDlg, IDC_INPUT_LIST, int(i), LabelOf(i));
    else
      PlatListSetCell(pInputDlg, IDC_INPUT_LIST, int(i), 0, LabelOf(i));
  }
  for (size_t j = 0; j < Switches.size(); j++) {
    const int nRow = int(nInputCount + j);
    if (bReset)
      PlatListInsert(pInputDlg, IDC_INPUT_LIST, nRow, Switches[j].s.szName);
    else
      PlatListSetCell(pInputDlg, IDC_INPUT_LIST, nRow, 0, Switches[j].s.szName);
    // Column 2 holds the bank name for a switch, but the live game byte for an input.
    PlatListSetCell(pInputDlg, IDC_INPUT_LIST, nRow, 2, kBanks[Switches[j].s.nBank]);
  }
  InputListValues();
}

void InputListValues() {
  if (!pInputDlg || !pShadow) return;
  for (u32 i = 0; i < nInputCount; i++)
    PlatListSetCell(pInputDlg, IDC_INPUT_LIST, int(i), 1, InputSourceLabel(&pInputBinding[i]));
  SwitchValues();
}

int InputListSettings() {
  if (!pInputDlg || !pShadow) return 0;
  bool bSettingChanged = false;
  for (u32 i = 0; i < nInputCount; i++) {
    const InputBinding& b = pInputBinding[i];
    if (!b.pGameByte) continue;
    u8 v = *b.pGameByte;
    // After a rebuild every cell is written once; later only bytes that changed touch the list.
    if (bShadowValid && v == pShadow[i]) continue;
    pShadow[i] = v;
    bSettingChanged |= b.nKind == INPUT_SETTING;
    char sz[8];
    // Analog and setting bytes are always hex, such as 0x80. A control shows nothing for 0, ON for
    // 1 and a plain decimal for anything higher.
    if (b.nKind != INPUT_CONTROL)
      std::snprintf(sz, sizeof sz, "0x%.2x", v);
    else if (v <= 1)
      std::snprintf(sz, sizeof sz, "%s", v ? "ON" : "");
    else
      std::snprintf(sz, sizeof sz, "%d", v);
    PlatListSetCell(pInputDlg, IDC_INPUT_LIST, int(i), 2, sz);
  }
  // The switch rows are decoded from these bytes when the binding is not a constant, so their
  // setting names may have changed too.
  if (bSettingChanged) SwitchValues();
  bShadowValid = true;
  return 0;
}

int KeyCaptureStep() {
  // Capture pauses, keeping its state and tick count, while another window or dialog is active.
  if (!pKeyCaptureDlg || !DinpHasFocus() || PlatActiveDialog() != pKeyCaptureDlg) return 0;
  if (nCaptureTicks < TICKS_LIMIT) nCaptureTicks++;
  DinpNewFrame();
  // Comes before the state switch, because AssignCaptured destroys the dialog whose button is read
  // here.
  PushTest();
  switch (nKeyCaptureState) {
    case CAPTURE_RELEASE: {
      int c = DinpFirstActive();
      if (c < 0) {
        CaptureText("");
        nKeyCaptureState = CAPTURE_WAIT;
        DinpKeyPressed();  // a press from before, such as the Enter that opened the dialog, is not the one
      } else if (nCaptureTicks >= WAIT_TEXT_AFTER && nCaptureTicks % WAIT_TEXT_EVERY == 0) {
        char sz[128];
        std::snprintf(sz, sizeof sz, "Waiting for %.80s to be released...", DinpCodeName(c));
        CaptureText(sz);
      }
      break;
    }
    case CAPTURE_WAIT: {
      // A key held now, else one pressed and released since the last step.
      int c = DinpFirstActive();
      const int nTapped = DinpKeyPressed();
      if (c < 0) c = nTapped;
      if (c >= 0) {
        nKeyCaptureCode = c;
        CaptureText(DinpCodeName(c));
        // A tapped key passes through this state as well: the next step finds it up and assigns
        // it.
        nKeyCaptureState = CAPTURE_HELD;
      }
      break;
    }
    case CAPTURE_HELD:
      // Assigning waits for the release, so the dialog closes and the list window takes the
      // keyboard only once the key is up.
      if (!DinpCodeState(nKeyCaptureCode)) AssignCaptured();
      break;
    default: break;
  }
  return 0;
}

u8 ConstantParse(const char* szText) {
  char sz[16];
  std::snprintf(sz, sizeof sz, "%s", szText);  // at most 15 characters are read
  // Reading stops at the first character that is not a hex digit, and text without any gives 0.
  // Only the low byte is kept, so "1FF" becomes 0xFF.
  return static_cast<u8>(std::strtol(sz, nullptr, 16));
}
