// ROM set verification and loading from zip files.
#include "romcheck.h"

#include <dirent.h>
#include <sys/stat.h>

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <strings.h>

#include "config.h"
#include "host.h"

namespace {

// ---------------------------------------------------------------------------
// The check's state, alive from RomSetCheck to RomSetDone.

struct RomStatus {
  u8 nState;
  int nZip;
  int nEntry;
};

struct ZipPath {
  std::string sPath;  // the archive or folder; for a name not found, the name without extension
  bool bMissing;      // no form of the name is there
  bool bTable;        // a name of the game table's (the others are today's set and parent)
};

std::vector<ZipPath> ZipPaths;
std::vector<RomStatus> Status;

// The ROMs' data, fetched at the first load: each archive read in one pass
// (a solid 7z is decompressed once, whatever order the driver reads in).
constexpr int kNotOpened = -1;  // the archive could not be opened again
struct RomData {
  std::vector<u8> Data;
  int nResult;  // ArcRead's
  int nWhy;             // ArcWhy when it failed
  std::string sMember;  // the member's name without folders
};
std::vector<RomData> Fetched;
int nCurrentZip = -1;
int nVerdict = 0;
std::string Summary, Detail;  // kept for the whole run, emptied by each check

// One formatted piece of a message: longer pieces are cut at 255 characters.
void MsgAppend(std::string& s, const char* szFormat, ...) {
  char sz[256];
  va_list ap;
  va_start(ap, szFormat);
  std::vsnprintf(sz, sizeof sz, szFormat, ap);
  va_end(ap);
  s += sz;
}

void ClassWords(std::string& s, u32 nKind) {
  MsgAppend(s, "The ");
  if (nKind & ROM_ESSENTIAL) MsgAppend(s, "essential ");
  if (nKind & ROM_GRAPHICS) MsgAppend(s, "graphics ");
  if (nKind & ROM_SOUND) MsgAppend(s, "sound ");
  MsgAppend(s, "rom ");
}

int RomCount() {
  int n = 0;
  while (MorvDrvRomInfo(nullptr, static_cast<u32>(n)) == 0) n++;
  return n;
}

MorvRomDesc RomDesc(int i) {
  MorvRomDesc d{};
  MorvDrvRomInfo(&d, static_cast<u32>(i));
  return d;
}

// The ROM's names: ours first, then today's (empty names would match folders).
std::vector<const char*> RomNames(int i) {
  std::vector<const char*> Names;
  for (int a = 0; a < 0x10000; a++) {
    const char* szName = nullptr;
    if (MorvDrvRomName(&szName, static_cast<u32>(i), a) || !szName) break;
    if (*szName) Names.push_back(szName);
  }
  return Names;
}

// Entry number of ROM i in the list, or -1. A zip may hold several files of
// one name (a merged zip holds every clone's), so a file with one of the
// ROM's names and its CRC comes first, then any file with its CRC, and only
// then a file with one of its names, which the check reports as different.
int FindRom(const std::vector<ArcEntry>& List, int i) {
  MorvRomDesc d{};
  if (MorvDrvRomInfo(&d, static_cast<u32>(i))) return -1;
  const std::vector<const char*> Names = RomNames(i);
  auto ByName = [&](bool bCrcToo) {
    for (const char* szName : Names)
      for (size_t e = 0; e < List.size(); e++)
        if ((!bCrcToo || List[e].nCrc32 == d.nCrc32) && strcasecmp(AppPathLeaf(List[e].szName.c_str()), szName) == 0)
          return static_cast<int>(e);
    return -1;
  };
  if (d.nCrc32) {
    if (const int e = ByName(true); e >= 0) return e;
    for (size_t e = 0; e < List.size(); e++)
      if (List[e].nCrc32 == d.nCrc32) return static_cast<int>(e);
  }
  return ByName(false);
}

// Looks every ROM not yet in good order up in zip n's list, so that a later
// zip can still supply a better copy; pDetail (or null) gets a line for each
// ROM found with the wrong length or CRC.
void MatchZip(const std::vector<ArcEntry>& List, int n, std::vector<RomStatus>& St, std::string* pDetail) {
  for (size_t i = 0; i < St.size(); i++) {
    RomStatus& st = St[i];
    if (st.nState == ROM_OK) continue;
    const int e = FindRom(List, static_cast<int>(i));
    if (e < 0) continue;
    const ArcEntry& ent = List[static_cast<size_t>(e)];
    const MorvRomDesc d = RomDesc(static_cast<int>(i));
    st = {ROM_OK, n, e};
    if (ent.nLength != d.nLength) st.nState = ent.nLength < d.nLength ? ROM_TOO_SHORT : ROM_TOO_LONG;
    else if (d.nCrc32 && d.nCrc32 != ent.nCrc32) st.nState = ROM_BAD_CRC;
    if (st.nState == ROM_OK || !pDetail) continue;
    ClassWords(*pDetail, d.nKind);
    const char* szLeaf = AppPathLeaf(ent.szName.c_str());
    if (st.nState == ROM_BAD_CRC)
      MsgAppend(*pDetail, "%s has a CRC of %.8X. (It should be %.8X.)\n", szLeaf, ent.nCrc32, d.nCrc32);
    else
      MsgAppend(*pDetail, st.nState == ROM_TOO_SHORT ? "%s is %dk which is incomplete. (It should be %dk.)\n"
                                                     : "%s is %dk which is too big. (It should be %dk.)\n",
                szLeaf, static_cast<int>(ent.nLength / 1024), static_cast<int>(d.nLength / 1024));
  }
}

// Verdict flag bits per ROM class: missing or short, and different.
struct ClassFlags {
  u32 nKind;
  int nMissing, nDifferent;
};
constexpr ClassFlags kClassFlags[] = {
    {ROM_ESSENTIAL, ROMSET_ESSENTIAL_MISSING, ROMSET_ESSENTIAL_DIFFERENT},
    {ROM_GRAPHICS, ROMSET_GRAPHICS_MISSING, ROMSET_GRAPHICS_DIFFERENT},
    {ROM_SOUND, ROMSET_SOUND_MISSING, ROMSET_SOUND_DIFFERENT},
};

// The verdict flags; pDetail (or null) gets a line for each ROM not found.
int Classify(const std::vector<RomStatus>& St, bool bZipFound, std::string* pDetail) {
  int nFlags = 0;
  for (size_t i = 0; i < St.size(); i++) {
    const MorvRomDesc d = RomDesc(static_cast<int>(i));
    const u8 nState = St[i].nState;
    if (nState == ROM_NOT_FOUND && d.nKind && pDetail) {
      const char* szName = nullptr;
      if (MorvDrvRomName(&szName, static_cast<u32>(i), 0) || !szName) szName = "Unknown";
      ClassWords(*pDetail, d.nKind);
      MsgAppend(*pDetail, "%s was not found.\n", szName);
    }
    for (const ClassFlags& c : kClassFlags) {
      if (!(d.nKind & c.nKind)) continue;
      if (nState == ROM_NOT_FOUND || nState == ROM_TOO_SHORT) nFlags |= c.nMissing;
      if (nState == ROM_BAD_CRC || nState == ROM_TOO_LONG) nFlags |= c.nDifferent;
    }
  }
  if (!bZipFound) nFlags |= ROMSET_NO_ZIP;
  return nFlags;
}

// Every ROM that counts is there in good order.
bool AllGood(const std::vector<RomStatus>& St) {
  for (size_t i = 0; i < St.size(); i++)
    if (St[i].nState != ROM_OK && RomDesc(static_cast<int>(i)).nKind) return false;
  return true;
}

// The archives searched for the active driver, each once: for each name (the
// game table's zips, then today's set and its parent) every form there is,
// NAME.zip, NAME.7z and the folder NAME/, letter case aside; a name with none
// stands for itself, to say what was looked for.
std::vector<ZipPath> GameZips(RomDirCache& Cache) {
  std::vector<ZipPath> v;
  // From the working folder now, so that every message names the file wherever it is.
  const std::string sFolder = AppPathAbsolute(*szAppRomPath ? szAppRomPath : "./");
  const std::vector<std::string>& Names = Cache.FolderNames(sFolder);
  auto Add = [&](std::string sName, bool bTable) {
    if (sName.size() > 4 && strcasecmp(sName.c_str() + sName.size() - 4, ".zip") == 0) sName.resize(sName.size() - 4);
    bool bAny = false;
    for (const char* szExt : {".zip", ".7z", ""}) {
      const std::string sWant = sName + szExt;
      for (const std::string& sHave : Names) {
        if (strcasecmp(sHave.c_str(), sWant.c_str()) != 0) continue;
        struct stat st{};
        const std::string sPath = sFolder + sHave;
        if (stat(AppPathNative(sPath.c_str()).c_str(), &st) != 0 || !(*szExt ? S_ISREG(st.st_mode) : S_ISDIR(st.st_mode)))
          continue;
        bAny = true;
        if (std::none_of(v.begin(), v.end(), [&](const ZipPath& p) { return p.sPath == sPath; }))
          v.push_back({sPath, false, bTable});
        break;
      }
    }
    const std::string sBase = sFolder + sName;
    if (!bAny && std::none_of(v.begin(), v.end(), [&](const ZipPath& p) { return p.bMissing && p.sPath == sBase; }))
      v.push_back({sBase, true, bTable});
  };
  for (u32 k = 0; k < 4; k++) {
    const char* szName = nullptr;
    if (MorvDrvZipName(&szName, k) || !szName) break;
    Add(szName, true);
  }
  const char *szSet = nullptr, *szParent = nullptr;
  if (MorvDrvTodaySet(&szSet, &szParent) == 0)
    for (const char* sz : {szSet, szParent})
      if (sz && *sz) Add(sz, false);
  return v;
}

// ROMs missing that no file of the game's own sets in today's catalogues
// holds may be in another game's set (sf2t's 10t-13t are in sf2tj's
// sf2hfj): the summary names that set, which the search does not take.
void ElsewhereToday(const std::vector<RomStatus>& St) {
  std::vector<std::pair<u32, std::string>> Found;  // the game holding them, and the ROMs' names
  const u32 nSelf = nMorvDrvActive;
  for (size_t i = 0; i < St.size(); i++) {
    const MorvRomDesc d = RomDesc(static_cast<int>(i));
    const char* szName = nullptr;
    if ((St[i].nState != ROM_NOT_FOUND && St[i].nState != ROM_TOO_SHORT) || !d.nKind || !d.nCrc32 ||
        MorvDrvRomName(&szName, static_cast<u32>(i), 1) == 0 || MorvDrvRomName(&szName, static_cast<u32>(i), 0))
      continue;
    for (u32 g = 0; g < nMorvDrvTotal; g++) {
      if (g == nSelf) continue;
      nMorvDrvActive = g;
      bool bHas = false;
      MorvRomDesc o{};
      const char* szToday = nullptr;
      for (u32 j = 0; !bHas && MorvDrvRomInfo(&o, j) == 0; j++)
        bHas = o.nCrc32 == d.nCrc32 && o.nLength == d.nLength && MorvDrvRomName(&szToday, j, 1) == 0;
      if (!bHas) continue;
      auto it = std::find_if(Found.begin(), Found.end(), [g](const auto& f) { return f.first == g; });
      if (it == Found.end()) it = Found.insert(Found.end(), {g, ""});
      it->second += (it->second.empty() ? "" : ", ") + std::string(szName);
      break;
    }
    nMorvDrvActive = nSelf;
  }
  for (const auto& [g, sRoms] : Found) {
    nMorvDrvActive = g;
    const char *szSet = nullptr, *szParent = nullptr;
    if (MorvDrvTodaySet(&szSet, &szParent) == 0)
      MsgAppend(Summary, "The missing %s are in %s (.zip, .7z or folder), today's set of %s.\n", sRoms.c_str(), szSet,
                MorvDrvText(0));
  }
  nMorvDrvActive = nSelf;
}

void SummaryVerdict(int f) {
  if (f & (ROMSET_ESSENTIAL_MISSING | ROMSET_GRAPHICS_MISSING | ROMSET_SOUND_MISSING))
    MsgAppend(Summary, "However the romset is INCOMPLETE.\n");
  if (f & ROMSET_ESSENTIAL_MISSING) {
    MsgAppend(Summary, "Essential rom data is missing - the game probably won't run.\n");
    return;
  }
  if (f & ROMSET_ESSENTIAL_DIFFERENT) MsgAppend(Summary, "Some essential roms are different. ");
  if (f & ROMSET_GRAPHICS_MISSING) MsgAppend(Summary, "Graphical data is missing. ");
  else if (f & ROMSET_GRAPHICS_DIFFERENT) MsgAppend(Summary, "Some graphics roms are different. ");
  if (f & ROMSET_SOUND_MISSING) MsgAppend(Summary, "Sound data is missing. ");
  else if (f & ROMSET_SOUND_DIFFERENT) MsgAppend(Summary, "Some sound roms are different. ");
  if (f & (ROMSET_GRAPHICS_MISSING | ROMSET_SOUND_MISSING | ROMSET_ESSENTIAL_DIFFERENT |
           ROMSET_GRAPHICS_DIFFERENT | ROMSET_SOUND_DIFFERENT))
    MsgAppend(Summary, "\n");
}

void ForgetZip() {
  ArcClose();
  nCurrentZip = -1;
}

void FetchAll() {
  Fetched.assign(Status.size(), RomData{{}, kNotOpened, ARC_OK, {}});
  for (size_t n = 0; n < ZipPaths.size(); n++) {
    std::vector<size_t> Roms;
    for (size_t i = 0; i < Status.size(); i++)
      if (Status[i].nState != ROM_NOT_FOUND && static_cast<size_t>(Status[i].nZip) == n) Roms.push_back(i);
    ForgetZip();
    if (Roms.empty() || ZipPaths[n].bMissing || ArcOpen(ZipPaths[n].sPath.c_str())) continue;
    nCurrentZip = static_cast<int>(n);
    std::vector<ArcEntry> List;
    ArcList(&List);
    for (size_t i : Roms) ArcWant(Status[i].nEntry, static_cast<int>(RomDesc(static_cast<int>(i)).nLength));
    for (size_t i : Roms) {
      RomData& f = Fetched[i];
      const int nLen = static_cast<int>(RomDesc(static_cast<int>(i)).nLength);
      f.nResult = nLen < 0 ? 1 : ArcTake(&f.Data, nLen, Status[i].nEntry);
      f.nWhy = f.nResult ? ArcWhy() : ARC_OK;
      if (static_cast<size_t>(Status[i].nEntry) < List.size())
        f.sMember = AppPathLeaf(List[static_cast<size_t>(Status[i].nEntry)].szName.c_str());
    }
  }
  ForgetZip();
}

}  // namespace

// ---------------------------------------------------------------------------
// Check and load

int RomSetPaths() {
  RomDirCache Cache;
  ZipPaths = GameZips(Cache);
  return 0;
}

int RomSetCheck() {
  ForgetZip();
  Fetched.clear();
  MorvRomLoader = nullptr;
  nVerdict = 0;
  Status.clear();
  Summary.clear();
  Detail.clear();

  const int nRoms = RomCount();
  if (nRoms == 0) return 1;
  Status.assign(static_cast<size_t>(nRoms), RomStatus{ROM_NOT_FOUND, 0, 0});

  std::vector<bool> Opened(ZipPaths.size(), false);
  std::vector<int> Why(ZipPaths.size(), ARC_MISSING);
  for (size_t n = 0; n < ZipPaths.size(); n++) {
    ForgetZip();
    if (ZipPaths[n].bMissing) continue;
    if (ArcOpen(ZipPaths[n].sPath.c_str())) {
      Why[n] = ArcWhy();
      continue;
    }
    Opened[n] = true;
    nCurrentZip = static_cast<int>(n);
    std::vector<ArcEntry> List;
    ArcList(&List);
    MatchZip(List, static_cast<int>(n), Status, &Detail);
  }
  const bool bZipFound = std::find(Opened.begin(), Opened.end(), true) != Opened.end();

  // A name that is not there matters only when the others leave something
  // out, and a name of today's only when nothing is there; an archive that
  // is there but cannot be read always matters.
  const bool bAllGood = AllGood(Status);
  for (size_t n = 0; n < ZipPaths.size(); n++) {
    const char* szPath = ZipPaths[n].sPath.c_str();
    if (Opened[n]) MsgAppend(Summary, "Found %s okay.\n", szPath);
    else if (ZipPaths[n].bMissing) {
      if (!bAllGood && (ZipPaths[n].bTable || !bZipFound))
        MsgAppend(Summary, "Couldn't open %s (.zip, .7z or folder)\n", szPath);
    } else {
      MsgAppend(Summary, Why[n] == ARC_ENCRYPTED ? "Couldn't open %s: it is encrypted.\n"
                                                 : "Couldn't open %s: it is damaged.\n", szPath);
    }
  }

  if (bZipFound) ElsewhereToday(Status);
  nVerdict = Classify(Status, bZipFound, &Detail);
  if (bZipFound) SummaryVerdict(nVerdict);
  MorvRomLoader = AppRomLoader;
  return 0;
}

int RomSetShowVerdict(bool bAsk) {
  if (nVerdict == 0) return 0;
  const bool bError = nVerdict & ROMSET_ESSENTIAL_MISSING;
  const char* szCaption = bError ? "Quarnel Error" : "Quarnel Warning";
  const int nIcon = bError ? 0 : HOST_BOX_WARNING;
  // With no zip at all the summary's lines already say what is missing.
  if (!bAsk || (nVerdict & ROMSET_NO_ZIP)) {
    HostMessageBox(Summary.c_str(), szCaption, nIcon);
    if (!(nVerdict & ROMSET_NO_ZIP) && !Detail.empty()) HostMessageBox(Detail.c_str(), szCaption, nIcon);
    return 0;
  }
  MsgAppend(Summary, "\nWould you like more detailed information?\n(For experts only!)\n");
  if (HostMessageBox(Summary.c_str(), szCaption, nIcon | HOST_BOX_YESNO) == HOST_ANSWER_YES)
    HostMessageBox(Detail.c_str(), szCaption, nIcon);
  return 0;
}

int RomSetDone() {
  ForgetZip();
  Fetched.clear();
  MorvRomLoader = nullptr;
  nVerdict = 0;
  Status.clear();
  ZipPaths.clear();
  return 0;
}

int RomSetStartDriver(bool bAsk) {
  RomSetPaths();
  RomSetCheck();
  RomSetShowVerdict(bAsk);
  const int nRet = MorvDrvStart();
  RomSetDone();
  return nRet ? 1 : 0;
}

int AppRomLoader(u8* pDest, int* pnWrote, int i) {
  if (i < 0 || static_cast<size_t>(i) >= Status.size()) return 1;
  const char* szName = nullptr;
  if (MorvDrvRomName(&szName, static_cast<u32>(i), 0) || !szName) szName = "unknown";
  char szTitle[300];
  std::snprintf(szTitle, sizeof szTitle, "Loading %s", szName);
  HostSetTitle(szTitle);
  HostDispatchPaint();

  const RomStatus& st = Status[static_cast<size_t>(i)];
  if (st.nState == ROM_NOT_FOUND) return 1;
  if (Fetched.empty()) FetchAll();
  RomData& f = Fetched[static_cast<size_t>(i)];
  if (f.nResult == kNotOpened) return 1;
  const int nLen = static_cast<int>(std::min(f.Data.size(), static_cast<size_t>(RomDesc(i).nLength)));
  if (nLen) std::memcpy(pDest, f.Data.data(), static_cast<size_t>(nLen));
  if (pnWrote) *pnWrote = nLen;
  const int r = f.nResult;
  if (r == 0) return 0;
  const std::string& sZip = ZipPaths[static_cast<size_t>(st.nZip)].sPath;
  char szMsg[256];
  const int nAt = std::snprintf(szMsg, sizeof szMsg, "%s reading %.30s from %.30s", r == 2 ? "CRC error" : "Error",
                                szName, AppPathLeaf(sZip.c_str()));
  if ((f.nWhy == ARC_DAMAGED || f.nWhy == ARC_UNSUPPORTED) && nAt > 0 && static_cast<size_t>(nAt) < sizeof szMsg)
    std::snprintf(szMsg + nAt, sizeof szMsg - static_cast<size_t>(nAt),
                  f.nWhy == ARC_DAMAGED ? ": its file %.60s is damaged"
                                        : ": its file %.60s is packed in a way this program cannot read",
                  f.sMember.c_str());
  AppMessageBox((szMsg + ("\n" + sZip)).c_str(), true);  // the archive's whole path below the short line
  return 1;
}

int RomSetVerdict() { return nVerdict; }
u8 RomSetState(int i) {
  return i >= 0 && static_cast<size_t>(i) < Status.size() ? Status[static_cast<size_t>(i)].nState : u8{ROM_NOT_FOUND};
}
const std::string& RomSetSummary() { return Summary; }
const std::string& RomSetDetail() { return Detail; }

// ---------------------------------------------------------------------------
// What the zips hold, for the game list

const std::vector<std::string>& RomDirCache::FolderNames(const std::string& sFolder) {
  auto it = Folders_.find(sFolder);
  if (it == Folders_.end()) {
    std::vector<std::string> v;
    std::string sDir = AppPathNative(sFolder.c_str());
    if (sDir.empty()) sDir.push_back('.');  // assigning a literal trips a false -Wrestrict in GCC 12
    if (DIR* d = opendir(sDir.c_str())) {
      while (const dirent* de = readdir(d)) v.push_back(de->d_name);
      closedir(d);
    }
    std::sort(v.begin(), v.end());  // the same choice among names that differ only in case
    it = Folders_.emplace(sFolder, std::move(v)).first;
  }
  return it->second;
}

const std::vector<ArcEntry>* RomDirCache::List(const std::string& sPath, int* pnWhy) {
  auto it = Lists_.find(sPath);
  if (it == Lists_.end()) {
    std::vector<ArcEntry> v;
    const int nWhy = ArcListPath(sPath, &v);
    it = Lists_.emplace(sPath, std::make_pair(nWhy, std::move(v))).first;
  }
  if (pnWhy) *pnWhy = it->second.first;
  return it->second.first == ARC_OK ? &it->second.second : nullptr;
}

int RomSetHave(RomDirCache& Cache) {
  const int nRoms = RomCount();
  if (nRoms == 0) return ROMSET_HAVE_MISSING;
  std::vector<RomStatus> St(static_cast<size_t>(nRoms), RomStatus{ROM_NOT_FOUND, 0, 0});
  const std::vector<ZipPath> Zips = GameZips(Cache);
  int nUnreadable = ARC_OK;  // the worst of the archives there that cannot be read
  for (size_t n = 0; n < Zips.size(); n++) {
    if (Zips[n].bMissing) continue;
    int nWhy = ARC_OK;
    if (const std::vector<ArcEntry>* pList = Cache.List(Zips[n].sPath, &nWhy))
      MatchZip(*pList, static_cast<int>(n), St, nullptr);
    else if (nWhy != ARC_MISSING)
      nUnreadable = std::max(nUnreadable, nWhy);
  }
  bool bAny = false;
  for (const RomStatus& st : St) {
    bAny |= st.nState != ROM_NOT_FOUND;
    // A member that failed when a game started is damaged until its archive changes.
    if (st.nState != ROM_NOT_FOUND && ArcKnownDamaged(Zips[static_cast<size_t>(st.nZip)].sPath, st.nEntry))
      return ROMSET_HAVE_DAMAGED;
  }
  const bool bGood = bAny && !Classify(St, true, nullptr);
  if (!bGood && nUnreadable != ARC_OK) return nUnreadable == ARC_ENCRYPTED ? ROMSET_HAVE_ENCRYPTED : ROMSET_HAVE_DAMAGED;
  if (!bAny) return ROMSET_HAVE_MISSING;
  return bGood ? ROMSET_HAVE_OK : ROMSET_HAVE_INCOMPLETE;
}

const char* RomSetHaveText(int nHave) {
  switch (nHave) {
    case ROMSET_HAVE_OK: return "ok";
    case ROMSET_HAVE_INCOMPLETE: return "incomplete";
    case ROMSET_HAVE_DAMAGED: return "damaged";
    case ROMSET_HAVE_ENCRYPTED: return "encrypted";
    default: return "missing";
  }
}
