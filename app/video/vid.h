// vid.h - the video output: the memory image the running driver draws into,
// its pixel format and colour map, the off-screen surface it is copied into
// (with the scanline effect) and the scaled blit onto the window or display.
//
//   VidInit() after a game starts (and after window rebuilds), VidExit() when it stops;
//   each drawn frame: p = VidImage(&pitch), the driver draws into p, VidFrame()
//   takes the drawn image to the surface, then VidPaint(false); each paint VidPaint(true).
//
// One output exists (the Dto operations); nVidSelect picks it.
#pragma once
#include "common/colourmap.h"
#include "morv.h"
#include "platform/platform.h"

struct VidOutput {
  int (*Init)();
  int (*Exit)();
  int (*Frame)();                // the image has been drawn: onto the surface
  int (*Paint)(bool bValidate);
  u8* (*Image)(int* pnPitch);    // where the next drawn frame goes; null without one
};
extern int nVidSelect;

int VidInit();
int VidExit();
int VidFrame();
u8* VidImage(int* pnPitch);
int VidPaint(bool bValidate);

// The integer scaling rule: each axis takes its own whole factor of w and h and
// the picture is centred; with a factor of 0 the whole rectangle is used.
int VidFitRect(PlatRect* pRect, int w, int h);
// The player's picture choices, beside the rule above (the default).
struct VidChoices {
  bool bStretch = false;  // the whole area
  bool bAspect = false;   // 4:3: a whole multiple of the height, 4:3 wide; else the largest 4:3 fit
  bool bSquare = false;   // one whole zoom for both axes, as large as fits (with "Zoom beyond 2")
};
VidChoices VidChoicesNow();  // from the settings
// Where a w x h picture goes in the area (centred), by the choices.
PlatRect VidPictureRect(const PlatRect& area, int w, int h, const VidChoices& c);
// The client rectangle in screen coordinates.
int ClientRectOnScreen(PlatRect* pRect);
int VidSetColourMap(int nDepth);

// The mask that clears the lowest bit of every channel of a 32-bit group of pixels.
u32 VidHalfMask(int nDepth);

// The output's state.
extern bool bDtoDraw;           // the device is open
extern bool bDtoPrimary, bDtoBack;
extern PlatSurface* pDtoGameSurface;
extern int nDtoLevel;           // 1: exclusive level set, 2: display mode set
extern u8* pDtoImage;
extern int nDtoImagePitch, nDtoWidth, nDtoHeight, nDtoDepth, nDtoBpp;
extern bool bDtoScan;
extern u32 nDtoHalfMask;

int DtoInit();
int DtoExit();
int DtoFrame();
u8* DtoImage(int* pnPitch);
int DtoPaint(bool bValidate);
int DtoCopy(bool bOdd, bool bHalf);
