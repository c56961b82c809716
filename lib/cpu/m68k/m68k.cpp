// The 68000 interface: processors, memory maps, runs, interrupts and the scan.

#include "cpu/m68k/m68k_core.h"
#include "morv.h"  // the state scan goes through the library's area callback

s32 nM68kCyclesLeft = 0;
int bM68kProgramRead = 0;
M68kRegs M68kLive;
M68kMemMap* pM68kMap = nullptr;
int nM68kCount = 0;

namespace m68k {

Core core;

namespace {

struct Callbacks {
  int (*IrqAck)(int nLevel);
};

std::unique_ptr<M68kMemMap[]> maps;
std::unique_ptr<M68kRegs[]> blocks;
std::unique_ptr<Callbacks[]> callbacks;
int nOpen = -1;

int DefaultIrqAck(int) { return -1; }
void DefaultResetCall() {
  if (pM68kMap && pM68kMap->ResetHook) pM68kMap->ResetHook();
}

u32 DefReadByte(u32) { return 0; }
void DefWriteByte(u32, u8) {}
u32 DefReadWord(u32 a) { return (pM68kMap->ReadByte(a) & 0xFF) << 8 | (pM68kMap->ReadByte((a + 1) & 0xFFFFFF) & 0xFF); }
void DefWriteWord(u32 a, u16 v) {
  pM68kMap->WriteByte(a, u8(v >> 8));
  pM68kMap->WriteByte((a + 1) & 0xFFFFFF, u8(v));
}
u32 DefReadLong(u32 a) { return (pM68kMap->ReadWord(a) & 0xFFFF) << 16 | (pM68kMap->ReadWord((a + 2) & 0xFFFFFF) & 0xFFFF); }
void DefWriteLong(u32 a, u32 v) {
  pM68kMap->WriteWord(a, u16(v >> 16));
  pM68kMap->WriteWord((a + 2) & 0xFFFFFF, u16(v));
}

// The fetch window: the run of pages of the bank around a that continue one
// host block, less the longest instruction (10 bytes) at its end, so that no
// instruction read directly from it can run past the block.
void MakeWindow(u32 a) {
  const u32 nPage = a >> M68K_PAGE_SHIFT;
  u8* const* f = pM68kMap->pFetch;
  core.nWinLo = 0;
  core.nWinLen = 0;
  if (!f[nPage]) {
    core.nFetchBase = 0;
    return;
  }
  const uintptr_t nBase = reinterpret_cast<uintptr_t>(f[nPage]) - (nPage << M68K_PAGE_SHIFT);
  auto sameBlock = [&](u32 q) { return f[q] && reinterpret_cast<uintptr_t>(f[q]) - (q << M68K_PAGE_SHIFT) == nBase; };
  u32 lo = nPage, hi = nPage;
  while ((lo & 3) != 0 && sameBlock(lo - 1)) lo--;
  while ((hi & 3) != 3 && sameBlock(hi + 1)) hi++;
  core.nFetchBase = nBase;
  core.nWinLo = lo << M68K_PAGE_SHIFT;
  core.nWinLen = ((hi + 1 - lo) << M68K_PAGE_SHIFT) - 9;
}

}  // namespace

template <int S, bool Prog>
u32 ReadHandler(u32 a) {
  if constexpr (Prog) bM68kProgramRead = 1;
  const u32 v = S == 1 ? pM68kMap->ReadByte(a) & 0xFF : S == 2 ? pM68kMap->ReadWord(a) & 0xFFFF : pM68kMap->ReadLong(a);
  if constexpr (Prog) bM68kProgramRead = 0;
  return v;
}
template u32 ReadHandler<1, false>(u32);
template u32 ReadHandler<1, true>(u32);
template u32 ReadHandler<2, false>(u32);
template u32 ReadHandler<2, true>(u32);
template u32 ReadHandler<4, false>(u32);
template u32 ReadHandler<4, true>(u32);

// A long at the last word of a page takes its second half from the next page.
template <bool Prog>
u32 ReadLongSlow(u32 a) {
  const u8* p = Page(Prog ? pM68kMap->pFetch : pM68kMap->pRead, a);
  if (p) return (Load16(p + 0x3FFE) << 16) | Read16<Prog>(a + 2);
  return ReadHandler<4, Prog>(a & 0xFFFFFF);
}
template u32 ReadLongSlow<false>(u32);
template u32 ReadLongSlow<true>(u32);

void WriteLongSlow(u32 a, u32 v) {
  u8* p = Page(pM68kMap->pWrite, a);
  if (p) {
    Store16(p + 0x3FFE, u16(v >> 16));
    Write16(a + 2, v);
  } else {
    pM68kMap->WriteLong(a & 0xFFFFFF, v);
  }
}

void LoadFlags() {
  const u32 f = M68kLive.nFlags;
  core.nC = f & 1;
  core.nZ = !(f & M68K_FLAG_Z);
  core.nN = (f >> 7) & 1;
  core.nV = (f >> 11) & 1;
  core.nX = M68kLive.nX & 1;
}

void StoreFlags() {
  M68kLive.nFlags = core.nC | (core.nZ == 0 ? M68K_FLAG_Z : 0u) | core.nN << 7 | core.nV << 11;
  M68kLive.nX = core.nX;
}

void Rebase(u32 a) {
  a &= 0xFFFFFF;
  M68kLive.nPc = a;
  M68kLive.nBank = a >> 16;
  MakeWindow(a);
  // An odd program counter (from a state file or a board) is never fetched
  // directly: the run loop's slow path raises its address error.
  if (a & 1) core.nWinLen = 0;
}

u32 ProgramWord(u32 a) {
  const u8* p = Page(pM68kMap->pFetch, a);
  return p ? Load16(p + (a & 0x3FFE)) : 0;
}

void ResetCallbacks() {
  core.IrqAck = DefaultIrqAck;
  core.ResetCall = DefaultResetCall;
}

}  // namespace m68k

using namespace m68k;

int M68kInit(int n) {
  M68kExit();
  if (n <= 0) return 1;
  BuildTable();
  maps = ZeroedArray<M68kMemMap>(n);
  blocks = ZeroedArray<M68kRegs>(n);
  callbacks = ZeroedArray<Callbacks>(n);
  if (!maps || !blocks || !callbacks) {
    M68kExit();
    return 1;
  }
  for (int i = 0; i < n; i++) {
    maps[i].ReadByte = DefReadByte;
    maps[i].WriteByte = DefWriteByte;
    maps[i].ReadWord = DefReadWord;
    maps[i].WriteWord = DefWriteWord;
    maps[i].ReadLong = DefReadLong;
    maps[i].WriteLong = DefWriteLong;
    callbacks[i].IrqAck = DefaultIrqAck;
  }
  nM68kCount = n;
  ResetCallbacks();
  return 0;
}

int M68kExit() {
  maps.reset();
  blocks.reset();
  callbacks.reset();
  nM68kCount = 0;
  nOpen = -1;
  pM68kMap = nullptr;
  core = Core{};
  M68kLive = M68kRegs{};
  nM68kCyclesLeft = 0;
  bM68kProgramRead = 0;
  return 0;
}

int M68kOpen(int i) {
  if (i < 0 || i >= nM68kCount) return 1;
  pM68kMap = &maps[i];
  nOpen = i;
  M68kLive = blocks[i];
  core.IrqAck = callbacks[i].IrqAck;
  core.ResetCall = DefaultResetCall;
  LoadFlags();
  M68kSetPc(M68kLive.nPc);
  return 0;
}

int M68kClose() {
  if (nOpen < 0) return 1;
  blocks[nOpen] = M68kLive;
  blocks[nOpen].nIrqAck = 0;
  blocks[nOpen].nResetCell = 0;
  return 0;
}

int M68kMapMemory(u8* pHost, u32 nFirst, u32 nLast, int nFlags) {
  if (!pM68kMap) return 1;
  nLast &= 0xFFFFFF;
  for (u32 page = nFirst & ~(M68K_PAGE_SIZE - 1) & 0xFFFFFF; page <= nLast; page += M68K_PAGE_SIZE) {
    u8* p = pHost + (static_cast<std::ptrdiff_t>(page) - static_cast<std::ptrdiff_t>(nFirst));
    const u32 i = page >> M68K_PAGE_SHIFT;
    if (nFlags & M68K_MAP_READ) pM68kMap->pRead[i] = p;
    if (nFlags & M68K_MAP_WRITE) pM68kMap->pWrite[i] = p;
    if (nFlags & M68K_MAP_FETCH) pM68kMap->pFetch[i] = p;
  }
  if (nFlags & M68K_MAP_FETCH) M68kSetPc(M68kLive.nPc);  // the code may have moved
  return 0;
}

int M68kSetPc(u32 a) {
  if (!pM68kMap) return 1;
  if (core.bRunning) {
    // From a handler, in the middle of an instruction: its remaining words still
    // come from the old block; the next opcode fetch finds the new one.
    M68kLive.nPc = a & 0xFFFFFF;
    M68kLive.nBank = M68kLive.nPc >> 16;
    core.nWinLen = 0;
    return 0;
  }
  Rebase(a);
  return 0;
}

int M68kReset() {
  if (!pM68kMap) return 1;
  bM68kProgramRead = 1;
  const u32 nSp = Read32<true>(0);
  const u32 nPc = Read32<true>(4);
  bM68kProgramRead = 0;
  A(7) = nSp;
  M68kLive.nSr = 0x27;
  M68kLive.nIrq &= 7;  // a reset ends STOP and a halt; a pending level stays pending
  M68kLive.nVbr = 0;  // as a 68010 does; a 68000 never moves it
  M68kSetPc(nPc);
  return 0;
}

int M68kRun(int nCycles) {
  if (!pM68kMap) return 0;
  if (M68kLive.nIrq == M68K_STOPPED || (M68kLive.nIrq & M68K_HALTED)) return nCycles;
  nM68kCyclesLeft = nCycles;
  LoadFlags();
  Rebase(M68kLive.nPc);
  core.bRunning = true;
  Execute();
  core.bRunning = false;
  StoreFlags();
  if (Supervisor()) M68kLive.nSsp = A(7);
  else M68kLive.nUsp = A(7);
  return nCycles - nM68kCyclesLeft;
}

int M68kSetIrq(int nLevel) {
  // A stopped processor stays stopped until an interrupt its mask admits is taken.
  M68kLive.nIrq = (M68kLive.nIrq & (M68K_STOPPED | M68K_HALTED)) | (nLevel & 7);
  return 0;
}

int M68kSetIrqAck(int (*IrqAck)(int nLevel)) {
  if (nOpen < 0) return 1;
  callbacks[nOpen].IrqAck = IrqAck ? IrqAck : DefaultIrqAck;
  core.IrqAck = callbacks[nOpen].IrqAck;
  return 0;
}

int M68kScan(int nAction) {
  if (!blocks || !MorvAreaCallback) return 0;
  if (nAction & SCAN_READ) {
    for (int i = 0; i < nM68kCount; i++) blocks[i].nIrqAck = blocks[i].nResetCell = 0;
  }
  MorvStateArea area{blocks.get(), static_cast<u32>(nM68kCount * sizeof(M68kRegs)), "68000"};
  MorvAreaCallback(&area);
  // The callbacks themselves are kept outside the block; its two cells stay 0.
  for (int i = 0; i < nM68kCount; i++) blocks[i].nIrqAck = blocks[i].nResetCell = 0;
  return 0;
}
