// The global configuration reader and the per-game file frame on any text.
#include <cstdint>
#include <cstring>

#include "common/config.h"
#include "fuzz_dir.h"
#include "common/host.h"
#include "morv.h"

namespace {
int nLines = 0;
int TakeLine(const char* sz) {
  // Taking the length reads the line through to its terminator, so a line handed over without one
  // shows up as an overread.
  nLines += static_cast<int>(std::strlen(sz) > 250);
  return 0;
}
}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  FuzzEnterScratchDir();
  AppVersionInit();
  MorvStartup();
  nMorvDrvActive = 1;
  AppInputFileLine = TakeLine;
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* p, size_t n) {
  FuzzWriteFile("cfg/quarnel.ini", p, n);
  AppConfigRead();
  // A ROM path over 255 characters traps, so the fuzzer keeps the input as a crash; exactly 255
  // passes.
  if (std::strlen(szAppRomPath) > 255) __builtin_trap();
  FuzzWriteFile("cfg/ffight.ini", p, n);
  GameConfigRead();
  return 0;
}
