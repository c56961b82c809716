// The input devices on SDL: the keyboard as a 256-byte state in our scan codes,
// and the joysticks with their axes scaled to -65536 ... 65536, each keeping
// its number while plugged in; game controllers in the standard layout.
#include <SDL.h>

#include <cstdio>
#include <cstring>
#include <iterator>

#include "dinp_sdl.h"

namespace {

struct ScanCode {
  SDL_Scancode nSdl;
  u8 nCode;
};

// SDL's scan codes (USB usage numbers) to our keyboard codes (the PC set 1 scan
// codes, with 0x80 added for the extended keys).
constexpr ScanCode kScanCodes[] = {
    {SDL_SCANCODE_ESCAPE, 0x01},       {SDL_SCANCODE_1, 0x02},           {SDL_SCANCODE_2, 0x03},
    {SDL_SCANCODE_3, 0x04},            {SDL_SCANCODE_4, 0x05},           {SDL_SCANCODE_5, 0x06},
    {SDL_SCANCODE_6, 0x07},            {SDL_SCANCODE_7, 0x08},           {SDL_SCANCODE_8, 0x09},
    {SDL_SCANCODE_9, 0x0A},            {SDL_SCANCODE_0, 0x0B},           {SDL_SCANCODE_MINUS, 0x0C},
    {SDL_SCANCODE_EQUALS, 0x0D},       {SDL_SCANCODE_BACKSPACE, 0x0E},   {SDL_SCANCODE_TAB, 0x0F},
    {SDL_SCANCODE_Q, 0x10},            {SDL_SCANCODE_W, 0x11},           {SDL_SCANCODE_E, 0x12},
    {SDL_SCANCODE_R, 0x13},            {SDL_SCANCODE_T, 0x14},           {SDL_SCANCODE_Y, 0x15},
    {SDL_SCANCODE_U, 0x16},            {SDL_SCANCODE_I, 0x17},           {SDL_SCANCODE_O, 0x18},
    {SDL_SCANCODE_P, 0x19},            {SDL_SCANCODE_LEFTBRACKET, 0x1A}, {SDL_SCANCODE_RIGHTBRACKET, 0x1B},
    {SDL_SCANCODE_RETURN, 0x1C},       {SDL_SCANCODE_LCTRL, 0x1D},       {SDL_SCANCODE_A, 0x1E},
    {SDL_SCANCODE_S, 0x1F},            {SDL_SCANCODE_D, 0x20},           {SDL_SCANCODE_F, 0x21},
    {SDL_SCANCODE_G, 0x22},            {SDL_SCANCODE_H, 0x23},           {SDL_SCANCODE_J, 0x24},
    {SDL_SCANCODE_K, 0x25},            {SDL_SCANCODE_L, 0x26},           {SDL_SCANCODE_SEMICOLON, 0x27},
    {SDL_SCANCODE_APOSTROPHE, 0x28},   {SDL_SCANCODE_GRAVE, 0x29},       {SDL_SCANCODE_LSHIFT, 0x2A},
    {SDL_SCANCODE_BACKSLASH, 0x2B},    {SDL_SCANCODE_NONUSHASH, 0x2B},   {SDL_SCANCODE_Z, 0x2C},
    {SDL_SCANCODE_X, 0x2D},            {SDL_SCANCODE_C, 0x2E},           {SDL_SCANCODE_V, 0x2F},
    {SDL_SCANCODE_B, 0x30},            {SDL_SCANCODE_N, 0x31},           {SDL_SCANCODE_M, 0x32},
    {SDL_SCANCODE_COMMA, 0x33},        {SDL_SCANCODE_PERIOD, 0x34},      {SDL_SCANCODE_SLASH, 0x35},
    {SDL_SCANCODE_RSHIFT, 0x36},       {SDL_SCANCODE_KP_MULTIPLY, 0x37}, {SDL_SCANCODE_LALT, 0x38},
    {SDL_SCANCODE_SPACE, 0x39},        {SDL_SCANCODE_CAPSLOCK, 0x3A},    {SDL_SCANCODE_F1, 0x3B},
    {SDL_SCANCODE_F2, 0x3C},           {SDL_SCANCODE_F3, 0x3D},          {SDL_SCANCODE_F4, 0x3E},
    {SDL_SCANCODE_F5, 0x3F},           {SDL_SCANCODE_F6, 0x40},          {SDL_SCANCODE_F7, 0x41},
    {SDL_SCANCODE_F8, 0x42},           {SDL_SCANCODE_F9, 0x43},          {SDL_SCANCODE_F10, 0x44},
    {SDL_SCANCODE_NUMLOCKCLEAR, 0x45}, {SDL_SCANCODE_SCROLLLOCK, 0x46},  {SDL_SCANCODE_KP_7, 0x47},
    {SDL_SCANCODE_KP_8, 0x48},         {SDL_SCANCODE_KP_9, 0x49},        {SDL_SCANCODE_KP_MINUS, 0x4A},
    {SDL_SCANCODE_KP_4, 0x4B},         {SDL_SCANCODE_KP_5, 0x4C},        {SDL_SCANCODE_KP_6, 0x4D},
    {SDL_SCANCODE_KP_PLUS, 0x4E},      {SDL_SCANCODE_KP_1, 0x4F},        {SDL_SCANCODE_KP_2, 0x50},
    {SDL_SCANCODE_KP_3, 0x51},         {SDL_SCANCODE_KP_0, 0x52},        {SDL_SCANCODE_KP_PERIOD, 0x53},
    {SDL_SCANCODE_NONUSBACKSLASH, 0x56}, {SDL_SCANCODE_F11, 0x57},       {SDL_SCANCODE_F12, 0x58},
    {SDL_SCANCODE_F13, 0x64},          {SDL_SCANCODE_F14, 0x65},         {SDL_SCANCODE_F15, 0x66},
    {SDL_SCANCODE_INTERNATIONAL2, 0x70}, {SDL_SCANCODE_INTERNATIONAL1, 0x73},
    {SDL_SCANCODE_INTERNATIONAL4, 0x79}, {SDL_SCANCODE_INTERNATIONAL5, 0x7B},
    {SDL_SCANCODE_INTERNATIONAL3, 0x7D}, {SDL_SCANCODE_KP_EQUALS, 0x8D},
    {SDL_SCANCODE_KP_ENTER, 0x9C},     {SDL_SCANCODE_RCTRL, 0x9D},       {SDL_SCANCODE_MUTE, 0xA0},
    {SDL_SCANCODE_VOLUMEDOWN, 0xAE},   {SDL_SCANCODE_VOLUMEUP, 0xB0},    {SDL_SCANCODE_KP_COMMA, 0xB3},
    {SDL_SCANCODE_KP_DIVIDE, 0xB5},    {SDL_SCANCODE_PRINTSCREEN, 0xB7}, {SDL_SCANCODE_RALT, 0xB8},
    {SDL_SCANCODE_PAUSE, 0xC5},        {SDL_SCANCODE_HOME, 0xC7},        {SDL_SCANCODE_UP, 0xC8},
    {SDL_SCANCODE_PAGEUP, 0xC9},       {SDL_SCANCODE_LEFT, 0xCB},        {SDL_SCANCODE_RIGHT, 0xCD},
    {SDL_SCANCODE_END, 0xCF},          {SDL_SCANCODE_DOWN, 0xD0},        {SDL_SCANCODE_PAGEDOWN, 0xD1},
    {SDL_SCANCODE_INSERT, 0xD2},       {SDL_SCANCODE_DELETE, 0xD3},      {SDL_SCANCODE_LGUI, 0xDB},
    {SDL_SCANCODE_RGUI, 0xDC},         {SDL_SCANCODE_APPLICATION, 0xDD}, {SDL_SCANCODE_POWER, 0xDE},
    {SDL_SCANCODE_SLEEP, 0xDF},
};

// The joystick numbers. A slot keeps the identity of the device it had, so
// that the device gets its number back when it is plugged in again; a new
// device takes the lowest free slot. The identities outlive Close, so the
// numbers also stay when the devices are reopened with the window.
struct Slot {
  SDL_Joystick* pJoy = nullptr;
  SDL_GameController* pPad = nullptr;  // SDL knows it as a game controller
  SDL_JoystickID nId = -1;
  SDL_JoystickGUID guid{};
  bool bUsed = false;  // has had a device
  char szName[64] = {};
};
Slot slots[DINP_MAX_JOY];
int nSlots = 0;     // slots in use, up to the highest one that has had a device
int nAttached = 0;  // devices open in them

void CloseSlot(Slot& s) {
  if (s.pPad) SDL_GameControllerClose(s.pPad);
  else if (s.pJoy) SDL_JoystickClose(s.pJoy);
  s.pPad = nullptr;
  s.pJoy = nullptr;
  s.nId = -1;
}

// The slot for the device at SDL's index i: its own former slot while that is
// free, else the lowest free one.
Slot* SlotFor(int i) {
  const SDL_JoystickGUID g = SDL_JoystickGetDeviceGUID(i);
  const char* szName = SDL_JoystickNameForIndex(i);
  Slot* pFree = nullptr;
  for (Slot& s : slots) {
    if (s.pJoy) continue;
    if (s.bUsed && std::memcmp(&s.guid, &g, sizeof g) == 0 && std::strcmp(s.szName, szName ? szName : "") == 0)
      return &s;
    if (!pFree) pFree = &s;
  }
  return pFree;
}

// Devices unplugged leave their slots; devices plugged in take theirs.
int Refresh() {
  for (Slot& s : slots)
    if (s.pJoy && !SDL_JoystickGetAttached(s.pJoy)) CloseSlot(s);
  for (int i = 0, n = SDL_NumJoysticks(); i < n; i++) {
    const SDL_JoystickID nId = SDL_JoystickGetDeviceInstanceID(i);
    bool bOpen = false;
    for (const Slot& s : slots) bOpen |= s.pJoy && s.nId == nId;
    Slot* p = bOpen ? nullptr : SlotFor(i);
    if (!p) continue;
    p->pPad = SDL_IsGameController(i) ? SDL_GameControllerOpen(i) : nullptr;
    p->pJoy = p->pPad ? SDL_GameControllerGetJoystick(p->pPad) : SDL_JoystickOpen(i);
    if (!p->pJoy) continue;  // devices that cannot be opened are skipped
    p->nId = nId;
    p->guid = SDL_JoystickGetDeviceGUID(i);
    const char* szName = SDL_JoystickNameForIndex(i);
    std::snprintf(p->szName, sizeof p->szName, "%s", szName ? szName : "");
    p->bUsed = true;
  }
  nSlots = nAttached = 0;
  for (int j = 0; j < DINP_MAX_JOY; j++) {
    if (slots[j].bUsed) nSlots = j + 1;
    nAttached += slots[j].pJoy != nullptr;
  }
  return nSlots;
}

// The first key pressed since KeyPressed last looked, caught from the event
// queue as SDL fills it (on this thread, in its event pump).
int nKeyPressed = -1;
int KeyWatch(void*, SDL_Event* e) {
  if (e->type == SDL_KEYDOWN && !e->key.repeat && nKeyPressed < 0) nKeyPressed = DinpSdlKeyCode(e->key.keysym.scancode);
  return 0;
}
int KeyPressed() {
  const int n = nKeyPressed;
  nKeyPressed = -1;
  return n;
}

int Open(int* pnJoyCount, bool* pbKeyboard) {
  SDL_SetHint(SDL_HINT_JOYSTICK_ALLOW_BACKGROUND_EVENTS, "1");
  if (SDL_InitSubSystem(SDL_INIT_JOYSTICK) != 0) return 1;
  // Game controllers: SDL's own list, and the user's in the settings folder.
  if (SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER) == 0) SDL_GameControllerAddMappingsFromFile("cfg/gamecontrollerdb.txt");
  *pnJoyCount = Refresh();
  *pbKeyboard = true;  // without a window of ours the state simply stays released
  nKeyPressed = -1;
  SDL_AddEventWatch(KeyWatch, nullptr);
  return 0;
}

void Close() {
  SDL_DelEventWatch(KeyWatch, nullptr);
  for (Slot& s : slots) CloseSlot(s);
  nAttached = 0;
  if (SDL_WasInit(SDL_INIT_GAMECONTROLLER)) SDL_QuitSubSystem(SDL_INIT_GAMECONTROLLER);
  if (SDL_WasInit(SDL_INIT_JOYSTICK)) SDL_QuitSubSystem(SDL_INIT_JOYSTICK);
}

int KeyboardRead(u8* pState) {
  int n = 0;
  const Uint8* pKeys = SDL_GetKeyboardState(&n);
  std::memset(pState, 0, 256);
  if (!pKeys) return DINP_FAILED;
  for (const ScanCode& s : kScanCodes)
    if (s.nSdl < n && pKeys[s.nSdl]) pState[s.nCode] = 0x80;
  return DINP_OK;
}

void Nothing() {}
void NothingJ(int) {}

void JoyPoll(int) {
  // With joystick events on, SDL's event pump has updated every joystick already.
  if (SDL_JoystickEventState(SDL_QUERY) != SDL_ENABLE) SDL_JoystickUpdate();
}

// A game controller's standard controls as our buttons 1-13: the fire
// buttons in the arcade layout (left face, top face, right shoulder; bottom
// face, right face, right trigger), then the rest. A trigger counts as pressed
// beyond half its travel.
struct PadButton {
  SDL_GameControllerButton nButton;
  SDL_GameControllerAxis nTrigger;
};
constexpr PadButton kPadButtons[] = {
    {SDL_CONTROLLER_BUTTON_X, SDL_CONTROLLER_AXIS_INVALID},              // 1
    {SDL_CONTROLLER_BUTTON_Y, SDL_CONTROLLER_AXIS_INVALID},              // 2
    {SDL_CONTROLLER_BUTTON_RIGHTSHOULDER, SDL_CONTROLLER_AXIS_INVALID},  // 3
    {SDL_CONTROLLER_BUTTON_A, SDL_CONTROLLER_AXIS_INVALID},              // 4
    {SDL_CONTROLLER_BUTTON_B, SDL_CONTROLLER_AXIS_INVALID},              // 5
    {SDL_CONTROLLER_BUTTON_INVALID, SDL_CONTROLLER_AXIS_TRIGGERRIGHT},   // 6
    {SDL_CONTROLLER_BUTTON_LEFTSHOULDER, SDL_CONTROLLER_AXIS_INVALID},   // 7
    {SDL_CONTROLLER_BUTTON_INVALID, SDL_CONTROLLER_AXIS_TRIGGERLEFT},    // 8
    {SDL_CONTROLLER_BUTTON_BACK, SDL_CONTROLLER_AXIS_INVALID},           // 9
    {SDL_CONTROLLER_BUTTON_START, SDL_CONTROLLER_AXIS_INVALID},          // 10
    {SDL_CONTROLLER_BUTTON_LEFTSTICK, SDL_CONTROLLER_AXIS_INVALID},      // 11
    {SDL_CONTROLLER_BUTTON_RIGHTSTICK, SDL_CONTROLLER_AXIS_INVALID},     // 12
    {SDL_CONTROLLER_BUTTON_GUIDE, SDL_CONTROLLER_AXIS_INVALID},          // 13
};
struct PadDir {
  SDL_GameControllerButton nButton;
  u8 nHat;
};
constexpr PadDir kPadDirs[] = {{SDL_CONTROLLER_BUTTON_DPAD_UP, DINP_HAT_UP},
                               {SDL_CONTROLLER_BUTTON_DPAD_DOWN, DINP_HAT_DOWN},
                               {SDL_CONTROLLER_BUTTON_DPAD_LEFT, DINP_HAT_LEFT},
                               {SDL_CONTROLLER_BUTTON_DPAD_RIGHT, DINP_HAT_RIGHT}};

void PadRead(SDL_GameController* p, DinpJoyState* pState) {
  pState->lX = DinpSdlScaleAxis(SDL_GameControllerGetAxis(p, SDL_CONTROLLER_AXIS_LEFTX));
  pState->lY = DinpSdlScaleAxis(SDL_GameControllerGetAxis(p, SDL_CONTROLLER_AXIS_LEFTY));
  pState->lZ = DinpSdlScaleAxis(SDL_GameControllerGetAxis(p, SDL_CONTROLLER_AXIS_RIGHTX));
  for (const PadDir& d : kPadDirs)
    if (SDL_GameControllerGetButton(p, d.nButton)) pState->nHat |= d.nHat;
  for (size_t b = 0; b < std::size(kPadButtons); b++) {
    const PadButton& k = kPadButtons[b];
    const bool bDown = k.nTrigger != SDL_CONTROLLER_AXIS_INVALID
                           ? SDL_GameControllerGetAxis(p, k.nTrigger) > 16384
                           : SDL_GameControllerGetButton(p, k.nButton) != 0;
    pState->rgbButtons[b] = bDown ? 0x80 : 0;
  }
}

int JoyRead(int j, DinpJoyState* pState) {
  const Slot* s = j >= 0 && j < nSlots ? &slots[j] : nullptr;
  SDL_Joystick* p = s ? s->pJoy : nullptr;
  if (!p || !SDL_JoystickGetAttached(p)) return DINP_FAILED;
  std::memset(pState, 0, sizeof *pState);
  if (s->pPad) {
    PadRead(s->pPad, pState);
    return DINP_OK;
  }
  int nAxes = SDL_JoystickNumAxes(p);
  s32* pAxis[3] = {&pState->lX, &pState->lY, &pState->lZ};
  for (int a = 0; a < 3 && a < nAxes; a++) *pAxis[a] = DinpSdlScaleAxis(SDL_JoystickGetAxis(p, a));
  int nButtons = SDL_JoystickNumButtons(p);
  for (int b = 0; b < 32 && b < nButtons; b++) pState->rgbButtons[b] = SDL_JoystickGetButton(p, b) ? 0x80 : 0;
  if (SDL_JoystickNumHats(p) > 0) pState->nHat = SDL_JoystickGetHat(p, 0) & 0x0F;
  return DINP_OK;
}

// Joysticks plugged in or out since the list was made.
bool Changed() {
  if (SDL_NumJoysticks() != nAttached) return true;
  for (const Slot& s : slots)
    if (s.pJoy && !SDL_JoystickGetAttached(s.pJoy)) return true;
  return false;
}

const char* JoyName(int j) { return j >= 0 && j < nSlots && slots[j].pJoy ? slots[j].szName : ""; }

bool Focus() { return SDL_GetKeyboardFocus() != nullptr; }

const DinpHost kSdlHost = {.Open = Open, .Close = Close, .KeyboardRead = KeyboardRead, .KeyboardAcquire = Nothing,
                           .JoyPoll = JoyPoll, .JoyRead = JoyRead, .JoyAcquire = NothingJ, .Changed = Changed,
                           .Focus = Focus, .Refresh = Refresh, .JoyName = JoyName, .KeyPressed = KeyPressed};

}  // namespace

int DinpInit() { return DinpInitHost(&kSdlHost); }

int DinpSdlKeyCode(int nSdlScancode) {
  for (const ScanCode& s : kScanCodes)
    if (s.nSdl == nSdlScancode) return s.nCode;
  return -1;
}

// Both ends reach the limits, as a range set on the device would.
s32 DinpSdlScaleAxis(int v) {
  if (v < -32768) v = -32768;
  if (v > 32767) v = 32767;
  return v < 0 ? v * 2 : v * DINP_AXIS_MAX / 32767;
}
