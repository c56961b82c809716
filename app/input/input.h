// input.h - the bindings of the running game's inputs to host sources.
//
// Each input of the driver's list (MorvInputDesc) gets one InputBinding: nothing,
// a constant byte, an input code (dinp.h), an absolute joystick axis, or a slider
// moved by two codes or by a joystick axis. Once per polled frame InputPoll
// writes every game byte from its source; InputSliders moves the sliders every
// frame step. Bindings are read from and written to the `input` lines of the
// per-game file:  input "P1 Coin"         switch 0x06
//
// Game start: InputBindingsCreate, InputFileLine for each file line,
// InputBindingsDefault. Game stop: InputFileWrite, InputBindingsFree.
#pragma once
#include <cstdio>

#include "morv.h"

enum : u8 {
  SRC_UNDEFINED = 0,
  SRC_CONSTANT = 1,
  SRC_SWITCH = 2,
  SRC_JOYAXIS = 3,
  SRC_SLIDER = 4,
  SRC_JOYSLIDER = 5,
};

struct InputBinding {
  u8* pGameByte;  // null: skipped every frame
  u8 nKind;       // INPUT_CONTROL, INPUT_ANALOG or INPUT_SETTING
  u8 nSource;
  u8 nConstant;
  u16 nSwitch;
  u8 nJoy;
  u8 nAxis;  // 0 X, 1 Y, 2 Z
  u16 nSliderDec;
  u16 nSliderInc;
  s16 nSpeed;
  s32 nPosition;  // 0x0100-0xFF00 once moved; 0x8000 centre
  s16 nCenter;    // 0: the slider stays where it is left
};

// Where the bindings find the input descriptions (the active driver's list).
using InputInfoFn = int (*)(MorvInputDesc* pDesc, u32 i);

extern InputBinding* pInputBinding;  // nInputCount entries, or null
extern u32 nInputCount;
extern bool bInputRead;  // the devices are read in this frame
// True when the active window is one whose keyboard belongs to the game (the
// main window or the Game Input dialog). Null: always.
extern bool (*InputFocusCheck)();

int InputBindingsCreate(InputInfoFn pInfo = MorvDrvInputInfo);
int InputBindingsFree();
int InputBindingsClear(bool bAll);
int InputBindingsDefault();
int InputPoll();
void InputSliders();
int InputPresetApply(int nPlayer, int nPreset);
int InputFileLine(const char* szText);
// Writes the input lines; 1 without writing when the bindings could not be
// made: the per-game file must then stay as it is, or the user's mapping is lost.
int InputFileWrite(std::FILE* f);
const char* InputSourceText(const InputBinding* pBind);
// 0, 1 (no keyword: unchanged; a slider without its speed or centre), or 2:
// a number outside what its field holds (or a joystick or axis that cannot
// be) makes the binding undefined, its other fields untouched. InputFileLine
// says so on standard error.
int InputSourceParse(InputBinding* pBind, const char* szText);
const char* InputSourceLabel(const InputBinding* pBind);
// Fetches description i of the running game's inputs; 1 when there is none.
int InputDescInfo(MorvInputDesc* pDesc, u32 i);

constexpr int INPUT_PRESET_COUNT = 14;
constexpr int INPUT_PRESET_PADS = 13;  // every player on the pad of the same number
extern const char* const szInputPresetName[INPUT_PRESET_COUNT];
