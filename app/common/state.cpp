// Save-state files on the area-scan protocol.
#include "state.h"

#include <zlib.h>

#include <cerrno>
#include <cstdio>
#include <iterator>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "config.h"
#include "host.h"
#include "morv.h"

namespace {

constexpr size_t kHeaderLen = 32;

// ---------------------------------------------------------------------------
// Measuring

u64 nMeasured = 0;

int CountArea(const MorvStateArea* pArea) {
  nMeasured += pArea->nSize;
  return 0;
}

struct Measure {
  u64 nSize;
  int nMin;
};

Measure MeasureAreas(bool bAll) {
  MorvAreaCallback = CountArea;
  nMeasured = 0;
  int m1 = 0;
  MorvDrvScanState(SCAN_NVRAM, &m1);
  int nMin = m1;
  if (bAll) {
    int m2 = 1;
    MorvDrvScanState(SCAN_VOLATILE, &m2);
    if (m2 > m1) nMin = m2;
  }
  return {nMeasured, nMin};
}

// ---------------------------------------------------------------------------
// Compressing: deflate into a growable buffer.

z_stream Zs;
std::vector<u8> Out;
size_t nOutUsed = 0;
bool bZsFailed = false;

// Runs deflate over the pending input until it is consumed (or the stream ends, with finish).
bool DeflateStep(int nFlush) {
  for (;;) {
    Zs.next_out = Out.data() + nOutUsed;
    Zs.avail_out = static_cast<uInt>(Out.size() - nOutUsed);
    const int r = deflate(&Zs, nFlush);
    nOutUsed = Out.size() - Zs.avail_out;
    if (r == Z_STREAM_ERROR) return false;
    if (nFlush == Z_FINISH ? r == Z_STREAM_END : Zs.avail_out != 0) return true;
    Out.resize(Out.size() + 4096, 0);
  }
}

int CompressArea(const MorvStateArea* pArea) {
  if (bZsFailed || !pArea->nSize) return 0;
  Zs.next_in = static_cast<Bytef*>(pArea->pBase);
  Zs.avail_in = pArea->nSize;
  if (!DeflateStep(Z_NO_FLUSH)) bZsFailed = true;
  return 0;
}

// ---------------------------------------------------------------------------
// Decompressing: the whole stream into one buffer first, then into the areas.

std::vector<u8> In;
size_t nInPos = 0;

int CopyInArea(const MorvStateArea* pArea) {
  const size_t n = pArea->nSize;
  if (n > In.size() - nInPos) {  // the driver offered more than it measured
    bZsFailed = true;
    return 0;
  }
  std::memcpy(pArea->pBase, In.data() + nInPos, n);
  nInPos += n;
  return 0;
}

// Inflates the stream in pSrc into In, which takes its first nSize bytes. The
// stream must be sound to its end and end where the file does. With bExact it
// holds exactly nSize bytes (a whole state); a load of the non-volatile part
// only may meet a whole state's stream, whose volatile rest is checked and dropped.
bool InflateAll(const u8* pSrc, size_t nSrc, size_t nSize, bool bExact) {
  In.assign(nSize, 0);
  z_stream z{};
  if (inflateInit(&z) != Z_OK) return false;
  z.next_in = const_cast<Bytef*>(pSrc);
  z.avail_in = static_cast<uInt>(nSrc);
  z.next_out = In.data();
  z.avail_out = static_cast<uInt>(nSize);
  u8 Rest[4096];
  int r = inflate(&z, Z_NO_FLUSH);
  // The output is full while the stream goes on: a whole state must end right
  // here (one byte more fails), the rest of a longer one is read on.
  while ((r == Z_OK || r == Z_BUF_ERROR) && z.avail_out == 0 && (!bExact || z.total_out == nSize)) {
    z.next_out = Rest;
    z.avail_out = bExact ? 1 : sizeof Rest;
    r = inflate(&z, Z_NO_FLUSH);
  }
  const bool bOk = r == Z_STREAM_END && z.avail_in == 0 && (bExact ? z.total_out == nSize : z.total_out >= nSize);
  inflateEnd(&z);
  return bOk;
}

u32 GetLe32(const u8* p) { return p[0] | (p[1] << 8) | (p[2] << 16) | (static_cast<u32>(p[3]) << 24); }
void PutLe32(u8* p, u32 v) {
  for (int k = 0; k < 4; k++) p[k] = static_cast<u8>(v >> (8 * k));
}

}  // namespace

int StateFileWrite(const char* szName, bool bAll) {
  if (!bGameRunning) return 1;
  Measure m = MeasureAreas(false);
  const int a = m.nMin;
  int b = a;
  if (bAll) {
    m = MeasureAreas(true);
    b = m.nMin;
  }
  if (m.nSize == 0) {
    errno = ENODATA;
    return 1;
  }

  AppFileWriter w(szName, true);
  if (!w.File()) return 1;
  u8 Header[kHeaderLen] = {'q', 's', ' ', ' '};
  PutLe32(Header + 4, static_cast<u32>(nMorvVersion));
  PutLe32(Header + 8, static_cast<u32>(a));
  PutLe32(Header + 12, static_cast<u32>(b));
  std::strncpy(reinterpret_cast<char*>(Header + 16), MorvDrvText(0), 8);

  Zs = z_stream{};
  Out.assign(8192, 0);
  nOutUsed = 0;
  bZsFailed = false;
  if (deflateInit(&Zs, Z_DEFAULT_COMPRESSION) != Z_OK) {
    errno = ENOMEM;
    return 1;
  }
  MorvAreaCallback = CompressArea;
  MorvDrvScanState(SCAN_NVRAM | SCAN_READ, nullptr);
  if (bAll) MorvDrvScanState(SCAN_VOLATILE | SCAN_READ, nullptr);
  Zs.next_in = nullptr;
  Zs.avail_in = 0;
  const bool bOk = !bZsFailed && DeflateStep(Z_FINISH);
  deflateEnd(&Zs);
  if (!bOk) {
    Out.clear();
    errno = ENOMEM;
    return 1;
  }

  FILE* h = w.File();
  const bool bWritten = std::fwrite(Header, 1, kHeaderLen, h) == kHeaderLen &&
                        std::fwrite(Out.data(), 1, nOutUsed, h) == nOutUsed;
  Out.clear();
  Out.shrink_to_fit();
  if (!bWritten) return 1;
  return w.Commit();
}

int StateFileRead(const char* szName, bool bAll) {
  if (!bGameRunning) return STATE_FAILED;
  const Measure m = MeasureAreas(bAll);
  if (m.nSize == 0) return STATE_FAILED;

  FILE* h = AppFileOpen(szName, "rb");
  if (!h) return errno == EINVAL ? STATE_NOT_A_FILE : STATE_CANNOT_OPEN;
  std::fseek(h, 0, SEEK_END);
  const long nFileLen = std::ftell(h);
  std::fseek(h, 0, SEEK_SET);
  u8 Header[kHeaderLen];
  // A stream can be no larger than zlib's bound for the areas: anything
  // bigger is not one of our files, and is not read into memory.
  const u64 nMaxStream = compressBound(static_cast<uLong>(m.nSize)) + 4096;
  int nResult = STATE_OK;
  if (nFileLen <= static_cast<long>(kHeaderLen) || std::fread(Header, 1, kHeaderLen, h) != kHeaderLen) {
    nResult = STATE_DAMAGED;
  } else if (std::memcmp(Header, "qs  ", 4) != 0) {
    nResult = STATE_NOT_A_STATE;
  } else {
    const u32 v = GetLe32(Header + 4);
    const u32 r = GetLe32(Header + (bAll ? 12 : 8));
    char szGame[9] = {};
    std::memcpy(szGame, Header + 16, 8);
    char szRunning[9] = {};
    std::snprintf(szRunning, sizeof szRunning, "%.8s", MorvDrvText(0));
    if (std::strcmp(szGame, szRunning) != 0) nResult = STATE_WRONG_GAME;
    else if (static_cast<s64>(v) < m.nMin) nResult = STATE_TOO_OLD;
    else if (static_cast<s64>(nMorvVersion) < static_cast<s64>(r)) nResult = STATE_NEEDS_NEWER;
    else if (static_cast<u64>(nFileLen) - kHeaderLen > nMaxStream) nResult = STATE_DAMAGED;
  }
  if (nResult != STATE_OK) {
    std::fclose(h);
    return nResult;
  }
  std::vector<u8> Stream(static_cast<size_t>(nFileLen) - kHeaderLen);
  const bool bRead = std::fread(Stream.data(), 1, Stream.size(), h) == Stream.size();
  std::fclose(h);
  if (!bRead || !InflateAll(Stream.data(), Stream.size(), static_cast<size_t>(m.nSize), bAll)) {
    In.clear();
    return STATE_DAMAGED;
  }

  nInPos = 0;
  bZsFailed = false;
  MorvAreaCallback = CopyInArea;
  MorvDrvScanState(SCAN_NVRAM | SCAN_WRITE, nullptr);
  if (bAll) MorvDrvScanState(SCAN_VOLATILE | SCAN_WRITE, nullptr);
  In.clear();
  In.shrink_to_fit();
  return bZsFailed ? STATE_DAMAGED : STATE_OK;
}

int AutoState(bool bSave) {
  char szName[32];
  std::snprintf(szName, sizeof szName, "cfg/%.8s.qs", MorvDrvText(0));
  if (bSave) return StateFileWrite(szName, bDrvSaveAll != 0);
  if (StateFileRead(szName, bDrvSaveAll != 0) == 0) return 0;
  return bDrvSaveAll && StateFileRead(szName, false) == 0 ? 0 : 1;
}

const char* StateReadMessage(int nResult) {
  switch (nResult) {
    case STATE_OK: return nullptr;
    case STATE_WRONG_GAME: return "The save state is for the wrong game.";
    case STATE_TOO_OLD: return "This state is too old and cannot be loaded.";
    case STATE_NEEDS_NEWER: return "Emulator is too old to load this state.";
    default: return "Error loading state";
  }
}

std::string StateLoadMessage(const char* szName, int nResult) {
  static constexpr const char* kWhy[] = {
      "",
      "no game is running that could take it",
      "not a state file",
      "a state of another game",
      "written by a version that this game no longer reads",
      "written by a newer version of the program",
      "cannot be opened",
      "not a regular file",
      "its data is damaged or incomplete",
  };
  if (nResult <= STATE_OK || nResult >= static_cast<int>(std::size(kWhy))) nResult = STATE_FAILED;
  return std::string(StateReadMessage(nResult)) + "\n" + szName + ": " + kWhy[nResult];
}
