// The input dialogs' state: the Game Input list, the key capture and the
// constant editor.
#include "input_dialog.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "dinp.h"

const char* const szInputPlayerName[INPUT_PLAYER_COUNT] = {"Player 1", "Player 2", "Player 3", "Player 4"};

bool bInputDialogOpen = false;
InputListRow* pInputListRow = nullptr;
int nInputPlayerSel = -1;
int nInputDeviceSel = -1;

bool bKeyCaptureOpen = false;
bool bKeyCaptureActive = false;
bool bKeyCapturePushDown = false;
int nKeyCaptureState = CAPTURE_IDLE;
int nKeyCaptureCode = -1;
char szKeyCaptureCaption[128];
char szKeyCaptureText[128];

bool bConstantOpen = false;
char szConstantCaption[128];
char szConstantText[16];

namespace {

u8* pShadow = nullptr;  // the game byte last shown in the value column
bool bShadowValid = false;
u32 nRowCount = 0;

InputBinding* pCapture = nullptr;  // null when the index was out of range
InputBinding CaptureSaved;
u32 nCaptureIndex = 0;
u32 nCaptureTicks = 0;
bool bPushShown = false;

InputBinding* pConstant = nullptr;

constexpr u32 TICKS_LIMIT = 0x100000;
constexpr u32 WAIT_TEXT_AFTER = 60, WAIT_TEXT_EVERY = 16;

const char* LabelOf(u32 i) {
  MorvInputDesc d{};
  if (InputDescInfo(&d, i) || !d.szLabel) return "";
  return d.szLabel;
}

u8 KindOf(u32 i) {
  MorvInputDesc d{};
  if (InputDescInfo(&d, i)) return INPUT_CONTROL;
  return static_cast<u8>(d.nKind);
}

void Copy(char* pDest, size_t nSize, const char* szText) { std::snprintf(pDest, nSize, "%s", szText); }

// The Push test: while "Push" is held the game sees the input pressed.
void PushTest() {
  if (!pCapture) return;
  bool bDown = bKeyCapturePushDown;
  *pCapture = CaptureSaved;
  if (bDown) {
    pCapture->nSource = SRC_CONSTANT;
    pCapture->nConstant = 1;
  }
  if (bDown != bPushShown) InputListBuild(false);
  bPushShown = bDown;
}

void AssignCaptured() {
  if (pCapture && KindOf(nCaptureIndex) != INPUT_SETTING) {
    pCapture->nSource = SRC_SWITCH;
    pCapture->nSwitch = static_cast<u16>(nKeyCaptureCode);
    CaptureSaved = *pCapture;
    InputListBuild(false);
  }
  KeyCaptureClose();
}

}  // namespace

int InputDialogCreate() {
  InputDialogDestroy();
  if (!pInputBinding) return 1;
  bInputDialogOpen = true;
  nInputPlayerSel = nInputDeviceSel = -1;
  // Without memory the dialog opens with empty lists.
  pShadow = static_cast<u8*>(std::calloc(nInputCount, 1));
  pInputListRow = static_cast<InputListRow*>(std::calloc(nInputCount, sizeof(InputListRow)));
  if (!pShadow || !pInputListRow) {
    std::free(pShadow);
    std::free(pInputListRow);
    pShadow = nullptr;
    pInputListRow = nullptr;
    return 0;
  }
  nRowCount = nInputCount;
  InputListBuild(true);
  return 0;
}

void InputDialogDestroy() {
  KeyCaptureClose();
  ConstantClose();
  std::free(pShadow);
  std::free(pInputListRow);
  pShadow = nullptr;
  pInputListRow = nullptr;
  nRowCount = 0;
  bShadowValid = false;
  bInputDialogOpen = false;
  nInputPlayerSel = nInputDeviceSel = -1;
}

void InputListBuild(bool bReset) {
  bShadowValid = false;
  if (!pInputListRow) return;
  for (u32 i = 0; i < nRowCount; i++) {
    if (bReset) pInputListRow[i] = InputListRow{};
    Copy(pInputListRow[i].szLabel, sizeof pInputListRow[i].szLabel, LabelOf(i));
  }
  InputListValues();
}

void InputListValues() {
  if (!pInputListRow) return;
  for (u32 i = 0; i < nRowCount && i < nInputCount; i++)
    Copy(pInputListRow[i].szSource, sizeof pInputListRow[i].szSource, InputSourceLabel(&pInputBinding[i]));
}

void InputListSettings() {
  if (!pInputListRow || !pShadow) return;
  for (u32 i = 0; i < nRowCount && i < nInputCount; i++) {
    const InputBinding& b = pInputBinding[i];
    if (!b.pGameByte) continue;
    u8 v = *b.pGameByte;
    if (bShadowValid && v == pShadow[i]) continue;
    pShadow[i] = v;
    char* s = pInputListRow[i].szValue;
    const size_t n = sizeof pInputListRow[i].szValue;
    if (b.nKind != INPUT_CONTROL)
      std::snprintf(s, n, "0x%.2x", v);
    else if (v <= 1)
      std::snprintf(s, n, "%s", v ? "ON" : "");
    else
      std::snprintf(s, n, "%d", v);
  }
  bShadowValid = true;
}

void InputListOpenSelected() {
  if (!pInputListRow) return;
  u32 i = 0;
  while (i < nRowCount && !pInputListRow[i].bSelected) i++;
  if (i == nRowCount) return;
  KeyCaptureClose();
  ConstantClose();
  if (KindOf(i) == INPUT_SETTING)
    ConstantOpen(i);
  else
    KeyCaptureOpen(i);
}

void InputListDeleteSelected() {
  if (!pInputListRow) return;
  for (u32 i = 0; i < nRowCount && i < nInputCount; i++) {
    if (!pInputListRow[i].bSelected || KindOf(i) == INPUT_SETTING) continue;
    pInputBinding[i].nSource = SRC_CONSTANT;
    pInputBinding[i].nConstant = 0;
  }
  InputListBuild(false);
}

void InputListDefaults() {
  InputBindingsClear(false);
  InputBindingsDefault();
  InputListBuild(false);
}

void InputListPresetChosen() {
  if (nInputPlayerSel < 0 || nInputDeviceSel < 0) return;
  InputPresetApply(nInputPlayerSel, nInputDeviceSel);
  InputListBuild(false);
}

int KeyCaptureOpen(u32 nIndex) {
  KeyCaptureClose();
  bKeyCaptureOpen = true;
  CaptureSaved = InputBinding{};
  std::snprintf(szKeyCaptureCaption, sizeof szKeyCaptureCaption, "Press a key for %.100s", LabelOf(nIndex));
  szKeyCaptureText[0] = 0;
  nKeyCaptureState = CAPTURE_RELEASE;
  nKeyCaptureCode = -1;
  nCaptureTicks = 0;
  nCaptureIndex = nIndex;
  if (nIndex >= nInputCount) return 0;
  pCapture = &pInputBinding[nIndex];
  CaptureSaved = *pCapture;
  bPushShown = false;
  return 0;
}

void KeyCaptureClose() {
  if (!bKeyCaptureOpen) return;
  // An unfinished capture, or a "Push" still held, leaves the binding as it was.
  bPushShown = false;
  if (pCapture) *pCapture = CaptureSaved;
  pCapture = nullptr;
  nKeyCaptureState = CAPTURE_IDLE;
  CaptureSaved = InputBinding{};
  bKeyCaptureOpen = false;
  bKeyCaptureActive = false;
  bKeyCapturePushDown = false;
}

void KeyCaptureStep() {
  if (!bKeyCaptureOpen || !bKeyCaptureActive) return;
  if (nCaptureTicks < TICKS_LIMIT) nCaptureTicks++;
  DinpNewFrame();
  PushTest();
  switch (nKeyCaptureState) {
    case CAPTURE_RELEASE: {
      int c = DinpFirstActive();
      if (c < 0) {
        szKeyCaptureText[0] = 0;
        nKeyCaptureState = CAPTURE_WAIT;
      } else if (nCaptureTicks >= WAIT_TEXT_AFTER && nCaptureTicks % WAIT_TEXT_EVERY == 0) {
        std::snprintf(szKeyCaptureText, sizeof szKeyCaptureText, "Waiting for %.80s to be released...",
                      DinpCodeName(c));
      }
      break;
    }
    case CAPTURE_WAIT: {
      int c = DinpFirstActive();
      if (c >= 0) {
        nKeyCaptureCode = c;
        std::snprintf(szKeyCaptureText, sizeof szKeyCaptureText, "%s", DinpCodeName(c));
        nKeyCaptureState = CAPTURE_HELD;
      }
      break;
    }
    case CAPTURE_HELD:
      if (!DinpCodeState(nKeyCaptureCode)) AssignCaptured();
      break;
    default: break;
  }
}

int ConstantOpen(u32 nIndex) {
  ConstantClose();
  bConstantOpen = true;
  std::snprintf(szConstantCaption, sizeof szConstantCaption, "Edit %.100s", LabelOf(nIndex));
  szConstantText[0] = 0;
  if (nIndex >= nInputCount) return 0;
  pConstant = &pInputBinding[nIndex];
  std::snprintf(szConstantText, sizeof szConstantText, "%.2x",
                pConstant->nSource == SRC_CONSTANT ? pConstant->nConstant : 0);
  ConstantChanged();  // setting the text notifies like any edit
  return 0;
}

u8 ConstantParse(const char* szText) {
  char sz[16];
  std::snprintf(sz, sizeof sz, "%s", szText);  // at most 15 characters are read
  return static_cast<u8>(std::strtol(sz, nullptr, 16));
}

void ConstantChanged() {
  if (!pConstant) return;
  pConstant->nSource = SRC_CONSTANT;
  pConstant->nConstant = ConstantParse(szConstantText);
  InputListBuild(false);
}

void ConstantClose() {
  pConstant = nullptr;
  bConstantOpen = false;
}
