// ym2151.h - the Yamaha YM2151 (OPM) FM synthesizer.
//
// Eight channels of four operators each (M1, M2, C1, C2), eight connection
// algorithms, M1 self-feedback, four-stage envelopes with key scaling, an LFO
// with four waveforms driving amplitude and pitch modulation, a noise source on
// channel 7's C2, and the two timers with CSM key-on.
//
// Usage:
//   YM2151Init(1, 3579540, 44100);     // n chips, clock in Hz, output rate (0: 44,100)
//   YM2151WriteReg(0, 0x28, 0x4A);     // register writes as the chip's bus sees them
//   YM2151UpdateOne(0, left, right, n); // n stereo samples at the output rate
//   YM2151Shutdown();
//
// The model is the chip's own computation, one round over the 32 operator
// slots per chip sample (clock / 64): its log-sine and exponent ROMs, pitch
// tables, modulation links, envelope counter, LFO, noise, output timing and
// floating-point DAC. At the chip's own rate (the output rate clock / 64, to
// the nearest hertz) the output is the chip's sample for sample. At another
// rate the phase steps are scaled to the output rate at init (the pitch is the
// chip's), and the envelopes, LFO, noise and timers run the rounds that have
// passed at the chip's rate before each output sample. No floating point after
// init. Timers count chip samples.
// Rewriting all 256 registers rebuilds the chip's settings (what the board's
// .qs state does); YM2151StateSave/Load keep the whole inner state as well
// (phases, envelopes, the operators' stores, LFO, noise, timers, the output
// pipeline), so that a run goes on sample for sample after a load.
#pragma once
#include "types.h"

// Init: 0 on success, 1 when memory fails, -1 when already initialised.
int YM2151Init(int nChips, int nClock, int nRate);
void YM2151Shutdown();
void YM2151ResetChip(int nChip);
void YM2151WriteReg(int nChip, int nReg, int nValue);
// Status: bit 0 timer A flag, bit 1 timer B flag.
int YM2151ReadStatus(int nChip);
void YM2151UpdateOne(int nChip, s16* pLeft, s16* pRight, int nLength);
// The chip's whole state in YM2151_STATE_LEN bytes (host byte order). A load
// takes any bytes: values out of the chip's ranges are held at their bounds.
// 1 when the chip does not exist.
constexpr int YM2151_STATE_LEN = 1016;
int YM2151StateSave(int nChip, void* pDest);
int YM2151StateLoad(int nChip, const void* pSrc);
// Called with 1 when a timer flag rises while none was set, with 0 when the
// flag that raised it is reset. Unset by default.
void YM2151SetIrqHandler(int nChip, void (*pHandler)(int nIrq));
// Called with register 0x1B bits 6 and 7 when they are written set. Unset by default.
void YM2151SetPortWriteHandler(int nChip, void (*pHandler)(int nData));
