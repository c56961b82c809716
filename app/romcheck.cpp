// ROM set verification and loading from zip files.
#include "romcheck.h"

#include <sys/stat.h>
#include <unzip.h>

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
// It must follow every move made in hZip, because ArcRead works out its seeks from it alone.
int nZipPos = 0;  // entry position of the zip's current entry

// ---------------------------------------------------------------------------
// The check's state, alive from RomSetCheck to RomSetDone.

struct RomStatus {
  // One of the ROM_ states; entries start as ROM_NOT_FOUND.
  u8 nState;
  // Index into ZipPaths, meaningful only once nState is no longer ROM_NOT_FOUND. nEntry counts
  // from 0 in the order ArcList walks the zip, which is what ArcRead expects.
  int nZip;
  int nEntry;
};

std::vector<std::string> ZipPaths;
// Indexed by the driver's ROM number. It is empty outside a check, which makes AppRomLoader refuse
// every index.
std::vector<RomStatus> Status;
// Index in ZipPaths of the zip open in hZip, or -1. ArcClose alone does not reset it, so
// AppRomLoader tests hZip as well.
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

// Starts a sentence in Detail that the caller finishes. A ROM with several class bits gets several
// words, such as "The graphics sound rom ".
void ClassWords(u32 nKind) {
  MsgAppend(Detail, "The ");
  if (nKind & ROM_ESSENTIAL) MsgAppend(Detail, "essential ");
  if (nKind & ROM_GRAPHICS) MsgAppend(Detail, "graphics ");
  if (nKind & ROM_SOUND) MsgAppend(Detail, "sound ");
  MsgAppend(Detail, "rom ");
}

// Probes indices from 0 until the driver returns nonzero, so ROM numbers have to be contiguous.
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

// Entry number of ROM i in the list, or -1.
int FindRom(const std::vector<ArcEntry>& List, int i) {
  MorvRomDesc d{};
  if (MorvDrvRomInfo(&d, static_cast<u32>(i))) return -1;
  // Goes through the ROM's alternative names until the driver reports no more. The bound ends the
  // loop even if the driver never does.
  for (int a = 0; a < 0x10000; a++) {
    const char* szName = nullptr;
    if (MorvDrvRomName(&szName, static_cast<u32>(i), a) || !szName) break;
    if (!*szName) continue;  // an empty name would match folders and unreadable entries
    for (size_t e = 0; e < List.size(); e++)
      if (strcasecmp(AppPathLeaf(List[e].szName.c_str()), szName) == 0) return static_cast<int>(e);
  }
  // No name matched, so a renamed file can still be recognised by its checksum. A CRC of 0 in the
  // description means there is none to compare, and the search is skipped.
  if (d.nCrc32)
    for (size_t e = 0; e < List.size(); e++)
      if (List[e].nCrc32 == d.nCrc32) return static_cast<int>(e);
  return -1;
}

// Matches the open zip, number n, against the ROMs that are not yet ROM_OK. A good copy from an
// earlier zip is kept, while a faulty one is replaced by whatever a later zip holds under a
// matching name or CRC. Lines already written to Detail about the earlier copy stay there.
void CheckZip(int n) {
  std::vector<ArcEntry> List;
  ArcList(&List);
  for (size_t i = 0; i < Status.size(); i++) {
    RomStatus& st = Status[i];
    if (st.nState == ROM_OK) continue;
    const int e = FindRom(List, static_cast<int>(i));
    if (e < 0) continue;
    const ArcEntry& ent = List[static_cast<size_t>(e)];
    const MorvRomDesc d = RomDesc(static_cast<int>(i));
    st = {ROM_OK, n, e};
    // Length is judged before CRC, so a truncated file is reported by its size. With 32768 bytes
    // expected and 16384 found, the state is ROM_TOO_SHORT and the message says 16k instead of
    // 32k.
    if (ent.nLength != d.nLength) st.nState = ent.nLength < d.nLength ? ROM_TOO_SHORT : ROM_TOO_LONG;
    else if (d.nCrc32 && d.nCrc32 != ent.nCrc32) st.nState = ROM_BAD_CRC;
    if (st.nState == ROM_OK) continue;
    ClassWords(d.nKind);
    const char* szLeaf = AppPathLeaf(ent.szName.c_str());
    if (st.nState == ROM_BAD_CRC)
      MsgAppend(Detail, "%s has a CRC of %.8X. (It should be %.8X.)\n", szLeaf, ent.nCrc32, d.nCrc32);
    else
      MsgAppend(Detail, st.nState == ROM_TOO_SHORT ? "%s is %dk which is incomplete. (It should be %dk.)\n"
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

// Turns the per-ROM states into ROMSET_ flags and adds the ROMs that were not found to Detail. It
// runs after all zips are checked, since only then is a ROM known to be in none of them.
int Classify(bool bZipFound) {
  int nFlags = 0;
  for (size_t i = 0; i < Status.size(); i++) {
    const MorvRomDesc d = RomDesc(static_cast<int>(i));
    const u8 nState = Status[i].nState;
    // A ROM without class bits may be absent without a message, and it sets no flags below either.
    if (nState == ROM_NOT_FOUND && d.nKind) {
      const char* szName = nullptr;
      if (MorvDrvRomName(&szName, static_cast<u32>(i), 0) || !szName) szName = "Unknown";
      ClassWords(d.nKind);
      MsgAppend(Detail, "%s was not found.\n", szName);
    }
    for (const ClassFlags& c : kClassFlags) {
      if (!(d.nKind & c.nKind)) continue;
      // A short ROM counts as missing because part of its data is absent; a long one or one with
      // another CRC counts as different. A ROM in two classes sets the flag of both.
      if (nState == ROM_NOT_FOUND || nState == ROM_TOO_SHORT) nFlags |= c.nMissing;
      if (nState == ROM_BAD_CRC || nState == ROM_TOO_LONG) nFlags |= c.nDifferent;
    }
  }
  if (!bZipFound) nFlags |= ROMSET_NO_ZIP;
  return nFlags;
}

void SummaryVerdict(int f) {
  if (f & (ROMSET_ESSENTIAL_MISSING | ROMSET_GRAPHICS_MISSING | ROMSET_SOUND_MISSING))
    MsgAppend(Summary, "However the romset is INCOMPLETE.\n");
  // Missing essential data outweighs the rest, so the remarks on the other classes are left out.
  if (f & ROMSET_ESSENTIAL_MISSING) {
    MsgAppend(Summary, "Essential rom data is missing - the game probably won't run.\n");
    return;
  }
  if (f & ROMSET_ESSENTIAL_DIFFERENT) MsgAppend(Summary, "Some essential roms are different. ");
  // Within a class, missing hides different, though both flags may be set by different ROMs.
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
  // Whatever was open goes first, so a failed open leaves no zip open.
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

// Entry k of the list is entry k of the zip, and ArcRead depends on that. The walk moves the zip's
// current entry, so it ends by going back to the first.
int ArcList(std::vector<ArcEntry>* pList) {
  pList->clear();
  if (!hZip) return 1;
  unz_global_info gi{};
  if (unzGetGlobalInfo(hZip, &gi) != UNZ_OK || unzGoToFirstFile(hZip) != UNZ_OK) {
    ArcClose();
    return 1;
  }
  nZipPos = 0;
  for (uLong k = 0; k < gi.number_entry; k++) {
    if (k && unzGoToNextFile(hZip) != UNZ_OK) break;
    // Pushed even when its details can't be read, as a blank that keeps later indices in step with
    // the zip.
    ArcEntry e{"", 0, 0};
    unz_file_info fi{};
    if (unzGetCurrentFileInfo(hZip, &fi, nullptr, 0, nullptr, 0, nullptr, 0) == UNZ_OK) {
      // The first call gives the name's length, the second fetches it. The extra zeroed byte
      // terminates the string.
      std::vector<char> Name(fi.size_filename + 1, 0);
      if (unzGetCurrentFileInfo(hZip, &fi, Name.data(), static_cast<uLong>(Name.size()), nullptr, 0, nullptr,
                                0) == UNZ_OK) {
        e.szName.assign(Name.data());
        e.nLength = static_cast<u32>(fi.uncompressed_size);
        e.nCrc32 = static_cast<u32>(fi.crc);
      }
    }
    pList->push_back(std::move(e));
  }
  if (unzGoToFirstFile(hZip) != UNZ_OK) {
    ArcClose();
    return 1;
  }
  nZipPos = 0;
  return 0;
}

// Returns 0 on success, 2 on a CRC error and 1 on other failures. An entry shorter than nMaxLen is
// still a success, so the caller learns the real size from *pnWrote.
int ArcRead(u8* pDest, int nMaxLen, int* pnWrote, int nEntry) {
  if (pnWrote) *pnWrote = 0;
  if (!hZip || nEntry < 0 || nMaxLen < 0) return 1;
  // The zip is stepped through forwards only. From position 5, entry 7 takes two steps, but entry
  // 2 needs a rewind and then two steps.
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
  // minizip compares the CRC on closing, and only if the entry was read to its end. A file cut off
  // at nMaxLen is therefore not checked.
  const int nClose = unzCloseCurrentFile(hZip);
  if (pnWrote) *pnWrote = nDone;
  if (nClose == UNZ_CRCERROR) return 2;
  return bError || nClose != UNZ_OK ? 1 : 0;
}

// ---------------------------------------------------------------------------
// Check and load

int RomSetPaths() {
  ZipPaths.clear();
  for (u32 k = 0; k < 4; k++) {
    const char* szName = nullptr;
    if (MorvDrvZipName(&szName, k) || !szName) break;
    char sz[512];
    // No separator is put between the two, so szAppRomPath has to end with its own.
    std::snprintf(sz, sizeof sz, "%s%s", szAppRomPath, szName);
    ZipPaths.push_back(sz);
  }
  return 0;
}

// Needs ZipPaths from RomSetPaths. Returns 1 if the driver lists no ROMs, leaving MorvRomLoader
// null; missing or bad ROMs are not a failure here but show in nVerdict.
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

  bool bZipFound = false;
  for (size_t n = 0; n < ZipPaths.size(); n++) {
    // Resets nCurrentZip too, which ArcOpen would leave at the previous zip if this one fails to
    // open.
    ForgetZip();
    if (ArcOpen(ZipPaths[n].c_str())) {
      MsgAppend(Summary, "Couldn't open %s\n", ZipPaths[n].c_str());
      continue;
    }
    MsgAppend(Summary, "Found %s okay.\n", ZipPaths[n].c_str());
    bZipFound = true;
    nCurrentZip = static_cast<int>(n);
    CheckZip(static_cast<int>(n));
  }

  nVerdict = Classify(bZipFound);
  if (bZipFound) SummaryVerdict(nVerdict);
  MorvRomLoader = AppRomLoader;
  return 0;
}

// Appends its question to Summary, so text read through RomSetSummary afterwards includes it.
int RomSetShowVerdict() {
  if (nVerdict == 0) return 0;
  const bool bError = nVerdict & ROMSET_ESSENTIAL_MISSING;
  const char* szCaption = bError ? "Quarnel Error" : "Quarnel Warning";
  const int nIcon = bError ? 0 : HOST_BOX_WARNING;
  if (nVerdict & ROMSET_NO_ZIP) {
    HostMessageBox(Summary.c_str(), szCaption, nIcon);
    return 0;
  }
  MsgAppend(Summary, "\nWould you like more detailed information?\n(For experts only!)\n");
  if (HostMessageBox(Summary.c_str(), szCaption, nIcon | HOST_BOX_YESNO) == HOST_ANSWER_YES)
    HostMessageBox(Detail.c_str(), szCaption, nIcon);
  return 0;
}

// Summary and Detail are left alone so they can still be read after the driver has started.
int RomSetDone() {
  ForgetZip();
  MorvRomLoader = nullptr;
  nVerdict = 0;
  Status.clear();
  ZipPaths.clear();
  return 0;
}

// The verdict is shown but does not stop the start; only MorvDrvStart's result decides the return
// value. MorvRomLoader is set just between the check and RomSetDone.
int RomSetStartDriver() {
  RomSetPaths();
  RomSetCheck();
  RomSetShowVerdict();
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
  // The check leaves the last zip it opened in place, so ROMs from that one load without
  // reopening. Others switch zips here.
  if (st.nZip != nCurrentZip || !hZip) {
    ForgetZip();
    if (static_cast<size_t>(st.nZip) >= ZipPaths.size() || ArcOpen(ZipPaths[static_cast<size_t>(st.nZip)].c_str()))
      return 1;
    nCurrentZip = st.nZip;
  }
  const int nLen = static_cast<int>(d.nLength);
  // ROMs with a wrong size or CRC are read as well, up to the expected length. A length that turns
  // negative as an int is refused.
  const int r = nLen < 0 ? 1 : ArcRead(pDest, nLen, pnWrote, st.nEntry);
  if (r == 0) return 0;
  char szMsg[256];
  std::snprintf(szMsg, sizeof szMsg, "%s reading %.30s from %.30s", r == 2 ? "CRC error" : "Error", szName,
                AppPathLeaf(ZipPaths[static_cast<size_t>(st.nZip)].c_str()));
  AppMessageBox(szMsg, true);
  return 1;
}

int RomSetVerdict() { return nVerdict; }
u8 RomSetState(int i) {
  return i >= 0 && static_cast<size_t>(i) < Status.size() ? Status[static_cast<size_t>(i)].nState : u8{ROM_NOT_FOUND};
}
const std::string& RomSetSummary() { return Summary; }
const std::string& RomSetDetail() { return Detail; }
