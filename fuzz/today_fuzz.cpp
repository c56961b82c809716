// The lookup of today's sets on any archive: the input is the zip of today's
// set of a game of the table (megamana.zip for megaman, whose own megaman.zip
// is not there), looked at as the game list does, checked and then loaded by
// the game's driver. Seeds (fuzz/seeds/today): the test cartridge's set under
// our names and under today's names.
#include <cstdint>
#include <cstring>

#include "common/config.h"
#include "common/host.h"
#include "common/romcheck.h"
#include "fuzz_input.h"
#include "morv.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  FuzzRomSetInit();
  MorvStartup();
  for (nMorvDrvActive = 0; nMorvDrvActive < nMorvDrvTotal && std::strcmp(MorvDrvText(0), "megaman");)
    nMorvDrvActive++;
  if (nMorvDrvActive >= nMorvDrvTotal) std::abort();
  std::snprintf(szAppRomPath, sizeof szAppRomPath, "roms/");
  nMorvSampleRate = 0;  // no sound chips: the loader, not the machine, is under test
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* p, size_t n) {
  FuzzRomSet("roms/megamana.zip", p, n);
  return 0;
}
