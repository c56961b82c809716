// dinp_sdl.h - the SDL side of the input devices (DinpInit opens them).
#pragma once
#include "dinp.h"

// Our keyboard code for an SDL scan code, or -1 when the key has none.
int DinpSdlKeyCode(int nSdlScancode);
// An SDL axis value (-32768 ... 32767) on our scale (-65536 ... 65536).
s32 DinpSdlScaleAxis(int nSdlValue);
