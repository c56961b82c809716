// m68k.h - the Motorola 68000: interface, memory map and execution core.
//
// Emulates any number of 68000s (the CPS-1 board uses one), one at a time:
// each processor has a memory map (1,024 pages of 16 KB with read, write and
// fetch tables, plus handlers for unmapped pages) and a 128-byte register
// block that is stored as is in save states.
//
// Driving it:
//   M68kInit(n);
//   for each i: M68kOpen(i); M68kMapMemory(...); pM68kMap->ReadByte = ...; M68kClose();
//   reset:      M68kOpen(0); M68kReset(); M68kClose();
//   a frame:    M68kOpen(0); M68kSetIrq(2); done += M68kRun(slice)...; M68kClose();
//   save/load:  M68kScan(action & (SCAN_READ | SCAN_WRITE));
//   M68kExit();
//
// Mapped memory holds the big-endian 68000 data as 16-bit host-order words:
// the 68000 byte at a is host byte a ^ 1 of its block. A null page goes to the
// handler of matching width; the default handlers read 0 and drop writes, the
// word and long defaults being built from the narrower ones.
//
// Address errors: a word or long access at an odd address, an instruction
// fetch from one included, takes vector 3 with the 68000's group 0 frame
// (access word, access address, instruction register, status, program
// counter), as a program that does it would on the chip. A second address
// error while that frame is stacked (an odd supervisor stack or vector)
// halts the processor, as the chip's double fault does: it stays halted
// (M68K_HALTED) until a reset.
//
// What it does not do: no bus errors, no trace exception, no prefetch queue,
// no per-bus-cycle timing: every instruction is charged a fixed count from the
// 68000 timing tables, kept beside the handlers (m68k_ops.h), where the rows
// with counts of the core's own are marked Off. A program counter in a
// page without a fetch mapping, or too near the end of a fetch-mapped block to
// hold a whole instruction, is never read past the block: words outside it
// read as 0, and an opcode word outside it raises the illegal-instruction
// exception.
#pragma once
#include <cstddef>

#include "types.h"

enum : int { M68K_MAP_READ = 1, M68K_MAP_WRITE = 2, M68K_MAP_FETCH = 4 };
constexpr int M68K_PAGE_SHIFT = 14;
constexpr u32 M68K_PAGE_SIZE = 1u << M68K_PAGE_SHIFT;
constexpr int M68K_PAGE_COUNT = 1024;

struct M68kMemMap {
  u8* pRead[M68K_PAGE_COUNT];
  u8* pWrite[M68K_PAGE_COUNT];
  u8* pFetch[M68K_PAGE_COUNT];
  // Addresses are 24-bit; reads return the value in the low bits.
  u32 (*ReadByte)(u32 a);
  void (*WriteByte)(u32 a, u8 v);
  u32 (*ReadWord)(u32 a);
  void (*WriteWord)(u32 a, u16 v);
  u32 (*ReadLong)(u32 a);
  void (*WriteLong)(u32 a, u32 v);
  void (*ResetHook)();  // called by the RESET instruction; may be null
};

// Host flag form of the condition codes (nFlags).
enum : u32 { M68K_FLAG_C = 0x001, M68K_FLAG_Z = 0x040, M68K_FLAG_N = 0x080, M68K_FLAG_V = 0x800 };

// Interrupt state bits beside the pending level.
enum : u32 { M68K_STOPPED = 0x80, M68K_HALTED = 0x40 };

// One processor's registers; stored byte for byte in save states.
struct M68kRegs {
  u32 nReg[16];     // D0-D7 then A0-A7 (A7 is the active stack pointer)
  u32 nSsp;         // supervisor stack pointer while in user mode
  u32 nSr;          // system byte of SR: trace 0x80, supervisor 0x20, mask 0x07
  u32 nFlags;       // N Z V C in host flag form (M68K_FLAG_*)
  u32 nX;           // X in bit 0
  u32 nPc;          // 24-bit program counter
  u32 nIrq;         // pending level in bits 0-2, 0x80 = stopped by STOP, 0x40 = halted
  u32 nReserved58;
  u32 nIrqAck;      // always 0: the callback lives outside the block
  u32 nReserved60;
  u32 nResetCell;   // always 0: the RESET hook lives outside the block
  u32 nSfc;
  u32 nDfc;
  u32 nUsp;         // user stack pointer while in supervisor mode
  u32 nVbr;         // vector base (0 on a 68000)
  u32 nBank;        // program counter bits 16-23 that the fetch base was made for
  u32 nCpuType;     // 0 68000, 1 68010 additions, 2 also 32-bit branch displacements
};
static_assert(sizeof(M68kRegs) == 128);
static_assert(offsetof(M68kRegs, nSsp) == 0x40 && offsetof(M68kRegs, nSr) == 0x44);
static_assert(offsetof(M68kRegs, nFlags) == 0x48 && offsetof(M68kRegs, nX) == 0x4C);
static_assert(offsetof(M68kRegs, nPc) == 0x50 && offsetof(M68kRegs, nIrq) == 0x54);
static_assert(offsetof(M68kRegs, nIrqAck) == 0x5C && offsetof(M68kRegs, nResetCell) == 0x64);
static_assert(offsetof(M68kRegs, nSfc) == 0x68 && offsetof(M68kRegs, nDfc) == 0x6C);
static_assert(offsetof(M68kRegs, nUsp) == 0x70 && offsetof(M68kRegs, nVbr) == 0x74);
static_assert(offsetof(M68kRegs, nBank) == 0x78 && offsetof(M68kRegs, nCpuType) == 0x7C);

// Run state and the live registers of the open processor. Between runs the
// board may read and change M68kLive (flags in host form, nPc with M68kSetPc).
extern s32 nM68kCyclesLeft;
extern int bM68kProgramRead;  // set while a read goes through the fetch table
extern M68kRegs M68kLive;
extern M68kMemMap* pM68kMap;  // the open processor's map
extern int nM68kCount;

int M68kInit(int n);   // n processors, all pages unmapped, default handlers
int M68kExit();
int M68kOpen(int i);   // makes processor i current: its map and its registers live
int M68kClose();       // stores the live registers back into the open processor's block
// Enters host memory for first..last (inclusive) in the tables that nFlags
// names; each 16 KB page from first's page on points at pHost + (page - first).
int M68kMapMemory(u8* pHost, u32 nFirst, u32 nLast, int nFlags);
int M68kSetPc(u32 a);  // moves the program counter, with the fetch base for it
int M68kReset();       // SSP and PC from the fetch-mapped vectors at 0 and 4, SR 0x27xx; ends STOP and a halt
// Runs until the count goes below zero; returns the cycles done (the last
// instruction may overshoot). A stopped or halted processor returns the full count.
int M68kRun(int nCycles);
// Level 1-7 pending (0 clears it); taken at the next run, or at the next write
// of the whole SR, once the mask admits it. A processor stopped by STOP stays
// stopped until then.
int M68kSetIrq(int nLevel);
int M68kScan(int nAction);  // offers area "68000": every processor's block

// The interrupt acknowledge of the open processor: called with the level being
// taken, returns the vector number or a negative value for the autovector
// (24 + level). Null restores the default (always autovector).
int M68kSetIrqAck(int (*IrqAck)(int nLevel));
