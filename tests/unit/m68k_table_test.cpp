// The 68000 dispatch table: how registration enters handlers, and the timing
// marks that tell the conformance runner which counts are the core's own.
#include <gtest/gtest.h>

#include <cstring>
#include <initializer_list>
#include <vector>

#include "cpu/m68k/m68k.h"
#include "cpu/m68k/m68k_core.h"

namespace {

void Wide(u32) {}
void Narrow(u32) {}

struct EnterCase {
  const char* name;
  const char* pat;
  bool bOver;
  int nBroken;
};

// Each case enters its pattern over a table that holds "0110 0000 xxxx xxxx".
const EnterCase kEnterCases[] = {
    {"FreshWords", "0110 0001 xxxx xxxx", false, 0},
    {"DeclaredOverlap", "0110 0000 0000 0000", true, 0},
    {"UndeclaredOverlap", "0110 0000 1111 111x", false, 2},
    {"DeclaredOverlapOverNothing", "0110 0001 0000 0000", true, 1},
    {"PartlyOverNothing", "0110 000x 1111 1111", true, 1},
};

class M68kEnter : public ::testing::TestWithParam<EnterCase> {};

TEST_P(M68kEnter, CountsEntriesThatBreakTheRule) {
  const EnterCase& c = GetParam();
  std::vector<m68k::Handler> tbl(0x10000, nullptr);
  ASSERT_EQ(m68k::Enter(tbl.data(), "0110 0000 xxxx xxxx", Wide), 0);
  if (c.nBroken == 0) {
    EXPECT_EQ(m68k::Enter(tbl.data(), c.pat, Narrow, c.bOver), 0);
  } else {
    // A debug build stops at start-up on such a registration list.
    EXPECT_DEBUG_DEATH(EXPECT_EQ(m68k::Enter(tbl.data(), c.pat, Narrow, c.bOver), c.nBroken), "entered twice");
  }
}

INSTANTIATE_TEST_SUITE_P(Patterns, M68kEnter, ::testing::ValuesIn(kEnterCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(M68kEnter, FillsEveryWordOfThePatternAndNoOther) {
  std::vector<m68k::Handler> tbl(0x10000, nullptr);
  ASSERT_EQ(m68k::Enter(tbl.data(), "0100 rrr1 11 eeeeee", Wide, false, 5), 0);  // LEA d16(An)
  int n = 0;
  for (u32 op = 0; op < 0x10000; op++) {
    const bool bMatch = (op & 0xF1F8) == 0x41E8;
    EXPECT_EQ(tbl[op] == Wide, bMatch) << std::hex << op;
    n += tbl[op] != nullptr;
  }
  EXPECT_EQ(n, 64);
}

struct MarkCase {
  u16 op;
  const char* what;
  bool bOff;
};

// The rows where the core charges its own count, and neighbours that take the
// chip's: a family that loses its table on the way into the dispatch table
// shows here.
const MarkCase kMarkCases[] = {
    {0x303C, "MOVE.W #imm,D0", true},    {0x203C, "MOVE.L #imm,D0", true},   {0x103C, "MOVE.B #imm,D0", true},
    {0x30BC, "MOVE.W #imm,(A0)", false}, {0x307C, "MOVEA.W #imm,A0", false}, {0x3001, "MOVE.W D1,D0", false},
    {0xD07C, "ADD.W #imm,D0", true},     {0xD0BC, "ADD.L #imm,D0", false},   {0x907C, "SUB.W #imm,D0", false},
    {0xD050, "ADD.W (A0),D0", false},    {0x41D0, "LEA (A0),A0", true},      {0x41E8, "LEA d16(A0),A0", true},
    {0x41F9, "LEA xxx.L,A0", true},      {0x41F0, "LEA d8(A0,X),A0", false}, {0x41F8, "LEA xxx.W,A0", false},
    {0x4ED0, "JMP (A0)", true},          {0x4EF9, "JMP xxx.L", true},        {0x4EE8, "JMP d16(A0)", false},
    {0x4E90, "JSR (A0)", true},          {0x4EB9, "JSR xxx.L", true},        {0x4EBA, "JSR d16(PC)", false},
    {0xC0C1, "MULU D1,D0", true},        {0xC1D0, "MULS (A0),D0", true},     {0x80C1, "DIVU D1,D0", true},
    {0x81FC, "DIVS #imm,D0", true},      {0x4E70, "RESET", true},            {0x4AD0, "TAS (A0)", true},
    {0x4AC0, "TAS D0", false},           {0x4AFC, "ILLEGAL", false},         {0x4E71, "NOP", false},
    {0x6700, "BEQ.W", false},
};

TEST(M68kTable, EveryWordHasAHandler) {
  ASSERT_EQ(M68kInit(1), 0);
  for (u32 op = 0; op < 0x10000; op++) ASSERT_NE(m68k::table[op], nullptr) << std::hex << op;
  M68kExit();
}

TEST(M68kTiming, OffMarksFollowTheTables) {
  ASSERT_EQ(M68kInit(1), 0);
  for (const MarkCase& c : kMarkCases) EXPECT_EQ(m68k::TimingIsOff(c.op), c.bOff) << c.what;
  M68kExit();
}

struct CountCase {
  const char* what;
  std::initializer_list<u16> code;
  int nCycles;
};

// The counts of the rows marked Off, which the conformance vectors cannot
// confirm, and a neighbour of each that takes the reference's count. A0 points
// at the word 3 and A1 at a word 0; D1 holds 3, D2 holds 0.
const CountCase kCountCases[] = {
    {"MOVE.B #imm,D0", {0x103C, 0x0001}, 4},
    {"MOVE.W #imm,D0", {0x303C, 0x0001}, 4},
    {"MOVE.L #imm,D0", {0x203C, 0x0000, 0x0001}, 4},
    {"MOVE.W #imm,(A0)", {0x30BC, 0x0001}, 12},
    {"MOVE.L #imm,(A0)", {0x20BC, 0x0000, 0x0001}, 20},
    {"ADD.W #imm,D0", {0xD07C, 0x0001}, 4},
    {"SUB.W #imm,D0", {0x907C, 0x0001}, 8},
    {"ADD.L #imm,D0", {0xD0BC, 0x0000, 0x0001}, 16},
    {"LEA (A0),A1", {0x43D0}, 12},
    {"LEA d16(A0),A1", {0x43E8, 0x0004}, 20},
    {"LEA xxx.L,A1", {0x43F9, 0x0000, 0x2000}, 24},
    {"LEA xxx.W,A1", {0x43F8, 0x2000}, 8},
    {"JMP (A0)", {0x4ED0}, 16},
    {"JMP xxx.L", {0x4EF9, 0x0000, 0x2000}, 26},
    {"JMP d16(A0)", {0x4EE8, 0x0000}, 10},
    {"JSR (A0)", {0x4E90}, 24},
    {"JSR xxx.L", {0x4EB9, 0x0000, 0x2000}, 34},
    {"JSR d16(A0)", {0x4EA8, 0x0000}, 18},
    {"MULU D1,D0", {0xC0C1}, 70},
    {"MULS (A0),D0", {0xC1D0}, 74},
    {"DIVU D1,D0", {0x80C1}, 133},
    {"DIVS D1,D0", {0x81C1}, 150},
    {"DIVU (A0),D0", {0x80D0}, 137},
    {"DIVU D2,D0 (zero: 38, then the trap's 42)", {0x80C2}, 80},
    {"DIVS (A1)+,D0 (zero)", {0x81D9}, 38 + 4 + 42},
    {"TAS (A0)", {0x4AD0}, 18},
    {"TAS D0", {0x4AC0}, 4},
};

TEST(M68kTiming, TheCoresOwnCountsAreCharged) {
  std::vector<u8> ram(0x10000);
  auto put = [&](u32 a, std::initializer_list<u16> words) {
    for (u16 w : words) {
      std::memcpy(&ram[a], &w, 2);
      a += 2;
    }
  };
  put(0, {0x0000, 0x8000, 0x0000, 0x1000});  // stack and start
  put(5 * 4, {0x0000, 0x3000});               // zero divide
  ASSERT_EQ(M68kInit(1), 0);
  M68kOpen(0);
  M68kMapMemory(ram.data(), 0, 0xFFFF, M68K_MAP_READ | M68K_MAP_WRITE | M68K_MAP_FETCH);
  for (const CountCase& c : kCountCases) {
    M68kReset();
    put(0x1000, c.code);
    put(0x2000, {0x0003});
    put(0x2800, {0x0000});
    M68kLive.nReg[0] = 0x100;
    M68kLive.nReg[1] = 3;
    M68kLive.nReg[2] = 0;
    M68kLive.nReg[8] = 0x2000;
    M68kLive.nReg[9] = 0x2800;
    EXPECT_EQ(M68kRun(0), c.nCycles) << c.what;
  }
  M68kClose();
  M68kExit();
}

}  // namespace
