// ROM archives: zips and 7z through libarchive (directories from minizip and
// arc7z.cpp), plain folders through the file system.
#include "arc.h"

#include <archive.h>
#include <archive_entry.h>
#include <dirent.h>
#include <fcntl.h>
#include <strings.h>
#include <sys/stat.h>
#include <unistd.h>
#include <unzip.h>
#include <zlib.h>

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <map>
#include <unordered_map>

#include "host.h"

namespace {

enum class Kind { None, Zip, SevenZ, Folder };

constexpr u64 kMaxCrcFile = 64u << 20;    // larger folder files are listed without a CRC
constexpr u64 kMaxSkipped = 512u << 20;   // what a 7z pass may decompress before a wanted member
constexpr size_t kMaxEntries = 1u << 20;  // entries listed of one archive or folder
constexpr int kMaxDepth = 8;              // sub-folders of a set folder

// One member's data, fetched by a pass.
struct Fetched {
  std::vector<u8> Data;
  int nMax;     // how much was asked for
  int nResult;  // ArcRead's result
  int nWhy;     // and why it failed
};

struct OpenArc {
  Kind kind = Kind::None;
  std::string sPath;
  std::vector<ArcEntry> List;
  std::vector<std::string> Files;  // a folder's entries: the file to read
  std::map<int, int> Want;         // entry -> at most this many bytes
  std::map<int, Fetched> Got;
};

OpenArc Cur;
int nWhy = ARC_OK;

// Members that failed when read: by archive, while its size and time are unchanged.
struct FileKey {
  u64 nSize;
  s64 nSec, nNsec;
  bool operator==(const FileKey&) const = default;
};
std::unordered_map<std::string, std::pair<FileKey, std::vector<int>>> Damaged;

FileKey KeyOf(const struct stat& st) {
  return {static_cast<u64>(st.st_size), st.st_mtim.tv_sec, st.st_mtim.tv_nsec};
}

// Folder files' CRCs, kept for the run: the game list reads each file once.
std::unordered_map<std::string, std::pair<FileKey, u32>> FileCrcs;

// A file descriptor of a regular file, never waiting on a FIFO or device; -1 otherwise.
int OpenRegular(const std::string& sPath) {
  const int fd = open(sPath.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return -1;
  struct stat st{};
  if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    close(fd);
    return -1;
  }
  fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) & ~O_NONBLOCK);
  return fd;
}

bool ReadAt(void* pCtx, u64 nPos, u8* pDest, size_t nLen) {
  const int fd = *static_cast<int*>(pCtx);
  while (nLen) {
    const ssize_t n = pread(fd, pDest, nLen, static_cast<off_t>(nPos));
    if (n <= 0) return false;
    pDest += n;
    nLen -= static_cast<size_t>(n);
    nPos += static_cast<u64>(n);
  }
  return true;
}

// The zip's directory through minizip, opened by the descriptor's own name so
// that the file checked is the file read.
int ListZip(int fd, std::vector<ArcEntry>* pList) {
  const std::string sSelf = "/proc/self/fd/" + std::to_string(fd);
  unzFile h = unzOpen(sSelf.c_str());
  if (!h) return ARC_DAMAGED;
  int nRet = ARC_OK;
  if (unzGoToFirstFile(h) != UNZ_OK) nRet = ARC_DAMAGED;
  for (int r = nRet == ARC_OK ? UNZ_OK : !UNZ_OK; r == UNZ_OK && pList->size() < kMaxEntries;
       r = unzGoToNextFile(h)) {
    ArcEntry e{"", 0, 0};
    unz_file_info fi{};
    if (unzGetCurrentFileInfo(h, &fi, nullptr, 0, nullptr, 0, nullptr, 0) == UNZ_OK) {
      std::vector<char> Name(fi.size_filename + 1, 0);
      if (unzGetCurrentFileInfo(h, &fi, Name.data(), static_cast<uLong>(Name.size()), nullptr, 0, nullptr, 0) ==
          UNZ_OK) {
        e.szName.assign(Name.data());
        e.nLength = static_cast<u32>(std::min<uLong>(fi.uncompressed_size, 0xFFFFFFFFu));
        e.nCrc32 = static_cast<u32>(fi.crc);
      }
      if (fi.flag & 1) nRet = ARC_ENCRYPTED;
    }
    pList->push_back(std::move(e));
  }
  unzClose(h);
  if (nRet != ARC_OK) pList->clear();
  return nRet;
}

// The CRC of a folder file, from the cache while its size and time are unchanged.
u32 FileCrc(const std::string& sFile, const struct stat& st) {
  const FileKey k = KeyOf(st);
  if (auto it = FileCrcs.find(sFile); it != FileCrcs.end() && it->second.first == k) return it->second.second;
  if (static_cast<u64>(st.st_size) > kMaxCrcFile) return 0;
  const int fd = OpenRegular(sFile);
  if (fd < 0) return 0;
  uLong nCrc = crc32(0, nullptr, 0);
  std::vector<u8> Buf(1 << 16);
  for (ssize_t n; (n = read(fd, Buf.data(), Buf.size())) > 0;) nCrc = crc32(nCrc, Buf.data(), static_cast<uInt>(n));
  close(fd);
  FileCrcs[sFile] = {k, static_cast<u32>(nCrc)};
  return static_cast<u32>(nCrc);
}

// Inside sRoot (a resolved folder ending with "/").
bool Inside(const std::string& sReal, const std::string& sRoot) { return sReal.compare(0, sRoot.size(), sRoot) == 0; }

// The folders being listed, outermost first: a link back to one is not followed.
using FolderIds = std::vector<std::pair<dev_t, ino_t>>;

void ListFolderAt(const std::string& sDir, const std::string& sPrefix, const std::string& sRoot, FolderIds& Up,
                  std::vector<ArcEntry>* pList, std::vector<std::string>* pFiles) {
  DIR* d = opendir(sDir.c_str());
  if (!d) return;
  std::vector<std::string> Names;
  while (const dirent* de = readdir(d)) {
    if (!std::strcmp(de->d_name, ".") || !std::strcmp(de->d_name, "..")) continue;
    Names.push_back(de->d_name);
  }
  closedir(d);
  std::sort(Names.begin(), Names.end());  // the same order each time
  for (const std::string& sName : Names) {
    if (pList->size() >= kMaxEntries) return;
    std::string sFile = sDir + "/" + sName;
    struct stat st{};
    if (lstat(sFile.c_str(), &st) != 0) continue;
    if (S_ISLNK(st.st_mode)) {
      char* szReal = realpath(sFile.c_str(), nullptr);
      if (!szReal) continue;
      sFile = szReal;
      std::free(szReal);
      if (!Inside(sFile, sRoot) || stat(sFile.c_str(), &st) != 0) continue;
    }
    if (S_ISDIR(st.st_mode)) {
      const std::pair<dev_t, ino_t> Id{st.st_dev, st.st_ino};
      if (Up.size() > kMaxDepth || std::find(Up.begin(), Up.end(), Id) != Up.end()) continue;
      Up.push_back(Id);
      ListFolderAt(sFile, sPrefix + sName + "/", sRoot, Up, pList, pFiles);
      Up.pop_back();
    } else if (S_ISREG(st.st_mode)) {
      pList->push_back({sPrefix + sName, static_cast<u32>(std::min<u64>(st.st_size, 0xFFFFFFFFu)), FileCrc(sFile, st)});
      pFiles->push_back(sFile);
    }
  }
}

// A folder's regular files; links may point anywhere in the folder holding it.
int ListFolder(const std::string& sPath, std::vector<ArcEntry>* pList, std::vector<std::string>* pFiles) {
  std::string sDir = sPath;
  while (sDir.size() > 1 && sDir.back() == '/') sDir.pop_back();
  char* szReal = realpath(sDir.c_str(), nullptr);
  if (!szReal) return ARC_MISSING;
  std::string sRoot = szReal;
  std::free(szReal);
  sRoot = sRoot.substr(0, sRoot.find_last_of('/') + 1);
  struct stat st{};
  if (stat(sDir.c_str(), &st) != 0) return ARC_MISSING;
  FolderIds Up{{st.st_dev, st.st_ino}};
  ListFolderAt(sDir, "", sRoot, Up, pList, pFiles);
  return ARC_OK;
}

bool Extension(const std::string& sPath) {
  const size_t n = sPath.size();
  return (n > 4 && strcasecmp(sPath.c_str() + n - 4, ".zip") == 0) ||
         (n > 3 && strcasecmp(sPath.c_str() + n - 3, ".7z") == 0);
}

// Entry e of the open archive failed when read.
void NoteDamaged(int e) {
  nWhy = ARC_DAMAGED;
  struct stat st{};
  if (stat(Cur.sPath.c_str(), &st) != 0) return;
  auto& d = Damaged[Cur.sPath];
  if (!(d.first == KeyOf(st))) d = {KeyOf(st), {}};
  if (std::find(d.second.begin(), d.second.end(), e) == d.second.end()) d.second.push_back(e);
}

// Lists the archive or folder at the path; its kind in *pKind.
int ListAny(const std::string& sPath, Kind* pKind, std::vector<ArcEntry>* pList, std::vector<std::string>* pFiles) {
  pList->clear();
  struct stat st{};
  if (stat(sPath.c_str(), &st) != 0) return ARC_MISSING;
  if (S_ISDIR(st.st_mode)) {
    if (Extension(sPath)) return ARC_MISSING;  // a folder named like an archive is neither
    *pKind = Kind::Folder;
    return ListFolder(sPath, pList, pFiles);
  }
  const int fd = OpenRegular(sPath);
  if (fd < 0) return S_ISREG(st.st_mode) ? ARC_DAMAGED : ARC_MISSING;
  u8 Magic[6] = {};
  int nRet;
  if (ReadAt(const_cast<int*>(&fd), 0, Magic, sizeof Magic) && Arc7zSignature(Magic, sizeof Magic)) {
    *pKind = Kind::SevenZ;
    int nFd = fd;
    nRet = Arc7zList(ReadAt, &nFd, static_cast<u64>(st.st_size), pList);
  } else {
    *pKind = Kind::Zip;
    nRet = ListZip(fd, pList);
  }
  close(fd);
  return nRet;
}

std::string Slashes(const char* sz) {
  std::string s = sz ? sz : "";
  std::replace(s.begin(), s.end(), '\\', '/');
  return s;
}

// libarchive's words for a packing method or filter it does not have.
bool Unsupported(const char* szError) {
  return szError && (std::strstr(szError, "nsupported") || std::strstr(szError, "codec"));
}

// One pass through the open archive for every wanted entry not yet fetched.
void Pass() {
  std::unordered_map<std::string, std::vector<int>> ByName;  // wanted entries by name, in entry order
  std::unordered_map<std::string, int> Names;                // how many entries have the name
  int nLast = -1;
  for (const auto& [e, nMax] : Cur.Want) {
    if (Cur.Got.count(e)) continue;
    ByName[Slashes(Cur.List[static_cast<size_t>(e)].szName.c_str())].push_back(e);
    nLast = e;
  }
  size_t nLeft = 0;
  for (const auto& [n, v] : ByName) nLeft += v.size();
  for (const ArcEntry& e : Cur.List)
    if (const std::string s = Slashes(e.szName.c_str()); ByName.count(s)) Names[s]++;
  auto FailAll = [&](int nResult) {
    for (const auto& [n, v] : ByName)
      for (int e : v) Cur.Got[e] = {{}, Cur.Want[e], nResult, nWhy};
  };
  if (!nLeft) return;
  if (Cur.kind == Kind::SevenZ) {  // a solid block is decompressed up to the member wanted
    u64 nBefore = 0;
    for (int e = 0; e < nLast; e++) nBefore += Cur.List[static_cast<size_t>(e)].nLength;
    if (nBefore > kMaxSkipped) {
      nWhy = ARC_DAMAGED;
      return FailAll(1);
    }
  }
  const int fd = OpenRegular(Cur.sPath);
  archive* a = archive_read_new();
  if (Cur.kind == Kind::Zip) archive_read_support_format_zip_seekable(a);
  else archive_read_support_format_7zip(a);
  if (fd < 0 || archive_read_open_fd(a, fd, 1 << 16) != ARCHIVE_OK) {
    archive_read_free(a);
    if (fd >= 0) close(fd);
    nWhy = fd < 0 ? ARC_MISSING : ARC_DAMAGED;
    return FailAll(1);
  }
  archive_entry* ae = nullptr;
  int r;
  u64 nSkipped = 0;
  bool bUnsupported = false;
  // libarchive loses its place in a solid 7z block when it skips the rest of
  // a member, so the rest of a 7z member is read through (within the sizes
  // its header gives).
  std::vector<u8> Scratch;
  auto Drain = [&] {
    if (Cur.kind != Kind::SevenZ) return;
    Scratch.resize(1 << 16);
    la_ssize_t n = 0;
    while (nSkipped <= kMaxSkipped && (n = archive_read_data(a, Scratch.data(), Scratch.size())) > 0)
      nSkipped += static_cast<u64>(n);
    bUnsupported |= n < 0 && Unsupported(archive_error_string(a));
  };
  while (nLeft && ((r = archive_read_next_header(a, &ae)) == ARCHIVE_OK || r == ARCHIVE_WARN)) {
    const char* szName = archive_entry_pathname(ae);
    if (!szName) szName = archive_entry_pathname_utf8(ae);
    auto it = ByName.find(Slashes(szName));
    if (it == ByName.end() || it->second.empty()) {
      Drain();
      continue;
    }
    std::vector<int>& Cand = it->second;
    int nMax = 0;
    for (int e : Cand) nMax = std::max(nMax, Cur.Want[e]);
    std::vector<u8> Data(static_cast<size_t>(nMax));
    size_t nDone = 0;
    la_ssize_t n = 1;
    while (nDone < Data.size() && (n = archive_read_data(a, Data.data() + nDone, Data.size() - nDone)) > 0)
      nDone += static_cast<size_t>(n);
    u8 nMore;
    if (n > 0) n = archive_read_data(a, &nMore, 1);  // the end, where libarchive checks the CRC
    if (n > 0) Drain();
    Data.resize(nDone);
    // Which of the wanted entries of this name these data are: the one whose
    // length and directory CRC they have, else the first. libarchive checks
    // a member read to its end against the directory's CRC; only where
    // several members have one name are the data's own CRC needed.
    size_t k = 0;
    int nResult = 0;
    auto Length = [&](size_t j) { return Cur.List[static_cast<size_t>(Cand[j])].nLength; };
    const bool bWhole = n <= 0 && std::any_of(Cand.begin(), Cand.end(), [&](int e) {
      return Cur.List[static_cast<size_t>(e)].nLength == nDone;
    });
    if (bWhole && Names[it->first] == 1) {
      nResult = n < 0 ? 2 : 0;
    } else if (bWhole) {
      const u32 nCrc = static_cast<u32>(crc32(0, Data.data(), static_cast<uInt>(Data.size())));
      while (k < Cand.size() && !(Cur.List[static_cast<size_t>(Cand[k])].nCrc32 == nCrc && Length(k) == nDone)) k++;
      if (k == Cand.size()) {
        // Another file of this name (a merged zip holds each clone's), or damaged data.
        const bool bOther = std::any_of(Cur.List.begin(), Cur.List.end(), [&](const ArcEntry& o) {
          return o.nCrc32 == nCrc && o.nLength == nDone && Slashes(o.szName.c_str()) == it->first;
        });
        if (bOther) continue;
        k = 0;
        nResult = 2;
      }
    } else if (nDone < std::min<size_t>(static_cast<size_t>(Cur.Want[Cand[0]]), Length(0))) {
      nResult = 1;  // broke off before the length asked for
    }
    const int e = Cand[k];
    int nWhyHere = ARC_OK;
    if (nResult) {
      // Once a method is missing, the rest of its block cannot be read either.
      bUnsupported |= n < 0 && Unsupported(archive_error_string(a));
      nWhy = nWhyHere = bUnsupported ? ARC_UNSUPPORTED : ARC_DAMAGED;
    }
    if (Data.size() > static_cast<size_t>(Cur.Want[e])) Data.resize(static_cast<size_t>(Cur.Want[e]));
    Cur.Got[e] = {std::move(Data), Cur.Want[e], nResult, nWhyHere};
    Cand.erase(Cand.begin() + static_cast<long>(k));
    nLeft--;
  }
  archive_read_free(a);
  if (nLeft) {
    nWhy = ARC_DAMAGED;
    FailAll(1);
  }
  for (const auto& [e, f] : Cur.Got)
    if (f.nResult && f.nWhy == ARC_DAMAGED) NoteDamaged(e);
  close(fd);
}

int ReadFolderFile(u8* pDest, int nMaxLen, int* pnWrote, int nEntry) {
  const int fd = OpenRegular(Cur.Files[static_cast<size_t>(nEntry)]);
  if (fd < 0) return 1;
  int nDone = 0;
  for (ssize_t n; nDone < nMaxLen && (n = read(fd, pDest + nDone, static_cast<size_t>(nMaxLen - nDone))) > 0;)
    nDone += static_cast<int>(n);
  close(fd);
  if (pnWrote) *pnWrote = nDone;
  return 0;
}

}  // namespace

int ArcOpen(const char* szPath) {
  ArcClose();
  Cur.sPath = AppPathNative(szPath);
  nWhy = ListAny(Cur.sPath, &Cur.kind, &Cur.List, &Cur.Files);
  if (nWhy != ARC_OK) {
    ArcClose();
    return 1;
  }
  return 0;
}

int ArcClose() {
  Cur = OpenArc{};
  return 0;
}

int ArcList(std::vector<ArcEntry>* pList) {
  pList->clear();
  if (Cur.kind == Kind::None) return 1;
  *pList = Cur.List;
  return 0;
}

int ArcWant(int nEntry, int nMaxLen) {
  if (Cur.kind == Kind::None || nEntry < 0 || static_cast<size_t>(nEntry) >= Cur.List.size() || nMaxLen < 0)
    return 1;
  int& n = Cur.Want[nEntry];
  n = std::max(n, nMaxLen);
  return 0;
}

int ArcTake(std::vector<u8>* pData, int nMaxLen, int nEntry) {
  pData->clear();
  if (Cur.kind == Kind::None || nEntry < 0 || static_cast<size_t>(nEntry) >= Cur.List.size() || nMaxLen < 0)
    return 1;
  if (Cur.kind == Kind::Folder) {
    pData->resize(std::min<size_t>(static_cast<size_t>(nMaxLen), Cur.List[static_cast<size_t>(nEntry)].nLength));
    int n = 0;
    const int r = ReadFolderFile(pData->data(), static_cast<int>(pData->size()), &n, nEntry);
    pData->resize(static_cast<size_t>(n));
    return r;
  }
  auto it = Cur.Got.find(nEntry);
  if (it != Cur.Got.end() && it->second.nMax < nMaxLen) {
    Cur.Got.erase(it);
    it = Cur.Got.end();
  }
  if (it == Cur.Got.end()) {
    ArcWant(nEntry, nMaxLen);
    Pass();
    it = Cur.Got.find(nEntry);
    if (it == Cur.Got.end()) return 1;
  }
  *pData = std::move(it->second.Data);
  if (pData->size() > static_cast<size_t>(nMaxLen)) pData->resize(static_cast<size_t>(nMaxLen));
  const int nResult = it->second.nResult;
  if (nResult) nWhy = it->second.nWhy;
  Cur.Got.erase(it);
  Cur.Want.erase(nEntry);
  return nResult;
}

int ArcRead(u8* pDest, int nMaxLen, int* pnWrote, int nEntry) {
  if (pnWrote) *pnWrote = 0;
  if (Cur.kind == Kind::None || nEntry < 0 || static_cast<size_t>(nEntry) >= Cur.List.size() || nMaxLen < 0)
    return 1;
  if (Cur.kind == Kind::Folder) return ReadFolderFile(pDest, nMaxLen, pnWrote, nEntry);
  std::vector<u8> Data;
  const int r = ArcTake(&Data, nMaxLen, nEntry);
  if (!Data.empty()) std::memcpy(pDest, Data.data(), Data.size());
  if (pnWrote) *pnWrote = static_cast<int>(Data.size());
  return r;
}

int ArcWhy() { return nWhy; }

bool ArcKnownDamaged(const std::string& sPath, int nEntry) {
  const auto it = Damaged.find(AppPathNative(sPath.c_str()));
  struct stat st{};
  if (it == Damaged.end() || stat(it->first.c_str(), &st) != 0 || !(it->second.first == KeyOf(st))) return false;
  return std::find(it->second.second.begin(), it->second.second.end(), nEntry) != it->second.second.end();
}

int ArcListPath(const std::string& sPath, std::vector<ArcEntry>* pList) {
  Kind k = Kind::None;
  std::vector<std::string> Files;
  return ListAny(AppPathNative(sPath.c_str()), &k, pList, &Files);
}
