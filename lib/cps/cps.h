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
