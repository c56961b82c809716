// zilo.h - the Zilog Z80 ("Zilo"): one process-wide processor.
//
// Emulates the NMOS Z80 with every documented and undocumented opcode (IX/IY
// halves, DD CB / FD CB forms with their register copies, ED no-ops), flag
// bits 3 and 5 (with the hidden MEMPTR and Q latches that some of them
// show), R counting and the T-state counts of Zilog's manual.
//
// Driving it (a sound board):
//   1. Set the four slots of ZiloMem (ReadByte, WriteByte, PortIn, PortOut);
//      map ROM (read + fetch), RAM (read + write + fetch) and banked windows
//      with ZiloMapArea; leave I/O pages unmapped in the read and write tables
//      so that they reach the handlers; map every fetch page.
//   2. ZiloReset() at machine reset.
//   3. Per frame: ZiloRun(cycles up to the next event), then ZiloIrq(byte) at
//      the event. Interrupts are taken only between runs, never inside one.
//   4. ZiloScan(action) from the board's state scan.
//   5. At exit, clear the four slots.
//
// Memory: 256 pages of 256 bytes per table. An entry holds (host address of
// the region's first byte) - (region's first Z80 address), so Z80 address a
// lives at host entry + a. A zero read/write entry sends the access to the
// handler. A zero fetch entry reads 0xFF (the open bus) and never touches
// host memory. An operand word that crosses a page boundary is fetched byte
// by byte, each through its own page, so an operand at the end of a region
// never reads past it.
//
// Halt: there is no halted flag. HALT leaves PC on the 0x76 opcode; the
// processor is halted while the opcode at PC (through the fetch table) is
// 0x76. ZiloRun on a halted processor only counts time; ZiloIrq / ZiloNmi
// step PC past the HALT.
//
// Handler calls see the complete register block, and changes they make to it
// take effect. Handlers may remap pages (bank switching) at any time.
// Not re-entrant: a handler must not call ZiloRun, ZiloIrq or ZiloNmi.
#pragma once
#include <cstddef>
#include <cstdint>

#include "types.h"

enum : int { ZILO_MAP_READ = 0, ZILO_MAP_WRITE = 1, ZILO_MAP_FETCH = 2 };

// The register block, stored byte for byte in state files as the area "Zilo".
// Words are little-endian; in each pair the first named register is the high
// byte (A of AF, B of BC, H of HL, ...).
struct ZiloRegs {
  u16 AF, BC, DE, HL, IX, IY, PC, SP;
  u16 AF2, BC2, DE2, HL2;  // the alternate set
  u8 R;     // memory refresh: the low 7 bits count opcode fetches
  u8 I;     // interrupt vector base
  u8 IFF1;  // interrupts enabled
  u8 IFF2;  // copy kept across NMI, read by LD A,I / LD A,R and RETN
  u8 IM;    // interrupt mode 0, 1 or 2
  u8 Reserved;
};
static_assert(sizeof(ZiloRegs) == 30);
static_assert(offsetof(ZiloRegs, AF) == 0 && offsetof(ZiloRegs, BC) == 2 &&
              offsetof(ZiloRegs, DE) == 4 && offsetof(ZiloRegs, HL) == 6 &&
              offsetof(ZiloRegs, IX) == 8 && offsetof(ZiloRegs, IY) == 10 &&
              offsetof(ZiloRegs, PC) == 12 && offsetof(ZiloRegs, SP) == 14);
static_assert(offsetof(ZiloRegs, AF2) == 16 && offsetof(ZiloRegs, BC2) == 18 &&
              offsetof(ZiloRegs, DE2) == 20 && offsetof(ZiloRegs, HL2) == 22);
static_assert(offsetof(ZiloRegs, R) == 24 && offsetof(ZiloRegs, I) == 25 &&
              offsetof(ZiloRegs, IFF1) == 26 && offsetof(ZiloRegs, IFF2) == 27 &&
              offsetof(ZiloRegs, IM) == 28 && offsetof(ZiloRegs, Reserved) == 29);

// The memory map and the four handler slots.
struct ZiloMemMap {
  uintptr_t Page[3][256];  // indexed by ZILO_MAP_READ / _WRITE / _FETCH, then address >> 8
  u8 (*ReadByte)(u16 nAddress);               // reads of unmapped pages
  void (*WriteByte)(u16 nAddress, u8 nValue);  // writes to unmapped pages
  u8 (*PortIn)(u16 nPort);                    // IN: port is A*256+n or BC
  void (*PortOut)(u16 nPort, u8 nValue);      // OUT: likewise
};

extern ZiloRegs Zilo;
extern ZiloMemMap ZiloMem;
extern int nZiloCyclesLeft;  // signed budget left in the current run

// Two internal latches that programs see only in flag bits 3 and 5: BIT
// n,(HL) shows bits 13 and 11 of MEMPTR, SCF and CCF those of (Q ^ F) | A.
// MEMPTR (WZ) holds the last address or jump target the processor formed;
// Q is F after an instruction that set the flags, 0 after any other.
// They are not in the register block, so state files keep their layout and
// old and new states load both ways; ZiloReset and a state load set both to
// 0, which can change only bits 3 and 5 of F of the first of those
// instructions to run after the load.
extern u16 nZiloMemPtr;
extern u8 nZiloQ;  // between runs: 0 or F (see the core)

// Pages first>>8 up to but not including (last+255)>>8 of the selected table.
// 0; 1 for a bad selector or range (nothing changed).
int ZiloMapArea(int nFirst, int nLast, int nSel, u8* pHost);
int ZiloUnmapArea(int nFirst, int nLast, int nSel);
int ZiloCheckHandlers();  // 0 when all four slots are set
int ZiloReset();          // AF = 0x0040, IX = IY = 0xFFFF, everything else 0 (MEMPTR, Q too)
// Runs for at least nCycles T-states (the last instruction may overshoot);
// returns the T-states done. A budget of 0 or less does nothing and returns 0.
int ZiloRun(int nCycles);
int ZiloIrq(int nByte);  // T-states of the acceptance, 0 if IFF1 is clear (dropped)
int ZiloNmi();           // 12
int ZiloScan(int nAction);
