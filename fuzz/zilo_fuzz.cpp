// The Z80 on any program and any register block (a state file's "Zilo" area
// may come from anyone): a board-like map with unmapped holes in every table,
// runs of any length, interrupts in every mode. Nothing may touch host memory
// outside the mapped blocks, and every run must end.
#include <cstdint>
#include <cstring>

#include "cpu/z80/zilo.h"

namespace {

u8 Rom[0x1000];  // 0x0000-0x0FFF: read and fetch
u8 Ram[0x800];   // 0xD000-0xD7FF: read, write and fetch; everything else unmapped

u8 ReadHandler(u16 a) { return u8(a ^ (a >> 8)); }
void WriteHandler(u16, u8) {}
u8 PortIn(u16 p) { return u8(p); }
void PortOut(u16, u8) {}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::memset(&ZiloMem, 0, sizeof ZiloMem);
  std::memset(Rom, 0, sizeof Rom);
  std::memset(Ram, 0, sizeof Ram);
  ZiloMem.ReadByte = ReadHandler;
  ZiloMem.WriteByte = WriteHandler;
  ZiloMem.PortIn = PortIn;
  ZiloMem.PortOut = PortOut;
  ZiloMapArea(0x0000, 0x0FFF, ZILO_MAP_READ, Rom);
  ZiloMapArea(0x0000, 0x0FFF, ZILO_MAP_FETCH, Rom);
  for (int t = 0; t < 3; t++) ZiloMapArea(0xD000, 0xD7FF, t, Ram);

  ZiloReset();
  if (size >= sizeof Zilo) {
    std::memcpy(&Zilo, data, sizeof Zilo);
    data += sizeof Zilo;
    size -= sizeof Zilo;
  }
  int nCycles = 1;
  if (size >= 2) {
    nCycles = 1 + ((data[0] | data[1] << 8) & 0x3FFF) * 4;  // up to 64K, a few slices
    data += 2;
    size -= 2;
  }
  std::memcpy(Rom, data, size < sizeof Rom ? size : sizeof Rom);
  if (size > sizeof Rom) {
    size_t n = size - sizeof Rom;
    std::memcpy(Ram, data + sizeof Rom, n < sizeof Ram ? n : sizeof Ram);
  }
  for (int i = 0; i < 4; i++) {
    ZiloRun(nCycles);
    ZiloIrq(0xFF);
    ZiloRun(nCycles / 2 + 1);
    if (i == 2) ZiloNmi();
  }
  return 0;
}
