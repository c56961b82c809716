// romcheck.h - finding a game's ROMs in its zip files, checking them against
// the driver's ROM list, telling the user what is wrong, and loading them
// while the driver starts.
//
//   RomSetStartDriver();   // check the active driver's set, show the verdict, MorvDrvStart
//
// The archives are szAppRomPath + each of the driver's zip names, then
// today's names of its set and of that set's parent (MorvDrvTodaySet), each
// name as NAME.zip, NAME.7z and the folder NAME/ (letter case aside), each
// archive once. In each one a ROM is a file with one of its names (ours or
// today's; folders in entry names and letter case ignored) and its CRC, else
// any file with its CRC, else a file with one of its names; a later zip may
// supply a better copy.
#pragma once
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "morv.h"

#include "arc.h"  // the zip helpers ArcOpen, ArcList, ArcRead, ArcClose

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
// calls MorvDrvStart and cleans up. 0 when the driver started. bAsk false is
// for a program with nobody to answer the verdict's question: the detail text
// follows the verdict instead.
int RomSetStartDriver(bool bAsk = true);

// The steps of RomSetStartDriver, for callers that show the verdict themselves.
int RomSetPaths();  // the zip list for the active driver
int RomSetCheck();  // statuses, verdict and texts; installs AppRomLoader. 1: no ROMs
int RomSetShowVerdict(bool bAsk = true);
int RomSetDone();   // closes the zip, removes the loader, frees the statuses and the list

int AppRomLoader(u8* pDest, int* pnWrote, int i);

// Results of the last check (kept until the next one).
int RomSetVerdict();
u8 RomSetState(int i);
const std::string& RomSetSummary();
const std::string& RomSetDetail();

// What the zips hold of the active driver's set, from the same lookup on the
// zips' directories alone (no data is read): every ROM in good order, some
// ROM missing or different, or nothing of the set at all.
// An archive of the set that cannot be read (when the others leave something
// out), or a member of it that failed when a game started, makes it damaged.
enum : int {
  ROMSET_HAVE_OK = 0,
  ROMSET_HAVE_INCOMPLETE = 1,
  ROMSET_HAVE_MISSING = 2,
  ROMSET_HAVE_DAMAGED = 3,
  ROMSET_HAVE_ENCRYPTED = 4,
};

// The directories of the zips, each read once while the cache lives (a zip
// serves several games).
class RomDirCache {
 public:
  // The archive's entries, or null when it cannot be read (*pnWhy says why).
  const std::vector<ArcEntry>* List(const std::string& sPath, int* pnWhy = nullptr);
  // The names in a folder (szAppRomPath's form), read once.
  const std::vector<std::string>& FolderNames(const std::string& sFolder);

 private:
  std::map<std::string, std::pair<int, std::vector<ArcEntry>>> Lists_;
  std::map<std::string, std::vector<std::string>> Folders_;
};

int RomSetHave(RomDirCache& Cache);
const char* RomSetHaveText(int nHave);  // "ok", "incomplete", "missing", "damaged", "encrypted"
