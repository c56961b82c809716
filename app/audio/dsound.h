// dsound.h - the audio output: one looping buffer of nDSoundSegCount segments of
// one frame each, played by the platform's sound device. While it plays and
// the device keeps real time it is the emulator's clock: DSoundFramesDue says
// how many segments the play position has freed since the last frame, and each
// frame's samples go into the next free segment as soon as the frame is done
// (DSoundFrameDone). A device that does not keep real time (SDL's dummy and
// disk drivers, or one measured playing too fast or too slow) is fed by the
// run loop's clock instead; a segment it has not reached yet is never
// overwritten, and one it has already passed is not written late.
//
//   nDSoundFps = 600; DSoundInit(); DSoundPlay();
//   per pacing step: n = DSoundFramesDue(); per frame: render into
//   pDSoundNextSound, DSoundFrameDone();  ...  DSoundStop(); DSoundExit();
//
// Samples are 16-bit signed stereo pairs, left first.
#pragma once
#include "morv.h"

extern int nDSoundFps;         // frame rate in tenths of a hertz
extern int nDSoundSegLen;      // stereo samples per segment
extern int nDSoundBufferBytes;
extern s16* pDSoundNextSound;  // the pending segment, rendered by the frame
extern bool bDSoundOkay;
extern bool bDSoundPlaying;
extern bool bDSoundSilentDevice;  // no sound device: SDL's silent stand-in plays

// Segments actually used: a count below 2 would never leave segment 0.
int DSoundSegCount();

int DSoundInit();
int DSoundExit();
int DSoundPlay();
int DSoundStop();
int DSoundClear();
// Follows the play position; the segments free for new frames (0 when none).
int DSoundFramesDue();
// The pending segment (bass-filtered when that is on) into the next free
// segment; 1 when there was no room for it (it is then dropped).
int DSoundFrameDone();
// The mean wait of the frames written since DSoundPlay from the write to their
// first sample played, in milliseconds (the picture-to-sound lag less the
// device's own buffer); 0 before any.
double DSoundLagMs();
// nFrames segments of silence, as for frames that make no sound (paused).
int DSoundSilence(int nFrames);
// True while the device plays in real time, so that it can pace the frames.
// Measured again on every DSoundPlay; once found wrong it stays so until DSoundInit.
bool DSoundKeepsTime();

// The bass filter: 48 taps over the last 48 stereo samples, gain about 2.45 at DC.
extern const s16 BassCoeff[48];
int BassFilterInit();
int BassFilterExit();
int BassFilterApply(s16* pSamples, int nCount);
