// Writes the game table's ROM lists for the cartridge's packer:
//
//   cart-romlist OUT
//
// one line per ROM file (empty rows left out), fields separated by tabs:
//   game  name  length  crc
// with the length and CRC in hexadecimal.
#include <cstdio>

#include "morv.h"

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: cart-romlist OUT\n");
    return 2;
  }
  std::FILE* f = std::fopen(argv[1], "w");
  if (!f) {
    std::perror(argv[1]);
    return 1;
  }
  for (u32 g = 0; g < MORV_DRIVER_COUNT; g++) {
    nMorvDrvActive = g;
    MorvRomDesc d{};
    for (u32 i = 0; MorvDrvRomInfo(&d, i) == 0; i++) {
      const char* name = nullptr;
      if (d.nKind == 0 || MorvDrvRomName(&name, i, 0) || !name) continue;
      std::fprintf(f, "%s\t%s\t%X\t%08X\n", pMorvDriver[g]->szShortName, name, d.nLength, d.nCrc32);
    }
  }
  nMorvDrvActive = ~0u;
  return std::fclose(f) == 0 ? 0 : 1;
}
