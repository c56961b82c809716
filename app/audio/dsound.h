// dsound.h - the audio output: one looping buffer of nDSoundSegCount segments of
// one frame each, played by the platform's sound device. While it plays it is
// the emulator's clock: each time the play position enters a new segment,
// DSoundPump writes the pending frame's samples into the segment just left and
// calls DSoundFrameCallback for one more frame.
//
//   nDSoundFps = 600; DSoundInit(); DSoundPlay();  ... DSoundPump() per pacing step
//   DSoundStop(); DSoundExit();
//
// Samples are 16-bit signed stereo pairs, left first.
#pragma once
#include "morv.h"

extern int nDSoundFps;         // frame rate in tenths of a hertz
extern int nDSoundSegLen;      // stereo samples per segment
extern int nDSoundBufferBytes;
extern s16* pDSoundNextSound;  // the pending segment, rendered by the frame callback
extern int nDSoundLastSeg;
extern bool bDSoundOkay;
extern bool bDSoundPlaying;
extern int (*DSoundFrameCallback)(bool bDraw);

// Segments actually used: a count below 2 would never leave segment 0.
int DSoundSegCount();

int DSoundInit();
int DSoundExit();
int DSoundPlay();
int DSoundStop();
int DSoundClear();
int DSoundPump();
int DSoundSilence(bool bDraw);

// The bass filter: 48 taps over the last 48 stereo samples, gain about 2.45 at DC.
extern const s16 BassCoeff[48];
int BassFilterInit();
int BassFilterExit();
int BassFilterApply(s16* pSamples, int nCount);
