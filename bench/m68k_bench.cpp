// m68k_bench: emulated 68000 speed on a fixed CPU-bound program.
//
// Runs the loop below (moves, arithmetic, logic, shifts, branches, a
// subroutine call and RAM traffic) in frame-sized slices for a fixed number of
// emulated cycles, and prints emulated MHz and host nanoseconds per instruction.
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "cpu/m68k/m68k.h"

namespace {

// start: moveq #0,d0 / movea.l #$FF0000,a0 / move.w #999,d7
// loop:  move.l d0,d1 / add.l d1,d2 / addq.w #3,d0 / lsl.l #2,d1 / eor.w d1,d2
//        move.w d2,(a0)+ / move.w -(a0),d3 / andi.w #$0FF0,d3 / cmp.w d3,d0
//        bcs.s 1f / sub.w d3,d4
// 1:     move.l d4,4(a0) / add.l 4(a0),d5 / ror.w #3,d5 / tst.b d5 / beq.s 2f / not.w d6
// 2:     lea 8(a0),a1 / move.b (a1)+,d1 / asr.w #1,d1 / bsr.s sub / dbra d7,loop / bra.w start
// sub:   add.w d0,d6 / swap d6 / rts
constexpr u16 kProgram[] = {
    0x7000, 0x207c, 0x00ff, 0x0000, 0x3e3c, 0x03e7, 0x2200, 0xd481, 0x5640, 0xe589, 0xb342, 0x30c2, 0x3620,
    0x0243, 0x0ff0, 0xb043, 0x6502, 0x9843, 0x2144, 0x0004, 0xdaa8, 0x0004, 0xe65d, 0x4a05, 0x6702, 0x4646,
    0x43e8, 0x0008, 0x1219, 0xe241, 0x6108, 0x51cf, 0xffcc, 0x6000, 0xffbc, 0xdc40, 0x4846, 0x4e75,
};
constexpr int kSlice = 133333 / 4;  // a quarter of a CPS-1 frame

}  // namespace

int main(int argc, char** argv) {
  std::vector<u8> rom(0x100000), ram(0x10000);
  const u32 kStart = 0x400;
  u32 vectors[2] = {0xFF8000, kStart};
  for (int i = 0; i < 2; i++) {
    const u16 w[2] = {u16(vectors[i] >> 16), u16(vectors[i])};
    std::memcpy(&rom[4 * i], w, 4);
  }
  std::memcpy(&rom[kStart], kProgram, sizeof kProgram);

  M68kInit(1);
  M68kOpen(0);
  M68kMapMemory(rom.data(), 0, 0xFFFFF, M68K_MAP_READ | M68K_MAP_FETCH);
  M68kMapMemory(ram.data(), 0xFF0000, 0xFFFFFF, M68K_MAP_READ | M68K_MAP_WRITE | M68K_MAP_FETCH);
  M68kReset();

  // Instructions per cycle of this program, from a short traced run.
  long long nInstr = 0, nTraceCycles = 0;
  for (int i = 0; i < 100000; i++) {
    nTraceCycles += M68kRun(0);
    nInstr++;
    if (M68kLive.nPc < kStart || M68kLive.nPc >= kStart + sizeof kProgram) {
      std::printf("m68k: the program left its loop at %06X\n", M68kLive.nPc);
      return 1;
    }
  }
  const double cyclesPerInstr = double(nTraceCycles) / double(nInstr);

  // Emulated cycles to run, in millions (default 4,000).
  const long long kTotal = (argc > 1 ? std::atoll(argv[1]) : 4000) * 1'000'000LL;
  long long done = 0;
  const auto t0 = std::chrono::steady_clock::now();
  while (done < kTotal) done += M68kRun(kSlice);
  const auto t1 = std::chrono::steady_clock::now();
  M68kClose();
  M68kExit();

  const double sec = std::chrono::duration<double>(t1 - t0).count();
  const double instr = double(done) / cyclesPerInstr;
  std::printf("m68k: %.0f emulated MHz (%.1f cycles/instruction), %.2f ns/instruction, %.2f s\n",
              double(done) / sec / 1e6, cyclesPerInstr, sec * 1e9 / instr, sec);
  return 0;
}
