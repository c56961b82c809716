// romcheck.h - finding a game's ROMs in its zip files, checking them against
// the driver's ROM list, telling the user what is wrong, and loading them
// while the driver starts.
//
//   RomSetStartDriver();   // check the active driver's set, show the verdict, MorvDrvStart
//
// The zips are szAppRomPath + each of the driver's zip names. A ROM is found
// by name (folders in entry names ignored, letter case too) or else by CRC,
// in any of the set's zips; a later zip may supply a better copy.
#pragma once
#include <string>
#include <vector>

#include "morv.h"

// Zip helpers on minizip: at most one zip is open. 0 success, 1 failure.
struct ArcEntry {
  std::string szName;  // as stored, may hold folders
  u32 nLength;
  u32 nCrc32;
};
int ArcOpen(const char* szPath);
int ArcClose();
int ArcList(std::vector<ArcEntry>* pList);
// Reads entry nEntry, at most nMaxLen bytes; 2 when the zip reports a CRC error.
int ArcRead(u8* pDest, int nMaxLen, int* pnWrote, int nEntry);

// ROM states.
enum : u8 { ROM_NOT_FOUND = 0, ROM_OK = 1, ROM_BAD_CRC = 2, ROM_TOO_SHORT = 3, ROM_TOO_LONG = 4 };

// Verdict flags of a set.
enum : int {
  ROMSET_ESSENTIAL_MISSING = 0x01,
  ROMSET_GRAPHICS_MISSING = 0x02,
  ROMSET_SOUND_MISSING = 0x04,
  ROMSET_NO_ZIP = 0x08,
  ROMSET_ESSENTIAL_DIFFERENT = 0x10,
  ROMSET_GRAPHICS_DIFFERENT = 0x20,
  ROMSET_SOUND_DIFFERENT = 0x40,
};

// Builds the zip list from the active driver, checks the set, shows the verdict,
// calls MorvDrvStart and cleans up. 0 when the driver started.
int RomSetStartDriver();

// The steps of RomSetStartDriver, for callers that show the verdict themselves.
int RomSetPaths();  // the zip list for the active driver
int RomSetCheck();  // statuses, verdict and texts; installs AppRomLoader. 1: no ROMs
int RomSetShowVerdict();
int RomSetDone();   // closes the zip, removes the loader, frees the statuses and the list

int AppRomLoader(u8* pDest, int* pnWrote, int i);

// Results of the last check (kept until the next one).
int RomSetVerdict();
u8 RomSetState(int i);
const std::string& RomSetSummary();
const std::string& RomSetDetail();
