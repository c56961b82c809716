// A host for the input devices whose key and joystick states a test sets.
#pragma once
#include "dinp.h"
#include "input.h"

struct FakeHost {
  bool bFailOpen = false;
  bool bKeyboard = true;
  int nJoyCount = 0;
  u8 Keys[256] = {};
  DinpJoyState Joy[DINP_MAX_JOY] = {};
  int nKeyLost = 0;       // the next n keyboard reads answer DINP_LOST
  int nJoyLost = 0;       // the next n joystick reads answer DINP_LOST
  bool bJoyFails = false; // joystick reads fail outright
  bool bChanged = false;  // devices plugged in or out
  bool bFocus = true;     // this program has the keyboard focus
  int nKeyPressed = -1;   // a key-down event not yet taken
  int nKeyReads = 0, nJoyReads = 0, nOpens = 0;
};

extern FakeHost Fake;
extern const DinpHost FakeDinpHost;

// A driver's input list for the bindings: InputBindingsCreate(FakeInputs(list)).
extern const MorvInputDesc* pFakeInputs;
extern u32 nFakeInputs;
int FakeInputInfo(MorvInputDesc* pDesc, u32 i);
template <u32 N>
InputInfoFn FakeInputs(const MorvInputDesc (&List)[N]) {
  pFakeInputs = List;
  nFakeInputs = N;
  return FakeInputInfo;
}

// Resets the fake to one keyboard and nJoy centred joysticks and opens it.
void FakeOpen(int nJoy = 0);
void FakeKey(int nCode, bool bDown);
