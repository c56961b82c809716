// The 68000 interface and the core's run, interrupt and exception machinery.
#include <gtest/gtest.h>

#include <cstring>
#include <initializer_list>
#include <random>
#include <vector>

#include "cpu/m68k/m68k.h"
#include "morv.h"

namespace {

constexpr u32 kCode = 0x1000;
constexpr u32 kStack = 0x8000;

// One processor with 64 KB of RAM at 0 (read, write, fetch), reset into
// supervisor mode at kCode; vector V points at 0x4000 + 0x10 * V.
class M68k : public ::testing::Test {
 protected:
  std::vector<u8> ram = std::vector<u8>(0x10000);

  void SetUp() override {
    ASSERT_EQ(M68kInit(1), 0);
    M68kOpen(0);
    M68kMapMemory(ram.data(), 0, 0xFFFF, M68K_MAP_READ | M68K_MAP_WRITE | M68K_MAP_FETCH);
    PutLong(0, kStack);
    PutLong(4, kCode);
    for (u32 v = 2; v < 256; v++) {
      PutLong(4 * v, Handler(v));
      Put(Handler(v), {0x4E71, 0x4E71, 0x4E71, 0x4E71});  // NOPs
    }
    M68kReset();
  }
  void TearDown() override {
    M68kExit();
    MorvAreaCallback = nullptr;
  }

  static u32 Handler(u32 v) { return 0x4000 + 0x10 * v; }
  void Put(u32 a, std::initializer_list<u16> words) {
    for (u16 w : words) {
      std::memcpy(&ram[a], &w, 2);
      a += 2;
    }
  }
  void PutLong(u32 a, u32 v) { Put(a, {u16(v >> 16), u16(v)}); }
  u16 Word(u32 a) const {
    u16 w;
    std::memcpy(&w, &ram[a], 2);
    return w;
  }
  u32 Long(u32 a) const { return u32(Word(a)) << 16 | Word(a + 2); }
  u32 Sp() const { return M68kLive.nReg[15]; }
};

TEST_F(M68k, MapMemoryFillsEveryPageOfTheRange) {
  std::vector<u8> block(0x30000);
  M68kMapMemory(block.data(), 0x900000, 0x92FFFF, 7);
  for (u32 page = 0x23F; page <= 0x24C; page++) {
    u8* want = page >= 0x240 && page <= 0x24B ? block.data() + (page - 0x240) * 0x4000 : nullptr;
    EXPECT_EQ(pM68kMap->pRead[page], want) << page;
    EXPECT_EQ(pM68kMap->pWrite[page], want) << page;
    EXPECT_EQ(pM68kMap->pFetch[page], want) << page;
  }
  const u8 before = block[0];
  M68kMapMemory(block.data(), 0x904000, 0x903FFF, 7);  // first page above the last address
  EXPECT_EQ(block[0], before);
  EXPECT_EQ(pM68kMap->pRead[0x241], block.data() + 0x4000);
}

TEST_F(M68k, WordWriteToReadOnlyPageChangesNothing) {
  std::vector<u8> rom(0x4000, 0);
  rom[0x11] = 0xAB;  // 68000 byte 0x10 of the page
  M68kMapMemory(rom.data(), 0x100000, 0x103FFF, M68K_MAP_READ | M68K_MAP_FETCH);
  M68kLive.nReg[0] = 0x1234;
  M68kLive.nReg[8] = 0x100010;
  Put(kCode, {0x3080, 0x3210});  // MOVE.W D0,(A0); MOVE.W (A0),D1
  M68kRun(8);
  EXPECT_EQ(M68kLive.nReg[1] & 0xFFFF, 0xAB00u);
}

u32 ByteOfAddress(u32 a) { return (a & 0xFF) | 0xFFFFFF00; }  // high bits must be dropped

TEST_F(M68k, DefaultHandlersComposeWiderAccessesBigEndian) {
  pM68kMap->ReadByte = ByteOfAddress;
  EXPECT_EQ(pM68kMap->ReadWord(0x80010), 0x1011u);
  EXPECT_EQ(pM68kMap->ReadLong(0x80010), 0x10111213u);

  static std::vector<std::pair<u32, u8>> writes;
  writes.clear();
  pM68kMap->WriteByte = [](u32 a, u8 v) { writes.push_back({a, v}); };
  pM68kMap->WriteLong(0x80020, 0xA1B2C3D4);
  const std::vector<std::pair<u32, u8>> want = {{0x80020, 0xA1}, {0x80021, 0xB2}, {0x80022, 0xC3}, {0x80023, 0xD4}};
  EXPECT_EQ(writes, want);
}

TEST_F(M68k, HandlerSeesProgramCounterPastTheWordsFetched) {
  static u32 seenPc, seenAddress, seenValue;
  pM68kMap->WriteWord = [](u32 a, u16 v) {
    seenPc = M68kLive.nPc;
    seenAddress = a;
    seenValue = v;
  };
  M68kLive.nReg[0] = 0xBEEF;
  Put(kCode, {0x33C0, 0x0005, 0x0000});  // MOVE.W D0,$50000
  M68kRun(0);
  EXPECT_EQ(seenPc, kCode + 6);
  EXPECT_EQ(seenAddress, 0x50000u);
  EXPECT_EQ(seenValue, 0xBEEFu);
}

TEST_F(M68k, ProgramRelativeReadsGoThroughTheFetchTable) {
  // A page whose code and data copies differ, as a decoded program ROM would.
  std::vector<u8> data(0x4000, 0x11), code(0x4000, 0x22);
  M68kMapMemory(data.data(), 0x10000, 0x13FFF, M68K_MAP_READ);
  M68kMapMemory(code.data(), 0x10000, 0x13FFF, M68K_MAP_FETCH);
  const u16 prog[] = {0x303A, 0x00FE, 0x3238, 0x0100};  // MOVE.W (256,PC),D0 ; MOVE.W $100.W,D1 (RAM)
  std::memcpy(&code[0], prog, sizeof prog);
  M68kSetPc(0x10000);
  M68kRun(0);
  EXPECT_EQ(M68kLive.nReg[0] & 0xFFFF, 0x2222u);
  Put(0x100, {0x5A5A});
  M68kRun(0);
  EXPECT_EQ(M68kLive.nReg[1] & 0xFFFF, 0x5A5Au);

  // An unmapped page: the read handler, told that it is a program read.
  static int programRead;
  pM68kMap->ReadWord = [](u32 a) -> u32 {
    programRead = bM68kProgramRead;
    return a == 0x50000 ? 0x1357 : 0;
  };
  M68kLive.nReg[0] = 0x50000 - (kCode + 2);
  Put(kCode, {0x303B, 0x0800});  // MOVE.W (0,PC,D0.L),D0
  M68kSetPc(kCode);
  M68kRun(0);
  EXPECT_EQ(M68kLive.nReg[0] & 0xFFFF, 0x1357u);
  EXPECT_EQ(programRead, 1);
  EXPECT_EQ(bM68kProgramRead, 0);
}

TEST_F(M68k, ResetLoadsStackAndProgramCounterAndKeepsFlags) {
  M68kLive.nSr = 0;
  M68kLive.nFlags = M68K_FLAG_Z | M68K_FLAG_C;
  M68kLive.nReg[3] = 0x33;
  M68kReset();
  EXPECT_EQ(M68kLive.nSr, 0x27u);
  EXPECT_EQ(M68kLive.nFlags, M68K_FLAG_Z | M68K_FLAG_C);
  EXPECT_EQ(Sp(), kStack);
  EXPECT_EQ(M68kLive.nPc, kCode);
  EXPECT_EQ(M68kLive.nReg[3], 0x33u);
}

std::vector<u8> saved;
int SaveArea(const MorvStateArea* a) {
  EXPECT_STREQ(a->szName, "68000");
  saved.assign(static_cast<u8*>(a->pBase), static_cast<u8*>(a->pBase) + a->nSize);
  return 0;
}
int LoadArea(const MorvStateArea* a) {
  EXPECT_EQ(a->nSize, saved.size());
  std::memcpy(a->pBase, saved.data(), saved.size());
  return 0;
}

TEST_F(M68k, ScanRestoresRegistersWithCallbackCellsZero) {
  for (int i = 0; i < 16; i++) M68kLive.nReg[i] = 0x1000 * i + 7;
  M68kLive.nFlags = M68K_FLAG_N | M68K_FLAG_V;
  M68kLive.nX = 1;
  M68kSetPc(0x2468);
  M68kClose();
  MorvAreaCallback = SaveArea;
  M68kScan(SCAN_READ);
  ASSERT_EQ(saved.size(), 128u);
  M68kRegs stored;
  std::memcpy(&stored, saved.data(), 128);
  EXPECT_EQ(stored.nIrqAck, 0u);
  EXPECT_EQ(stored.nResetCell, 0u);
  EXPECT_EQ(stored.nPc, 0x2468u);

  M68kOpen(0);
  M68kReset();
  M68kLive.nReg[5] = 0;
  M68kClose();
  MorvAreaCallback = LoadArea;
  M68kScan(SCAN_WRITE);
  M68kOpen(0);
  EXPECT_EQ(M68kLive.nReg[5], 0x5007u);
  EXPECT_EQ(M68kLive.nPc, 0x2468u);
  EXPECT_EQ(M68kLive.nFlags & 0x8C1, M68K_FLAG_N | M68K_FLAG_V);
  EXPECT_EQ(M68kLive.nX & 1, 1u);
  EXPECT_EQ(0, std::memcmp(&M68kLive, saved.data(), 128));
}

TEST_F(M68k, RunLengthFollowsTheCycleCount) {
  Put(kCode, {0x4E71, 0x4E71, 0x4E71, 0x4E71});
  EXPECT_EQ(M68kRun(-1), 0);  // negative: nothing runs
  EXPECT_EQ(M68kLive.nPc, kCode);
  EXPECT_EQ(M68kRun(0), 4);  // zero: exactly one instruction
  EXPECT_EQ(M68kLive.nPc, kCode + 2);
  EXPECT_EQ(M68kRun(5), 8);  // runs until the count goes below zero
  EXPECT_EQ(M68kLive.nPc, kCode + 6);
}

TEST_F(M68k, StoppedProcessorSkipsRunsUntilAnAdmittedInterrupt) {
  Put(kCode, {0x4E72, 0x2000});  // STOP #$2000
  EXPECT_EQ(M68kRun(100), 104);
  EXPECT_EQ(M68kLive.nIrq, 0x80u);
  EXPECT_EQ(M68kRun(500), 500);
  EXPECT_EQ(M68kLive.nPc, kCode + 4);

  M68kSetIrq(2);
  EXPECT_EQ(M68kRun(-1), 0 + 46);  // taken on entry, then the run ends
  EXPECT_EQ(M68kLive.nPc, Handler(26));
  EXPECT_EQ(M68kLive.nIrq, 0u);
  EXPECT_EQ(M68kLive.nSr, 0x22u);
  EXPECT_EQ(Long(Sp() + 2), kCode + 4);
  EXPECT_EQ(Word(Sp()), 0x2000u);  // the SR that STOP loaded
}

TEST_F(M68k, StopTakesAPendingInterruptAtOnce) {
  M68kSetIrq(2);
  Put(kCode, {0x4E72, 0x2000});
  M68kRun(-1);  // mask 7 after reset: nothing taken on entry
  EXPECT_EQ(M68kLive.nIrq, 2u);
  M68kRun(0);
  EXPECT_EQ(M68kLive.nIrq & 0x80, 0u);
  EXPECT_EQ(M68kLive.nPc, Handler(26));
}

TEST_F(M68k, MaskedInterruptDoesNotWakeAStoppedProcessor) {
  Put(kCode, {0x4E72, 0x2300});  // STOP #$2300
  M68kRun(0);
  M68kSetIrq(3);
  EXPECT_EQ(M68kRun(100), 100);
  EXPECT_EQ(M68kLive.nPc, kCode + 4);
  EXPECT_EQ(M68kLive.nIrq, 0x83u);
  M68kSetIrq(4);
  M68kRun(-1);
  EXPECT_EQ(M68kLive.nPc, Handler(28));
}

TEST_F(M68k, ResetEndsStop) {
  Put(kCode, {0x4E72, 0x2000});  // STOP #$2000
  M68kRun(0);
  ASSERT_EQ(M68kLive.nIrq, 0x80u);
  M68kReset();
  M68kSetIrq(2);  // as a board's frame does: pending, masked after the reset
  M68kRun(0);     // the program runs again: STOP lowers the mask and takes it
  EXPECT_EQ(M68kLive.nPc, Handler(26));
  EXPECT_EQ(Long(Sp() + 2), kCode + 4);
}

TEST_F(M68k, InterruptPriorityAgainstTheMask) {
  struct Case {
    u32 nMask, nLevel;
    bool bTaken;
  };
  const Case cases[] = {{7, 7, true}, {2, 2, false}, {2, 3, true}, {0, 1, true}, {6, 5, false}};
  for (const Case& c : cases) {
    M68kReset();
    M68kLive.nSr = 0x20 | c.nMask;
    M68kLive.nIrq = 0;
    M68kSetIrq(int(c.nLevel));
    M68kRun(-1);
    EXPECT_EQ(M68kLive.nPc == Handler(24 + c.nLevel), c.bTaken) << c.nMask << " " << c.nLevel;
    EXPECT_EQ(M68kLive.nIrq, c.bTaken ? 0u : c.nLevel);
    if (c.bTaken) {
      EXPECT_EQ(M68kLive.nSr & 7, c.nLevel);
    }
  }
}

TEST_F(M68k, InterruptAcknowledgeMayChooseTheVector) {
  M68kSetIrqAck([](int level) { return level == 5 ? 0x40 : -1; });
  M68kLive.nSr = 0x20;
  M68kSetIrq(5);
  EXPECT_EQ(M68kRun(-1), 0);  // vectors above 47 charge nothing
  EXPECT_EQ(M68kLive.nPc, Handler(0x40));
  M68kSetIrq(6);
  M68kRun(-1);
  EXPECT_EQ(M68kLive.nPc, Handler(30));
}

TEST_F(M68k, TrapStacksTheNextInstruction) {
  Put(kCode, {0x4E43});  // TRAP #3
  EXPECT_EQ(M68kRun(0), 38);
  EXPECT_EQ(M68kLive.nPc, Handler(35));
  EXPECT_EQ(Sp(), kStack - 6);
  EXPECT_EQ(Long(Sp() + 2), kCode + 2);
}

TEST_F(M68k, IllegalStacksItselfAndRteReturnsThere) {
  struct Case {
    u16 op;
    u32 vector;
  };
  const Case cases[] = {{0x4AFC, 4}, {0xA123, 10}, {0xF800, 11}, {0x4E7A, 4}, {0x42C0, 4}, {0x4E74, 4}};
  for (const Case& c : cases) {
    M68kReset();
    Put(kCode, {c.op, 0x0801});
    Put(Handler(c.vector), {0x4E73});  // RTE
    EXPECT_EQ(M68kRun(0), 38) << c.op;
    EXPECT_EQ(M68kLive.nPc, Handler(c.vector)) << c.op;
    EXPECT_EQ(Long(Sp() + 2), kCode) << c.op;
    M68kRun(0);
    EXPECT_EQ(M68kLive.nPc, kCode) << c.op;
  }
}

TEST_F(M68k, PrivilegedInstructionsTrapInUserMode) {
  const u16 ops[] = {0x4E72, 0x4E70, 0x4E73, 0x46C0, 0x027C, 0x4E60};  // STOP RESET RTE MOVE-to-SR ANDI-SR MOVE-USP
  for (u16 op : ops) {
    M68kReset();
    M68kLive.nSr = 0;  // user mode, A7 is the user stack
    M68kLive.nSsp = kStack;
    M68kLive.nReg[15] = 0x7000;
    Put(kCode, {op, 0x2700});
    EXPECT_EQ(M68kRun(0), 38) << op;
    EXPECT_EQ(M68kLive.nPc, Handler(8)) << op;
    EXPECT_EQ(Long(Sp() + 2), kCode) << op;
    EXPECT_EQ(M68kLive.nUsp, 0x7000u) << op;
  }
}

TEST_F(M68k, ResetInstructionCallsTheHookAndRunsOn) {
  static int calls;
  calls = 0;
  pM68kMap->ResetHook = [] { calls++; };
  Put(kCode, {0x4E70, 0x4E71});
  EXPECT_EQ(M68kRun(0), 136);  // RESET, and the NOP after it before the run ends
  EXPECT_EQ(calls, 1);
  EXPECT_EQ(M68kLive.nPc, kCode + 4);
}

TEST_F(M68k, ByteStepsThroughTheStackPointerAreWords) {
  M68kLive.nReg[0] = 0x5A;
  Put(kCode, {0x1EC0, 0x1F00});  // MOVE.B D0,(A7)+ ; MOVE.B D0,-(A7)
  M68kRun(0);
  EXPECT_EQ(Sp(), kStack + 2);
  EXPECT_EQ(Word(kStack) >> 8, 0x5Au);
  M68kRun(0);
  EXPECT_EQ(Sp(), kStack);
}

// Odd word and long accesses, data or program, take vector 3 with the
// 14-byte group 0 frame; the conformance vectors check its every detail per
// instruction, these the machinery around it.
TEST_F(M68k, OddAccessesTakeTheAddressErrorWithTheGroup0Frame) {
  static int handlerCalls;
  struct Case {
    const char* what;
    std::initializer_list<u16> code;
    u32 a0;
    bool user;
    u16 access;  // IR bits 5-15, 0x10 for a read, function code
    u32 pc;      // stacked
    int cycles;
  };
  const Case cases[] = {
      {"word read, unmapped page", {0x3010}, 0x300001, false, 0x3015, kCode + 2, 58},  // MOVE.W (A0),D0
      {"long write, user mode", {0x2080}, 0x3001, true, 0x2081, kCode + 4, 58},         // MOVE.L D0,(A0)
      {"word read after a displacement", {0x3028, 0x0010}, 0x3001, false, 0x3035, kCode + 2, 62},  // MOVE.W 16(A0),D0
      {"fetch at a jump's target", {0x4ED0}, 0x5001, false, 0x4ED6, kCode + 2, 58},             // JMP (A0)
  };
  for (const Case& c : cases) {
    M68kReset();
    handlerCalls = 0;
    pM68kMap->ReadWord = [](u32) -> u32 { return handlerCalls++, 0; };
    Put(kCode, c.code);
    M68kLive.nReg[8] = c.a0;
    M68kLive.nReg[0] = 0x12345678;
    if (c.user) {
      M68kLive.nSr = 0;
      M68kLive.nSsp = kStack;
      M68kLive.nReg[15] = 0x7000;
    }
    EXPECT_EQ(M68kRun(0), c.cycles) << c.what;
    EXPECT_EQ(M68kLive.nPc, Handler(3)) << c.what;
    EXPECT_EQ(M68kLive.nSr & 0x20, 0x20u) << c.what;
    ASSERT_EQ(Sp(), kStack - 14) << c.what;
    EXPECT_EQ(Word(Sp()), c.access) << c.what;
    EXPECT_EQ(Long(Sp() + 2), c.a0 + (c.code.size() > 1 ? 0x10 : 0)) << c.what;
    EXPECT_EQ(Word(Sp() + 6), *c.code.begin()) << c.what;
    EXPECT_EQ(Word(Sp() + 8), c.user ? 0x0000 : 0x2700) << c.what;
    EXPECT_EQ(Long(Sp() + 10), c.pc) << c.what;
    EXPECT_EQ(handlerCalls, 0) << c.what;  // a board never sees an odd word access
    EXPECT_EQ(Word(0x3000), 0u) << c.what;  // nor is anything written
  }
}

// A MOVE.L from a register whose write faults stacks the flags as far as the
// 68000 had set them: none through (An), N and Z of the long through d16(An),
// and N and Z with V and C cleared through an absolute address, short or long.
TEST_F(M68k, MoveLongToAnOddAddressStacksTheFlagsSetSoFar) {
  struct Case {
    const char* what;
    u16 code[3];
    u16 sr;  // stacked, from 0x2703 (V and C set) and D0 = 0x80000000
  };
  const Case cases[] = {
      {"(An)", {0x2080}, 0x2703},                    // MOVE.L D0,(A0)
      {"d16(An)", {0x2140, 0x0000}, 0x270B},         // MOVE.L D0,0(A0)
      {"xxx.W", {0x21C0, 0x3001}, 0x2708},           // MOVE.L D0,$3001.W
      {"xxx.L", {0x23C0, 0x0000, 0x3001}, 0x2708},   // MOVE.L D0,$3001.L
  };
  for (const Case& c : cases) {
    M68kReset();
    Put(kCode, {c.code[0], c.code[1], c.code[2]});
    M68kLive.nReg[8] = 0x3001;
    M68kLive.nReg[0] = 0x80000000;
    M68kLive.nFlags = M68K_FLAG_V | M68K_FLAG_C;
    M68kRun(0);
    ASSERT_EQ(M68kLive.nPc, Handler(3)) << c.what;
    EXPECT_EQ(Word(Sp() + 8), c.sr) << c.what;
    EXPECT_EQ(Word(0x3000), 0u) << c.what;
  }
}

TEST_F(M68k, OddProgramCounterFaultsAtItsFetch) {
  M68kSetPc(kCode + 1);  // as a state file or a board may leave it
  EXPECT_EQ(M68kRun(0), 58);
  EXPECT_EQ(M68kLive.nPc, Handler(3));
  EXPECT_EQ(Long(Sp() + 2), kCode + 1u);
  EXPECT_EQ(Long(Sp() + 10), kCode + 1u);
  EXPECT_EQ(Word(Sp()) & 0x1F, 0x16u);  // read, supervisor program
}

TEST_F(M68k, OddHandlerAddressFaultsAtItsFirstFetch) {
  PutLong(4 * 35, 0x4001);
  Put(kCode, {0x4E43});  // TRAP #3
  EXPECT_EQ(M68kRun(0), 38 + 58);
  EXPECT_EQ(M68kLive.nPc, Handler(3));
  EXPECT_EQ(Sp(), kStack - 6 - 14);
  EXPECT_EQ(Long(Sp() + 10), 0x4001u);     // the address error's frame stacks the handler address
  EXPECT_EQ(Long(Sp() + 14 + 2), kCode + 2);  // above the TRAP's own frame
}

// A second address error while the first's frame is stacked halts the
// processor; only a reset starts it again.
TEST_F(M68k, DoubleFaultHaltsUntilReset) {
  struct Case {
    const char* what;
    u32 ssp, vector3;
  };
  const Case cases[] = {{"odd supervisor stack", kStack + 1, Handler(3)}, {"odd address-error vector", kStack, 0x4031}};
  for (const Case& c : cases) {
    M68kReset();
    PutLong(4 * 3, c.vector3);
    M68kLive.nSr = 0;
    M68kLive.nSsp = c.ssp;
    M68kLive.nReg[15] = 0x7000;
    M68kLive.nReg[8] = 0x3001;
    Put(kCode, {0x3010});  // MOVE.W (A0),D0
    M68kRun(100);
    EXPECT_TRUE(M68kLive.nIrq & M68K_HALTED) << c.what;
    const u32 pc = M68kLive.nPc;
    EXPECT_EQ(M68kRun(1000), 1000) << c.what;
    M68kSetIrq(7);
    EXPECT_EQ(M68kRun(1000), 1000) << c.what;  // not even an interrupt wakes it
    EXPECT_EQ(M68kLive.nPc, pc) << c.what;
    EXPECT_EQ(M68kLive.nIrq & 7, 7u) << c.what;
    M68kSetIrq(0);
    PutLong(4 * 3, Handler(3));
    M68kReset();
    EXPECT_FALSE(M68kLive.nIrq & M68K_HALTED) << c.what;
    M68kRun(0);
    EXPECT_EQ(M68kLive.nPc, Handler(3)) << c.what;  // running again: the fault once more, now stacked
  }
}

TEST_F(M68k, DivisionByZeroTraps) {
  Put(kCode, {0x80C1});  // DIVU D1,D0
  M68kLive.nReg[0] = 1234;
  M68kLive.nReg[1] = 0;
  EXPECT_EQ(M68kRun(0), 38 + 42);
  EXPECT_EQ(M68kLive.nPc, Handler(5));
  EXPECT_EQ(Long(Sp() + 2), kCode + 2);
  EXPECT_EQ(M68kLive.nReg[0], 1234u);
}

TEST_F(M68k, StatusRegisterWritesTakeAPendingInterrupt) {
  M68kSetIrq(3);
  Put(kCode, {0x46FC, 0x2000, 0x4E71});  // MOVE #$2000,SR ; NOP
  M68kRun(-1);
  EXPECT_EQ(M68kLive.nIrq, 3u);  // mask 7: still pending
  M68kRun(0);
  EXPECT_EQ(M68kLive.nPc, Handler(27));
  EXPECT_EQ(Long(Sp() + 2), kCode + 4);
  EXPECT_EQ(Word(Sp()), 0x2000u);
}

TEST_F(M68k, ProcessorTypeEnablesThe68010And68020Forms) {
  struct Case {
    u32 nType;
    std::initializer_list<u16> code;
    bool bIllegal;
  };
  const Case cases[] = {
      {0, {0x4E7B, 0x0801}, true},           // MOVEC D0,VBR
      {1, {0x4E7B, 0x0801}, false},
      {1, {0x4E7B, 0x0123}, true},           // no such control register
      {1, {0x60FF, 0x0000, 0x0010}, true},   // BRA.L
      {2, {0x60FF, 0x0000, 0x0010}, false},
  };
  for (const Case& c : cases) {
    M68kReset();
    M68kLive.nCpuType = c.nType;
    M68kLive.nReg[0] = 0x8000;
    Put(kCode, c.code);
    M68kRun(0);
    EXPECT_EQ(M68kLive.nPc == Handler(4), c.bIllegal) << c.nType << " " << *c.code.begin();
  }

  M68kReset();
  M68kLive.nCpuType = 1;
  M68kLive.nReg[0] = 0x2000;
  M68kLive.nFlags = M68K_FLAG_N | M68K_FLAG_C;
  M68kLive.nX = 1;
  Put(kCode, {0x4E7B, 0x0801, 0x4E7A, 0x1801, 0x42C2, 0x4E74, 0x0008});  // MOVEC both ways, MOVE CCR,D2, RTD #8
  PutLong(kStack - 4, 0x1234);
  M68kLive.nReg[15] = kStack - 4;
  M68kRun(0);
  M68kRun(0);
  EXPECT_EQ(M68kLive.nVbr, 0x2000u);
  EXPECT_EQ(M68kLive.nReg[1], 0x2000u);
  M68kRun(0);
  EXPECT_EQ(M68kLive.nReg[2] & 0xFFFF, 0x19u);
  M68kRun(0);
  EXPECT_EQ(M68kLive.nPc, 0x1234u);
  EXPECT_EQ(Sp(), kStack + 8);
  M68kLive.nReg[15] = kStack;
  Put(kCode, {0x4E41});  // TRAP #1 through the moved vector table
  PutLong(0x2000 + 4 * 33, 0x3456);
  M68kSetPc(kCode);
  M68kRun(0);
  EXPECT_EQ(M68kLive.nPc, 0x3456u);
}

TEST_F(M68k, HandlerMayRemapTheCodeDuringARun) {
  static std::vector<u8> other;
  other.assign(0x4000, 0);
  for (u32 a = 0; a < 0x4000; a += 2) other[a] = 0x71, other[a + 1] = 0x4E;  // NOP
  pM68kMap->WriteByte = [](u32, u8) { M68kMapMemory(other.data(), 0x1000 & ~0x3FFFu, 0x3FFF, M68K_MAP_FETCH); };
  Put(kCode, {0x13C0, 0x0030, 0x0000, 0x7001, 0x7002});  // MOVE.B D0,$300000 ; MOVEQ #1,D0 ; MOVEQ #2,D0
  M68kLive.nReg[0] = 0;
  M68kRun(20);
  EXPECT_EQ(M68kLive.nReg[0], 0u);  // the MOVEQs are NOPs in the new mapping
  EXPECT_EQ(M68kLive.nPc, kCode + 6 + 4);
}

TEST(M68kProcessors, EachProcessorHasItsOwnMapAndRegisters) {
  ASSERT_EQ(M68kInit(2), 0);
  std::vector<u8> mem[2] = {std::vector<u8>(0x4000), std::vector<u8>(0x4000)};
  for (int i = 0; i < 2; i++) {
    M68kOpen(i);
    M68kMapMemory(mem[i].data(), 0, 0x3FFF, 7);
    const u16 reset[4] = {0, 0x1000, 0, u16(0x100 + 0x100 * i)};
    std::memcpy(mem[i].data(), reset, 8);
    M68kReset();
    if (i == 1) M68kSetIrqAck([](int) { return 0x50; });
    M68kClose();
  }
  M68kOpen(0);
  EXPECT_EQ(M68kLive.nPc, 0x100u);
  M68kLive.nSr = 0x20;
  M68kSetIrq(1);
  M68kRun(-1);
  EXPECT_EQ(M68kLive.nPc, 0u);  // autovector 25: a zero vector in this memory
  M68kClose();
  M68kOpen(1);
  EXPECT_EQ(M68kLive.nPc, 0x200u);
  EXPECT_EQ(pM68kMap->pRead[0], mem[1].data());
  M68kLive.nSr = 0x20;
  const u16 vec[2] = {0, 0x0ABC};
  std::memcpy(mem[1].data() + 0x140, vec, 4);
  M68kSetIrq(1);
  M68kRun(-1);
  EXPECT_EQ(M68kLive.nPc, 0xABCu);  // its own acknowledge: vector 0x50
  M68kClose();
  M68kExit();
  EXPECT_EQ(M68kOpen(0), 1);
}

// Program fetch never leaves the blocks the board mapped.
class M68kFetch : public M68k {
 protected:
  // Exactly one page, so that AddressSanitizer sees any read past its end.
  std::vector<u8> block = std::vector<u8>(0x4000);
  void SetUp() override {
    M68k::SetUp();
    M68kMapMemory(block.data(), 0x20000, 0x23FFF, M68K_MAP_READ | M68K_MAP_FETCH);
    for (u32 a = 0; a < 0x4000; a += 2) block[a] = 0x71, block[a + 1] = 0x4E;  // NOP
  }
};

TEST_F(M68kFetch, RunningOffTheEndOfABlockIsAnIllegalInstruction) {
  M68kSetPc(0x23FF0);
  M68kRun(8 * 4 - 1);
  EXPECT_EQ(M68kLive.nPc, 0x24000u);
  M68kRun(0);
  EXPECT_EQ(M68kLive.nPc, Handler(4));
  EXPECT_EQ(Long(Sp() + 2), 0x24000u);
}

TEST_F(M68kFetch, WordsPastTheEndReadAsZero) {
  block[0x3FFD] = 0x20, block[0x3FFC] = 0x3C;  // MOVE.L #$1234xxxx,D0 in the last 6 bytes
  block[0x3FFF] = 0x12, block[0x3FFE] = 0x34;
  M68kSetPc(0x23FFC);
  M68kRun(0);
  EXPECT_EQ(M68kLive.nReg[0], 0x12340000u);
  EXPECT_EQ(M68kLive.nPc, 0x24002u);
}

// The instruction runs from words gathered one by one; its handler, in the
// same bank and the same run, must run from the block again.
TEST_F(M68kFetch, AddressErrorInTheLastWordsOfABlock) {
  block[0x3FFD] = 0x30, block[0x3FFC] = 0x10;  // MOVE.W (A0),D0
  block[0x101] = 0x70, block[0x100] = 0x05;    // the handler: MOVEQ #5,D0
  PutLong(4 * 3, 0x20100);
  M68kLive.nReg[8] = 0x3001;
  M68kSetPc(0x23FFC);
  EXPECT_EQ(M68kRun(58), 58 + 4);
  EXPECT_EQ(M68kLive.nPc, 0x20102u);
  EXPECT_EQ(M68kLive.nReg[0], 5u);
  EXPECT_EQ(Long(Sp() + 10), 0x23FFEu);
}

TEST_F(M68kFetch, JumpsBetweenBlocksAndIntoUnmappedPages) {
  Put(kCode, {0x4EF9, 0x0002, 0x0100});  // JMP $20100
  M68kRun(0);
  EXPECT_EQ(M68kLive.nPc, 0x20100u);
  EXPECT_EQ(M68kLive.nBank, 0x02u);  // the jump left bank 0
  M68kRun(0);
  EXPECT_EQ(M68kLive.nPc, 0x20102u);  // a NOP of the block ran
  block[0x102] = 0xF9, block[0x103] = 0x4E;  // JMP $300000, a page with no fetch mapping
  block[0x104] = 0x30, block[0x105] = 0x00, block[0x106] = 0x00, block[0x107] = 0x00;
  M68kRun(0);
  M68kRun(0);
  EXPECT_EQ(M68kLive.nPc, Handler(4));
  EXPECT_EQ(Long(Sp() + 2), 0x300000u);
}

// Random bytes as code, vectors, registers and state: every run ends having
// done the cycles it was given, and every access outside the mapped pages
// reaches the handlers with a 24-bit address. (The sanitizer build also
// checks that nothing is read or written outside the blocks.)
long nCalls, nWide;
void Seen(u32 a) { nCalls++, nWide += a > 0xFFFFFF; }

TEST_F(M68kFetch, RandomBytesAsCodeStayInsideTheMap) {
  nCalls = nWide = 0;
  pM68kMap->ReadByte = [](u32 a) -> u32 { return Seen(a), 0xFF; };
  pM68kMap->ReadWord = [](u32 a) -> u32 { return Seen(a), 0xFFFF; };
  pM68kMap->ReadLong = [](u32 a) -> u32 { return Seen(a), 0xFFFFFFFF; };
  pM68kMap->WriteByte = [](u32 a, u8) { Seen(a); };
  pM68kMap->WriteWord = [](u32 a, u16) { Seen(a); };
  pM68kMap->WriteLong = [](u32 a, u32) { Seen(a); };
  std::mt19937 rng(68000);
  for (u8& b : ram) b = u8(rng());
  for (u8& b : block) b = u8(rng());
  std::vector<u8> high(0x8000);
  M68kMapMemory(high.data(), 0xFF8000, 0xFFFFFF, 7);
  M68kMapMemory(ram.data() + 0x8000, 0x7FC000, 0x7FFFFF, M68K_MAP_FETCH);
  M68kSetPc(0x100);
  // About a million instructions, with the vectors, registers and state random too.
  for (int slice = 0; slice < 200; slice++) {
    ASSERT_GE(M68kRun(60000), 60000) << "slice " << slice;
    M68kLive.nIrq &= 7;  // a random STOP or double fault must not end the test's work
    if (slice % 20 == 0) {
      M68kClose();
      saved.resize(128);
      for (u8& b : saved) b = u8(rng());
      MorvAreaCallback = LoadArea;
      M68kScan(SCAN_WRITE);
      M68kOpen(0);
      M68kLive.nCpuType = slice % 3;
      M68kSetIrq(int(rng() % 8));
    }
  }
  EXPECT_GT(nCalls, 0) << "the random code reached unmapped addresses";
  EXPECT_EQ(nWide, 0) << "addresses above 24 bits reached the handlers";
}

}  // namespace
