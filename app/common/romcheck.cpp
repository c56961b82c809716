// ROM set verification and loading from zip files.
#include "romcheck.h"

#include <sys/stat.h>
#include <unzip.h>

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <strings.h>

#include "config.h"
#include "host.h"

namespace {

// ---------------------------------------------------------------------------
// The open zip.

unzFile hZip = nullptr;
int nZipPos = 0;  // entry position of the zip's current entry

// ---------------------------------------------------------------------------
// The check's state, alive from RomSetCheck to RomSetDone.

struct RomStatus {
  u8 nState;
  int nZip;
  int nEntry;
};

struct ZipPath {
  std::string sPath;
  bool bTable;  // one of the game table's zips (the others are today's set and parent)
};

std::vector<ZipPath> ZipPaths;
std::vector<RomStatus> Status;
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

// The zips searched for the active driver, each once: the game table's, then
// today's set's and its parent's.
std::vector<ZipPath> GameZips() {
  std::vector<ZipPath> v;
  auto Add = [&v](const std::string& sName, bool bTable) {
    char sz[512];
    std::snprintf(sz, sizeof sz, "%s%s", szAppRomPath, sName.c_str());
    for (const ZipPath& p : v)
      if (p.sPath == sz) return;
    v.push_back({sz, bTable});
  };
  for (u32 k = 0; k < 4; k++) {
    const char* szName = nullptr;
    if (MorvDrvZipName(&szName, k) || !szName) break;
    Add(szName, true);
  }
  const char *szSet = nullptr, *szParent = nullptr;
  if (MorvDrvTodaySet(&szSet, &szParent) == 0)
    for (const char* sz : {szSet, szParent})
      if (sz && *sz) Add(std::string(sz) + ".zip", false);
  return v;
}

// The entries of the zip h, which stands at its first entry.
void ListEntries(unzFile h, uLong nEntries, std::vector<ArcEntry>* pList) {
  for (uLong k = 0; k < nEntries; k++) {
    if (k && unzGoToNextFile(h) != UNZ_OK) break;
    ArcEntry e{"", 0, 0};
    unz_file_info fi{};
    if (unzGetCurrentFileInfo(h, &fi, nullptr, 0, nullptr, 0, nullptr, 0) == UNZ_OK) {
      std::vector<char> Name(fi.size_filename + 1, 0);
      if (unzGetCurrentFileInfo(h, &fi, Name.data(), static_cast<uLong>(Name.size()), nullptr, 0, nullptr, 0) ==
          UNZ_OK) {
        e.szName.assign(Name.data());
        e.nLength = static_cast<u32>(fi.uncompressed_size);
        e.nCrc32 = static_cast<u32>(fi.crc);
      }
    }
    pList->push_back(std::move(e));
  }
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

}  // namespace

// ---------------------------------------------------------------------------
// Zip helpers

int ArcOpen(const char* szPath) {
  ArcClose();
  // Only a regular file: opening a FIFO would wait for a writer, a device never ends.
  struct stat st{};
  if (stat(AppPathNative(szPath).c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return 1;
  hZip = unzOpen(AppPathNative(szPath).c_str());
  if (!hZip) return 1;
  if (unzGoToFirstFile(hZip) != UNZ_OK) {
    ArcClose();
    return 1;
  }
  nZipPos = 0;
  return 0;
}

int ArcClose() {
  if (hZip) unzClose(hZip);
  hZip = nullptr;
  nZipPos = 0;
  return 0;
}

int ArcList(std::vector<ArcEntry>* pList) {
  pList->clear();
  if (!hZip) return 1;
  unz_global_info gi{};
  if (unzGetGlobalInfo(hZip, &gi) != UNZ_OK || unzGoToFirstFile(hZip) != UNZ_OK) {
    ArcClose();
    return 1;
  }
  nZipPos = 0;
  ListEntries(hZip, gi.number_entry, pList);
  if (unzGoToFirstFile(hZip) != UNZ_OK) {
    ArcClose();
    return 1;
  }
  nZipPos = 0;
  return 0;
}

int ArcRead(u8* pDest, int nMaxLen, int* pnWrote, int nEntry) {
  if (pnWrote) *pnWrote = 0;
  if (!hZip || nEntry < 0 || nMaxLen < 0) return 1;
  if (nEntry < nZipPos) {
    if (unzGoToFirstFile(hZip) != UNZ_OK) return 1;
    nZipPos = 0;
  }
  while (nZipPos < nEntry) {
    if (unzGoToNextFile(hZip) != UNZ_OK) return 1;
    nZipPos++;
  }
  if (unzOpenCurrentFile(hZip) != UNZ_OK) return 1;
  int nDone = 0;
  bool bError = false;
  while (nDone < nMaxLen) {
    const int r = unzReadCurrentFile(hZip, pDest + nDone, static_cast<unsigned>(nMaxLen - nDone));
    if (r < 0) bError = true;
    if (r <= 0) break;
    nDone += r;
  }
  const int nClose = unzCloseCurrentFile(hZip);
  if (pnWrote) *pnWrote = nDone;
  if (nClose == UNZ_CRCERROR) return 2;
  return bError || nClose != UNZ_OK ? 1 : 0;
}

// ---------------------------------------------------------------------------
// Check and load

int RomSetPaths() {
  ZipPaths = GameZips();
  return 0;
}

int RomSetCheck() {
  ForgetZip();
  MorvRomLoader = nullptr;
  nVerdict = 0;
  Status.clear();
  Summary.clear();
  Detail.clear();

  const int nRoms = RomCount();
  if (nRoms == 0) return 1;
  Status.assign(static_cast<size_t>(nRoms), RomStatus{ROM_NOT_FOUND, 0, 0});

  std::vector<bool> Opened(ZipPaths.size(), false);
  for (size_t n = 0; n < ZipPaths.size(); n++) {
    ForgetZip();
    if (ArcOpen(ZipPaths[n].sPath.c_str())) continue;
    Opened[n] = true;
    nCurrentZip = static_cast<int>(n);
    std::vector<ArcEntry> List;
    ArcList(&List);
    MatchZip(List, static_cast<int>(n), Status, &Detail);
  }
  const bool bZipFound = std::find(Opened.begin(), Opened.end(), true) != Opened.end();

  // A zip that is not there matters only when the others leave something out,
  // and then only if it is one of the game table's.
  const bool bAllGood = AllGood(Status);
  for (size_t n = 0; n < ZipPaths.size(); n++) {
    if (Opened[n]) MsgAppend(Summary, "Found %s okay.\n", ZipPaths[n].sPath.c_str());
    else if (ZipPaths[n].bTable && !bAllGood) MsgAppend(Summary, "Couldn't open %s\n", ZipPaths[n].sPath.c_str());
  }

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
  const MorvRomDesc d = RomDesc(i);
  if (st.nZip != nCurrentZip || !hZip) {
    ForgetZip();
    if (static_cast<size_t>(st.nZip) >= ZipPaths.size() || ArcOpen(ZipPaths[static_cast<size_t>(st.nZip)].sPath.c_str()))
      return 1;
    nCurrentZip = st.nZip;
  }
  const int nLen = static_cast<int>(d.nLength);
  const int r = nLen < 0 ? 1 : ArcRead(pDest, nLen, pnWrote, st.nEntry);
  if (r == 0) return 0;
  char szMsg[256];
  std::snprintf(szMsg, sizeof szMsg, "%s reading %.30s from %.30s", r == 2 ? "CRC error" : "Error", szName,
                AppPathLeaf(ZipPaths[static_cast<size_t>(st.nZip)].sPath.c_str()));
  AppMessageBox(szMsg, true);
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

const std::vector<ArcEntry>* RomDirCache::List(const std::string& sPath) {
  auto it = Lists_.find(sPath);
  if (it == Lists_.end()) {
    std::optional<std::vector<ArcEntry>> List;
    if (unzFile h = unzOpen(AppPathNative(sPath.c_str()).c_str())) {
      unz_global_info gi{};
      if (unzGetGlobalInfo(h, &gi) == UNZ_OK && unzGoToFirstFile(h) == UNZ_OK) {
        List.emplace();
        ListEntries(h, gi.number_entry, &*List);
      }
      unzClose(h);
    }
    it = Lists_.emplace(sPath, std::move(List)).first;
  }
  return it->second ? &*it->second : nullptr;
}

int RomSetHave(RomDirCache& Cache) {
  const int nRoms = RomCount();
  if (nRoms == 0) return ROMSET_HAVE_MISSING;
  std::vector<RomStatus> St(static_cast<size_t>(nRoms), RomStatus{ROM_NOT_FOUND, 0, 0});
  const std::vector<ZipPath> Zips = GameZips();
  for (size_t n = 0; n < Zips.size(); n++)
    if (const std::vector<ArcEntry>* pList = Cache.List(Zips[n].sPath)) MatchZip(*pList, static_cast<int>(n), St, nullptr);
  bool bAny = false;
  for (const RomStatus& st : St) bAny |= st.nState != ROM_NOT_FOUND;
  if (!bAny) return ROMSET_HAVE_MISSING;
  return Classify(St, true, nullptr) ? ROMSET_HAVE_INCOMPLETE : ROMSET_HAVE_OK;
}

const char* RomSetHaveText(int nHave) {
  switch (nHave) {
    case ROMSET_HAVE_OK: return "ok";
    case ROMSET_HAVE_INCOMPLETE: return "incomplete";
    default: return "missing";
  }
}
