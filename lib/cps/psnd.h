// psnd.h - the CPS-1 sound board: a Z80 with its program ROM and 2 KB of RAM,
// a YM2151 and an MSM6295, fed by the 68000 through the sound latches.
//
// The board code drives it:
//   CpsRunInit: PsndInit() (fails the driver when the Z80 program is missing),
//               PsndChipsInit() (result ignored: without sound the Z80 still runs)
//   CpsFrame:   PsndSync(from, to) after each 68000 slice, in 1/1024 of a frame
//               (the board's schedule): PsndRun for the Z80, its interrupt every
//               nCpsZ80IrqPeriod, and PsndRender for that span of pMorvSampleOut
//   CpsAreaScan: PsndScan(action) between "nIrqNext" and "PsndIrq"
//   CpsRunExit: PsndChipsExit(), MSM6295Reset(), PsndExit()
//
// The Z80 sees: 0x0000-0x7FFF program, 0x8000-0xBFFF a 16 KB bank of the program
// (0xF004 selects it), 0xD000-0xD7FF RAM, 0xF000/0xF001 YM2151 select/data and
// status, 0xF002 MSM6295, 0xF008 the sound code, 0xF00A the fade byte.
#pragma once
#include "morv.h"

// Latches written by the 68000 and the interleave state of PsndSync (the board
// code's state scan keeps a loaded nIrqNext and nZExtra within what a frame
// leaves).
extern u8 PsndCode, PsndFade, PsndIrq;
extern int nZExtra, nIrqNext;

extern u8* PsndZRam;       // 2,048 bytes at 0xD000
extern int nPsndZBank;     // 0..15: 16 KB piece of the program at 0x8000
extern u8 FmReg[256];      // every value written to each YM2151 register
extern u8 nFmSel;          // register selected by the last write to 0xF000
extern int nTimerPeriod;   // (1024 - timer A) * 64, kept for the state
extern u32 nNextTimer;     // counts down by the Z80's cycles; wraps
extern u8 nYmStatus;       // YM2151 status as the Z80 reads it
extern int bPsndOk;        // the chips are initialised and sound is rendered
extern s16* PsndYmBuf;     // one frame of YM2151 output: left plane, right plane
extern s16* PsndOkiBuf;    // one frame of MSM6295 output

int PsndInit();
int PsndChipsInit();
int PsndChipsExit();
int PsndExit();
int PsndRun(int nCycles);
int PsndRender(int nFrom, int nTo);
// After a load the YM2151 is rebuilt from FmReg, except with SCAN_FULL, where
// PsndScanChips brings its whole state.
int PsndScan(int nAction);
// What PsndScan leaves out: the status the Z80 reads and the two chips' inner
// state (with SCAN_FULL, after PsndScan's areas).
int PsndScanChips(int nAction);
// Brings the sound board from point nFrom to nTo of the frame (1/1024 units).
int PsndSync(int nFrom, int nTo);

// The Z80's handlers for the unmapped pages.
u8 PsndReadByte(u16 nAddress);
void PsndWriteByte(u16 nAddress, u8 nValue);
