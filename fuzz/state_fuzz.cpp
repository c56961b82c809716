// The state-file reader on any file: a valid header in front of the input
// (first byte even) reaches the stream checks; otherwise the input is the file.
#include <cstdint>
#include <cstring>
#include <vector>

#include "fuzz_dir.h"
#include "common/host.h"
#include "morv.h"
#include "common/state.h"
#include "test_driver.h"

using apptest::TestDriver;

namespace {
u8 Ram[0x800], Regs[64], Nv[16];
}

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  FuzzEnterScratchDir();
  pMorvDriver[0] = &TestDriver::Entry;
  MorvStartup();
  nMorvDrvActive = 0;
  TestDriver::Areas = {{Ram, sizeof Ram, "Ram"}, {Regs, sizeof Regs, "Regs"}};
  TestDriver::NvAreas = {{Nv, sizeof Nv, "Nv"}};
  TestDriver::bRunning = true;
  bGameRunning = true;
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* p, size_t n) {
  std::vector<u8> File;
  if (n && !(p[0] & 1)) {
    const u8 Header[32] = {'q', 's', ' ', ' ', 0x00, 0x13, 0x01, 0, 0x00, 0x84, 0, 0, 0x02, 0x00, 0x01, 0,
                           't', 'e', 's', 't', 'd', 'r', 'v', 0};
    File.assign(Header, Header + 32);
    File.insert(File.end(), p + 1, p + n);
  } else {
    File.assign(p, p + n);
  }
  FuzzWriteFile("state/f.qs", File.data(), File.size());
  StateFileRead("state/f.qs", true);
  StateFileRead("state/f.qs", false);
  return 0;
}
