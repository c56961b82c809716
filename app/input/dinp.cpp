// The input devices' read marks, queries and key names.
#include "dinp.h"

#include <array>
#include <cstdio>
#include <cstring>

int nDinpJoyCount = 0;

namespace {

const DinpHost* pHost = nullptr;  // null: closed, or the host could not start
bool bKeyboard = false;
u8 KeyState[256];
// Set once KeyState holds this frame's keys; DinpNewFrame clears it.
bool bKeyRead = false;
DinpJoyState JoyState[DINP_MAX_JOY];
u8 JoyMark[DINP_MAX_JOY];  // this frame: 0 not read, 1 read, 2 reading failed
char szName[32];

enum : u8 { MARK_NONE = 0, MARK_READ = 1, MARK_FAILED = 2 };

// Names of the scan codes 0x00-0x53, in code order.
constexpr const char* kLowNames[0x54] = {
    "",          "Escape",    "1",         "2",          "3",           "4",        "5",
    "6",         "7",         "8",         "9",          "0",           "Minus",    "Equals",
    "Backspace", "Tab",       "Q",         "W",          "E",           "R",        "T",
    "Y",         "U",         "I",         "O",          "P",           "[",        "]",
    "Enter",     "Left Ctrl", "A",         "S",          "D",           "F",        "G",
    "H",         "J",         "K",         "L",          "Semicolon",   "Apostrophe", "Grave",
    "Left Shift", "Backslash", "Z",        "X",          "C",           "V",        "B",
    "N",         "M",         "Comma",     "Period",     "Slash",       "Right Shift", "NumPad *",
    "Left Alt",  "Space",     "Caps Lock", "F1",         "F2",          "F3",       "F4",
    "F5",        "F6",        "F7",        "F8",         "F9",          "F10",      "NumLock",
    "ScrollLock", "NumPad 7", "NumPad 8",  "NumPad 9",   "NumPad -",    "NumPad 4", "NumPad 5",
    "NumPad 6",  "NumPad +",  "NumPad 1",  "NumPad 2",   "NumPad 3",    "NumPad 0", "NumPad .",
};

struct KeyName {
  u8 nCode;
  const char* szName;
};
// The named scan codes above 0x53.
constexpr KeyName kHighNames[] = {
    {0x56, "\\"},          {0x57, "F11"},        {0x58, "F12"},        {0x9C, "NumPad Enter"},
    {0x9D, "Right Ctrl"},  {0xB5, "NumPad /"},   {0xB7, "PrintScrn"},  {0xB8, "Right Alt"},
    {0xC5, "Pause"},       {0xC7, "Home"},       {0xC8, "Up Arrow"},   {0xC9, "PgUp"},
    {0xCB, "Left Arrow"},  {0xCD, "Right Arrow"}, {0xCF, "End"},       {0xD0, "Down Arrow"},
    {0xD1, "PgDn"},        {0xD2, "Insert"},     {0xD3, "Delete"},     {0xDB, "Left Win"},
    {0xDC, "Right Win"},   {0xDD, "AppMenu"},
};

// Built at compile time. Every entry starts as "", so a lookup never gives null and DinpCodeName
// can test the first character to find codes without a name.
constexpr std::array<const char*, 256> MakeKeyNames() {
  std::array<const char*, 256> t{};
  for (auto& s : t) s = "";
  for (int i = 0; i < 0x54; i++) t[i] = kLowNames[i];
  for (const KeyName& k : kHighNames) t[k.nCode] = k.szName;
  return t;
}
constexpr std::array<const char*, 256> kKeyNames = MakeKeyNames();

// Indexed by the control code itself, 1-4; entry 0 only fills the gap.
constexpr const char* kDirNames[5] = {"", "Up", "Down", "Left", "Right"};

bool ReadKeyboard() {
  if (bKeyRead) return true;
  if (!pHost || !bKeyboard) return false;
  int r = pHost->KeyboardRead(KeyState);
  if (r == DINP_LOST) {
    pHost->KeyboardAcquire();
    r = pHost->KeyboardRead(KeyState);
  }
  // A failed read leaves the mark clear: the next query of this frame tries again.
  bKeyRead = r == DINP_OK;
  return bKeyRead;
}

// The caller must have checked j against nDinpJoyCount, which is above 0 only while pHost is set;
// neither is tested here.
bool ReadJoy(int j) {
  if (JoyMark[j] == MARK_NONE) {
    // Marked failed before trying, so a joystick that doesn't answer costs its tries once a frame
    // and not once per query. This differs from the keyboard, which is tried again.
    JoyMark[j] = MARK_FAILED;
    for (int nTry = 0; nTry < 2; nTry++) {
      pHost->JoyPoll(j);
      int r = pHost->JoyRead(j, &JoyState[j]);
      if (r == DINP_OK) {
        JoyMark[j] = MARK_READ;
        break;
      }
      if (r != DINP_LOST) break;
      // After a second loss this still re-acquires, but the loop is over: the joystick reads as
      // failed now and gets its next chance in the next frame.
      pHost->JoyAcquire(j);
    }
  }
  return JoyMark[j] == MARK_READ;
}

// The axis must pass half deflection, 32768, strictly: lY = -32769 is Up, -32768 is not. Stick and
// hat are combined, so opposite directions can both be active when they disagree.
bool JoyControl(const DinpJoyState& s, int c) {
  constexpr s32 kHalf = DINP_AXIS_MAX / 2;
  switch (c) {
    case 0x01: return s.lY < -kHalf || (s.nHat & DINP_HAT_UP);
    case 0x02: return s.lY > kHalf || (s.nHat & DINP_HAT_DOWN);
    case 0x03: return s.lX < -kHalf || (s.nHat & DINP_HAT_LEFT);
    case 0x04: return s.lX > kHalf || (s.nHat & DINP_HAT_RIGHT);
    // The range test must come first, as it keeps the index within the 32 buttons: c = 0x10 reads
    // entry 0, c = 0x2F entry 31.
    default: return c >= 0x10 && c < 0x30 && (s.rgbButtons[c - 0x10] & 0x80);
  }
}

int Open(const DinpHost* pWith) {
  int nCount = 0;
  bool bKbd = false;
  // Nothing is stored until the host has started, so after a failure the module stays closed and
  // queries answer "not active".
  if (pWith->Open(&nCount, &bKbd)) return 1;
  pHost = pWith;
  // The count is clamped because it is the bound for indexing JoyState and JoyMark.
  nDinpJoyCount = nCount < 0 ? 0 : nCount > DINP_MAX_JOY ? DINP_MAX_JOY : nCount;
  bKeyboard = bKbd;
  return 0;
}

// Also runs when nothing is open. Clearing the states and marks keeps keys held under the old host
// from showing up under the next one.
void Close() {
  if (pHost) pHost->Close();
  pHost = nullptr;
  nDinpJoyCount = 0;
  bKeyboard = false;
  bKeyRead = false;
  std::memset(KeyState, 0, sizeof KeyState);
  std::memset(JoyState, 0, sizeof JoyState);
  std::memset(JoyMark, 0, sizeof JoyMark);
}

}  // namespace

// The previous host is closed first, even when pWith is null or fails to open. Only the pointer is
// kept, so the record must outlive its use.
int DinpInitHost(const DinpHost* pWith) {
  Close();
  if (!pWith) return 1;
  return Open(pWith);
}

int DinpExit() {
  Close();
  return 0;
}

void DinpNewFrame() {
  // Joysticks plugged in or out: the host keeps the others' numbers where it
  // can; otherwise the devices are opened afresh, in the host's new order.
  if (pHost && pHost->Changed && pHost->Changed()) {
    if (pHost->Refresh) {
      const int n = pHost->Refresh();
      nDinpJoyCount = n < 0 ? 0 : n > DINP_MAX_JOY ? DINP_MAX_JOY : n;
      // A number may now belong to another device, so the old states are dropped; the marks
      // cleared below force a fresh read.
      std::memset(JoyState, 0, sizeof JoyState);
    } else {
      // Close sets pHost to null, so the record is remembered first. If Open then fails, pHost
      // stays null and later frames don't try again.
      const DinpHost* pWith = pHost;
      Close();
      Open(pWith);
    }
  }
  // Only the marks are reset; the states stay stale until the first query of the frame reads the
  // device.
  bKeyRead = false;
  std::memset(JoyMark, 0, sizeof JoyMark);
}

// 0x4211 gives j = 2 and control 0x11, the third joystick's second button. A device that can't be
// read counts as not pressed.
int DinpCodeState(int nCode) {
  if (nCode < 0) return 0;
  if (nCode < 0x100) return ReadKeyboard() && (KeyState[nCode] & 0x80) ? 1 : 0;
  if (nCode >= 0x4000 && nCode < 0x8000) {
    int j = (nCode - 0x4000) >> 8;
    if (j >= nDinpJoyCount || !ReadJoy(j)) return 0;
    return JoyControl(JoyState[j], nCode & 0xFF) ? 1 : 0;
  }
  return 0;
}

// 0 also stands for a missing joystick, a failed read or an unknown axis, so callers can't tell
// these from a centred stick.
int DinpJoyAxis(int j, int nAxis) {
  if (j < 0 || j >= nDinpJoyCount || !ReadJoy(j)) return 0;
  switch (nAxis) {
    case 0: return JoyState[j].lX;
    case 1: return JoyState[j].lY;
    case 2: return JoyState[j].lZ;
    default: return 0;
  }
}

// Starts a new frame itself, so calling it in a loop sees fresh input; queries made afterwards
// read these newer states. The keyboard goes first, lowest code first, then each joystick's
// directions before its buttons. Button 3 of joystick 1 gives 0x4112, a code DinpCodeState
// accepts.
int DinpFirstActive() {
  DinpNewFrame();
  if (ReadKeyboard()) {
    for (int i = 0; i < 256; i++)
      if (KeyState[i] & 0x80) return i;
  }
  static constexpr u8 kOrder[4] = {0x01, 0x02, 0x03, 0x04};
  for (int j = 0; j < nDinpJoyCount; j++) {
    if (!ReadJoy(j)) continue;
    for (int c : kOrder)
      if (JoyControl(JoyState[j], c)) return 0x4000 | j << 8 | c;
    for (int c = 0x10; c < 0x30; c++)
      if (JoyControl(JoyState[j], c)) return 0x4000 | j << 8 | c;
  }
  return -1;
}

const char* DinpJoyName(int j) {
  if (!pHost || !pHost->JoyName || j < 0 || j >= nDinpJoyCount) return "";
  const char* sz = pHost->JoyName(j);
  return sz ? sz : "";
}

int DinpKeyPressed() { return pHost && pHost->KeyPressed ? pHost->KeyPressed() : -1; }

bool DinpHasFocus() { return !pHost || !pHost->Focus || pHost->Focus(); }

// Names from the table are constants; only the composed ones live in szName, where the next
// composed name overwrites them.
const char* DinpCodeName(int nCode) {
  if (nCode >= 0x4000 && nCode <= 0xFFFF) {
    int j = (nCode >> 8) & 0x3F, c = nCode & 0xFF;
    if (c >= 0x10) {
      // Numbers are shown from 1: 0x4211 becomes "Joy-3 Button 2".
      std::snprintf(szName, sizeof szName, "Joy-%d Button %d", j + 1, c - 15);
      return szName;
    }
    if (c >= 1 && c <= 4) {
      std::snprintf(szName, sizeof szName, "Joy-%d %s", j + 1, kDirNames[c]);
      return szName;
    }
  }
  // Joystick codes with an unknown control fall through to here, so the table
  // lookup must stay within its 256 entries.
  const char* s = nCode >= 0 && nCode < 256 ? kKeyNames[nCode] : "";
  if (*s) return s;
  // Reached by codes without a name, such as 0x54, which gives "Key 0x54".
  std::snprintf(szName, sizeof szName, "Key 0x%.2x", static_cast<unsigned>(nCode));
  return szName;
}
