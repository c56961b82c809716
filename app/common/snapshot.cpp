// The core's state: header, then the areas of a full scan.
#include "snapshot.h"

#include <cstdio>
#include <cstring>

#include "morv.h"

namespace {

constexpr char kMagic[8] = {'Q', 'R', 'N', 'L', 'S', 'N', 'A', 'P'};
constexpr int kScan = SCAN_VOLATILE | SCAN_FULL;

// The scan's cursor: areas are copied to (Save) or from the bytes at pAt, up to pEnd.
const u8* pAt = nullptr;
const u8* pEnd = nullptr;
size_t nCounted = 0;
bool bOverrun = false;

int CountArea(const MorvStateArea* a) {
  nCounted += a->nSize;
  return 0;
}

template <bool Save>
int CopyArea(const MorvStateArea* a) {
  if (bOverrun || a->nSize > static_cast<size_t>(pEnd - pAt)) {
    bOverrun = true;
    return 0;
  }
  if constexpr (Save) std::memcpy(const_cast<u8*>(pAt), a->pBase, a->nSize);  // the caller's writable buffer
  else std::memcpy(a->pBase, pAt, a->nSize);
  pAt += a->nSize;
  return 0;
}

// One full scan that copies every area to (Save) or from the nAreas bytes at p.
template <bool Save>
bool CopyAreas(const u8* p, size_t nAreas) {
  pAt = p;
  pEnd = p + nAreas;
  bOverrun = false;
  MorvAreaCallback = CopyArea<Save>;
  MorvDrvScanState(kScan | (Save ? SCAN_READ : SCAN_WRITE), nullptr);
  return !bOverrun;
}

size_t AreasSize() {
  nCounted = 0;
  MorvAreaCallback = CountArea;
  if (MorvDrvScanState(kScan, nullptr)) return 0;
  return nCounted;
}

struct Header {
  char szMagic[8];
  u32 nVersion, nSize;
  char szGame[8];
  u32 nRate, nAreas;
};
static_assert(sizeof(Header) == SNAPSHOT_HEADER_LEN);

Header MakeHeader(size_t nAreas) {
  Header h{};
  std::memcpy(h.szMagic, kMagic, sizeof kMagic);
  h.nVersion = SNAPSHOT_VERSION;
  h.nSize = static_cast<u32>(SNAPSHOT_HEADER_LEN + nAreas);
  char sz[9] = {};
  std::snprintf(sz, sizeof sz, "%.8s", MorvDrvText(0));
  std::memcpy(h.szGame, sz, 8);
  h.nRate = static_cast<u32>(nMorvSampleRate);
  h.nAreas = static_cast<u32>(nAreas);
  return h;
}

}  // namespace

size_t SnapshotSize() {
  const size_t n = AreasSize();
  return n ? SNAPSHOT_HEADER_LEN + n : 0;
}

bool SnapshotSave(void* pDest, size_t nLen) {
  const size_t nAreas = AreasSize();
  if (!nAreas || nLen < SNAPSHOT_HEADER_LEN + nAreas) return false;
  const Header h = MakeHeader(nAreas);
  std::memcpy(pDest, &h, sizeof h);
  return CopyAreas<true>(static_cast<const u8*>(pDest) + sizeof h, nAreas);
}

bool SnapshotLoad(const void* pSrc, size_t nLen, std::string* pWhy) {
  if (!pSrc || nLen < SNAPSHOT_HEADER_LEN) return false;
  Header h;
  std::memcpy(&h, pSrc, sizeof h);
  if (!std::memcmp(h.szMagic, kMagic, sizeof kMagic) && h.nVersion != SNAPSHOT_VERSION) {
    if (pWhy)
      *pWhy = "State not loaded: it was saved by " + std::string(h.nVersion < SNAPSHOT_VERSION ? "an older" : "a newer") +
              " version of the core (state version " + std::to_string(h.nVersion) + "; this core reads version " +
              std::to_string(SNAPSHOT_VERSION) + ")";
    return false;
  }
  const size_t nAreas = AreasSize();
  // Exactly a state: a longer buffer is not one of ours (nor a state with bytes after it).
  if (!nAreas || nLen != SNAPSHOT_HEADER_LEN + nAreas) return false;
  const Header want = MakeHeader(nAreas);
  if (std::memcmp(&h, &want, sizeof h) != 0) return false;
  // Every area of the scan is offered the same way as when measuring, so the
  // cursor meets the end exactly; the machine itself checks what it loads.
  return CopyAreas<false>(static_cast<const u8*>(pSrc) + sizeof h, nAreas);
}
