// A running game (the test cartridge in the ffight layout) given machine
// states patched with any bytes, then run for a few frames: no restored value
// may make the board, the processors or the sound chips reach outside their
// memory or stop returning.
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <vector>

#include "common/config.h"
#include "common/host.h"
#include "morv.h"
#include "common/romcheck.h"
#include "fuzz_input.h"

namespace {

std::vector<u8> Good, Patched;
size_t nAt = 0;
std::vector<u8> Pic(384 * 224 * 2);
std::vector<s16> Sound(735 * 2);

int Quiet(const char*, const char*, int) { return HOST_ANSWER_NO; }
int Save(const MorvStateArea* a) {
  const u8* p = static_cast<const u8*>(a->pBase);
  Good.insert(Good.end(), p, p + a->nSize);
  return 0;
}
int Restore(const MorvStateArea* a) {
  if (nAt + a->nSize <= Patched.size()) std::memcpy(a->pBase, Patched.data() + nAt, a->nSize);
  nAt += a->nSize;
  return 0;
}
void Frame() {
  pMorvPicture = Pic.data();
  pMorvSampleOut = Sound.data();
  MorvDrvRunFrame();
  pMorvPicture = nullptr;
  pMorvSampleOut = nullptr;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  HostMessageBox = Quiet;
  std::snprintf(szAppRomPath, sizeof szAppRomPath, "%s", QUARNEL_ROMS);
  MorvStartup();
  for (nMorvDrvActive = 0; nMorvDrvActive < nMorvDrvTotal && std::strcmp(MorvDrvText(0), "ffight");)
    nMorvDrvActive++;
  if (RomSetStartDriver()) {
    std::fprintf(stderr, "the cartridge's ffight.zip did not start\n");
    std::abort();
  }
  nMorvPictureBpp = 2;
  nMorvPicturePitch = 384 * 2;
  nMorvSampleRate = 44100;
  nMorvSamplesPerFrame = 735;
  for (int k = 0; k < 30; k++) Frame();
  MorvAreaCallback = Save;
  MorvDrvScanState(SCAN_VOLATILE | SCAN_READ, nullptr);
  return 0;
}

// The input is a list of patches (FuzzPatch).
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* p, size_t n) {
  FuzzPatch(Good, p, n, &Patched);
  nAt = 0;
  MorvAreaCallback = Restore;
  MorvDrvScanState(SCAN_VOLATILE | SCAN_WRITE, nullptr);
  for (int k = 0; k < 3; k++) Frame();
  return 0;
}
