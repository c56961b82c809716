// morv.h - the emulation library's interface.
//
// The library holds the game table and the emulated machines; it knows nothing
// of windows, files or devices. A front end:
//   MorvStartup();
//   nMorvDrvActive = i;            // pick a game; ask for its texts, zips, ROMs, inputs
//   MorvRomLoader = loader;        // install the ROM loader only while the game starts
//   MorvDrvStart();  MorvRomLoader = nullptr;
//   per frame: set pMorvPicture / pMorvSampleOut, MorvDrvRunFrame();
//   between frames: MorvDrvScanState() for save states
//   MorvDrvStop();  MorvShutdown();
// Every operation returns 0 for success and 1 for failure or nothing to do.
// Not re-entrant: one thread, one machine.
#pragma once
#include "types.h"

// ROM kinds (MorvRomDesc::nKind); 0 marks an empty row.
enum : u32 { ROM_GRAPHICS = 0x01, ROM_SOUND = 0x02, ROM_ESSENTIAL = 0x10 };
// Input kinds (MorvInputDesc::nKind).
enum : u32 { INPUT_CONTROL = 0, INPUT_ANALOG = 1, INPUT_SETTING = 2 };
// Area-scan action bits. SCAN_FULL, with SCAN_VOLATILE, adds what .qs files
// leave out (end-of-frame snapshots, sprite buffers, the sound chips' inner
// state): enough for a run to go on frame for frame and sample for sample.
enum : int { SCAN_READ = 1, SCAN_WRITE = 2, SCAN_VOLATILE = 4, SCAN_NVRAM = 8, SCAN_FULL = 0x10 };

struct MorvRomDesc {
  u32 nLength;
  u32 nCrc32;  // 0: not compared
  u32 nKind;
};

struct MorvInputDesc {
  const char* szLabel;
  u32 nKind;  // unsigned 8-bit value in a 32-bit slot
  u8* pByte;
  const char* szTag;
};

struct MorvStateArea {
  void* pBase;
  u32 nSize;
  const char* szName;
};

struct MorvDriverEntry {
  const char* szShortName;
  const char* szFullName;
  const char* szLabel;
  int (*ZipName)(const char** pszName, u32 i);
  int (*RomInfo)(MorvRomDesc* pDesc, u32 i);
  int (*RomName)(const char** pszName, u32 i, int nAka);
  int (*InputInfo)(MorvInputDesc* pDesc, u32 i);
  int (*Start)();
  int (*Stop)();
  int (*RunFrame)();
  int (*ScanState)(int nAction, int* pnMin);  // may be null
  u8* pPaletteDirty;                          // may be null
  int nWidth, nHeight;
};

// The game table, in its fixed order.
constexpr u32 MORV_DRIVER_COUNT = 17;
extern const MorvDriverEntry* pMorvDriver[MORV_DRIVER_COUNT];

// Library globals (see the table of writers in morv.cpp).
extern const int nMorvVersion;
extern u32 nMorvDrvActive;  // ~0u: none
extern u32 nMorvDrvTotal;
extern int nMorvSoundChoice;
extern u8 nMorvLayerMask;
extern u8* pMorvPicture;
extern int nMorvPicturePitch;
extern int nMorvPictureBpp;
extern int nMorvSampleRate;
extern int nMorvSamplesPerFrame;
extern s16* pMorvSampleOut;

// Callback slots.
extern u32 (*MorvColourMap)(int r, int g, int b, int nPalIndex);
extern int (*MorvAreaCallback)(const MorvStateArea* pArea);
extern int (*MorvRomLoader)(u8* pDest, int* pnWrote, int i);
extern int (*MorvSoundCodeKind)(int nCode);

// Library operations; all act on nMorvDrvActive.
int MorvStartup();
int MorvShutdown();
const char* MorvDrvText(u32 i);
int MorvDrvZipName(const char** pszName, u32 i);
int MorvDrvRomInfo(MorvRomDesc* pDesc, u32 i);
int MorvDrvRomName(const char** pszName, u32 i, int nAka);
int MorvDrvInputInfo(MorvInputDesc* pDesc, u32 i);
int MorvDrvPictureSize(int* pnWidth, int* pnHeight);
int MorvDrvStart();
int MorvDrvStop();
int MorvDrvRunFrame();
int MorvDrvScanState(int nAction, int* pnMin);
int MorvDrvPaletteDirty();
// The names that today's catalogues give the game's ROM set and its parent
// (zips SET.zip and PARENT.zip). *pszParent is "" (never null) when the set
// is a parent itself. 1 when no driver is selected or the game has none.
int MorvDrvTodaySet(const char** pszSet, const char** pszParent);
// The active game's DIP switches by name, as today's catalogues describe
// them: switch i (0 up) of its DIP banks, 0 "Dip A", 1 "Dip B", 2 "Dip C",
// with the bits it occupies and its settings. A setting's bits are those of
// our stored DIP byte, the complement of the bank as the 68000 reads it.
// 1 past the last switch, or when no driver is selected or the game has none.
struct MorvDipSetting {
  const char* szName;  // "1 Coin/1 Credit"
  u8 nBits;            // within the switch's mask
  u8 bDefault;         // the catalogue's factory setting
};
struct MorvDipSwitch {
  const char* szName;      // "Coin A"; not unique ("Unused")
  const char* szLocation;  // the physical switches, "SW(A):1,SW(A):2,SW(A):3"
  u32 nBank;
  u8 nMask;
  const MorvDipSetting* pSetting;
  u32 nSettings;
};
int MorvDrvDipInfo(MorvDipSwitch* pSwitch, u32 i);
// The board's DIP byte of a bank (0 to 2), or null.
u8* MorvDipByte(u32 nBank);
// The setting that byte b selects on the switch; -1 when no setting has its bits.
int MorvDipSettingOf(const MorvDipSwitch& s, u8 b);
// Byte b with the switch at setting k (b unchanged when k is out of range).
u8 MorvDipWith(const MorvDipSwitch& s, u8 b, u32 k);

// Helpers for drivers.
int MorvRomRead(u8* pDest, int i, int nGap);
int MorvRomXor(u8* pDest, int i, int nGap);
int MorvRomBitsToNibbles(u8* pDest, const u8* pSrc, int nShift, int nSrcLen);
int MorvSwapWordBytes(u8* p, int nLen);
int MorvBlankLines(int nWidth, int nLines);
int MorvBlankPicture();
int MorvSoundCodeAllowed(int nCode);
