// The ROM check and the archive loader on any archive: the input is the
// game's test.zip, looked at as the game list does, checked against a small
// ROM list and then loaded. The archive's kind comes from its contents, so
// the same input reaches the zip reader and, starting with 7z's signature,
// the 7z header reader and libarchive's 7z (seeds of both kinds in
// fuzz/seeds/romcheck).
#include <cstdint>

#include "common/config.h"
#include "fuzz_input.h"
#include "common/host.h"
#include "morv.h"
#include "common/romcheck.h"
#include "test_driver.h"

using apptest::TestDriver;

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  FuzzRomSetInit();
  pMorvDriver[0] = &TestDriver::Entry;
  MorvStartup();
  nMorvDrvActive = 0;
  TestDriver::Zips = {"test.zip", "none.zip"};
  TestDriver::Roms = {{"a.bin", {0x40, 0x12345678, ROM_ESSENTIAL}},
                      {"b.bin", {0x100, 0, ROM_GRAPHICS}},
                      {"", {0, 0, 0}},
                      {"c.bin", {0x10, 0xCAFEBABE, ROM_SOUND}}};
  TestDriver::Order = {3, 1, 0};
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* p, size_t n) {
  FuzzRomSet("roms/test.zip", p, n);
  return 0;
}
