// dinp.h - the input devices: the keyboard and up to 64 joysticks, read at most
// once a frame, and the one code space that names every physical input.
//
// Input codes (stored in 16 bits by the bindings):
//   0x0000-0x00FF  keyboard scan code; active when bit 7 of its state byte is set
//   0x0100-0x3FFF  no input
//   0x4000-0x7FFF  0x4000 | j << 8 | c: control c of joystick j (0-63)
//                  c 1-4 = Up, Down, Left, Right (axis beyond half deflection,
//                  or the first hat), c 0x10-0x2F = buttons 1-32; a game
//                  controller's standard controls have fixed buttons
//                  (dinp_sdl.cpp, the README's table)
//   0x8000-        no input
//
// Usage: DinpInit() opens the host's devices (dinp_sdl.cpp); once per frame
// DinpNewFrame(), then any number of DinpCodeState / DinpJoyAxis queries: each
// device is read once per frame however many queries touch it. DinpExit()
// releases everything. The device reads go through a DinpHost record so that a
// test can fill the key and joystick states itself (DinpInitHost).
#pragma once
#include "morv.h"

constexpr int DINP_MAX_JOY = 64;
constexpr int DINP_AXIS_MAX = 65536;  // axes run from -DINP_AXIS_MAX to DINP_AXIS_MAX

// Directions of the first hat (SDL's bit values).
enum : u8 { DINP_HAT_UP = 1, DINP_HAT_RIGHT = 2, DINP_HAT_DOWN = 4, DINP_HAT_LEFT = 8 };

// One joystick's state as the host delivers it.
struct DinpJoyState {
  s32 lX, lY, lZ;
  u8 rgbButtons[32];  // bit 7: pressed
  u8 nHat;            // DINP_HAT_ bits
};

// Results of a host read.
enum : int { DINP_OK = 0, DINP_FAILED = 1, DINP_LOST = 2 };

// The host's devices. Open reports how many joysticks there are (at most
// DINP_MAX_JOY, in the host's order) and whether there is a keyboard; it
// returns 1 when the host's input system itself cannot be started. A read that
// answers DINP_LOST is re-acquired and tried once more.
struct DinpHost {
  int (*Open)(int* pnJoyCount, bool* pbKeyboard);
  void (*Close)();
  int (*KeyboardRead)(u8* pState);  // 256 bytes
  void (*KeyboardAcquire)();
  void (*JoyPoll)(int j);
  int (*JoyRead)(int j, DinpJoyState* pState);
  void (*JoyAcquire)(int j);
  bool (*Changed)();  // may be null: true once devices were plugged in or out
  bool (*Focus)();    // may be null: true while this program has the keyboard focus
  // May be null: after Changed, takes the plugged and unplugged devices into
  // the list without moving the others and returns the new count. Without it
  // the devices are opened afresh in the host's order.
  int (*Refresh)();
  const char* (*JoyName)(int j);  // may be null: the device's name, "" when none
  // May be null: the code of the first key pressed since the last call, or -1.
  // It comes from the key-down event, so a press shorter than a frame counts.
  int (*KeyPressed)();
};

extern int nDinpJoyCount;

int DinpInit();  // the program's own devices (SDL); 1 when they cannot be started
int DinpInitHost(const DinpHost* pHost);
int DinpExit();
void DinpNewFrame();
int DinpCodeState(int nCode);
int DinpJoyAxis(int j, int nAxis);
int DinpFirstActive();
int DinpKeyPressed();  // the host's KeyPressed: a key pressed since the last call, however short; -1 none
const char* DinpCodeName(int nCode);  // one static buffer, overwritten by the next call
// The name of the device at joystick number j; "" when there is none.
const char* DinpJoyName(int j);
// True while this program (any of its windows) has the keyboard focus; true
// when the host cannot tell.
bool DinpHasFocus();
