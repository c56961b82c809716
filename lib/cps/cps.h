// cps.h - the Capcom CPS-1 board: ROM and RAM blocks, the 68000's memory map
// and I/O, the frame schedule with the sound board, the end-of-frame snapshots,
// the picture (palette, scroll layers, sprites) and the save-state scan.
//
// A driver: sets nCpsBoard and the ROM lengths, CpsInit(), loads its ROMs into
// the regions, sets its board values, CpsRunInit(); each frame CpsFrame();
// at stop CpsRunExit() and CpsExit(); its ScanState is CpsAreaScan.
#pragma once
#include "morv.h"

// Board globals.
extern int nCpsBoard;
extern int nCpsCycles;
extern int nCpsRomLen, nCpsGfxLen, nCpsZRomLen, nCpsAdLen;
extern int nCpsCodeLen, nCpsQSamLen;
extern int nCpsGfxMask;
extern int nCpsGfxScroll;
extern int nCpsLcReg;
extern int CpsLayEn[3];
extern u8 bCpsRecalcPal;
extern const int nCpsZ80Cycles;
extern int nCpsZ80IrqPeriod;

// Regions of the ROM block.
extern u8 *CpsGfx, *CpsRom, *CpsCode, *CpsZRom, *CpsQSam, *CpsAd;

// Input state: byte k of an array is one control and supplies bit k of its port.
extern u8 CpsInp000[8], CpsInp001[8], CpsInp010[8], CpsInp011[8];
extern u8 CpsInp018[8], CpsInp020[8], CpsInp021[8], CpsInp177[8];
extern u8 CpsInpReset;
extern u8 CpsDipA, CpsDipB, CpsDipC;
// Port bytes packed from the arrays at the start of a frame (bit k = byte k & 1);
// the read handler returns their complement.
extern u8 nCpsPort000, nCpsPort001, nCpsPort010, nCpsPort011;
extern u8 nCpsPort018, nCpsPort020, nCpsPort021, nCpsPort177;

int CpsInputsMake();
int CpsInputsClear();
int CpsStopOpposites();

int CpsInit();
int CpsExit();
int CpsLoadTiles(u8* pDest, int nStart);
int CpsLoadTilesByte(u8* pDest, int nStart);
int CpsRunInit();
int CpsRunExit();
int CpsReset();
int CpsFrame();
int CpsAreaScan(int nAction, int* pnMin);

// Driver-owned setting bytes (kept from one run of a game to the next).
extern u8 nSf2ceSpeed;       // sf2ce family: 68000 clock in MHz, limited to 32 by the frame
extern u8 bGhoulsDiagonals;  // ghouls family: P1 up is dropped while left or right is held

// Sound-code classifiers (MorvSoundCodeKind): 2 music, 1 effect.
int Sf2SoundKind(int nCode);
int GhoulsSoundKind(int nCode);
int MegamanSoundKind(int nCode);
int FfightSoundKind(int nCode);
