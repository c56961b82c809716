// The Z80 interface and the execution core's behaviour across runs: budgets,
// HALT, EI, block instructions, interrupt acceptance, the register area and
// memory-map safety. Single instructions are covered by the conformance runner.
#include <gtest/gtest.h>

#include <cstring>
#include <initializer_list>
#include <vector>

#include "cpu/z80/zilo.h"
#include "morv.h"

namespace {

// A flat 64 KB machine: RAM everywhere for read, write and fetch.
class ZiloTest : public ::testing::Test {
 protected:
  static inline std::vector<u8> ram;
  static inline std::vector<u16> portWrites;

  void SetUp() override {
    ram.assign(0x10000, 0);
    portWrites.clear();
    std::memset(&ZiloMem, 0, sizeof ZiloMem);
    for (int t = 0; t < 3; t++) ZiloMapArea(0x0000, 0xFFFF, t, ram.data());
    ZiloMem.ReadByte = [](u16) -> u8 { return 0xFF; };
    ZiloMem.WriteByte = [](u16, u8) {};
    ZiloMem.PortIn = [](u16) -> u8 { return 0xFF; };
    ZiloMem.PortOut = [](u16 port, u8) { portWrites.push_back(port); };
    ZiloReset();
  }
  void TearDown() override { std::memset(&ZiloMem, 0, sizeof ZiloMem); }

  static void Load(u16 a, std::initializer_list<u8> bytes) {
    for (u8 b : bytes) ram[a++] = b;
  }
};

TEST_F(ZiloTest, ResetValues) {
  std::memset(&Zilo, 0xA5, sizeof Zilo);
  EXPECT_EQ(ZiloReset(), 0);
  EXPECT_EQ(Zilo.AF, 0x0040);  // Z set
  EXPECT_EQ(Zilo.IX, 0xFFFF);
  EXPECT_EQ(Zilo.IY, 0xFFFF);
  EXPECT_EQ(Zilo.PC, 0);
  EXPECT_EQ(Zilo.SP, 0);
  EXPECT_EQ(Zilo.BC | Zilo.DE | Zilo.HL | Zilo.AF2 | Zilo.BC2 | Zilo.DE2 | Zilo.HL2, 0);
  EXPECT_EQ(Zilo.R | Zilo.I | Zilo.IFF1 | Zilo.IFF2 | Zilo.IM | Zilo.Reserved, 0);
}

TEST_F(ZiloTest, MapAreaSetsWholePagesToOneEntry) {
  std::memset(&ZiloMem.Page, 0, sizeof ZiloMem.Page);
  std::vector<u8> bank(0x4000);
  EXPECT_EQ(ZiloMapArea(0x8000, 0xBFFF, ZILO_MAP_READ, bank.data()), 0);
  const uintptr_t entry = reinterpret_cast<uintptr_t>(bank.data()) - 0x8000;
  for (int p = 0x80; p <= 0xBF; p++) EXPECT_EQ(ZiloMem.Page[ZILO_MAP_READ][p], entry) << p;
  EXPECT_EQ(ZiloMem.Page[ZILO_MAP_READ][0x7F], 0u);
  EXPECT_EQ(ZiloMem.Page[ZILO_MAP_READ][0xC0], 0u);
  EXPECT_EQ(ZiloMem.Page[ZILO_MAP_WRITE][0x80], 0u);  // other tables untouched

  EXPECT_EQ(ZiloUnmapArea(0x9000, 0x9FFF, ZILO_MAP_READ), 0);
  EXPECT_EQ(ZiloMem.Page[ZILO_MAP_READ][0x8F], entry);
  EXPECT_EQ(ZiloMem.Page[ZILO_MAP_READ][0x90], 0u);
  EXPECT_EQ(ZiloMem.Page[ZILO_MAP_READ][0x9F], 0u);
  EXPECT_EQ(ZiloMem.Page[ZILO_MAP_READ][0xA0], entry);

  // A bad selector or range changes nothing.
  EXPECT_EQ(ZiloMapArea(0x0000, 0x00FF, 3, bank.data()), 1);
  EXPECT_EQ(ZiloMapArea(0x0000, 0x10000, ZILO_MAP_READ, bank.data()), 1);
  EXPECT_EQ(ZiloMapArea(-256, 0x00FF, ZILO_MAP_READ, bank.data()), 1);
  EXPECT_EQ(ZiloUnmapArea(0x0000, 0x00FF, -1), 1);
  EXPECT_EQ(ZiloMem.Page[ZILO_MAP_READ][0x00], 0u);
}

TEST_F(ZiloTest, CheckHandlersNeedsAllFour) {
  EXPECT_EQ(ZiloCheckHandlers(), 0);
  ZiloMem.PortOut = nullptr;
  EXPECT_EQ(ZiloCheckHandlers(), 1);
}

TEST_F(ZiloTest, ReadsAndWritesOfUnmappedPagesGoToHandlers) {
  static u16 lastWrite;
  static u8 lastValue;
  ZiloUnmapArea(0xF000, 0xFFFF, ZILO_MAP_READ);
  ZiloUnmapArea(0xF000, 0xFFFF, ZILO_MAP_WRITE);
  ZiloMem.ReadByte = [](u16 a) -> u8 { return a == 0xF008 ? 0x5A : 0; };
  ZiloMem.WriteByte = [](u16 a, u8 v) { lastWrite = a, lastValue = v; };
  Load(0x0000, {0x3A, 0x08, 0xF0,    // LD A,(0xF008)
                0x32, 0x02, 0xF0});  // LD (0xF002),A
  ZiloRun(13 + 13);
  EXPECT_EQ(Zilo.AF >> 8, 0x5A);
  EXPECT_EQ(lastWrite, 0xF002);
  EXPECT_EQ(lastValue, 0x5A);
  EXPECT_EQ(ram[0xF002], 0);  // the RAM behind the unmapped page is untouched
}

TEST_F(ZiloTest, HandlersSeeAndChangeTheRegisters) {
  // A write handler that checks PC and A, then moves HL: the instruction after
  // the write sees the new HL.
  static u16 seenPc;
  static u8 seenA;
  ZiloUnmapArea(0xF000, 0xF0FF, ZILO_MAP_WRITE);
  ZiloMem.WriteByte = [](u16, u8) {
    seenPc = Zilo.PC;
    seenA = u8(Zilo.AF >> 8);
    Zilo.HL = 0x4000;
  };
  ram[0x4000] = 0x77;
  Load(0x0000, {0x3E, 0x12,          // LD A,0x12
                0x32, 0x00, 0xF0,    // LD (0xF000),A
                0x7E});              // LD A,(HL)
  ZiloRun(7 + 13 + 7);
  EXPECT_EQ(seenPc, 0x0005);
  EXPECT_EQ(seenA, 0x12);
  EXPECT_EQ(Zilo.AF >> 8, 0x77);
}

TEST_F(ZiloTest, BankSwitchFromAHandlerTakesEffectAtOnce) {
  static std::vector<u8> bank;
  bank.assign(0x4000, 0);
  bank[0] = 0x3E;  // LD A,0x99 at 0x8000 of the new bank
  bank[1] = 0x99;
  ZiloUnmapArea(0xF000, 0xF0FF, ZILO_MAP_WRITE);
  ZiloMem.WriteByte = [](u16, u8) {
    ZiloMapArea(0x8000, 0xBFFF, ZILO_MAP_READ, bank.data());
    ZiloMapArea(0x8000, 0xBFFF, ZILO_MAP_FETCH, bank.data());
  };
  Load(0x0000, {0x32, 0x04, 0xF0,    // LD (0xF004),A: switch the bank
                0xC3, 0x00, 0x80});  // JP 0x8000
  ZiloRun(13 + 10 + 7);
  EXPECT_EQ(Zilo.AF >> 8, 0x99);
  EXPECT_EQ(Zilo.PC, 0x8002);
}

// A run of budget 1 executes exactly one instruction; prefixed instructions are
// never split by the end of a run.
TEST_F(ZiloTest, BudgetOfOneRunsOneWholeInstruction) {
  struct Case {
    std::initializer_list<u8> code;
    int nCycles;
    u16 nPc;
  };
  const Case cases[] = {
      {{0x00, 0x00}, 4, 1},                           // NOP
      {{0x01, 0x34, 0x12, 0x00}, 10, 3},              // LD BC,nn
      {{0xDD, 0x21, 0x34, 0x12, 0x00}, 14, 4},        // LD IX,nn
      {{0xFD, 0xCB, 0x05, 0x06, 0x00}, 23, 4},        // RLC (IY+5)
      {{0xED, 0x44, 0x00}, 8, 2},                     // NEG
      {{0xDD, 0xDD, 0x00}, 4, 1},  // a prefix before a prefix acts as a lone 4 T-state NOP
      {{0x18, 0xFE}, 12, 0},                          // JR to itself
  };
  for (const Case& c : cases) {
    SetUp();
    Load(0x0000, c.code);
    EXPECT_EQ(ZiloRun(1), c.nCycles) << "first byte " << int(*c.code.begin());
    EXPECT_EQ(Zilo.PC, c.nPc);
  }
}

TEST_F(ZiloTest, RunStopsAtTheFirstInstructionThatSpendsTheBudget) {
  // Seven NOPs (28 T-states) in a 26 T-state run: the seventh overshoots by 2.
  EXPECT_EQ(ZiloRun(26), 28);
  EXPECT_EQ(Zilo.PC, 7);
  EXPECT_EQ(nZiloCyclesLeft, -2);
  EXPECT_EQ(ZiloRun(0), 0);  // nothing to do
  EXPECT_EQ(Zilo.PC, 7);
}

TEST_F(ZiloTest, LdirIsCutByTheRunAndResumes) {
  Load(0x0000, {0xED, 0xB0, 0x00});  // LDIR; NOP
  Load(0x1000, {0x11, 0x22, 0x33});
  Zilo.HL = 0x1000;
  Zilo.DE = 0x2000;
  Zilo.BC = 3;
  // 21 + 21 reaches the budget of 30 after the second transfer.
  EXPECT_EQ(ZiloRun(30), 42);
  EXPECT_EQ(Zilo.PC, 0x0000);  // back on the ED prefix
  EXPECT_EQ(Zilo.BC, 1);
  EXPECT_EQ(ram[0x2001], 0x22);
  EXPECT_EQ(ram[0x2002], 0x00);
  // The last step takes 16 and falls through to the NOP.
  EXPECT_EQ(ZiloRun(20), 20);
  EXPECT_EQ(Zilo.BC, 0);
  EXPECT_EQ(ram[0x2002], 0x33);
  EXPECT_EQ(Zilo.PC, 3);
  EXPECT_EQ(Zilo.HL, 0x1003);
  EXPECT_EQ(Zilo.DE, 0x2003);
}

TEST_F(ZiloTest, EiAlwaysRunsTheNextInstruction) {
  Load(0x0000, {0xFB, 0x00, 0x00});  // EI; NOP; NOP
  EXPECT_EQ(ZiloRun(4), 8);
  EXPECT_EQ(Zilo.PC, 2);
  EXPECT_EQ(Zilo.IFF1, 1);
  EXPECT_EQ(Zilo.IFF2, 1);
}

TEST_F(ZiloTest, IrqOnAHaltedProcessorResumesAfterTheHalt) {
  // The common idle loop: EI; HALT. The interrupt arrives after the run.
  Load(0x0000, {0xFB, 0x76});
  Zilo.IM = 1;
  Zilo.SP = 0x8000;
  ZiloRun(100);
  EXPECT_EQ(Zilo.PC, 1);
  EXPECT_EQ(ZiloIrq(0xFF), 13);
  EXPECT_EQ(Zilo.PC, 0x0038);
  EXPECT_EQ(ram[0x7FFE], 0x02);  // pushed the address after the HALT
  EXPECT_EQ(ram[0x7FFF], 0x00);
}

TEST_F(ZiloTest, AddSetsHalfCarryAndResultBits) {
  Load(0x0000, {0x80});  // ADD A,B
  Zilo.AF = 0x0F00;
  Zilo.BC = 0x0100;
  ZiloRun(1);
  EXPECT_EQ(Zilo.AF, 0x1010);  // A = 0x10; F = H only (bits 3 and 5 of 0x10 clear)
}

TEST_F(ZiloTest, HaltIdlesAwayTheRestOfTheBudget) {
  Load(0x0000, {0x00, 0x76});  // NOP; HALT
  // After the NOP 37 T-states are left: the HALT keeps 37 mod 4 = 1, then
  // charges 4, so the run ends 3 past its budget.
  EXPECT_EQ(ZiloRun(41), 44);
  EXPECT_EQ(Zilo.PC, 1);  // on the HALT
  EXPECT_EQ(Zilo.R, 2);
}

TEST_F(ZiloTest, RunOnAHaltedProcessorOnlyCountsTime) {
  struct Case {
    int nCycles, nDone;
    u8 nR, nWantR;
  };
  const Case cases[] = {
      {100, 104, 0x00, 26},
      {100, 104, 0xF0, 0x8A},  // low 7 bits wrap, bit 7 kept
      {3, 4, 0x7F, 0x00},
      {8, 12, 0x80, 0x83},
  };
  for (const Case& c : cases) {
    ram[0x0040] = 0x76;
    Zilo.PC = 0x0040;
    Zilo.R = c.nR;
    EXPECT_EQ(ZiloRun(c.nCycles), c.nDone) << c.nCycles;
    EXPECT_EQ(Zilo.R, c.nWantR) << c.nCycles;
    EXPECT_EQ(Zilo.PC, 0x0040);
  }
}

TEST_F(ZiloTest, HaltInAFetchOnlyPageNeverReadsThroughTheHandler) {
  // Code fetched from a page whose reads go to I/O: seeing the processor
  // halted must not read the I/O address.
  static int nReads;
  nReads = 0;
  ZiloUnmapArea(0xF000, 0xF0FF, ZILO_MAP_READ);
  ZiloMem.ReadByte = [](u16) -> u8 { return nReads++, 0; };
  Load(0xF000, {0xFB, 0x76});  // EI; HALT
  Zilo.PC = 0xF000;
  Zilo.IM = 1;
  Zilo.SP = 0x8000;
  ZiloRun(8);
  EXPECT_EQ(ZiloRun(100), 104);  // halted
  EXPECT_EQ(ZiloIrq(0xFF), 13);
  EXPECT_EQ(ram[0x7FFE] | ram[0x7FFF] << 8, 0xF002);
  EXPECT_EQ(nReads, 0);
}

TEST_F(ZiloTest, IrqAcceptanceByMode) {
  struct Case {
    u8 nMode, nByte;
    u16 nWantPc;
    int nCycles;
  };
  const Case cases[] = {
      {0, 0xFF, 0x0038, 13},  // RST 38h on the bus
      {0, 0xD7, 0x0010, 13},  // RST 10h
      {1, 0x00, 0x0038, 13},
      {2, 0x34, 0xBEEF, 19},  // vector word at I * 256 + byte
  };
  for (const Case& c : cases) {
    SetUp();
    Load(0x1234, {0xEF, 0xBE});
    Zilo.I = 0x12;
    Zilo.IM = c.nMode;
    Zilo.IFF1 = Zilo.IFF2 = 1;
    Zilo.PC = 0x0500;
    Zilo.SP = 0x9000;
    EXPECT_EQ(ZiloIrq(c.nByte), c.nCycles) << int(c.nMode);
    EXPECT_EQ(Zilo.PC, c.nWantPc) << int(c.nMode);
    EXPECT_EQ(nZiloMemPtr, c.nWantPc) << int(c.nMode);  // as a jump leaves it
    EXPECT_EQ(Zilo.SP, 0x8FFE);
    EXPECT_EQ(ram[0x8FFE] | ram[0x8FFF] << 8, 0x0500);
    EXPECT_EQ(Zilo.IFF1 | Zilo.IFF2, 0);
    EXPECT_EQ(Zilo.R, 1);
  }
}

TEST_F(ZiloTest, IrqWithInterruptsDisabledIsDropped) {
  Load(0x0000, {0xF3, 0x76});  // DI; HALT
  Zilo.IFF1 = Zilo.IFF2 = 1;
  Zilo.IM = 1;
  Zilo.SP = 0x8000;
  ZiloRun(8);
  ZiloRegs before = Zilo;
  EXPECT_EQ(ZiloIrq(0xFF), 0);
  EXPECT_EQ(std::memcmp(&before, &Zilo, sizeof Zilo), 0);
  EXPECT_EQ(ram[0x7FFE] | ram[0x7FFF], 0);
  EXPECT_EQ(ZiloRun(40), 44);  // still halted: requests are not held
  EXPECT_EQ(Zilo.PC, 1);
}

TEST_F(ZiloTest, NmiKeepsIff2AndRetnRestoresIt) {
  Load(0x0000, {0xFB, 0x76});      // EI; HALT
  Load(0x0066, {0xED, 0x45});      // RETN
  Zilo.SP = 0x8000;
  ZiloRun(8);
  EXPECT_EQ(ZiloNmi(), 12);
  EXPECT_EQ(Zilo.PC, 0x0066);
  EXPECT_EQ(Zilo.IFF1, 0);
  EXPECT_EQ(Zilo.IFF2, 1);
  EXPECT_EQ(ram[0x7FFE] | ram[0x7FFF] << 8, 0x0002);
  ZiloRun(1);  // RETN
  EXPECT_EQ(Zilo.PC, 0x0002);
  EXPECT_EQ(Zilo.IFF1, 1);
}

TEST_F(ZiloTest, RCountsOpcodeFetchesAndKeepsBit7) {
  struct Case {
    std::initializer_list<u8> code;
    u8 nAdvance;
  };
  const Case cases[] = {
      {{0x00}, 1},
      {{0xCB, 0x00}, 2},
      {{0xDD, 0x23}, 2},                // INC IX
      {{0xDD, 0xCB, 0x01, 0x06}, 2},    // the displacement and last byte are not opcode fetches
      {{0xED, 0x00}, 2},                // undefined ED: a no-operation
      {{0xDD, 0xDD, 0xFD, 0x00}, 1},  // the run ends between the prefixes
  };
  for (const Case& c : cases) {
    SetUp();
    Load(0x0000, c.code);
    Zilo.R = 0xFF;
    ZiloRun(1);
    EXPECT_EQ(Zilo.R, 0x80 | ((0x7F + c.nAdvance) & 0x7F)) << "first byte " << int(*c.code.begin());
  }
}

TEST_F(ZiloTest, LdARReadsTheCountAndIff2) {
  Load(0x0000, {0x00, 0xED, 0x5F});  // NOP; LD A,R
  Zilo.R = 0x80;
  Zilo.IFF2 = 1;
  ZiloRun(4 + 9);
  EXPECT_EQ(Zilo.AF >> 8, 0x83);  // NOP, ED, 5F counted
  EXPECT_TRUE(Zilo.AF & 0x04);   // P/V from IFF2
  EXPECT_TRUE(Zilo.AF & 0x80);   // S
}

TEST_F(ZiloTest, ScanOffersTheRegisterBlockAndRestoresIt) {
  static MorvStateArea seen;
  static std::vector<u8> saved;
  auto old = MorvAreaCallback;
  MorvAreaCallback = [](const MorvStateArea* pArea) {
    seen = *pArea;
    return 0;
  };
  Zilo.AF = 0x1234; Zilo.BC = 0x5678; Zilo.PC = 0x9ABC; Zilo.SP = 0xDEF0;
  Zilo.AF2 = 0x1111; Zilo.HL2 = 0x2222; Zilo.IX = 0x3333; Zilo.IY = 0x4444;
  Zilo.R = 0x85; Zilo.I = 0x3F; Zilo.IFF1 = 1; Zilo.IFF2 = 1; Zilo.IM = 2;
  EXPECT_EQ(ZiloScan(SCAN_READ | SCAN_VOLATILE), 0);
  EXPECT_STREQ(seen.szName, "Zilo");
  ASSERT_EQ(seen.nSize, 30u);
  const u8* p = static_cast<const u8*>(seen.pBase);
  saved.assign(p, p + 30);
  // The stored layout: little-endian words, then R, I, IFF1, IFF2, mode.
  EXPECT_EQ(saved[0], 0x34);
  EXPECT_EQ(saved[1], 0x12);
  EXPECT_EQ(saved[12], 0xBC);
  EXPECT_EQ(saved[24], 0x85);
  EXPECT_EQ(saved[25], 0x3F);
  EXPECT_EQ(saved[28], 2);

  ZiloRegs before = Zilo;
  ZiloReset();
  MorvAreaCallback = [](const MorvStateArea* pArea) {
    std::memcpy(pArea->pBase, saved.data(), pArea->nSize);
    return 0;
  };
  ZiloScan(SCAN_WRITE | SCAN_VOLATILE);
  EXPECT_EQ(std::memcmp(&before, &Zilo, sizeof Zilo), 0);
  MorvAreaCallback = old;
}

TEST_F(ZiloTest, HiddenLatchesCarryFromInstructionToInstruction) {
  // Flag bits 3 and 5 of SCF and CCF come from (Q ^ F) | A, those of BIT
  // n,(HL) from the high byte of MEMPTR. Each program runs its first
  // instruction, then (maybe) a run boundary, an interrupt or a state load,
  // then the rest; the last instruction's bits 3 and 5 show what the latch
  // held. CP 0x28 with A = 0 leaves A = 0 and F with bits 3 and 5 set, so an
  // SCF right after it shows 0 and one after any other instruction 0x28.
  // LD A,(0x2800) leaves MEMPTR = 0x2801.
  enum Between { kSameRun, kNextRun, kIrq, kStateLoad };
  struct Case {
    const char* szWhat;
    std::initializer_list<u8> program;  // at 0x0000, ends in HALT
    Between between;
    u8 nWantXY;
    std::initializer_list<u8> handler = {};  // at 0x0038 for kIrq, ends in HALT
  };
  const Case cases[] = {
      {"SCF after CP", {0xFE, 0x28, 0x37, 0x76}, kSameRun, 0x00},
      {"SCF after CP, in the next run", {0xFE, 0x28, 0x37, 0x76}, kNextRun, 0x00},
      {"SCF after CP and a DD prefix", {0xFE, 0x28, 0xDD, 0x37, 0x76}, kSameRun, 0x00},
      {"SCF after CP and NOP", {0xFE, 0x28, 0x00, 0x37, 0x76}, kSameRun, 0x28},
      {"CCF after CP and NOP", {0xFE, 0x28, 0x00, 0x3F, 0x76}, kSameRun, 0x28},
      {"SCF after POP AF", {0xFE, 0x28, 0xF5, 0xF1, 0x37, 0x76}, kSameRun, 0x28},
      {"SCF after an interrupt", {0xFE, 0x28, 0x76}, kIrq, 0x28, {0x37, 0x76}},
      {"SCF after a state load", {0xFE, 0x28, 0x37, 0x76}, kStateLoad, 0x28},
      {"BIT 0,(HL) after LD A,(nn)", {0x3A, 0x00, 0x28, 0xCB, 0x46, 0x76}, kNextRun, 0x28},
      {"BIT 0,(HL) after an interrupt", {0x3A, 0x00, 0x28, 0x76}, kIrq, 0x00, {0xCB, 0x46, 0x76}},
      {"BIT 0,(HL) after a state load", {0x3A, 0x00, 0x28, 0xCB, 0x46, 0x76}, kStateLoad, 0x00},
  };
  auto old = MorvAreaCallback;
  MorvAreaCallback = [](const MorvStateArea*) { return 0; };  // the block as it was saved
  for (const Case& c : cases) {
    SetUp();
    Load(0x0000, c.program);
    Load(0x0038, c.handler);
    Zilo.SP = 0x8000;
    Zilo.HL = 0x4000;
    Zilo.IM = 1;
    Zilo.IFF1 = Zilo.IFF2 = 1;
    if (c.between != kSameRun) {
      ZiloRun(1);
      if (c.between == kIrq) ZiloIrq(0xFF);
      if (c.between == kStateLoad) ZiloScan(SCAN_WRITE | SCAN_VOLATILE);
    }
    ZiloRun(100);
    EXPECT_EQ(ram[Zilo.PC], 0x76) << c.szWhat;
    EXPECT_EQ(Zilo.AF & 0x28, c.nWantXY) << c.szWhat;
  }
  MorvAreaCallback = old;
}

TEST_F(ZiloTest, UnmappedFetchPagesAndOperandsAtARegionEndStayInside) {
  // Only one page of code: 0x7F00 to 0x7FFF. The rest of the fetch table is
  // empty. With ASan a read outside `page` would be reported.
  std::memset(&ZiloMem.Page[ZILO_MAP_FETCH], 0, sizeof ZiloMem.Page[ZILO_MAP_FETCH]);
  std::vector<u8> page(256, 0);
  ZiloMapArea(0x7F00, 0x7FFF, ZILO_MAP_FETCH, page.data());
  page[0xFE] = 0x00;  // NOP at 0x7FFE
  page[0xFF] = 0x01;  // LD BC,nn at 0x7FFF: both operand bytes lie beyond the region
  Zilo.PC = 0x7FFE;
  Zilo.SP = 0x4000;
  ZiloRun(14);
  EXPECT_EQ(Zilo.PC, 0x8002);
  EXPECT_EQ(Zilo.BC, 0xFFFF);  // the open bus
  // Executing on from unmapped fetch pages is harmless.
  ZiloRun(10000);
}

TEST_F(ZiloTest, StringsOfPrefixesOrEisEndWithTheBudget) {
  // Memory full of one byte: the processor must still leave each run soon
  // after its budget is spent, and take every byte as it would one by one.
  struct Case {
    u8 nByte;
    int nMaxOvershoot;
  };
  const Case cases[] = {{0xDD, 4}, {0xFD, 4}, {0xFB, 64}};
  for (const Case& c : cases) {
    SetUp();
    ram.assign(0x10000, c.nByte);
    int nDone = ZiloRun(1000);
    EXPECT_GE(nDone, 1000) << int(c.nByte);
    EXPECT_LE(nDone, 1000 + c.nMaxOvershoot) << int(c.nByte);
    EXPECT_EQ(Zilo.PC, nDone / 4) << int(c.nByte);  // 4 T-states a byte
  }
}

TEST_F(ZiloTest, HandlersSeeTheBudgetLeftOfALongRun) {
  static int seenLeft;
  ZiloUnmapArea(0xF000, 0xF0FF, ZILO_MAP_WRITE);
  ZiloMem.WriteByte = [](u16, u8) { seenLeft = nZiloCyclesLeft; };
  Load(0x8000, {0x32, 0x00, 0xF0, 0x76});  // after 0x8000 NOPs: LD (0xF000),A; HALT
  EXPECT_EQ(ZiloRun(200000), 200000 + 4 - (200000 - 0x8000 * 4 - 13) % 4);
  EXPECT_EQ(seenLeft, 200000 - 0x8000 * 4);  // the write's own 13 are charged after it
  EXPECT_EQ(Zilo.PC, 0x8003);
}

TEST_F(ZiloTest, LongRunsDoNotGrowTheStack) {
  // A tight loop run as one long run: the dispatch must not nest.
  Load(0x0000, {0x0B, 0x78, 0xB1, 0xC2, 0x00, 0x00});  // DEC BC; LD A,B; OR C; JP NZ,0
  Zilo.BC = 0;
  EXPECT_GE(ZiloRun(20'000'000), 20'000'000);
}

}  // namespace
