// cps.h - the Capcom CPS-1 board: ROM and RAM blocks, the 68000's memory map
// and I/O, the frame schedule with the sound board, the end-of-frame snapshots,
// the picture (palette, scroll layers, sprites) and the save-state scan.
//
// A driver: sets nCpsBoard and the ROM lengths, CpsInit(), loads its ROMs into
// the regions, sets its board values, CpsRunInit(); each frame CpsFrame();
// at stop CpsRunExit() and CpsExit(); its ScanState is CpsAreaScan.
#pragma once
#include "cps/psnd.h"
#include "morv.h"

#include <cstring>

// The size of the picture the board draws.
constexpr int CPS_PICTURE_WIDTH = 384, CPS_PICTURE_HEIGHT = 224;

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

// A family's ROM layout: the steps that put its ROMs into the regions, in
// load order. The game table keeps each family's steps beside its ROM rows;
// the family's start walks them. A step names its ROM by its row in the
// family's list; tiles take that row and the three (bytes: seven) after it.
enum class CpsPut : u8 {
  Program,         // to CpsRom + nOffset, every nGap-th byte; a failed read fails the start
  ProgramSwapped,  // the same, then its bytes swapped in pairs (stored in the 68000's order)
  Tiles,           // CpsLoadTiles(CpsGfx + nOffset, nRom)
  TilesByte,       // CpsLoadTilesByte(CpsGfx + nOffset, nRom)
  GfxShift,        // nLength bytes of CpsGfx from nOffset up to nTo, zeros left behind
  Z80,             // to CpsZRom
  Samples,         // to CpsAd + nOffset
};
struct CpsLoadStep {
  CpsPut put;
  u32 nRom;
  u32 nOffset;
  u32 nGap = 1;
  u32 nTo = 0, nLength = 0;
};
struct CpsLayout {
  const CpsLoadStep* pStep;
  u32 nCount;
};
extern const CpsLayout CpsSf2ceLayout, CpsSf2Layout, CpsGhoulsLayout, CpsMegamanLayout, CpsFfightLayout;

// Family entry points (megaman's frame is CpsFrame itself, ffight's Sf2Frame).
int Sf2ceInit();
int Sf2ceExit();
int Sf2ceFrame();
int Sf2Init();
int Sf2Exit();
int Sf2Frame();
int GhoulsInit();
int GhoulsExit();
int GhoulsFrame();
int MegamanInit();
int MegamanExit();
int FfightInit();
int FfightExit();

// Sound-code classifiers (MorvSoundCodeKind): 2 music, 1 effect.
int Sf2SoundKind(int nCode);
int GhoulsSoundKind(int nCode);
int MegamanSoundKind(int nCode);
int FfightSoundKind(int nCode);

extern int nCpsMulA, nCpsMulB; // CPS-B multiplier factors
extern u32 CpsSpreadTable[256];  // byte b -> bit k of b at bit 4k

// The 68000's handlers for everything outside ROM and RAM.
u32 CpsReadByte(u32 a);
u32 CpsReadWord(u32 a);
void CpsWriteByte(u32 a, u8 d);
void CpsWriteWord(u32 a, u16 d);

// RAM block (CpsRunInit): 68000 RAM, the register file and the end-of-frame
// snapshots. All hold 68000 words in host order.
extern u8 *CpsRam90, *CpsRamFF, *CpsReg, *CpsSavePal, *CpsSaveReg;
constexpr int CPS_RAM90_LEN = 0x30000, CPS_RAMFF_LEN = 0x10000, CPS_REG_LEN = 0x100, CPS_SAVE_PAL_LEN = 0x1000,
              CPS_SAVE_REG_LEN = 0x100;
constexpr int CPS_RAM_BLOCK_LEN = CPS_RAM90_LEN + CPS_RAMFF_LEN + CPS_REG_LEN + CPS_SAVE_PAL_LEN + CPS_SAVE_REG_LEN;
// Points the five pointers into a block of CPS_RAM_BLOCK_LEN bytes (null
// clears them); the board's own block, or one that a test or tool owns.
void CpsRamPoint(u8* pBlock);
// 16-bit register r of a register-file image (CpsReg or CpsSaveReg).
inline int CpsRegWord(const u8* pReg, int r) {
  u16 v;
  std::memcpy(&v, pReg + (r & 0xFE), 2);
  return v;
}

// ---- Palette: 128 palettes of 16 colours; sprites, scroll 1, 2, 3 use
// palettes 0x00, 0x20, 0x40, 0x60 onwards.
constexpr int CPS_PAL_COUNT = 2048;
extern u16* CpsPalSrc;  // the colour words last converted
extern u32* CpsPal;     // host pixel value of every colour
int CpsPalInit();
int CpsPalExit();
int CpsPalCalcAll();
int CpsPalUpdate(const u8* pSrc, int bRecalc);

// ---- Tile renderers. The caller fills the request, then CpsTileDraw() draws
// it into pMorvPicture; 1 means the tile was blank (or not in the store).
enum : int {
  CPS_TILE_CLIP = 0x02,   // clip to the picture
  CPS_TILE_SHIFT = 0x04,  // per-row shift from CpsTileRowShift
  CPS_TILE_8 = 0x00, CPS_TILE_16 = 0x08, CPS_TILE_32 = 0x18,
};
extern int nCpsTileFlags;
extern int nCpsTileX, nCpsTileY;
extern int nCpsTileOffset;
extern u32* CpsTilePal;
extern int nCpsTileFlip;  // bit 0 horizontal, bit 1 vertical
extern s16* CpsTileRowShift;
extern u32 nCpsClipX, nCpsClipY;  // clip counters of the last request's first column and row
// The clip counters' step, outside bits and base for a side of n pixels
// (the trick is explained in cps_tile.cpp).
constexpr u32 CPS_CLIP_STEP = 0x7FFF, CPS_CLIP_OUT = 0x20004000;
constexpr u32 CpsClipBase(int n) { return 0x40000000u + static_cast<u32>(n - 1); }
int CpsTileDraw();
// Picks the renderers for a picture depth (1 to 4; anything else draws as 1).
int CpsTileSelect(int nBpp);
// Chooses between the vector renderers (x86 processors with AVX2; the
// default where present) and the portable ones, which draw the same pixels.
// 1 when the vector renderers are now in use.
int CpsTileVector(int bWanted);

// ---- Scroll layers and the compositor.
struct CpsScroll2Row {
  int nStartX;  // plane x at which the row's drawing starts
  int nSpan;    // 0: every line of the row scrolls alike
  int nFirstCol, nEndCol;
  s16 RowShift[16];
  int nMinShift, nMaxShift;
};
extern u8* CpsScroll2Map;
extern int nCpsScroll2X, nCpsScroll2Y;
extern u8* CpsRowScroll;
extern int nCpsRowStart;
extern CpsScroll2Row CpsScroll2Rows[15];
extern int nCpsScroll2Blank;
int CpsDraw();
int CpsLayersDraw(int nLayerCtrl);
int CpsScroll1Draw();
int CpsScroll2Prep();
int CpsScroll2Draw();
int CpsScroll3Draw();

// ---- Sprites, drawn one frame after capture.
extern int nCpsObjCur;
int CpsObjInit();
int CpsObjExit();
int CpsObjGet();
int CpsObjDraw(int nLevelFrom, int nLevelTo);
// Offers both sprite buffers and which one is drawn (part of a SCAN_FULL scan).
int CpsObjScan(int nAction);
