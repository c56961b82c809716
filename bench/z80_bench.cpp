// z80_bench: emulated Z80 MHz on a fixed CPU-bound program.
//
// The program is a sound-driver-like mix: table walks through HL and IX,
// 8-bit arithmetic, a call and return, pushes and pops, bit tests and a
// counted inner loop. It runs for a fixed number of T-states in slices of
// 7,100 (the length of one sound-board slice between two interrupts), five
// times; the best and the median pass are reported (other load on the machine
// only ever slows a pass down).
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "cpu/z80/zilo.h"

namespace {

const u8 kProgram[] = {
    0x31, 0x00, 0xD8,        // 0000 LD SP,0xD800
    0x21, 0x00, 0x10,        // 0003 LD HL,0x1000
    0xDD, 0x21, 0x00, 0x20,  // 0006 LD IX,0x2000
    0x06, 0x40,              // 000A LD B,64          outer:
    0x7E,                    // 000C LD A,(HL)        inner:
    0x86,                    // 000D ADD A,(HL)
    0xDD, 0x77, 0x03,        // 000E LD (IX+3),A
    0xDD, 0x23,              // 0011 INC IX
    0x23,                    // 0013 INC HL
    0xCB, 0x47,              // 0014 BIT 0,A
    0x28, 0x01,              // 0016 JR Z,+1
    0x3C,                    // 0018 INC A
    0xE6, 0x3F,              // 0019 AND 0x3F
    0x4F,                    // 001B LD C,A
    0xC5,                    // 001C PUSH BC
    0xCD, 0x30, 0x00,        // 001D CALL 0x0030
    0xC1,                    // 0020 POP BC
    0x10, 0xE9,              // 0021 DJNZ inner (0x000C)
    0x21, 0x00, 0x10,        // 0023 LD HL,0x1000
    0xDD, 0x21, 0x00, 0x20,  // 0026 LD IX,0x2000
    0x18, 0xDE,              // 002A JR outer (0x000A)
    0x00, 0x00, 0x00, 0x00,  // 002C
    0x79,                    // 0030 LD A,C
    0x87,                    // 0031 ADD A,A
    0x30, 0x02,              // 0032 JR NC,+2
    0xEE, 0x1D,              // 0034 XOR 0x1D
    0x32, 0x00, 0x30,        // 0036 LD (0x3000),A
    0xC9,                    // 0039 RET
};

}  // namespace

int main(int argc, char** argv) {
  const long long nTotal = argc > 1 ? std::atoll(argv[1]) : 1'000'000'000LL;
  constexpr int kSlice = 7100;
  std::vector<u8> ram(0x10000, 0);
  for (size_t i = 0; i < sizeof kProgram; i++) ram[i] = kProgram[i];
  for (int i = 0; i < 256; i++) ram[0x1000 + i] = u8(i * 37 + 11);
  for (int t = 0; t < 3; t++) ZiloMapArea(0x0000, 0xFFFF, t, ram.data());
  ZiloMem.ReadByte = [](u16) -> u8 { return 0; };
  ZiloMem.WriteByte = [](u16, u8) {};
  ZiloMem.PortIn = [](u16) -> u8 { return 0; };
  ZiloMem.PortOut = [](u16, u8) {};
  ZiloReset();

  std::vector<double> mhz;
  for (int pass = 0; pass < 5; pass++) {
    long long nDone = 0;
    auto t0 = std::chrono::steady_clock::now();
    while (nDone < nTotal) nDone += ZiloRun(kSlice);
    double s = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    mhz.push_back(nDone / s / 1e6);
  }
  std::sort(mhz.begin(), mhz.end());
  std::printf("z80: %lld T-states a pass; best %.0f emulated MHz (%.0fx the board's 3.58 MHz), "
              "median %.0f\n", nTotal, mhz.back(), mhz.back() / 3.579545, mhz[2]);
  return 0;
}
